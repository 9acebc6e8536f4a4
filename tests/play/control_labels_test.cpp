/*
 * Runs Control_labels for two frames against a small language source whose number the test sets by
 * hand. Number 1 selects a label's second text and 0 its first. The number changes between the
 * frames, so the second check shows that labels follow the language while running, not just at the
 * start.
 */
#include <gtest/gtest.h>

#include "game/play/control_labels.h"
#include "game/play/language.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

struct FakeGarage : Behaviour, LanguageSource {
  DV_COMPONENT(FakeGarage)
 public:
  float number = 0;
  float language_number() const override { return number; }
};

TEST(ControlLabels, WrittenInTheLanguageInForceAndAgainWhenItChanges) {
  Harness h;
  FakeGarage* garage = nullptr;
  Text* horn = nullptr;
  h.build([&](Scene& s) {
    Object& g = s.create("Garage_controller");
    garage = &g.add<FakeGarage>();
    garage->number = 1;
    Object& canvas = s.create("Canvas");
    canvas.add<Canvas>();
    horn = &s.create("button_horn_text", &canvas).add<Text>();
    auto& labels = canvas.add<Control_labels>();
    labels.garage_controller = &g;
    labels.labels.push_back({horn, "HORN", "СИГНАЛ"});
  });
  EXPECT_EQ(horn->text, "") << "nothing is written before the first frame";
  h.frames(1);
  EXPECT_EQ(horn->text, "СИГНАЛ");
  garage->number = 0;
  h.frames(1);
  EXPECT_EQ(horn->text, "HORN");
}

}  // namespace
}  // namespace dv::test
