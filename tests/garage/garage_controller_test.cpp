// Garage_controller: creation and first frame, the fade, screen changes, drops, house income and
// the garage texts.
#include <gtest/gtest.h>

#include "tests/garage/garage_world.h"

namespace dv::test {
namespace {

// ---- Creation -------------------------------------------------------------------------------

TEST(GarageCreation, EmptyStoreGivesTheDefaults) {
  GarageWorld w;
  w.start();
  EXPECT_EQ(w.money(), 0);
  EXPECT_EQ(w.gold(), 0);
  EXPECT_EQ(w.g->upgrade_lines[0].level, 0);
  EXPECT_EQ(w.g->upgrade_lines[1].level, 0);
  EXPECT_EQ(Garage_controller::game_quality, 1);
  EXPECT_FLOAT_EQ(w.g->sound_volume, 0.7f);
  EXPECT_FLOAT_EQ(w.h.audio().master_volume(), 0.7f);
  EXPECT_TRUE(w.h.errors().empty()) << w.h.errors().front();
}

TEST(GarageCreation, ReadsTheSavedGame) {
  GarageWorld w;
  // The lambda fills the store before the controller reads it. Each number differs from the
  // default in the test above, so a value that was not read shows up as a failure.
  w.start([](MemoryStore& s) {
    s.set_int("moneys_save", 1234);
    s.set_int("goldparts_save", 7);
    s.set_int("power_engine_lvl_save", 3);
    s.set_int("maxspeed_lvl_save", 5);
    s.set_int("GameQuality", 2);
    s.set_float("GameSoundVolume", 0.25f);
    s.set_string("playername_save", "Алёна");
  });
  EXPECT_EQ(w.money(), 1234);
  EXPECT_EQ(w.gold(), 7);
  EXPECT_EQ(w.g->upgrade_lines[0].level, 3);
  EXPECT_EQ(w.g->upgrade_lines[1].level, 5);
  EXPECT_EQ(Garage_controller::game_quality, 2);
  // The saved low quality holds from the first frame, before the garage is ever opened.
  EXPECT_EQ(w.h.renderer().quality(), 0);
  EXPECT_FLOAT_EQ(w.g->sound_volume, 0.25f);
  EXPECT_EQ(w.text("text_player_name"), "Алёна");
}

// expected is a float because the language number is kept and saved as one: 1 is Russian, 0 is
// English. Both are exact in a float, so plain EXPECT_EQ is enough.
struct LanguageCase {
  const char* system;
  float expected;
};
class GarageLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(GarageLanguage, EmptyStoreTakesTheSystemLanguageAndWritesIt) {
  GarageWorld w;
  w.h.device().language = GetParam().system;
  // build creates the world without running a frame, so the choice and the write to the store must
  // both happen at creation.
  w.build();
  EXPECT_EQ(w.g->language_nomber, GetParam().expected);
  EXPECT_EQ(w.g->language_number(), GetParam().expected);
  // Checking the key first separates a written 0 from a missing key; for the systems that expect
  // 0, the value alone might not tell them apart.
  ASSERT_TRUE(w.h.store().has_key("language"));
  EXPECT_EQ(w.h.store().get_float("language"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Systems, GarageLanguage,
                         ::testing::Values(LanguageCase{"Russian", 1},
                                           LanguageCase{"Belarusian", 1},
                                           LanguageCase{"Romanian", 1},
                                           LanguageCase{"Ukrainian", 1}, LanguageCase{"English", 0},
                                           LanguageCase{"German", 0}, LanguageCase{"Kazakh", 0}));

TEST(GarageCreation, StoredLanguageWinsOverTheSystem) {
  GarageWorld w;
  w.h.device().language = "Russian";
  // The system language would give 1, so a 0 here comes from the stored value and not from the
  // device.
  w.build([](MemoryStore& s) { s.set_float("language", 0); });
  EXPECT_EQ(w.g->language_nomber, 0);
}

TEST(GarageCreation, AvatarFollowsTheCharacter) {
  struct Case {
    int character;
    garage::Pic expected;
  };
  // 1 and 2 are the two known characters. 0 stands for no saved key, as the lambda then writes
  // nothing, and 3 for a value outside the range; both must fall back to the man.
  for (auto c : {Case{1, garage::Pic::avatar_man}, Case{2, garage::Pic::avatar_woman},
                 Case{0, garage::Pic::avatar_man}, Case{3, garage::Pic::avatar_man}}) {
    GarageWorld w;
    w.build([&](MemoryStore& s) {
      if (c.character) s.set_int("sexual_character", c.character);
    });
    EXPECT_EQ(w.g->avatar_image->picture, garage::picture(c.expected)) << c.character;
  }
}

TEST(GarageCreation, FirstFrameSetsTheGameViewAndTheShopCaptions) {
  GarageWorld w;
  w.h.device().language = "English";
  w.start();
  EXPECT_TRUE(w.active("Main Camera"));
  EXPECT_FALSE(w.active("garage_camera"));
  // active takes the parents into account, self_active reads the object's own switch. The drop
  // panel's own switch must be off here, not just hidden by a parent.
  EXPECT_FALSE(w.self_active("ui_panel_find_drop"));
  EXPECT_EQ(w.g->shop_slot2_give_money, 500);
  // The same in both languages.
  EXPECT_EQ(w.text("text_shop_slot1_button"), "смотреть");
  EXPECT_EQ(w.text("text_shop_slot2_button"), "1");
  EXPECT_EQ(w.text("text_shop_slot3_button"), "800");
  // The first frame fades in from black, and does not refresh the garage.
  EXPECT_TRUE(w.g->BlackOutDisplay_action);
  EXPECT_TRUE(w.self_active("blackout_game"));
  EXPECT_EQ(w.text("text_menugarage_name"), "");
}

// ---- The fade -------------------------------------------------------------------------------

TEST(GarageFade, HoldsBlackThenClearsAndHidesTheCovers) {
  GarageWorld w;
  w.start();
  auto cover_alpha = [&] { return w.obj("blackout_game").get<Image>()->color.a; };
  // start has already run one frame, so these four make five; at 60 frames a second that is inside
  // the 0.1 s hold.
  w.h.frames(4);  // 5 frames: 0.083 s, still held
  EXPECT_FLOAT_EQ(cover_alpha(), 1);
  EXPECT_FLOAT_EQ(w.g->blackout_a, 1);
  w.h.frames(7);  // 0.183 s: clearing at 1.4 a second
  // About 0.083 s of clearing has passed: 0.083 * 1.4 = 0.117, so alpha is near 0.88. The bounds
  // leave room for a frame of difference.
  EXPECT_LT(w.g->blackout_a, 1);
  EXPECT_GT(w.g->blackout_a, 0.8f);
  EXPECT_TRUE(w.g->BlackOutDisplay_action);
  w.h.seconds(0.7);  // 0.88 s in all: 0.1 s held plus 1 / 1.4 s of clearing
  EXPECT_FALSE(w.g->BlackOutDisplay_action);
  // An exact 0, not a near one: the last step overshoots, so the alpha has to be clamped.
  EXPECT_EQ(w.g->blackout_a, 0);
  w.h.frames(1);
  EXPECT_FALSE(w.self_active("blackout_game"));
  EXPECT_FALSE(w.self_active("blackout_garage"));
}

TEST(GarageFade, ASecondFadeStartsAgainFromOpaqueBlack) {
  GarageWorld w;
  w.start();
  w.h.seconds(0.4);
  // About 0.417 s have passed with start's frame: 0.317 s of clearing takes off 0.44 and leaves
  // alpha near 0.56. The ASSERT makes sure the second fade really interrupts one in progress.
  ASSERT_LT(w.g->blackout_a, 0.8f);
  w.g->BlackOutDisplay();
  // The call itself must reset alpha, timer and cover colour; no frame runs between it and these
  // checks.
  EXPECT_EQ(w.g->blackout_a, 1);
  EXPECT_EQ(w.g->blackout_timer, 0);
  expect_color(w.obj("blackout_garage").get<Image>()->color, {0, 0, 0, 1});
  // Three frames are 0.05 s, still inside a fresh hold. With the old timer kept, clearing would go
  // on at once and alpha would be below 1.
  w.h.frames(3);
  EXPECT_FLOAT_EQ(w.g->blackout_a, 1);
}

// ---- Screens ------------------------------------------------------------------------------

TEST(GarageScreens, EnteringShowsTheMainScreenAndRefreshes) {
  GarageWorld w;
  w.h.device().language = "English";
  w.start([](MemoryStore& s) { s.set_int("moneys_save", 900); });
  w.clear_clips();
  w.click("button_garage_enter");
  EXPECT_EQ(w.clips(), std::vector<std::string>{"click_sound"});
  EXPECT_FALSE(w.active("Main Camera"));
  EXPECT_TRUE(w.active("garage_camera"));
  // Screen numbers used in these tests: 1 is the main garage screen, 2 the upgrades, 4 the tuning.
  EXPECT_EQ(w.g->selector_garage_names, 1);
  EXPECT_FALSE(w.self_active("ui_game"));
  for (auto* on :
       {"ui_garage", "ui_mainpanel", "ui_leftfeaturepanel", "my_garage_text", "my_garage_avatar"})
    EXPECT_TRUE(w.self_active(on)) << on;
  for (auto* off : {"ui_upgradepanel", "ui_tuningpanel", "ui_shoppanel", "ui_settingpanel",
                    "shop_text", "setting_text", "shop_avatar", "setting_avatar"})
    EXPECT_FALSE(w.self_active(off)) << off;
  EXPECT_EQ(w.text("text_money"), "900");
  EXPECT_EQ(w.text("text_menugarage_name"), "my garage");
  EXPECT_EQ(w.g->maingarage_image->picture, w.g->maingarage_icon);
  EXPECT_EQ(w.car->engine_power, 60);
  EXPECT_TRUE(w.g->BlackOutDisplay_action);
  EXPECT_FALSE(rotator_reclam_shared::reclam_on_easy);
  EXPECT_FALSE(rotator_reclam_shared::reclam_on_hard);
}

TEST(GarageScreens, ChangesBetweenScreensAndTheFlagsTheyRaise) {
  // One click and the state it must leave: the selector, the panels that are on and off, and the
  // two flags. The rows run in order in one world, so each starts from the screen the row before
  // left; moving a row changes what it tests.
  struct Step {
    const char* button;
    int selector;
    std::vector<const char*> on, off;
    bool easy, hard;
  };
  // Going into tuning, back to the upgrades and back to the main screen raises the easy flag;
  // leaving the garage raises the hard one; opening the upgrades raises neither. Leaving does not
  // touch the selector, so the last row still expects the 1 set by the row before.
  const std::vector<Step> steps{
      {"button_upgrade_enter",
       2,
       {"ui_leftfeaturepanel", "ui_upgradepanel"},
       {"ui_mainpanel", "ui_tuningpanel"},
       false,
       false},
      {"button_tuning_enter",
       4,
       {"ui_tuningpanel", "Panel_wheelpanels"},
       {"ui_mainpanel", "ui_leftfeaturepanel", "ui_upgradepanel", "Panel_colorpanels"},
       true,
       false},
      {"button_tuning_exit_to_upgrademenu",
       2,
       {"ui_leftfeaturepanel", "ui_upgradepanel"},
       {"ui_mainpanel", "ui_tuningpanel"},
       true,
       false},
      {"button_upgrade_exit_to_maingarage",
       1,
       {"ui_mainpanel", "ui_leftfeaturepanel"},
       {"ui_upgradepanel", "ui_tuningpanel"},
       true,
       false},
      {"button_garage_exit",
       1,
       {"ui_game", "Main Camera"},
       {"ui_garage", "garage_camera"},
       false,
       true},
  };
  GarageWorld w;
  w.start();
  w.click("button_garage_enter");
  for (const auto& st : steps) {
    // The flags are shared state outside the world, and a raised one could carry over to the next
    // row, so they are cleared before each click.
    GarageWorld::clear_flags();
    w.click(st.button);
    EXPECT_EQ(w.g->selector_garage_names, st.selector) << st.button;
    for (auto* on : st.on) EXPECT_TRUE(w.self_active(on)) << st.button << ": " << on;
    for (auto* off : st.off) EXPECT_FALSE(w.self_active(off)) << st.button << ": " << off;
    EXPECT_EQ(rotator_reclam_shared::reclam_on_easy, st.easy) << st.button;
    EXPECT_EQ(rotator_reclam_shared::reclam_on_hard, st.hard) << st.button;
    EXPECT_TRUE(w.g->BlackOutDisplay_action) << st.button;
  }
}

TEST(GarageScreens, ShopAndSettingsPanelsAndTheirHeaders) {
  struct Step {
    const char* button;
    bool shop, settings;
    const char* header;
  };
  // The fourth row opens the settings straight from the shop, so opening one panel must close the
  // other. Both exits bring back the my_garage header.
  const std::vector<Step> steps{{"button_shop_enter", true, false, "shop"},
                                {"button_shop_exit", false, false, "my_garage"},
                                {"button_shop_enter", true, false, "shop"},
                                {"button_setting_enter", false, true, "setting"},
                                {"button_setting_exit", false, false, "my_garage"}};
  GarageWorld w;
  w.start();
  w.click("button_garage_enter");
  for (const auto& st : steps) {
    GarageWorld::clear_flags();
    w.clear_clips();
    w.click(st.button);
    EXPECT_EQ(w.clips(), std::vector<std::string>{"click_sound"}) << st.button;
    EXPECT_EQ(w.self_active("ui_shoppanel"), st.shop) << st.button;
    EXPECT_EQ(w.self_active("ui_settingpanel"), st.settings) << st.button;
    // Exactly one header may be on: for the expected prefix both the text and the avatar show, for
    // the other two both are off.
    for (std::string h : {"my_garage", "shop", "setting"}) {
      EXPECT_EQ(w.self_active(h + "_text"), h == st.header) << st.button << " " << h;
      EXPECT_EQ(w.self_active(h + "_avatar"), h == st.header) << st.button << " " << h;
    }
    EXPECT_FALSE(rotator_reclam_shared::reclam_on_easy || rotator_reclam_shared::reclam_on_hard);
  }
}

TEST(GarageScreens, LeavingKeepsThePanelsAndTheNextEntryResetsThem) {
  GarageWorld w;
  w.start();
  w.click("button_garage_enter");
  w.click("button_upgrade_enter");
  w.click("button_shop_enter");
  w.click("button_garage_exit");
  // self_active reads the panels' own switches: leaving closes the garage around them but does not
  // reset them. That is left to the next entry.
  EXPECT_TRUE(w.self_active("ui_upgradepanel"));
  EXPECT_TRUE(w.self_active("ui_shoppanel"));
  w.click("button_garage_enter");
  EXPECT_TRUE(w.self_active("ui_mainpanel"));
  EXPECT_FALSE(w.self_active("ui_upgradepanel"));
  EXPECT_FALSE(w.self_active("ui_shoppanel"));
}

// ---- Part drops -----------------------------------------------------------------------------

TEST(GarageDrops, EachDropUnlocksItsItem) {
  // lock and key record the same thing in opposite senses: the field goes from true to false,
  // while the store gets 1.
  struct Case {
    int id;
    const char* lock;  // the lock's field
    const char* key;
  };
  const Case cases[] = {{1, "unlock_wheel3", "unlock_wheel3_save"},
                        {2, "unlock_wheel4", "unlock_wheel4_save"},
                        {3, "unlock_wheel5", "unlock_wheel5_save"},
                        {4, "unlock_spoiler2", "unlock_spoiler2_save"},
                        {5, "unlock_spoiler3", "unlock_spoiler3_save"}};
  // Reads a field by its registered name as JSON text, so a bool comes out as "true" or "false". A
  // missing name gives "absent", which fails either comparison.
  auto field = [](GarageWorld& w, const std::string& name) {
    return w.h.rt.field_json(w.t->object(), name).value_or("absent");
  };
  const std::shared_ptr<const Picture> pictures[] = {
      garage::wheel_picture(3), garage::wheel_picture(4), garage::wheel_picture(5),
      garage::spoiler_picture(2), garage::spoiler_picture(3)};
  for (const auto& c : cases) {
    GarageWorld w;
    w.start();
    ASSERT_EQ(field(w, c.lock), "true");
    w.g->GiveDropToMe(c.id);
    EXPECT_EQ(field(w, c.lock), "false") << c.id;
    EXPECT_EQ(w.h.store().get_int(c.key), 1) << c.id;
    EXPECT_EQ(w.g->image_drop_panel->picture, pictures[c.id - 1]) << c.id;
    EXPECT_TRUE(w.g->panelDropActive);
    w.h.frames(1);
    EXPECT_TRUE(w.active("ui_panel_find_drop"));
    // Found is not bought.
    for (const char* bought : {"wheel3_purchased", "wheel4_purchased", "wheel5_purchased",
                               "spoiler2_purchased", "spoiler3_purchased"})
      EXPECT_EQ(field(w, bought), "false") << c.id << " " << bought;
  }
}

TEST(GarageDrops, IdentifiersOutsideOneToFiveDoNothing) {
  for (int id : {0, 6, -1, 1000}) {
    GarageWorld w;
    w.start();
    w.g->GiveDropToMe(id);
    EXPECT_FALSE(w.g->panelDropActive) << id;
    // has_key and not the value: even a written 0 would count as a change to the save.
    for (auto& k : keys::unlock_save) EXPECT_FALSE(w.h.store().has_key(k.name)) << id;
    for (const char* lock :
         {"unlock_wheel3", "unlock_wheel4", "unlock_wheel5", "unlock_spoiler2", "unlock_spoiler3"})
      EXPECT_EQ(w.h.rt.field_json(w.t->object(), lock), "true") << id << " " << lock;
  }
}

TEST(GarageDrops, ASecondDropReplacesThePictureButNotTheTimer) {
  GarageWorld w;
  w.start();
  w.g->GiveDropToMe(1);
  // The panel stays up for 5 s, counted from the first drop. At 3 + 1.9 = 4.9 s it must still
  // show, at 5.1 s it must be gone; restarting the timer at the second drop would keep it until 8
  // s.
  w.h.seconds(3);
  w.g->GiveDropToMe(5);
  EXPECT_EQ(w.g->image_drop_panel->picture, garage::spoiler_picture(3));
  w.h.seconds(1.9);
  EXPECT_TRUE(w.self_active("ui_panel_find_drop"));
  w.h.seconds(0.2);  // 5.1 s after the first drop
  EXPECT_FALSE(w.self_active("ui_panel_find_drop"));
  EXPECT_FALSE(w.g->panelDropActive);
  // The timer goes back to 0, so the next drop gets its full time.
  EXPECT_EQ(w.g->panelDropActive_timer, 0);
}

TEST(GarageDrops, TheTuningMenuShowsTheUnlockAtTheNextScreenChange) {
  GarageWorld w;
  w.start();
  w.click("button_garage_enter");
  EXPECT_TRUE(w.self_active("Image_block_corner_wheel3"));
  w.g->GiveDropToMe(1);
  // The drop changes the lock at once but not the menu, so the corner is still shown.
  EXPECT_TRUE(w.self_active("Image_block_corner_wheel3"));
  w.click("button_upgrade_enter");
  EXPECT_FALSE(w.self_active("Image_block_corner_wheel3"));
  EXPECT_TRUE(w.self_active("Button_select_wheel3"));
  EXPECT_TRUE(w.self_active("panel_cost_in_wheel3"));
}

// ---- House income -----------------------------------------------------------------------------

TEST(GarageIncome, EachHousePaysAfterOneFullWait) {
  struct Case {
    // flag is a pointer to member, so one loop can raise a different house's flag in each case;
    // wait is in seconds.
    bool Garage_controller::*flag;
    double wait;
    int pay;
  };
  const Case cases[] = {{&Garage_controller::add_money_forPurchaseHouse1, 2.4, 3},
                        {&Garage_controller::add_money_forPurchaseHouse2, 1.3, 1},
                        {&Garage_controller::add_money_forPurchaseHouse3, 1.9, 1}};
  for (const auto& c : cases) {
    GarageWorld w;
    w.start();
    (*w.g).*c.flag = true;
    // One frame is enough for the controller to take the flag and lower it. From then on the house
    // goes on paying without the flag.
    w.h.frames(1);
    EXPECT_FALSE((*w.g).*c.flag);
    // For the first house: 0.017 + 2.35 = 2.37 s, just short of 2.4, so nothing is paid; 0.1 s
    // later, at 2.47 s, the first 3 have come in.
    w.h.seconds(c.wait - 0.05);
    EXPECT_EQ(w.money(), 0) << c.wait;
    w.h.seconds(0.1);
    EXPECT_EQ(w.money(), c.pay) << c.wait;
    // Two more waits bring two more payments: by 7.27 s the first house has paid at about 2.4, 4.8
    // and 7.2 s, 9 in all.
    w.h.seconds(c.wait * 2);
    EXPECT_EQ(w.money(), 3 * c.pay) << c.wait;
    // The income is saved by the play controller, not here.
    EXPECT_FALSE(w.h.store().has_key("moneys_save"));
  }
}

TEST(GarageIncome, AFlagRaisedTwicePaysTwice) {
  GarageWorld w;
  w.start();
  w.g->add_money_forPurchaseHouse1 = true;
  // The frame between lets the first raise be taken; two raises within one frame would be a single
  // true and pay once.
  w.h.frames(1);
  w.g->add_money_forPurchaseHouse1 = true;
  w.h.frames(1);
  // Both waits of 2.4 s have run out, the second one frame after the first, and the next pair is
  // far off: 3 + 3 = 6.
  w.h.seconds(2.45);
  EXPECT_EQ(w.money(), 6);
}

TEST(GarageIncome, ShowsOnTheGameScreenAtOnceAndInTheGarageAtTheNextRefresh) {
  GarageWorld w;
  w.start();
  w.click("button_garage_enter");
  w.g->add_money_forPurchaseHouse2 = true;
  w.h.seconds(1.4);
  EXPECT_EQ(w.text("text_money_ingame"), "1");
  EXPECT_EQ(w.text("text_money"), "0");
  w.click("button_upgrade_enter");
  EXPECT_EQ(w.text("text_money"), "1");
}

TEST(GarageIncome, AWalletAtItsLargestStaysThere) {
  GarageWorld w;
  // One below the largest int. The first 3 would overflow it, so the sum has to stop at
  // 2147483647; the 5 s also cover the second payment at about 4.8 s, which must leave the full
  // wallet unchanged.
  w.start([](MemoryStore& s) { s.set_int("moneys_save", 2147483646); });
  w.g->add_money_forPurchaseHouse1 = true;
  w.h.seconds(5);
  EXPECT_EQ(w.money(), 2147483647);
}

// ---- Texts ----------------------------------------------------------------------------------

TEST(GarageTexts, EveryLabelInBothLanguages) {
  struct Label {
    const char* widget;
    const char* english;
    const char* russian;
  };
  // The numbers in brackets are the upgrade levels: power is saved as 3 below, speed is not saved
  // and stays 0. The first row is the name of the upgrade screen, the one open when the labels are
  // read.
  const Label labels[] = {
      {"text_menugarage_name", "upgrades", "улучшения"},
      {"text_menugarage_name_shop", "shop", "магазин"},
      {"text_menugarage_name_setting", "settings", "настройки"},
      {"text_button_back_to_game", "to game", "в игру"},
      {"text_button_back_to_maingarage", "back", "назад"},
      {"text_button_back_to_menuupgrades", "back", "назад"},
      {"text_button_menuupgrades", "upgrades", "улучшения"},
      {"text_button_menutuning", "open", "открыть"},
      {"text_button_menushop", "shop", "магазин"},
      {"text_feature_power", "power", "мощность"},
      {"text_feature_speed", "speed", "скорость"},
      {"text_feature_control", "control", "управление"},
      {"text_upgrade_powerengine_name", "power (3)", "мощность (3)"},
      {"text_upgrade_maxspeed_name", "speed (0)", "скорость (0)"},
      {"text_upgrade_tuning_name", "tuning", "тюнинг"},
      {"text_button_upgrade_power_maxlvl", "max lvl", "макс. уровень"},
      {"text_button_upgrade_speed_maxlvl", "max lvl", "макс. уровень"},
      {"text_shop_slot1_name", "free", "бесплатно"},
      {"text_shop_slot1_button", "смотреть", "смотреть"},
      {"text_shop_slot2_name", "exchange", "пункт обмена"},
      {"text_shop_slot3_name", "exchange", "пункт обмена"},
      {"text_shop_button_back", "back", "назад"},
      {"text_changewheels", "change wheels", "изменить колеса"},
      {"text_changecolors", "change color", "изменить цвет"},
      {"text_changetinted", "tinting the glass", "затонировать"},
      {"text_changesuspension", "suspension", "подвеска"},
      {"text_changespoiler", "spoiler", "спойлер"},
      {"text_quality_graphic", "graphics quality", "качество графики"},
      {"text_button_quality_low", "low", "низкое"},
      {"text_button_quality_high", "high", "высокое"},
      {"text_language_game", "language", "язык игры"},
      {"text_button_language_en", "english", "английский"},
      {"text_button_language_ru", "russian", "русский"},
      {"text_sound_volume", "volume of sounds", "громкость звуков"},
      {"text_privacypolicy", "privacy policy", "политика конфеденциальности"},
      {"text_button_settings_back", "back", "назад"},
      {"text_drop_unlock", "unlocked !", "разблокировано !"},
  };
  for (float lang : {0.0f, 1.0f}) {
    GarageWorld w;
    w.start([&](MemoryStore& s) {
      s.set_float("language", lang);
      s.set_int("power_engine_lvl_save", 3);
    });
    w.click("button_garage_enter");
    // No shop or settings click is needed: labels in panels that are closed are filled as well.
    w.click("button_upgrade_enter");
    for (const auto& l : labels)
      EXPECT_EQ(w.text(l.widget), lang == 1 ? l.russian : l.english) << l.widget;
  }
}

TEST(GarageTexts, ScreenNameAndIconFollowTheScreen) {
  struct Case {
    const char* button;
    const char* english;
    const char* russian;
    std::shared_ptr<const Picture> Garage_controller::*icon;
  };
  const Case cases[] = {
      {"button_garage_enter", "my garage", "мой гараж", &Garage_controller::maingarage_icon},
      {"button_upgrade_enter", "upgrades", "улучшения", &Garage_controller::upgrademenu_icon},
      {"button_tuning_enter", "tuning", "тюнинг", &Garage_controller::tuningmenu_icon}};
  for (float lang : {0.0f, 1.0f}) {
    GarageWorld w;
    w.start([&](MemoryStore& s) { s.set_float("language", lang); });
    // The cases are one path through the garage in one world, so their order matters: tuning is
    // entered from the upgrades.
    for (const auto& c : cases) {
      w.click(c.button);
      EXPECT_EQ(w.text("text_menugarage_name"), lang == 1 ? c.russian : c.english);
      EXPECT_EQ(w.g->maingarage_image->picture, (*w.g).*c.icon) << c.button;
    }
  }
}

TEST(GarageTexts, AnUnknownSelectorChangesNeitherNameNorIcon) {
  GarageWorld w;
  w.start([](MemoryStore& s) { s.set_float("language", 0); });
  w.click("button_garage_enter");
  // The screens in these tests use 1, 2 and 4, so 3 matches none, and the name and icon set on
  // entry must stay rather than go blank.
  w.g->selector_garage_names = 3;
  w.g->InsertAllText();
  EXPECT_EQ(w.text("text_menugarage_name"), "my garage");
  EXPECT_EQ(w.g->maingarage_image->picture, w.g->maingarage_icon);
}

}  // namespace
}  // namespace dv::test
