// The real city as built: what the garage hides, and the city car's wheels before any choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "game/city/rating_terminal.h"
#include "game/garage/garage_controller.h"
#include "game/play/shared_state.h"
#include "game/play/ui_game_promt.h"
#include "scenes/city/city_parts.h"
#include "scenes/scenes.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

const Config& city_config() {
  static const Config config = Config::load(Config::default_dir());
  return config;
}

class CityScreens : public ::testing::Test {
 protected:
  void build() {
    h.build([](Scene& s) { build_city(s, city_config()); }, kCityScene);
    h.frames(1);
  }
  bool on(const char* name) {
    Object* o = h.scene().find(name);
    EXPECT_NE(o, nullptr) << name;
    return o && o->active_in_hierarchy();
  }
  Harness h;
};

// A tip on screen goes with the game screen when the garage opens, and one still due when the
// player comes back shows then; a tip asked for inside the garage waits there in the queue.
TEST_F(CityScreens, PromptsHideWithTheGameScreen) {
  build();
  auto* garage = h.scene().find_component<Garage_controller>();
  ASSERT_NE(garage, nullptr);
  UIGame_promt::prompt_nomber = 6;
  UIGame_promt::prompt_active = true;
  h.seconds(1.5);
  EXPECT_TRUE(on("UI_game_prompt"));

  garage->button_garage_enter();
  h.frames(1);
  EXPECT_FALSE(on("ui_game"));
  EXPECT_FALSE(on("UI_game_prompt"));
  h.seconds(3);
  EXPECT_FALSE(on("UI_game_prompt"));
  garage->button_garage_exit();
  h.frames(1);
  EXPECT_TRUE(on("UI_game_prompt"));  // shown 3.5 s of its 10
  h.seconds(7);
  EXPECT_FALSE(on("UI_game_prompt"));

  garage->button_garage_enter();
  UIGame_promt::prompt_nomber = 0;
  UIGame_promt::prompt_active = true;
  h.seconds(2);
  EXPECT_FALSE(on("UI_game_prompt"));
  garage->button_garage_exit();
  h.frames(1);
  EXPECT_TRUE(on("UI_game_prompt"));
  EXPECT_EQ(h.scene().find("prompt_name_text")->get<Text>()->text,
            city_config().get_string("prompts", "texts.prompt_startgame_en_name"));
}

// In the garage nothing of the city's screen shows or can be hit, the rating terminal's panel
// included however near it stands; back in the city the terminal's panel shows again.
TEST_F(CityScreens, TheGarageShowsOnlyItsOwnScreen) {
  build();
  auto* garage = h.scene().find_component<Garage_controller>();
  ASSERT_NE(garage, nullptr);
  Rating_terminal* terminal = nullptr;
  for (auto* t : h.scene().find_components<Rating_terminal>())
    if (t->object().active_in_hierarchy()) terminal = t;
  ASSERT_NE(terminal, nullptr);
  Vec3 at = terminal->object().position();
  h.scene().find("Main Camera")->set_position({at.x + 3, at.y + 2, at.z + 3});
  h.seconds(1);
  Object* panel = terminal->UI_rating_terminal.get();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->active_in_hierarchy());
  auto shown_under = [&](Object* root) {
    int n = 0;
    for (auto* w : h.scene().find_components<Widget>())
      for (Object* o = &w->object(); o; o = o->parent())
        if (o == root) n += w->shown();
    return n;
  };
  EXPECT_GT(shown_under(panel), 0);

  Object* garage_screen = h.scene().find("ui_garage");
  ASSERT_NE(garage_screen, nullptr);
  auto only_the_garage_shows = [&] {
    for (auto* w : h.scene().find_components<Widget>()) {
      if (!w->shown()) continue;
      bool garage_widget = false;
      for (Object* o = &w->object(); o && !garage_widget; o = o->parent())
        garage_widget = o == garage_screen;
      EXPECT_TRUE(garage_widget) << w->object().name() << " shows in the garage";
    }
  };
  garage->panelDropActive = true;  // a part just found: its panel is up for a while
  garage->button_garage_enter();
  h.seconds(1);
  ASSERT_TRUE(garage_screen->active_in_hierarchy());
  EXPECT_EQ(shown_under(panel), 0);
  only_the_garage_shows();
  // And on each of its screens.
  using G = Garage_controller;
  for (auto [open, close] :
       {std::pair{&G::button_shop_enter, &G::button_shop_exit},
        std::pair{&G::button_setting_enter, &G::button_setting_exit},
        std::pair{&G::button_upgrade_enter, &G::button_upgrade_exit_to_maingarage},
        std::pair{&G::button_tuning_enter, &G::button_tuning_exit_to_upgrademenu}}) {
    (garage->*open)();
    h.seconds(0.5);
    only_the_garage_shows();
    if (open != &G::button_upgrade_enter) (garage->*close)();
    h.seconds(0.5);
  }
  garage->button_upgrade_exit_to_maingarage();
  garage->button_garage_exit();
  h.seconds(1);
  EXPECT_GT(shown_under(panel), 0);

  // Far from the terminal, where the city's screen is shaded at its edges.
  h.scene().find("Main Camera")->set_position({at.x + 40, at.y + 2, at.z});
  h.seconds(1);
  EXPECT_EQ(shown_under(panel), 0);
  garage->button_garage_enter();
  h.seconds(1);
  only_the_garage_shows();
}

