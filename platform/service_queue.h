#pragma once
// Results of worker threads (web requests, ad networks, the review service) on their way to the
// main thread. Backends post from any thread; the runtime hands them out at the start of the next
// frame, so no behaviour is ever called from inside the call that asked, nor from another thread.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/scene.h"

namespace dv {

// Who a result is for. It is dropped once its receiver is gone: the component removed, or its
// object (or a parent) removed or marked for removal. Made on the main thread, when asked.
class Receiver {
 public:
  Receiver() = default;  // nobody in particular: always handed out
  Receiver(const Component& c) : component_(&c), anchor_(c.anchor()) {}
  // Main thread only.
  bool present() const;

 private:
  const Component* component_ = nullptr;
  std::shared_ptr<Anchor> anchor_;
};

class ServiceQueue {
 public:
  ServiceQueue() = default;
  ServiceQueue(const ServiceQueue&) = delete;
  ServiceQueue& operator=(const ServiceQueue&) = delete;

  // Any thread. `deliver` runs on the main thread at the next frame's first step, unless `to`
  // is gone by then. It must not refer to the backend that posted it, which may be gone too.
  void post(Receiver to, std::function<void()> deliver);
  // Main thread, once a frame: hands out what was posted before this call; what is posted while
  // it runs waits for the next frame. Returns how many results were handed out.
  std::size_t deliver();
  std::size_t pending() const;

 private:
  struct Item {
    Receiver to;
    std::function<void()> deliver;
  };
  mutable std::mutex mutex_;
  std::vector<Item> items_;
  std::vector<Item> handing_;  // kept to reuse its storage
};

}  // namespace dv
