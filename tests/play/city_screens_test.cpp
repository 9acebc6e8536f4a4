// The real city as built: what the garage hides, and the city car's wheels before any choice.
#include <gtest/gtest.h>

#include <optional>

#include "game/garage/garage_controller.h"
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
