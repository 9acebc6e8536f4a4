// The desktop's review service: a token per request, its own dialog on launch, the rating kept
// in the data folder, and every answer through the service results.
#include "engine/core/desktop_review.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/ui.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

// Plays the game's part: request() gets a token, launch() spends it, button() works the dialog and
// kept() reads what was stored. The review is declared after the harness whose runtime it was
// given, so it is destroyed before it.
struct ReviewWorld {
  Harness h;
  std::filesystem::path dir;
  std::unique_ptr<DesktopReview> review;
  std::optional<ReviewErrorCode> launched;

  ReviewWorld() {
    // The object's own address goes into the folder name, so worlds alive together do not share a
    // file. An address can come round again, so leftovers are removed before the folder is made.
    dir = std::filesystem::temp_directory_path() /
          ("dv_review_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    review = std::make_unique<DesktopReview>(h.rt, dir);
    h.build([](Scene& s) { s.create("city"); });
  }
  ~ReviewWorld() { std::filesystem::remove_all(dir); }

  ReviewInfo request() {
    std::optional<ReviewInfo> got;
    review->request_review_flow({}, [&](ReviewErrorCode code, ReviewInfo info) {
      EXPECT_EQ(code, ReviewErrorCode::none);
      got = info;
    });
    EXPECT_FALSE(got) << "answers come at the next frame";
    h.frames(1);
    return got.value_or(ReviewInfo{});
  }
  // Clearing the last answer first keeps a later check from passing on an old one.
  void launch(ReviewInfo info) {
    launched.reset();
    review->launch_review_flow({}, info, [&](ReviewErrorCode code) { launched = code; });
  }
  Button& button(const std::string& name) {
    return *h.scene().find("review_dialog/review_card/" + name)->get<Button>();
  }
  std::string kept() {
    // A missing file reads as an empty string here, so a test that nothing was kept asks whether
    // the file exists instead.
    std::ifstream in(review->file());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST(DesktopReview, KeepsTheStarsAndTheCommentAndAnswersOnceClosed) {
  ReviewWorld w;
  const ReviewInfo token = w.request();
  ASSERT_TRUE(token);
  w.launch(token);
  w.h.frames(1);
  ASSERT_NE(w.h.scene().find("review_dialog"), nullptr);
  EXPECT_FALSE(w.launched) << "open until the player closes it";
  w.button("review_send").click();  // no stars yet: nothing to keep
  w.h.frames(1);
  EXPECT_FALSE(w.launched);
  w.button("review_star_4").click();
  w.h.scene()
      .find("review_dialog/review_card/review_comment")
      ->get<TextField>()
      ->set_text("fun\ncity");
  w.button("review_send").click();
  EXPECT_FALSE(w.launched);
  w.h.frames(1);
  EXPECT_EQ(w.launched, ReviewErrorCode::none);
  EXPECT_EQ(w.h.scene().find("review_dialog"), nullptr);
  // The line break typed into the comment is kept as a space, so "fun", break, "city" with four
  // stars still fills a single line of the file.
  EXPECT_EQ(w.kept(), "stars 4 comment fun city\n");
}

TEST(DesktopReview, NotNowKeepsNothingAndATokenShowsItsDialogOnce) {
  ReviewWorld w;
  const ReviewInfo token = w.request();
  w.launch(token);
  w.button("review_not_now").click();
  w.h.frames(1);
  EXPECT_EQ(w.launched, ReviewErrorCode::none);
  EXPECT_FALSE(std::filesystem::exists(w.review->file()));
  // A spent token, an empty one and a number that was not handed out all get the same refusal, and
  // no dialog.
  for (ReviewInfo again : {token, ReviewInfo{}, ReviewInfo{token.flow + 7}}) {
    w.launch(again);
    w.h.frames(1);
    EXPECT_EQ(w.launched, ReviewErrorCode::invalid_request);
    EXPECT_EQ(w.h.scene().find("review_dialog"), nullptr);
  }
}

}  // namespace
}  // namespace dv::test
