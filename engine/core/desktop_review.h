#pragma once
// The review service on the desktop: the game's own small rating dialog (five stars and a
// comment, or "not now") on a canvas of its own over the current scene. What the player gives
// is kept in a text file in the data folder and never sent anywhere. Answers go through the
// runtime's service results, as a store's review service would answer.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/frame.h"
#include "platform/review.h"

namespace dv {

class DesktopReview : public ReviewService {
 public:
  static constexpr const char* kFileName = "reviews.txt";
  static constexpr int kCommentLimit = 500;  // characters

  DesktopReview(Runtime& runtime, std::filesystem::path data_dir);
  void request_review_flow(Receiver asker,
                           std::function<void(ReviewErrorCode, ReviewInfo)> done) override;
  void launch_review_flow(Receiver asker, ReviewInfo info,
                          std::function<void(ReviewErrorCode)> done) override;

  std::filesystem::path file() const { return data_dir_ / kFileName; }

 private:
  Runtime& runtime_;
  std::filesystem::path data_dir_;
  std::uint64_t last_flow_ = 0;
  std::set<std::uint64_t> open_flows_;  // handed out and not launched yet
};

// The dialog's own behaviour, on its canvas: the star buttons, "send" and "not now".
class ReviewDialog : public Behaviour {
  DV_COMPONENT(ReviewDialog)
 public:
  int stars = 0;
  Ref<Object> comment;  // carries the TextField
  std::filesystem::path file;
  std::function<void()> finished;  // once, when the player closes it

  void Star(int n);
  void Send();
  void NotNow();
  void bind(BindingTable& b) override;
  void fields(FieldTable& t) override;

 private:
  void close();
};

}  // namespace dv
