#pragma once
// The app store's review service: rate the game without leaving it. A request hands back a token
// for one review flow; launching the flow with that token shows it. Both finish with an error code.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/fields.h"
#include "platform/service_queue.h"

namespace dv {

enum class ReviewErrorCode {
  none = 0,
  service_unavailable,  // no review service on this device
  invalid_request,      // a token this service did not hand out, or one already launched
  internal_error,
};

// One review flow, handed back to the launch unchanged. A default token is none.
struct ReviewInfo {
  std::uint64_t flow = 0;
  explicit operator bool() const { return flow != 0; }
  bool operator==(const ReviewInfo&) const = default;
};

class ReviewService {
 public:
  virtual ~ReviewService() = default;
  // Asks for a review flow: `done` gets none and a token, or an error and no token. Answers come
  // at a later frame's start, and not at all once `asker` is gone.
  virtual void request_review_flow(Receiver asker,
                                   std::function<void(ReviewErrorCode, ReviewInfo)> done) = 0;
  // Shows the flow of `info`; `done` gets none once the player has finished with it (whatever
  // they chose: the store does not say), or an error when it could not be shown.
  virtual void launch_review_flow(Receiver asker, ReviewInfo info,
                                  std::function<void(ReviewErrorCode)> done) = 0;
};

// A client of the review service, as a behaviour keeps one; unset until created.
class ReviewManager {
 public:
  ReviewManager() = default;
  explicit ReviewManager(ReviewService& service) : service_(&service) {}
  explicit operator bool() const { return service_ != nullptr; }
  void request_review_flow(Receiver asker, std::function<void(ReviewErrorCode, ReviewInfo)> done) {
    if (service_) service_->request_review_flow(std::move(asker), std::move(done));
  }
  void launch_review_flow(Receiver asker, ReviewInfo info,
                          std::function<void(ReviewErrorCode)> done) {
    if (service_) service_->launch_review_flow(std::move(asker), info, std::move(done));
  }

 private:
  ReviewService* service_ = nullptr;
};

template <>
struct FieldValue<ReviewInfo> {
  static constexpr bool has_refs = false;
  static std::string json(ReviewInfo v) { return v ? std::to_string(v.flow) : "null"; }
};
template <>
struct FieldValue<ReviewManager> {
  static constexpr bool has_refs = false;
  static std::string json(const ReviewManager& m) { return m ? "\"client\"" : "null"; }
};

}  // namespace dv
