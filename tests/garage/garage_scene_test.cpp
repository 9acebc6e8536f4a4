// The garage area as the city builds it: its one object, its names and bindings, its
// configuration checks and a walk through the screens by their buttons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

#include "tests/garage/garage_world.h"

namespace dv::test {
namespace {

// Returns root and its descendants, breadth first. out is both the result and the queue: it grows
// while the loop runs, so the walk goes by index, since push_back can invalidate iterators.
std::vector<Object*> under(Object& root) {
  std::vector<Object*> out{&root};
  for (std::size_t i = 0; i < out.size(); ++i)
    for (Object* c : out[i]->children()) out.push_back(c);
  return out;
}

TEST(GarageScene, OneGarageObjectWithBothBehavioursAndAnAudioPlayer) {
  GarageWorld w;
  w.build();
  EXPECT_EQ(w.h.scene().count_named("Garage_controller"), 1);
  Object* go = w.h.scene().find("Garage_controller");
  ASSERT_EQ(go, w.parts.garage);
  EXPECT_NE(go->get<Garage_controller>(), nullptr);
  EXPECT_NE(go->get<Upgrade_tuning>(), nullptr);
  EXPECT_NE(go->get<AudioSource>(), nullptr);
  // The four physics wheels were found.
  for (const auto& wheel : w.t->physics_wheels) EXPECT_TRUE(wheel);
  EXPECT_TRUE(w.h.errors().empty());
}

TEST(GarageScene, WidgetNamesAreUniqueAndEveryButtonIsBound) {
  GarageWorld w;
  w.build();
  // The tests find widgets by name, so a second object with the same name would make those lookups
  // ambiguous.
  for (Object* o : under(*w.parts.canvas)) {
    EXPECT_EQ(w.h.scene().count_named(o->name()), 1) << o->name();
    if (auto* b = o->get<Button>()) {
      EXPECT_FALSE(b->on_click.empty()) << o->name();
    }
  }
  // The city car's wheel objects are the tuning's, by where they sit.
  EXPECT_EQ(w.t->wheel_sets[2].city_wheels[0].get(), w.h.scene().find("main_game_car_wheels3_FL"));
  // Sets count from 0, so wheel_sets[4] holds the wheels named 5. Within a set the order is FL,
  // FR, BL, BR, as the four checks show between them.
  EXPECT_EQ(w.t->wheel_sets[4].city_wheels[3].get(), w.h.scene().find("main_game_car_wheels5_BR"));
  EXPECT_EQ(w.t->wheel_sets[1].city_wheels[1].get(), w.h.scene().find("main_game_car_wheels2_FR"));
  EXPECT_EQ(w.t->wheel_sets[0].city_wheels[2].get(), w.h.scene().find("main_game_car_wheels1_BL"));
}

// The tuning and the garage keep their items in records, whose fields are registered by name in
// loops: each name stands once, only the items that have a field get it, and the city sets every
// reference.
TEST(GarageScene, RecordFieldsKeepTheirNamesAndAreAllSet) {
  GarageWorld w;
  w.build();
  // Both are cast to the base class because a braced list needs one element type. seen starts
  // empty for each, so names must be unique within a component.
  for (Component* c : {static_cast<Component*>(w.g.get()), static_cast<Component*>(w.t.get())}) {
    const FieldTable& table = w.h.rt.fields(*c);
    std::set<std::string> seen;
    for (const auto& f : table.fields()) {
      EXPECT_TRUE(seen.insert(f.name).second) << f.name;
      if (f.has_refs) {
        EXPECT_NE(f.json(c), "null") << f.name;
      }
    }
  }
  struct Case {
    const char* field;
    const char* value;  // null: no such field
  };
  // References read as object names in quotes, plain values as true or false. The field
  // text_change_wheels holds an object spelled text_changewheels, so one name cannot be assumed
  // from the other. The last rows are names the registering loops must leave out, such as a cost
  // for wheel 1 or a seventh power level.
  const Case cases[] = {
      {"game_wheel_05_BR", "\"main_game_car_wheels5_BR\""},
      {"Image_ok_corner_wheel1", "\"Image_ok_corner_wheel1\""},
      {"text_cost_moneys_wheel2", "\"text_cost_moneys_wheel2\""},
      {"Image_block_corner_wheel3", "\"Image_block_corner_wheel3\""},
      {"Image_block_corner_spoiler2", "\"Image_block_corner_spoiler2\""},
      {"text_spoiler3_select", "\"text_spoiler3_select\""},
      {"Button_select_suspens_up", "\"Button_select_suspens_up\""},
      {"text_cost_moneys_tinted90", "\"text_cost_moneys_tinted90\""},
      {"Panel_wheelpanels", "\"Panel_wheelpanels\""},
      {"icon_spoiler_select", "\"icon_spoiler_select\""},
      {"text_change_wheels", "\"text_changewheels\""},
      {"green_maxspeed_lvl_6", "\"green_maxspeed_lvl_6\""},
      {"text_button_upgrade_speed_goldpart_cost", "\"text_button_upgrade_speed_goldpart_cost\""},
      {"text_shop_slot3_prize_part_count", "\"text_shop_slot3_prize_part_count\""},
      {"unlock_spoiler3", "true"},
      {"wheel5_purchased", "false"},
      {"cost_wheel1", nullptr},
      {"wheel1_purchased", nullptr},
      {"panel_cost_in_wheel1", nullptr},
      {"Image_block_corner_wheel2", nullptr},
      {"unlock_spoiler1", nullptr},
      {"green_powerengine_lvl_7", nullptr},
  };
  for (const auto& c : cases) {
    auto v = w.h.rt.field_json(*w.parts.garage, c.field);
    if (c.value) {
      EXPECT_EQ(v.value_or("absent"), c.value) << c.field;
    } else {
      EXPECT_FALSE(v) << c.field;
    }
  }
}

TEST(GarageScene, TheCitysControlsHideWhileTheGarageIsOpen) {
  GarageWorld w;
  // The button is put straight on the city canvas. It must end up under ui_game, which is why it
  // goes and comes back with the game screen.
  w.build({}, [](Scene& s, CityParts& parts) {
    add_button(s, "button_jump", parts.canvas, {560, -170}, {110, 90}, "JUMP");
  });
  w.h.frames(1);
  EXPECT_EQ(w.obj("button_jump").parent(), &w.obj("ui_game"));
  EXPECT_TRUE(w.active("button_jump"));
  w.click("button_garage_enter");
  EXPECT_FALSE(w.active("button_jump"));
  w.click("button_garage_exit");
  EXPECT_TRUE(w.active("button_jump"));
}

TEST(GarageScene, TheVideoSlotHasItsButtonReadyForTheRewardedVideo) {
  GarageWorld w;
  w.start();
  auto* b = w.obj("button_shop_slot1").get<Button>();
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->on_click.size(), 1u);
  EXPECT_EQ(b->on_click[0].method, "button_shop_clicksound");
  w.clear_clips();
  w.click("button_shop_slot1");
  EXPECT_EQ(w.clips(), std::vector<std::string>{"click_sound"});
  EXPECT_EQ(w.money(), 0);
}

TEST(GarageScene, WithoutTheCityCanvasItMakesItsOwn) {
  GarageWorld w;
  // The build goes through the harness directly with an empty CityParts: no canvas and no car. The
  // parts are copied out because the local one ends with the lambda, and the garage object is
  // needed below.
  w.h.build(
      [&](Scene& s) {
        CityParts parts;
        build_city_garage(s, w.config, parts);
        w.parts = parts;
      },
      kCityScene);
  EXPECT_NE(w.h.scene().find("Garage_canvas/ui_game"), nullptr);
  EXPECT_NE(w.h.scene().find("Garage_canvas/ui_garage"), nullptr);
  // No city car: nothing to find its wheels on, said once per wheel; the garage still runs.
  EXPECT_EQ(w.h.errors().size(), 4u);
  w.h.frames(2);
  // Nothing is checked after these two calls; they have to run through without a city car, the
  // suspension change included.
  w.parts.garage->get<Garage_controller>()->button_garage_enter();
  w.parts.garage->get<Upgrade_tuning>()->button_select_suspension(3);
}

// A copy of the configuration with garage.toml edited.
struct EditedConfig {
  std::filesystem::path dir;
  // Copies the .toml files to a temporary directory and replaces the first match of from in the
  // copied garage.toml; the real configuration stays untouched.
  EditedConfig(const std::string& from, const std::string& to) {
    // The process id and the test name keep parallel runs apart. Cases in one test share the path,
    // so one EditedConfig must be gone before the next is made.
    dir = std::filesystem::temp_directory_path() /
          ("dv_garage_config_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (auto& e : std::filesystem::directory_iterator(Config::default_dir()))
      if (e.path().extension() == ".toml")
        std::filesystem::copy_file(e.path(), dir / e.path().filename());
    std::ifstream in(dir / "garage.toml");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    auto at = text.find(from);
    // EXPECT, as a fatal assertion cannot be used in a constructor. The if after it is still
    // needed: replace at npos would throw.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded.
    std::ofstream(dir / "garage.toml") << text;
  }
  ~EditedConfig() { std::filesystem::remove_all(dir); }
};

TEST(GarageScene, BadConfigurationStopsTheBuildNamingTheKey) {
  struct Case {
    const char* from;
    const char* to;
    const char* key;
  };
  // One kind of fault each: a negative price, text in place of a number, a colour part above 1, a
  // file address where a web one belongs, and a key that is gone.
  const Case cases[] = {
      {"cost_wheel2 = 400", "cost_wheel2 = -400", "tuning.cost_wheel2"},
      {"cost_all_tinted = 100", "cost_all_tinted = \"cheap\"", "tuning.cost_all_tinted"},
      {"car_color_3 = [0.10, 0.32, 0.80]", "car_color_3 = [0.1, 2.0, 0.8]", "tuning.car_color_3"},
      {"privacy_policy_url = \"https://drivolta.example.org/privacy-policy\"",
       "privacy_policy_url = \"file:///etc/passwd\"", "settings.privacy_policy_url"},
      {"select_text_rus = \"выбрать\"", "", "tuning.select_text_rus"},
  };
  for (const auto& c : cases) {
    EditedConfig edited(c.from, c.to);
    GarageWorld w;
    w.config = Config::load(edited.dir);
    try {
      w.build();
      // Reached when the build throws nothing. An exception of another type is not caught here,
      // and gtest reports it as a failure.
      ADD_FAILURE() << "built with " << c.to;
    } catch (const ConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("garage.toml"), std::string::npos) << e.what();
    }
  }
}

TEST(GarageScene, AWalkThroughTheScreensByTheirButtons) {
  GarageWorld w;
  w.h.device().language = "Russian";
  w.start([](MemoryStore& s) {
    s.set_int("moneys_save", 3000);
    s.set_int("goldparts_save", 2);
  });
  w.click("button_garage_enter");
  EXPECT_EQ(w.text("text_menugarage_name"), "мой гараж");
  w.click("button_upgrade_enter");
  w.click("button_upgrade_powerengine");
  EXPECT_EQ(w.text("text_upgrade_powerengine_name"), "мощность (1)");
  EXPECT_EQ(w.text("text_money"), "2400");
  w.click("button_upgrade_maxspeed");
  EXPECT_EQ(w.text("text_upgrade_maxspeed_name"), "скорость (1)");
  // The two upgrades have used up both gold parts, so the next power click leads to the shop.
  EXPECT_EQ(w.text("text_gold_parts"), "0");
  w.click("button_upgrade_powerengine");  // no gold left: the shop
  EXPECT_TRUE(w.active("ui_shoppanel"));
  w.click("button_shop_change_money_to_parts");
  EXPECT_EQ(w.text("text_gold_parts"), "1");
  w.click("button_shop_exit");
  w.click("button_tuning_enter");
  EXPECT_TRUE(w.active("Panel_wheelpanels"));
  w.click("Button_select_wheel2");
  EXPECT_TRUE(w.active("Image_ok_corner_wheel2"));
  // 3000 - 600 = 2400 after the power upgrade; the speed upgrade and the exchange then take 1300
  // more and leave 1100. The wheel price is read from its record; at the configured 400 the text
  // is 700.
  EXPECT_EQ(w.text("text_money"), std::to_string(1100 - w.t->wheel_sets[1].sale.cost));
  w.click("button_tuning_exit_to_upgrademenu");
  w.click("button_upgrade_exit_to_maingarage");
  w.click("button_garage_exit");
  EXPECT_TRUE(w.active("ui_game"));
  EXPECT_TRUE(w.active("Main Camera"));
  EXPECT_EQ(w.h.store().get_int("my_wheels_save"), 2);
}

}  // namespace
}  // namespace dv::test
