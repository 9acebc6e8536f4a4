#pragma once
// The app store's review service: rate the game without leaving it.
#include <functional>
#include <string>

#include "platform/service_queue.h"

namespace dv {

class ReviewService {
 public:
  virtual ~ReviewService() = default;
  // Asks for a review flow; `done` gets true with a flow ready to launch. Answers come at a later
  // frame's start, and not at all once `asker` is gone.
  virtual void request_review_flow(Receiver asker,
                                   std::function<void(bool ok, std::string error)> done) = 0;
  virtual void launch_review_flow(Receiver asker, std::function<void()> done) = 0;
};

}  // namespace dv
