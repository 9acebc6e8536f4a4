// Config values are read against their ranges and the game's rules: a bad value stops the build
// of its scene naming the file, the key, the value and what was expected; a good one changes
// what the game does.
#include <gtest/gtest.h>

#include "game/play/game_controller.h"
#include "scenes/scenes.h"
#include "tests/scenes/config_fixture.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

// Builds the three scenes from `c` without running them; the error, or "" when all build.
std::string build_all(const Config& c) {
  Harness h;
  try {
    for (int index : {kLogoScene, kStartMenuScene, kCityScene}) {
      Scene s(h.rt, index);
      if (index == kLogoScene) build_logo(s, c);
      if (index == kStartMenuScene) build_start_menu(s, c);
      if (index == kCityScene) build_city(s, c);
    }
  } catch (const ConfigError& e) {
    return e.what();
  }
  return "";
}

TEST(ConfigValues, TheShippedConfigBuildsEveryScene) {
  ConfigCopy copy;
  EXPECT_EQ(build_all(copy.load()), "");
}

struct BadValue {
  const char* file;
  const char* line;
  const char* with;
  const char* key;
  const char* value;  // as the message shows it
  const char* range;
};

class BadValues : public ::testing::TestWithParam<BadValue> {};

TEST_P(BadValues, StopTheBuildNamingFileKeyValueAndRange) {
  const BadValue& b = GetParam();
  ConfigCopy copy;
  copy.rewrite(b.file, b.line, b.with);
  const std::string error = build_all(copy.load());
  for (const std::string& part : {std::string("config/") + b.file + ".toml", std::string(b.key),
                                  std::string(b.value), std::string(b.range)})
    EXPECT_NE(error.find(part), std::string::npos) << "\"" << part << "\" not in: " << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadValues,
    ::testing::Values(
        // Spacings that would build objects without end.
        BadValue{"city", "teleport_spacing = 20", "teleport_spacing = 0", "roads.teleport_spacing",
                 "0 is out of range", "1 to 1000"},
        BadValue{"city", "teleport_spacing = 20", "teleport_spacing = 1e-30",
                 "roads.teleport_spacing", "1e-30", "1 to 1000"},
        BadValue{"city", "tree_spacing = 11", "tree_spacing = nan", "park.tree_spacing", "nan",
                 "1 to 1000"},
        BadValue{"city", "cruise_speed = 30", "cruise_speed = inf", "traffic.cruise_speed", "inf",
                 "1 to 200"},
        BadValue{"city", "ground_height = 20", "ground_height = 1e30", "world.ground_height",
                 "1e+30", "-1000 to 1000"},
        // A shift past the 32 layers.
        BadValue{"city", "layer = 8", "layer = 32", "minimap.layer", "32", "0 to 31"},
        BadValue{"world", "layer = 9", "layer = -1", "cafe.layer", "-1", "0 to 31"},
        BadValue{"city", "count = 12", "count = 100000000", "traffic.count", "100000000",
                 "0 to 64"},
        // A place outside the city box, a point of a list, a colour, a price, a name length.
        BadValue{"world", "position = [1117.0, 21.5, 892.6]", "position = [5000, 21.5, 892.6]",
                 "places[8].position", "x 5000", "780 to 1450"},
        BadValue{"city", "along_x = [620, 700, 780, 850, 926, 1010, 1090, 1170]",
                 "along_x = [620, 700, 780, 850, 926, 1010, 1090, inf]", "roads.along_x",
                 "entry 8: inf", "600 to 1200"},
        BadValue{"city", "paint = [0.8, 0.1, 0.1]", "paint = [1.5, 0.1, 0.1]", "car.paint", "r 1.5",
                 "0 to 1"},
        BadValue{"garage", "cost_wheel2 = 400", "cost_wheel2 = -5", "tuning.cost_wheel2", "-5",
                 "0 to 1000000"},
        BadValue{"menu", "name_limit = 16", "name_limit = 0", "menu.name_limit", "0", "3 to 256"}));

// Values the game's rules fix in code: config may only repeat them.
TEST(ConfigRules, ACaptionOrASpotThatDisagreesWithTheGameIsRefused) {
  struct Case {
    const char* file;
    const char* line;  // "" appends `with`
    const char* with;
    const char* expect;  // "" builds
  };
  const Case cases[] = {
      {"garage", "", "[shop]\nslot2_prize = \"500\"", ""},
      {"garage", "", "[shop]\nslot2_prize = \"450\"", "shop.slot2_prize: \"450\" disagrees"},
      {"garage", "", "[shop]\nslot3_prize = 2", "shop.slot3_prize: \"2\" disagrees"},
      {"city", "position = [1131.1, 20.35, 925.98]", "position = [1100, 20.35, 925.98]",
       "spots[0].position: [1100, 20.35, 925.98] must be [1131.1, 20.35, 925.98]"},
      {"city", "rotation = [0, 21, 0]", "rotation = [0, 90, 0]", "spots[1].rotation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.with);
    ConfigCopy copy;
    if (*c.line)
      copy.rewrite(c.file, c.line, c.with);
    else
      copy.append(c.file, c.with);
    const std::string error = build_all(copy.load());
    if (*c.expect)
      EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    else
      EXPECT_EQ(error, "");
  }
}

// The city box and the rescue points are the city's, from config: the rescue follows them.
TEST(ConfigRules, TheRescueFollowsTheCityBoxAndItsPoints) {
  struct Case {
    const char* line;
    const char* with;
    Vec3 after;  // where a player left at x = 750 stands after the check
  };
  const Case cases[] = {
      {"", "", {1124.4f, 21, 900.68f}},  // outside the shipped box: rescued
      {"min = [780, 0, 600]", "min = [700, 0, 600]", {750, 20.8f, 900}},  // inside a wider box
      {"player_rescue = [1124.4, 21, 900.68]", "player_rescue = [1100, 21, 880]", {1100, 21, 880}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.with);
    ConfigCopy copy;
    if (*c.line) copy.rewrite("city", c.line, c.with);
    const Config config = copy.load();
    Harness h;
    h.build([&](Scene& s) { build_city(s, config); }, kCityScene);
    ASSERT_TRUE(h.errors().empty()) << h.errors().front();
    Object* player = h.scene().find("main_character_man");
    ASSERT_NE(player, nullptr);
    player->set_position({750, 20.8f, 900});
    h.seconds(2.6);
    EXPECT_LT(distance(player->position(), c.after), 0.01f)
        << player->position().x << " " << player->position().y << " " << player->position().z;
  }
}

}  // namespace
}  // namespace dv::test
