// Garage_controller: engine and speed upgrades, the exchange and the settings.
#include <gtest/gtest.h>

#include "tests/garage/garage_world.h"

namespace dv::test {
namespace {

// ---- Upgrade lines --------------------------------------------------------------------------

struct LevelRow {
  // One level is used for both lines, engine and speed, and runs from 0 to 6.
  int level;
  float power;
  // The price of the next level, not of the one reached. Money and gold parts are both needed, and
  // both are 0 at level 6, where nothing is left to buy.
  int power_money, power_gold;
  float speed;
  int speed_money, speed_gold;
  // The figures beside the bars as shown, with one decimal.
  const char* power_bar;
  const char* speed_bar;
};
// Empty, but needed: TEST_P takes its parameter type from this class, and the suite below is
// instantiated under its name.
class GarageLevels : public ::testing::TestWithParam<LevelRow> {};

TEST_P(GarageLevels, ALevelSetsTheCarThePricesTheLampsAndTheBars) {
  const LevelRow r = GetParam();
  GarageWorld w;
  w.start([&](MemoryStore& s) {
    s.set_int("power_engine_lvl_save", r.level);
    s.set_int("maxspeed_lvl_save", r.level);
  });
  // Entering the garage refreshes it, which applies the stored levels to the car and fills in the
  // prices, lamps and bars checked below.
  w.click("button_garage_enter");
  EXPECT_EQ(w.car->engine_power, r.power);
  EXPECT_EQ(w.car->max_forward_speed, r.speed);
  EXPECT_EQ(w.g->upgrade_lines[0].cost_money, r.power_money);
  EXPECT_EQ(w.g->upgrade_lines[0].cost_gold, r.power_gold);
  EXPECT_EQ(w.g->upgrade_lines[1].cost_money, r.speed_money);
  EXPECT_EQ(w.g->upgrade_lines[1].cost_gold, r.speed_gold);
  EXPECT_EQ(w.text("text_button_upgrade_power_money_cost"), std::to_string(r.power_money));
  EXPECT_EQ(w.text("text_button_upgrade_power_goldpart_cost"), std::to_string(r.power_gold));
  EXPECT_EQ(w.text("text_button_upgrade_speed_money_cost"), std::to_string(r.speed_money));
  EXPECT_EQ(w.text("text_button_upgrade_speed_goldpart_cost"), std::to_string(r.speed_gold));
  EXPECT_EQ(w.text("text_feature_power_float"), r.power_bar);
  EXPECT_EQ(w.text("text_feature_speed_float"), r.speed_bar);
  for (int lamp = 1; lamp <= 6; ++lamp) {
    // Lamps add up: level 3 lights lamps 1 to 3 and leaves 4 to 6 dark, and level 0 lights none.
    EXPECT_EQ(w.self_active("green_powerengine_lvl_" + std::to_string(lamp)), lamp <= r.level);
    EXPECT_EQ(w.self_active("green_maxspeed_lvl_" + std::to_string(lamp)), lamp <= r.level);
  }
  // At the top level the label takes the place of the price panel, so exactly one of the two shows
  // at any level.
  bool top = r.level == 6;
  EXPECT_EQ(w.self_active("textobj_button_upgrade_power_maxlvl"), top);
  EXPECT_EQ(w.self_active("buttonpanel_cost_powerupgrade"), !top);
  EXPECT_EQ(w.self_active("textobj_button_upgrade_speed_maxlvl"), top);
  EXPECT_EQ(w.self_active("buttonpanel_cost_speedupgrade"), !top);
}

// Row 2, for example, means 88 power and a next level at 2500 money and 3 gold parts. The power
// figure rises by 1.4 a level from 1.5 to 8.5, then by 1.5 to end on 10.0.
INSTANTIATE_TEST_SUITE_P(Table, GarageLevels,
                         ::testing::Values(LevelRow{0, 60, 600, 1, 100, 500, 1, "1.5", "2.3"},
                                           LevelRow{1, 72, 1500, 2, 115, 1200, 2, "2.9", "3.4"},
                                           LevelRow{2, 88, 2500, 3, 125, 2000, 3, "4.3", "4.7"},
                                           LevelRow{3, 108, 3800, 4, 142, 3300, 4, "5.7", "6.1"},
                                           LevelRow{4, 130, 5500, 6, 160, 4500, 5, "7.1", "7.4"},
                                           LevelRow{5, 155, 8000, 10, 185, 6500, 7, "8.5", "8.7"},
                                           LevelRow{6, 185, 0, 0, 210, 0, 0, "10.0", "10.0"}));

TEST(GarageUpgrades, TheControlBarDependsOnTheSumOfTheLevels) {
  struct Case {
    int power, speed;
    const char* text;
    float scale;
  };
  // Levels 3 and 3 give the same result as 6 and 0, so only the sum counts. The cases fit 3.6 +
  // 6.4 * sum / 12: for 1 and 2 that is 3.6 + 1.6 = 5.2.
  for (auto c : {Case{0, 0, "3.6", 0.36f}, Case{3, 3, "6.8", 0.68f}, Case{6, 0, "6.8", 0.68f},
                 Case{6, 6, "10.0", 1.0f}, Case{1, 2, "5.2", 0.52f}}) {
    GarageWorld w;
    w.start([&](MemoryStore& s) {
      s.set_int("power_engine_lvl_save", c.power);
      s.set_int("maxspeed_lvl_save", c.speed);
    });
    w.click("button_garage_enter");
    EXPECT_EQ(w.text("text_feature_control_float"), c.text) << c.power << "+" << c.speed;
    // The line is stretched along x only, to a tenth of the figure shown, so 10.0 is full length.
    EXPECT_NEAR(w.obj("feature_control_line").local_scale().x, c.scale, 1e-5f);
    EXPECT_EQ(w.obj("feature_control_line").local_scale().y, 1);
  }
}

TEST(GarageUpgrades, BuyingWithExactlyThePriceEmptiesTheWallet) {
  struct Case {
    const char* button;
    const char* key;
    int money, gold;
    float VehicleController::*car_value;
    float expected;
  };
  // The prices are those of level 0 in the table above, and the expected car values are those of
  // level 1.
  for (auto c : {Case{"button_upgrade_powerengine", "power_engine_lvl_save", 600, 1,
                      &VehicleController::engine_power, 72},
                 Case{"button_upgrade_maxspeed", "maxspeed_lvl_save", 500, 1,
                      &VehicleController::max_forward_speed, 115}}) {
    GarageWorld w;
    w.start();
    w.click("button_garage_enter");
    w.click("button_upgrade_enter");
    w.set_wallet(c.money, c.gold);
    float car_y = w.obj("garage_car").position().y;
    // Cleared after the menu clicks, so that the sound and the flag checked below come from the
    // purchase alone.
    GarageWorld::clear_flags();
    w.clear_clips();
    w.click(c.button);
    EXPECT_EQ(w.money(), 0) << c.button;
    EXPECT_EQ(w.gold(), 0);
    EXPECT_EQ(w.h.store().get_int(c.key), 1);
    EXPECT_EQ(w.h.store().get_int("moneys_save"), 0);
    EXPECT_EQ(w.h.store().get_int("goldparts_save"), 0);
    // The saved balance is 0, which an absent key could also read as, so the presence of both keys
    // is checked separately.
    EXPECT_TRUE(w.h.store().has_key("moneys_save") && w.h.store().has_key("goldparts_save"));
    EXPECT_EQ(w.clips(), std::vector<std::string>{"click_sound"});
    EXPECT_TRUE(rotator_reclam_shared::reclam_on_easy);
    // Applied to the car at once, shown at once, and the display car hops.
    EXPECT_EQ((*w.car).*c.car_value, c.expected);
    EXPECT_EQ(w.text("text_money"), "0");
    EXPECT_NEAR(w.obj("garage_car").position().y, car_y + 0.2f, 1e-4f);
  }
  GarageWorld w;
  w.start();
  w.set_wallet(600, 1);
  // Calls the method directly, without opening the menu. No language is stored, so only the level
  // in brackets is checked and not the word before it.
  w.g->button_upgrade_powerengine();
  EXPECT_EQ(w.text("text_upgrade_powerengine_name").back(), ')');
  EXPECT_NE(w.text("text_upgrade_powerengine_name").find("(1)"), std::string::npos);
}

TEST(GarageUpgrades, ShortOfEitherAmountOpensTheShopAndTakesNothing) {
  struct Case {
    int money, gold;
  };
  // Short of gold only, short of money by 1, and short of both. The price at level 0 is 600 money
  // and 1 gold part.
  for (auto c : {Case{600, 0}, Case{599, 1}, Case{0, 0}}) {
    GarageWorld w;
    w.start();
    w.click("button_garage_enter");
    w.click("button_upgrade_enter");
    w.set_wallet(c.money, c.gold);
    GarageWorld::clear_flags();
    w.clear_clips();
    w.click("button_upgrade_powerengine");
    EXPECT_EQ(w.money(), c.money);
    EXPECT_EQ(w.gold(), c.gold);
    EXPECT_EQ(w.g->upgrade_lines[0].level, 0);
    EXPECT_FALSE(w.h.store().has_key("power_engine_lvl_save"));
    EXPECT_FALSE(w.h.store().has_key("moneys_save"));
    EXPECT_TRUE(w.self_active("ui_shoppanel"));
    // A refusal plays the click twice, where a purchase plays it once.
    EXPECT_EQ(w.clips(), (std::vector<std::string>{"click_sound", "click_sound"}));
    EXPECT_FALSE(rotator_reclam_shared::reclam_on_easy);
  }
}

TEST(GarageUpgrades, EachBuyPaysThePriceTheRefreshPutUp) {
  GarageWorld w;
  w.start([](MemoryStore& s) { s.set_int("power_engine_lvl_save", 4); });
  w.click("button_garage_enter");
  w.click("button_upgrade_enter");
  struct Case {
    int money, gold;
    int level_after, money_after, gold_after;
  };
  // Level 4 costs 5500 and 6, level 5 costs 8000 and 10.
  for (auto c : {Case{5499, 6, 4, 5499, 6}, Case{5600, 16, 5, 100, 10}, Case{7999, 10, 5, 7999, 10},
                 Case{8000, 10, 6, 0, 0}}) {
    // The wallet is set anew on each turn but the level carries over, so the order of the cases
    // matters. 5499 is 1 short. 5600 and 16 pay 5500 and 6, leaving 100 and 10. At level 5, 7999
    // is 1 short, and 8000 and 10 buy level 6.
    w.set_wallet(c.money, c.gold);
    w.click("button_upgrade_powerengine");
    EXPECT_EQ(w.g->upgrade_lines[0].level, c.level_after) << c.money;
    EXPECT_EQ(w.money(), c.money_after) << c.money;
    EXPECT_EQ(w.gold(), c.gold_after) << c.money;
  }
  // The top level hides the price panel and the buy button with it.
  EXPECT_FALSE(w.active("button_upgrade_powerengine"));
  EXPECT_TRUE(w.active("textobj_button_upgrade_power_maxlvl"));
}

TEST(GarageUpgrades, NothingIsBoughtAboveTheTopLevel) {
  GarageWorld w;
  w.start([](MemoryStore& s) {
    s.set_float("language", 0);
    s.set_int("maxspeed_lvl_save", 6);
  });
  w.click("button_garage_enter");
  // Any balance covers a price of 0, so the wallet cannot stop this purchase. The level itself has
  // to.
  w.set_wallet(100, 1);
  GarageWorld::clear_flags();
  w.g->button_upgrade_maxspeed();  // both prices read 0 at the top level
  EXPECT_EQ(w.h.store().get_int("maxspeed_lvl_save"), 6) << "no free level 7 is saved";
  EXPECT_EQ(w.money(), 100);
  EXPECT_FALSE(rotator_reclam_shared::reclam_on_easy);
  EXPECT_EQ(w.g->upgrade_lines[1].level, 6);
  EXPECT_EQ(w.text("text_upgrade_maxspeed_name"), "speed (6)");
}

TEST(GarageUpgrades, ALevelOutOfRangeAppliesNothingThenComesBack) {
  // One value above the range and one below it, expected to end at 6 and at 0.
  for (int stored : {9, -2}) {
    GarageWorld w;
    w.start([&](MemoryStore& s) { s.set_int("power_engine_lvl_save", stored); });
    // 77 is not in the power table, so finding it again after the refresh proves that nothing was
    // written to the car. It is set after start() and before the click for that reason.
    w.car->engine_power = 77;
    w.click("button_garage_enter");
    EXPECT_EQ(w.car->engine_power, 77) << stored;
    // The first refresh only corrects the level in memory, and the store keeps what it had. The
    // car gets its power at the next refresh, set off by the click on the upgrade menu below.
    EXPECT_EQ(w.g->upgrade_lines[0].level, stored > 0 ? 6 : 0);
    EXPECT_EQ(w.h.store().get_int("power_engine_lvl_save"), stored);
    w.click("button_upgrade_enter");
    EXPECT_EQ(w.car->engine_power, stored > 0 ? 185 : 60) << stored;
    EXPECT_EQ(w.text("text_upgrade_powerengine_name"), stored > 0 ? "power (6)" : "power (0)");
  }
}

// ---- Exchange -------------------------------------------------------------------------------

TEST(GarageExchange, SellingAndBuyingGoldParts) {
  struct Case {
    const char* button;
    int money, gold;
    int money_after, gold_after;
    bool done;
  };
  // A gold part sells for 500 and costs 800. The refused rows are a sale with no parts and a
  // purchase 1 short of the price, where owning 3 parts already makes no difference.
  const Case cases[] = {
      {"button_shop_change_parts_to_money", 0, 1, 500, 0, true},
      {"button_shop_change_parts_to_money", 40, 0, 40, 0, false},
      {"button_shop_change_money_to_parts", 800, 0, 0, 1, true},
      {"button_shop_change_money_to_parts", 799, 3, 799, 3, false},
  };
  for (const auto& c : cases) {
    GarageWorld w;
    w.start();
    w.click("button_garage_enter");
    w.click("button_shop_enter");
    w.set_wallet(c.money, c.gold);
    GarageWorld::clear_flags();
    w.clear_clips();
    w.click(c.button);
    EXPECT_EQ(w.money(), c.money_after) << c.button << " " << c.money;
    EXPECT_EQ(w.gold(), c.gold_after);
    EXPECT_EQ(rotator_reclam_shared::reclam_on_easy, c.done);
    // Both keys are written by a completed exchange and neither by a refused one, so their
    // presence tells the two apart.
    EXPECT_EQ(w.h.store().has_key("moneys_save"), c.done);
    EXPECT_EQ(w.h.store().has_key("goldparts_save"), c.done);
    EXPECT_TRUE(w.self_active("ui_shoppanel"));
    if (c.done) {
      EXPECT_EQ(w.h.store().get_int("moneys_save"), c.money_after);
      EXPECT_EQ(w.h.store().get_int("goldparts_save"), c.gold_after);
      EXPECT_EQ(w.text("text_money"), std::to_string(c.money_after));
      EXPECT_EQ(w.clips(), std::vector<std::string>{"click_sound"});
    } else {
      EXPECT_EQ(w.clips(), (std::vector<std::string>{"click_sound", "click_sound"}));
    }
  }
}

TEST(GarageExchange, SellingAPartAndBuyingItBackCosts300) {
  GarageWorld w;
  w.start();
  // 1000 + 500 - 800 = 700, while the parts go from 2 to 1 and back to 2.
  w.set_wallet(1000, 2);
  w.g->button_shop_change_parts_to_money();
  w.g->button_shop_change_money_to_parts();
  EXPECT_EQ(w.money(), 700);
  EXPECT_EQ(w.gold(), 2);
}

// ---- Settings -------------------------------------------------------------------------------

constexpr Color kDarkGrey{0.45f, 0.45f, 0.45f, 1};
// Dark grey marks the button of the setting in force and light grey the other one.
constexpr Color kLightGrey{0.85f, 0.85f, 0.85f, 1};

TEST(GarageSettings, QualityReachesTheRendererAndShadesItsButtons) {
  struct Case {
    const char* button;
    // The two numbers differ: low is saved as 2 and reaches the renderer as 0, while high is 1 in
    // both.
    int quality, renderer;
    Color low, high;
  };
  GarageWorld w;
  w.start();
  w.click("button_garage_enter");
  EXPECT_EQ(w.h.renderer().quality(), 1);
  // Low comes first because high is already in force at the start, and choosing the setting in
  // force is ignored.
  for (auto c : {Case{"button_quality_low", 2, 0, kDarkGrey, kLightGrey},
                 Case{"button_quality_high", 1, 1, kLightGrey, kDarkGrey}}) {
    GarageWorld::clear_flags();
    w.click(c.button);
    EXPECT_EQ(Garage_controller::game_quality, c.quality);
    EXPECT_EQ(w.h.store().get_int("GameQuality"), c.quality);
    EXPECT_EQ(w.h.renderer().quality(), c.renderer);
    expect_color(w.text_color("text_button_quality_low"), c.low);
    expect_color(w.text_color("text_button_quality_high"), c.high);
    EXPECT_TRUE(rotator_reclam_shared::reclam_on_easy);
  }
}

TEST(GarageSettings, ChoosingWhatIsInForceIsIgnoredSilently) {
  GarageWorld w;
  // Language 1 is stored and quality is 1 by default, so both calls below ask for what is already
  // set.
  w.start([](MemoryStore& s) { s.set_float("language", 1); });
  w.clear_clips();
  GarageWorld::clear_flags();
  w.g->button_quality(1);
  w.g->button_language(1);
  EXPECT_TRUE(w.clips().empty());
  EXPECT_FALSE(rotator_reclam_shared::reclam_on_easy);
  // Quality 1 came from the default, so the key would appear only if the ignored choice had been
  // saved.
  EXPECT_FALSE(w.h.store().has_key("GameQuality"));
}

TEST(GarageSettings, LanguageRewritesTheGarageAtOnce) {
  GarageWorld w;
  w.start([](MemoryStore& s) { s.set_float("language", 0); });
  w.click("button_garage_enter");
  w.click("button_upgrade_enter");
  w.click("button_tuning_enter");
  w.click("button_setting_enter");
  // Confirms the English text first; without it, the change checked below could have been there
  // from the start.
  ASSERT_EQ(w.text("text_button_back_to_game"), "to game");
  GarageWorld::clear_flags();
  w.click("button_language_ru");
  EXPECT_EQ(w.g->language_nomber, 1);
  // The language is kept as a float in the store although the controller holds it as a whole
  // number, so it has to be read with get_float.
  EXPECT_EQ(w.h.store().get_float("language"), 1);
  EXPECT_EQ(w.text("text_button_back_to_game"), "в игру");
  EXPECT_EQ(w.text("text_menugarage_name"), "тюнинг");
  EXPECT_EQ(w.text("text_nospoiler_select"), "убрать");
  EXPECT_EQ(w.text("text_wheel1_select"), "выбрать");
  expect_color(w.text_color("text_button_language_ru"), kDarkGrey);
  expect_color(w.text_color("text_button_language_en"), kLightGrey);
  EXPECT_TRUE(rotator_reclam_shared::reclam_on_easy);
  // Switching back proves that the captions are rewritten in both directions, on the garage and on
  // the tuning page alike.
  w.click("button_language_en");
  EXPECT_EQ(w.text("text_button_back_to_game"), "to game");
  EXPECT_EQ(w.text("text_nospoiler_select"), "demount");
  EXPECT_EQ(w.text("text_wheel1_select"), "select");
}

TEST(GarageSettings, OnlyZeroAndOneAreLanguages) {
  GarageWorld w;
  w.start([](MemoryStore& s) { s.set_float("language", 0); });
  w.clear_clips();
  // A number outside the two languages must leave the field and the store as they were and make no
  // sound.
  w.g->button_language(2);
  EXPECT_EQ(w.g->language_nomber, 0);
  EXPECT_EQ(w.h.store().get_float("language"), 0);
  EXPECT_TRUE(w.clips().empty());
}

TEST(GarageSettings, VolumeFromTheSliderIsKeptAcrossARestart) {
  GarageWorld w;
  w.start();
  w.click("button_garage_enter");
  w.click("button_setting_enter");
  // set_value tells the controller, which takes the volume and saves it at once. The audio's
  // master volume is checked only after a frame has run.
  w.obj("ui_settings_sound_slider").get<Slider>()->set_value(0.3f);
  EXPECT_FLOAT_EQ(w.g->sound_volume, 0.3f);
  EXPECT_FLOAT_EQ(w.h.store().get_float("GameSoundVolume"), 0.3f);
  w.h.frames(1);
  EXPECT_FLOAT_EQ(w.h.audio().master_volume(), 0.3f);
  // Every frame the slider is set back to the volume in force.
  w.obj("ui_settings_sound_slider").get<Slider>()->set_value_silently(0.9f);
  // The silent change did not reach the controller, so the volume is still 0.3 and this frame puts
  // the slider back from 0.9.
  w.h.frames(1);
  EXPECT_FLOAT_EQ(w.obj("ui_settings_sound_slider").get<Slider>()->value(), 0.3f);

  // build() also fetches g again, so the checks below look at the new controller. No store
  // function is passed, which leaves the saved 0.3 in place.
  w.build();  // the city again, on the same store
  w.h.frames(1);
  EXPECT_FLOAT_EQ(w.g->sound_volume, 0.3f);
  EXPECT_FLOAT_EQ(w.h.audio().master_volume(), 0.3f);
  EXPECT_FLOAT_EQ(w.obj("ui_settings_sound_slider").get<Slider>()->value(), 0.3f);
}

TEST(GarageSettings, PrivacyPolicyOpensTheConfiguredAddress) {
  GarageWorld w;
  w.start();
  w.clear_clips();
  w.click("button_privacy_policy");
  // ASSERT rather than EXPECT, because the next line reads the first element and must not run on
  // an empty list.
  ASSERT_EQ(w.h.device().opened.size(), 1u);
  EXPECT_EQ(w.h.device().opened[0], w.config.get_string("garage", "settings.privacy_policy_url"));
  EXPECT_EQ(w.clips(), std::vector<std::string>{"click_sound"});
  // Unlike a change of quality or language, opening the policy raises no ad flag.
  EXPECT_FALSE(rotator_reclam_shared::reclam_on_easy);
}

}  // namespace
}  // namespace dv::test
