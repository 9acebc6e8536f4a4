// The city's game screen laid out at the shapes players use: the rating terminal's panel keeps
// clear of the player in the middle and of the controls, the owner plate of the dealers'
// dialogues, and the minimap stays in its corner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/window/ui_layout.h"
#include "scenes/config.h"
#include "scenes/scenes.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

bool overlap(const UiRect& a, const UiRect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

TEST(CityLayout, PanelsKeepClearOfThePlayerTheControlsAndEachOther) {
  static const Config config = Config::load(Config::default_dir());
  Harness h;
  h.build([](Scene& s) { build_city(s, config); }, kCityScene);
  Scene& scene = h.scene();
  auto widget = [&](const char* name) -> Widget& {
    Object* o = scene.find(name);
    EXPECT_NE(o, nullptr) << name;
    for (auto& c : o->components())
      if (auto* w = dynamic_cast<Widget*>(c.get())) return *w;
    ADD_FAILURE() << name << " has no widget";
    static Image none;
    return none;
  };
  auto all_named = [&](const std::string& name) {
    std::vector<Widget*> out;
    for (auto* im : scene.find_components<Image>())
      if (im->object().name() == name) out.push_back(im);
    return out;
  };
  Widget& dialog = widget("UI_terminal_dialog");
  Widget& display = widget("UI_terminal_display");
  const std::vector<Widget*> controls{&widget("button_jump"), &widget("button_garage_enter"),
                                      &widget("wallet_ingame"), &widget("minimap_view")};
  const std::vector<Widget*> dealers = all_named("UI_dealer_dialog");
  ASSERT_GE(dealers.size(), 4u);  // the agent and the three dealers
  for (auto [w, hgt] : {std::pair{1280.0f, 720.0f}, std::pair{800.0f, 600.0f},
                        std::pair{2400.0f, 1080.0f}, std::pair{1024.0f, 768.0f}}) {
    SCOPED_TRACE(::testing::Message() << w << "x" << hgt);
    const UiLayout l = UiLayout::fit(w, hgt);
    // The player stands in the middle of the view, about a figure's width across.
    const UiRect player{w / 2 - 45 * l.scale, hgt * 0.3f, w / 2 + 45 * l.scale, hgt * 0.8f};
    for (Widget* t : {&dialog, &display}) {
      const UiRect r = l.rect(*t);
      EXPECT_FALSE(overlap(r, player)) << t->object().name() << " covers the player";
      for (Widget* c : controls)
        EXPECT_FALSE(overlap(r, l.rect(*c))) << t->object().name() << " on " << c->object().name();
      EXPECT_TRUE(r.x0 >= 0 && r.x1 <= w && r.y0 >= 0 && r.y1 <= hgt);
    }
    for (int n = 1; n <= 3; ++n) {
      const std::string name = "house_plate_" + std::to_string(n);
      const UiRect plate = l.rect(widget(name.c_str()));
      for (Widget* d : dealers)
        EXPECT_FALSE(overlap(plate, l.rect(*d))) << name << " on a dialogue";
      for (Widget* c : controls)
        EXPECT_FALSE(overlap(plate, l.rect(*c))) << name << " on " << c->object().name();
    }
    const UiRect map = l.rect(widget("minimap_view"));
    EXPECT_LT(map.x0, 20 * l.scale + 1) << "the map keeps to the left edge";
    EXPECT_LT(map.y0, 20 * l.scale + 1) << "and to the top";
  }
}

}  // namespace
}  // namespace dv::test
