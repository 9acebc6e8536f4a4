#pragma once
// The web on libcurl: requests run on one worker thread and their answers are handed back at the
// service-results step of a later frame. Certificates are verified; every request has a total
// and a connect time-out, a capped body and at most a few redirects; none outlives the scene
// that made it, nor the last holder of its request.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/frame.h"
#include "platform/web.h"

namespace dv {

struct CurlWebSettings {
  float connect_timeout = 5;           // seconds, and never more than the request's total
  std::size_t max_body = 1024 * 1024;  // a longer body fails the request
  long max_redirects = 3;
  std::string ca_file;  // empty: the system's certificates
};

class CurlWeb : public Web, public System {
 public:
  CurlWeb(Runtime& runtime, CurlWebSettings settings = {});
  ~CurlWeb() override;
  CurlWeb(const CurlWeb&) = delete;
  CurlWeb& operator=(const CurlWeb&) = delete;

  std::shared_ptr<WebRequest> get(std::string url, float timeout_seconds = 10) override;
  // A new scene: every request still running is dropped, and no answer of one is handed out.
  void scene_unloading(Scene&) override;
  // Requests the worker holds now (asked, running or being dropped).
  std::size_t in_flight() const { return in_flight_.load(); }

  struct Job;

 private:
  void run();
  void wake();
  ServiceQueue& results_;
  CurlWebSettings settings_;
  void* multi_ = nullptr;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Job>> incoming_;
  // Bumped by every scene change; answers of an older generation are dropped.
  std::shared_ptr<std::atomic<std::uint64_t>> generation_ =
      std::make_shared<std::atomic<std::uint64_t>>(0);
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> in_flight_{0};
  std::thread worker_;
  SystemRegistration registration_;
};

}  // namespace dv
