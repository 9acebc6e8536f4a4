#pragma once
// The app store's review service: rate the game without leaving it.
#include <functional>
#include <string>

namespace dv {

class ReviewService {
 public:
  virtual ~ReviewService() = default;
  // Asks for a review flow; `done` gets true with a flow ready to launch.
  virtual void request_review_flow(std::function<void(bool ok, std::string error)> done) = 0;
  virtual void launch_review_flow(std::function<void()> done) = 0;
};

}  // namespace dv