// The minimap looks straight down on the player, or on the car while driving, turned so that
// what lies ahead of the main camera is up; the player's mark is at its centre and the car's
// icon over the car.
TEST_F(CityScreens, TheMinimapIsCentredOnThePlayerAndTurnsWithTheCamera) {
  build();
  Object& map_camera = *h.scene().find("minimap_camera");
  Object& player_icon = *h.scene().find("minimap_player_icon");
  Object& car_icon = *h.scene().find("minimap_car_icon");
  Object& camera = *h.scene().find("Main Camera");
  Object& man = *h.scene().find("main_character_man");
  Object& car = *h.scene().find("main_game_car");
  auto flat = [](Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); };
  struct Case {
    float heading;
    bool driving;
  };
  for (const Case c : {Case{0, false}, Case{90, false}, Case{215, false}, Case{300, true}}) {
    SCOPED_TRACE(::testing::Message() << c.heading << (c.driving ? " driving" : " on foot"));
    man.set_position({1150, 20.3f, 890});
    car.set_position({1183, 20.4f, 1000});
    camera.set_euler_angles({15, c.heading, 0});
    GameControl_shared::driving = c.driving;
    h.frames(2);
    const Object& followed = c.driving ? car : man;
    EXPECT_LT(flat(map_camera.position(), followed.position()), 0.01f);
    EXPECT_LT(flat(player_icon.position(), followed.position()), 0.01f);
    EXPECT_LT(flat(car_icon.position(), car.position()), 0.01f);
    EXPECT_LT(map_camera.forward().y, -0.999f) << "straight down";
    const float rad = c.heading * 3.14159265f / 180;
    const Vec3 ahead{std::sin(rad), 0, std::cos(rad)};
    EXPECT_GT(dot(map_camera.up(), ahead), 0.999f) << "what the camera looks at is up";
    EXPECT_LT(player_icon.position().y, map_camera.position().y);
  }
  GameControl_shared::driving = false;
}

// The terminal's screen shade is a soft vignette over the whole window: clear in the middle,
// darkest in the corners, with no hard edge anywhere.
TEST_F(CityScreens, TheScreenShadeIsASoftVignetteOverTheWholeWindow) {
  build();
  Object* fx = h.scene().find("Effect_darkUI");
  ASSERT_NE(fx, nullptr);
  int images = 0;
  for (auto* im : h.scene().find_components<Image>()) {
    bool under = false;
    for (Object* o = &im->object(); o && !under; o = o->parent()) under = o == fx;
    if (!under) continue;
    ++images;
    auto* a = im->object().get<ScreenAnchor>();
    ASSERT_TRUE(a && a->fill_window) << "it covers the window at any shape";
    ASSERT_TRUE(im->picture);
    const Picture& p = *im->picture;
    auto alpha = [&](int x, int y) {
      return static_cast<int>(p.pixels[static_cast<std::size_t>(y * p.width + x)] >> 24);
    };
    EXPECT_EQ(alpha(p.width / 2, p.height / 2), 0);
    EXPECT_GT(alpha(0, 0), 60);
    EXPECT_GT(alpha(0, p.height / 2), 10) << "the edges darken too";
    int steepest = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 1; x < p.width; ++x)
        steepest = std::max(steepest, std::abs(alpha(x, y) - alpha(x - 1, y)));
    EXPECT_LT(steepest, 8) << "gradual, no band";
  }
  EXPECT_EQ(images, 1);
}

// Exactly one wheel set is on the city car: the stored one, or set 1 when the stored choice is
// missing or outside 1 to 5.
TEST_F(CityScreens, TheCityCarShowsOneWheelSet) {
  struct Case {
    std::optional<int> stored;
    int shown;
  };
  for (const Case& c :
       {Case{std::nullopt, 1}, Case{3, 3}, Case{5, 5}, Case{0, 1}, Case{6, 1}, Case{-2, 1}}) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    h.store().delete_all();
    if (c.stored) h.store().set_int("my_wheels_save", *c.stored);
    build();
    for (int set = 1; set <= 5; ++set)
      for (const char* place : {"FL", "FR", "BL", "BR"}) {
        const std::string name =
            "main_game_car_wheels" + std::to_string(set) + "_" + std::string(place);
        EXPECT_EQ(on(name.c_str()), set == c.shown) << name;
      }
  }
}

}  // namespace
}  // namespace dv::test
