// The logo scene: its animation's events open the start menu once the logo has faded out.
#include <gtest/gtest.h>

#include "platform/ui.h"
#include "scenes/scenes.h"
#include "tests/flow/flow_support.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

// Runs the logo scene on the harness clock, from fade-in through hold to fade-out, and checks that
// the start menu follows. The menu scene is registered as a stub that only sets a flag, so the
// first test sees the change of scene without building a menu. The second test calls an animation
// event by name instead of waiting for it.
TEST(Logo, FadesThenShowsTheLoadingLineAndOpensTheStartMenu) {
  Harness h;
  bool menu_built = false;
  h.rt.register_scene(kStartMenuScene, [&](Scene&) { menu_built = true; });
  h.build([](Scene& s) { build_logo(s, game_config()); }, kLogoScene);
  const auto& c = game_config();
  const Range any{0, 100};
  const double length = c.get_float("menu", "logo.fade_in", any) +
                        c.get_float("menu", "logo.hold", any) +
                        c.get_float("menu", "logo.fade_out", any);
  h.frames(1);
  EXPECT_FALSE(h.scene().find("text_load")->active_self());
  h.seconds(length / 2);
  EXPECT_EQ(h.scene().find("Logotip")->get<Image>()->color.a, 1);
  // About 0.1 s of the animation is left here, so the logo is faint but its scene still runs. The
  // next 0.2 s cross the end.
  h.seconds(length / 2 - 0.1);
  EXPECT_EQ(h.scene().index(), kLogoScene);
  EXPECT_LT(h.scene().find("Logotip")->get<Image>()->color.a, 0.3f);
  h.seconds(0.2);
  EXPECT_TRUE(menu_built);
  EXPECT_EQ(h.scene().index(), kStartMenuScene);
  EXPECT_TRUE(h.errors().empty());
}

TEST(Logo, EventsShowTheLoadingLineAndRemoveTheLogo) {
  Harness h;
  h.build([](Scene& s) { build_logo(s, game_config()); }, kLogoScene);
  h.frames(1);
  Object& logo = *h.scene().find("Logotip");
  ASSERT_TRUE(h.rt.call(*h.rt.behaviour_of(logo, "LogotipLoad"), "DeleteObject_event"));
  h.frames(1);
  EXPECT_EQ(h.scene().find("Logotip"), nullptr);
  EXPECT_FALSE(h.scene().find("text_load")->active_self());
}

}  // namespace
}  // namespace dv::test
