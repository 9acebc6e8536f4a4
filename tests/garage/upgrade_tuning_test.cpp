// Upgrade_tuning: the state applied to both cars and to the menu, the tabs and the options.
#include <gtest/gtest.h>

#include "tests/garage/garage_world.h"

namespace dv::test {
namespace {

// suspension() looks these names up among the children of the city car's root. It returns -1 for a
// name without a wheel collider, so a renamed wheel fails the comparison with the expected
// distance instead of following a null pointer.
constexpr const char* kPhysicsWheels[] = {"wheel_FRWheelCollider", "wheel_FLWheelCollider",
                                          "wheel_BRWheelCollider", "wheel_BLWheelCollider"};

// Which wheel set shows on a car (0 when not exactly one). The city car shows its set wheel by
// wheel, the display car group by group.
int wheels_on(GarageWorld& w, bool display) {
  // Holds the number of the lit set found so far. Finding a second one returns 0, so "no set" and
  // "two sets" give the same answer, and a test that expects a set number fails on both.
  int shown = 0;
  for (int k = 1; k <= 5; ++k) {
    bool on;
    if (display) {
      on = w.self_active("garage_group_wheels" + std::to_string(k));
    } else {
      // Sets are numbered from 1 in the names and in the store but from 0 in the vector, so set 4
      // is wheel_sets[3].
      Object* group = w.parts.car.wheel_sets[static_cast<std::size_t>(k - 1)];
      // On the city car the groups themselves must all stay active, because the choice shows only
      // in the wheels under them. One switched-off group makes the whole answer 0.
      if (!group->active_self()) return 0;
      int lit = 0;
      for (Object* wheel : group->children()) lit += wheel->active_self();
      // A partly lit set, say 2 wheels of 4, spoils the answer for the whole car. Without this
      // check it would pass for an unlit set and the mix would go unnoticed.
      if (lit != 0 && lit != 4) return 0;
      on = lit == 4;
    }
    if (on) {
      if (shown) return 0;
      shown = k;
    }
  }
  return shown;
}

// Which spoiler shows (0 none, -1 several).
int spoiler_on(GarageWorld& w, bool display) {
  // The first spoiler found gives its number and a further one turns it into -1, which then stays
  // because it is not zero. With spoilers 1 and 3 on, shown goes 0, 1, 1, -1.
  int shown = 0;
  for (int k = 1; k <= 3; ++k) {
    Object* sp = display ? &w.obj("garage_car_spoiler" + std::to_string(k))
                         : w.parts.car.spoilers[static_cast<std::size_t>(k - 1)];
    if (sp->active_self()) shown = shown ? -1 : k;
  }
  return shown;
}

// ---- State at creation ----------------------------------------------------------------------

TEST(TuningState, EmptyStoreGivesTheCarAsItComes) {
  // With nothing stored, the expected defaults are wheel set 1, colour 2, tint 1, neutral
  // suspension and no spoiler. The store is left empty on purpose: any key written here would
  // replace one of them.
  GarageWorld w;
  w.start();
  EXPECT_EQ(wheels_on(w, false), 1);
  EXPECT_EQ(wheels_on(w, true), 1);
  expect_color(w.t->car_body->color, w.config.get_color("garage", "tuning.car_color_2"));
  expect_color(w.t->car_glass->color, {0, 0, 0, 0.55f});
  for (auto* wheel : kPhysicsWheels) EXPECT_FLOAT_EQ(w.suspension(wheel), 0.22f) << wheel;
  // The body height goes with the wheel travel: 0.22 pairs with y 0.78, 0.09 with 0.63 and 0.42
  // with 0.84. Only y changes between the suspensions.
  expect_vec(w.obj("garage_car_body").local_position(), {-0.15f, 0.78f, -0.27f});
  EXPECT_EQ(spoiler_on(w, false), 0);
  EXPECT_EQ(spoiler_on(w, true), 0);
  // Locked: wheel sets 3 to 5, spoilers 2 and 3. Nothing bought.
  for (auto* lock :
       {"Image_block_corner_wheel3", "Image_block_corner_wheel4", "Image_block_corner_wheel5",
        "Image_block_corner_spoiler2", "Image_block_corner_spoiler3"})
    EXPECT_TRUE(w.self_active(lock)) << lock;
  // These buttons are hidden for two reasons. Wheels 3 to 5 and spoilers 2 and 3 are locked, while
  // wheel 1 and "no spoiler" are already in force and carry the ok mark instead.
  for (auto* hidden : {"Button_select_wheel3", "Button_select_wheel4", "Button_select_wheel5",
                       "Button_select_spoiler2", "Button_select_spoiler3", "Button_select_wheel1",
                       "Button_select_nospoiler"})
    EXPECT_FALSE(w.self_active(hidden)) << hidden;
  // A price shows on locked items too, so the lock and the price are independent. Wheel set 1 and
  // "no spoiler" are not in this list of priced items.
  for (auto* price : {"panel_cost_in_wheel2", "panel_cost_in_wheel3", "panel_cost_in_wheel4",
                      "panel_cost_in_wheel5", "panel_cost_in_spoiler1", "panel_cost_in_spoiler2",
                      "panel_cost_in_spoiler3"})
    EXPECT_TRUE(w.self_active(price)) << price;
  // One mark for each of the five option groups, on the choice in force.
  EXPECT_TRUE(w.self_active("Image_ok_corner_wheel1"));
  EXPECT_TRUE(w.self_active("Image_ok_corner_color2"));
  EXPECT_TRUE(w.self_active("Image_ok_corner_tinted0"));
  EXPECT_TRUE(w.self_active("Image_ok_corner_suspens_neutral"));
  EXPECT_TRUE(w.self_active("Image_ok_corner_nospoiler"));
}

TEST(TuningState, StoredChoicesAreAppliedToBothCars) {
  GarageWorld w;
  // No purchase or drop is stored, yet wheel set 4 is expected on both cars: a stored choice is
  // applied without asking whether the item is unlocked or bought.
  w.start([](MemoryStore& s) {
    s.set_int("my_wheels_save", 4);
    s.set_int("my_tinted_save", 3);
    s.set_int("my_suspension_save", 2);
    s.set_int("my_spoiler_save", 3);
    s.set_int("my_color_save", 4);
  });
  EXPECT_EQ(wheels_on(w, false), 4);
  EXPECT_EQ(wheels_on(w, true), 4);
  expect_color(w.t->car_glass->color, {0, 0, 0, 0.92f});
  for (auto* wheel : kPhysicsWheels) EXPECT_FLOAT_EQ(w.suspension(wheel), 0.09f);
  expect_vec(w.obj("garage_car_body").local_position(), {-0.15f, 0.63f, -0.27f});
  // The stored spoiler number is one above the spoiler's own, since 1 means none. The 3 stored
  // above therefore shows spoiler 2.
  EXPECT_EQ(spoiler_on(w, false), 2);
  EXPECT_EQ(spoiler_on(w, true), 2);
  expect_color(w.t->car_body->color, w.config.get_color("garage", "tuning.car_color_4"));
  // The display car shares the city car's paint and glass.
  for (auto* part : {"garage_car_roof", "main_game_car_roof"})
    EXPECT_EQ(w.obj(part).get<MeshRenderer>()->material, w.t->car_body) << part;
  EXPECT_EQ(w.obj("garage_car_rear_glass").get<MeshRenderer>()->material, w.t->car_glass);
}

TEST(TuningState, OutOfRangeValuesComeBackIntoRangeInMemoryOnly) {
  GarageWorld w;
  w.start([](MemoryStore& s) {
    // Colour 9 is brought down to 5, the random colour, so the three components below come into
    // use. They are stored as 0 to 99 and divided by 100: 0, 50 and 99 give 0, 0.5 and 0.99.
    s.set_int("my_color_save", 9);
    s.set_float("random_color_r_save", 0);
    s.set_float("random_color_g_save", 50);
    s.set_float("random_color_b_save", 99);
    // The other choices start at 1, so spoiler 0 and suspension -1 both become 1, while tint 7
    // becomes 3, the darkest.
    s.set_int("my_spoiler_save", 0);
    s.set_int("my_tinted_save", 7);
    s.set_int("my_suspension_save", -1);
  });
  EXPECT_EQ(w.t->my_color, 5);
  expect_color(w.t->car_body->color, {0, 0.5f, 0.99f, 1});
  EXPECT_EQ(w.t->my_spoiler, 1);
  EXPECT_EQ(spoiler_on(w, false), 0);
  EXPECT_EQ(w.t->my_tinted, 3);
  EXPECT_EQ(w.t->my_suspension, 1);
  // The store must keep the value as it was read. Only the fields of the component are corrected.
  EXPECT_EQ(w.h.store().get_int("my_color_save"), 9);
  EXPECT_EQ(w.h.store().get_int("my_spoiler_save"), 0);
  // Until the next refresh the menu marks none of the colours.
  for (int k = 1; k <= 4; ++k)
    EXPECT_FALSE(w.self_active("Image_ok_corner_color" + std::to_string(k)));
  // Entering the garage refreshes the menu, so the marks now follow the corrected values. Colour 5
  // is none of the presets, which is why all four preset buttons are offered afterwards.
  w.click("button_garage_enter");
  EXPECT_TRUE(w.self_active("Image_ok_corner_nospoiler"));
  EXPECT_TRUE(w.self_active("Image_ok_corner_tinted90"));
  for (int k = 1; k <= 4; ++k)
    EXPECT_TRUE(w.self_active("Button_select_color" + std::to_string(k)));
}

TEST(TuningState, AWheelChoiceOutOfRangeLeavesTheWheelsAsBuilt) {
  GarageWorld w;
  // Unlike colour, tint, suspension and spoiler, the wheel number is not brought back into range:
  // my_wheels stays 8 and no set is switched on or off.
  w.start([](MemoryStore& s) { s.set_int("my_wheels_save", 8); });
  // As the scene built them: the display car with its first set.
  for (int k = 1; k <= 5; ++k)
    EXPECT_EQ(w.self_active("garage_group_wheels" + std::to_string(k)), k == 1) << k;
  EXPECT_EQ(w.t->my_wheels, 8);
}

TEST(TuningState, ARestartShowsABoughtItemAsOwned) {
  GarageWorld w;
  w.start([](MemoryStore& s) {
    // Language 0 is English, which the "select" caption below depends on.
    s.set_float("language", 0);
    s.set_int("spoiler1_purchased_save", 1);
    s.set_int("wheel5_purchased_save", 1);
  });
  EXPECT_TRUE(w.t->spoilers[0].sale.purchased);
  EXPECT_TRUE(w.t->wheel_sets[4].sale.purchased);
  EXPECT_FALSE(w.self_active("panel_cost_in_spoiler1"));
  EXPECT_EQ(w.text("text_spoiler1_select"), "select");
  // An item that has not been bought has an empty caption, its price panel taking that place.
  EXPECT_EQ(w.text("text_spoiler2_select"), "");
  // Bought but still locked: the lock wins.
  EXPECT_FALSE(w.self_active("Button_select_wheel5"));
  EXPECT_TRUE(w.self_active("Image_block_corner_wheel5"));
}

TEST(TuningState, FirstFramePlacesTheDisplayCarAndWritesThePrices) {
  GarageWorld w;
  w.start();
  expect_vec(w.obj("garage_car").local_position(), {-6.35f, -1.5f, 0.3f});
  // Expected prices are read from the same configuration keys with the same range, so changing a
  // price there does not break the test. The loop starts at 2 because wheel set 1 has no price key
  // here.
  for (int k = 2; k <= 5; ++k)
    EXPECT_EQ(w.text("text_cost_moneys_wheel" + std::to_string(k)),
              std::to_string(w.config.get_int("garage", "tuning.cost_wheel" + std::to_string(k),
                                              ranges::kPrice)));
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(w.text("text_cost_moneys_spoiler" + std::to_string(k)),
              std::to_string(w.config.get_int("garage", "tuning.cost_spoiler" + std::to_string(k),
                                              ranges::kPrice)));
  // Colours, tints and suspensions each have one price for the whole group, and one label from
  // each group is checked.
  EXPECT_EQ(w.text("text_cost_moneys_colorrandom"), std::to_string(w.t->cost_all_colors));
  EXPECT_EQ(w.text("text_cost_moneys_tinted50"), std::to_string(w.t->cost_all_tinted));
  EXPECT_EQ(w.text("text_cost_moneys_suspens_up"), std::to_string(w.t->cost_all_suspens));
}

TEST(TuningState, DapCarLiftsTheDisplayCar) {
  GarageWorld w;
  w.start();
  // Read in world space before the call, because the lift is relative to where the car stands. The
  // same 0.2 is expected after buying a spoiler or an engine level.
  Vec3 before = w.obj("garage_car").position();
  w.t->DapCar();
  expect_vec(w.obj("garage_car").position(), before + Vec3{0, 0.2f, 0});
}

// ---- Tabs -----------------------------------------------------------------------------------

TEST(TuningTabs, EachTabShowsItsPageAndLightsItsIcon) {
  // The four arrays run in parallel: index 2, for example, is the tint tab's button, page, icon
  // and caption. A new tab needs an entry at the same place in each, and the loops' limit of 5
  // raised.
  const char* methods[] = {"button_select_menu_changewheels", "button_select_menu_changecolors",
                           "button_select_menu_changetinted", "button_select_menu_changesuspens",
                           "button_select_menu_changespoiler"};
  const char* pages[] = {"Panel_wheelpanels", "Panel_colorpanels", "Panel_tintedpanels",
                         "Panel_suspenspanels", "Panel_spoilerpanels"};
  const char* icons[] = {"icon_wheel_select", "icon_color_select", "icon_tinted_select",
                         "icon_suspens_select", "icon_spoiler_select"};
  const char* captions[] = {"text_changewheels", "text_changecolors", "text_changetinted",
                            "text_changesuspension", "text_changespoiler"};
  GarageWorld w;
  w.start();
  w.click("button_garage_enter");
  w.click("button_upgrade_enter");
  w.click("button_tuning_enter");
  for (int tab = 0; tab < 5; ++tab) {
    // Cleared on each turn, otherwise the flag raised by the first tab would satisfy the check at
    // the end of the loop for the tabs after it.
    GarageWorld::clear_flags();
    w.clear_clips();
    w.click(methods[tab]);
    EXPECT_EQ(w.clips(), std::vector<std::string>{"click_sound"});
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(w.self_active(pages[i]), i == tab) << methods[tab] << " " << pages[i];
      // The open tab is drawn white and the other four half grey, both fully opaque. Checking all
      // five on each turn also proves that the tab opened before went dark again.
      Color want = i == tab ? Color{1, 1, 1, 1} : Color{0.5f, 0.5f, 0.5f, 1};
      expect_color(w.obj(icons[i]).get<Image>()->color, want);
      expect_color(w.text_color(captions[i]), want);
    }
    EXPECT_TRUE(rotator_reclam_shared::reclam_on_easy);
  }
}

// ---- Options ------------------------------------------------------------------------------

struct TuningMenu : GarageWorld {
  // Walks the menu the way a player does and ends on the tuning page with English captions. The
  // wallet is left alone, so a test sets it after this call.
  void open() {
    start([](MemoryStore& s) { s.set_float("language", 0); });
    click("button_garage_enter");
    click("button_upgrade_enter");
    click("button_tuning_enter");
  }
};

TEST(TuningOptions, AWheelSetIsBoughtOnceThenFree) {
  TuningMenu w;
  w.open();
  // The price comes from the component, and the wallet holds exactly that much, so the purchase
  // also proves that a balance equal to the price is enough.
  int price = w.t->wheel_sets[1].sale.cost;
  w.set_wallet(price, 0);
  w.clear_clips();
  w.click("Button_select_wheel2");
  EXPECT_EQ(w.money(), 0);
  EXPECT_TRUE(w.t->wheel_sets[1].sale.purchased);
  EXPECT_EQ(w.h.store().get_int("wheel2_purchased_save"), 1);
  EXPECT_EQ(w.saved_money(), 0);
  EXPECT_EQ(w.h.store().get_int("my_wheels_save"), 2);
  EXPECT_EQ(w.clips(), std::vector<std::string>{"purchased_sound"});
  EXPECT_EQ(wheels_on(w, false), 2);
  EXPECT_EQ(wheels_on(w, true), 2);
  EXPECT_FALSE(w.self_active("panel_cost_in_wheel2"));
  EXPECT_TRUE(w.self_active("Image_ok_corner_wheel2"));
  EXPECT_EQ(w.text("text_money"), "0");

  // Goes back to set 1 so that set 2 can be chosen again, this time with an empty wallet. A second
  // charge could not be paid, so the set coming back proves that it is owned. The sound is now
  // install_sound, not purchased_sound.
  w.click("Button_select_wheel1");
  w.clear_clips();
  w.click("Button_select_wheel2");
  EXPECT_EQ(w.money(), 0);
  EXPECT_EQ(w.clips(), std::vector<std::string>{"install_sound"});
  EXPECT_EQ(wheels_on(w, false), 2);
}

TEST(TuningOptions, AnItemThatCannotBePaidOpensTheShopAndChangesNothing) {
  struct Case {
    const char* button;
    const char* tab;
  };
  for (auto c : {Case{"Button_select_wheel2", "button_select_menu_changewheels"},
                 Case{"Button_select_color3", "button_select_menu_changecolors"},
                 Case{"Button_select_tinted50", "button_select_menu_changetinted"},
                 Case{"Button_select_suspens_up", "button_select_menu_changesuspens"},
                 Case{"Button_select_spoiler1", "button_select_menu_changespoiler"}}) {
    // A fresh world for each case, so a shop panel opened by the case before cannot satisfy the
    // check.
    TuningMenu w;
    w.open();
    w.click(c.tab);
    // The money has to stay below the price of each item listed above. A configured price of 10 or
    // less would turn that case into a purchase.
    w.set_wallet(10, 5);
    // Cleared after the tab click, since opening a tab raises the flag and the check below is
    // about the option alone.
    GarageWorld::clear_flags();
    Color paint = w.t->car_body->color, glass = w.t->car_glass->color;
    w.clear_clips();
    w.click(c.button);
    EXPECT_EQ(w.money(), 10) << c.button;
    EXPECT_TRUE(w.self_active("ui_shoppanel")) << c.button;
    EXPECT_EQ(w.clips(), std::vector<std::string>{"click_sound"}) << c.button;
    EXPECT_EQ(wheels_on(w, false), 1);
    EXPECT_EQ(spoiler_on(w, false), 0);
    expect_color(w.t->car_body->color, paint);
    expect_color(w.t->car_glass->color, glass);
    EXPECT_FLOAT_EQ(w.suspension("wheel_FRWheelCollider"), 0.22f);
    // An absent key shows that nothing was saved, which comparing the balance could not tell.
    EXPECT_FALSE(w.h.store().has_key("moneys_save")) << c.button;
    EXPECT_FALSE(rotator_reclam_shared::reclam_on_easy);
  }
}

TEST(TuningOptions, ALockedWheelSetIsBoughtOnlyAfterItsDropIsFound) {
  TuningMenu w;
  w.open();
  // Plenty of money, so that only the lock can keep the set from being bought.
  w.set_wallet(100000, 0);
  EXPECT_FALSE(w.self_active("Button_select_wheel3"));
  // Drop 1 unlocks wheel set 3, index 2. It only makes the set available: it still has to be paid
  // for.
  w.g->GiveDropToMe(1);
  EXPECT_FALSE(w.t->wheel_sets[2].sale.purchased);
  w.click("button_select_menu_changecolors");  // any refresh shows the unlock
  ASSERT_TRUE(w.self_active("Button_select_wheel3"));
  w.click("Button_select_wheel3");
  EXPECT_TRUE(w.t->wheel_sets[2].sale.purchased);
  EXPECT_EQ(w.money(), 100000 - w.t->wheel_sets[2].sale.cost);
  EXPECT_EQ(wheels_on(w, false), 3);
}

TEST(TuningOptions, TheRandomColourIsPaidAndDrawnAnewEachTime) {
  TuningMenu w;
  w.open();
  w.click("button_select_menu_changecolors");
  int price = w.t->cost_all_colors;
  w.set_wallet(price * 2, 0);
  // Three draws for each paint, in the order red, green, blue. The first click takes 0, 50, 99 and
  // the second 12, 34, 56, so the order of the draws is part of what is tested.
  for (int v : {0, 50, 99, 12, 34, 56}) w.h.random().script_int(v);
  w.clear_clips();
  w.click("Button_select_colorrandom");
  expect_color(w.t->car_body->color, {0, 0.5f, 0.99f, 1});
  // The drawn number itself is saved, not the fraction: 50 in the store is 0.5 in the paint.
  EXPECT_EQ(w.h.store().get_float("random_color_g_save"), 50);
  EXPECT_EQ(w.h.store().get_int("my_color_save"), 5);
  // A preset's button hides once chosen, but this one stays so that the player can draw again.
  // None of the presets is marked meanwhile.
  EXPECT_TRUE(w.self_active("Button_select_colorrandom"));
  for (int k = 1; k <= 4; ++k) {
    EXPECT_TRUE(w.self_active("Button_select_color" + std::to_string(k)));
    EXPECT_FALSE(w.self_active("Image_ok_corner_color" + std::to_string(k)));
  }
  w.click("Button_select_colorrandom");
  expect_color(w.t->car_body->color, {0.12f, 0.34f, 0.56f, 1});
  EXPECT_EQ(w.money(), 0);
  EXPECT_EQ(w.saved_money(), 0);
  EXPECT_EQ(w.clips(), (std::vector<std::string>{"painting_sound", "painting_sound"}));
}

TEST(TuningOptions, APresetColourIsMarkedAndPaid) {
  TuningMenu w;
  w.open();
  w.set_wallet(1000, 0);
  w.click("Button_select_color3");
  // Presets count from 1 on the buttons and from 0 in car_colors, so colour 3 is index 2.
  expect_color(w.t->car_body->color, w.t->car_colors[2]);
  EXPECT_EQ(w.money(), 1000 - w.t->cost_all_colors);
  EXPECT_FALSE(w.self_active("Button_select_color3"));
  EXPECT_TRUE(w.self_active("Image_ok_corner_color3"));
  EXPECT_FALSE(w.self_active("Image_ok_corner_color2"));
  EXPECT_EQ(w.saved_money(), 1000 - w.t->cost_all_colors);
}

TEST(TuningOptions, TintsAndSuspensionsArePaidAtEveryChange) {
  struct Case {
    const char* button;
    int Upgrade_tuning::*choice;
    int value;
    const char* key;
    const char* sound;
  };
  // The order matters. Both groups start at 1, so the values 2, 1, 3 make each click a real
  // change. Returning to the first choice is among them and is expected to cost the same as the
  // others.
  const Case cases[] = {
      {"Button_select_tinted50", &Upgrade_tuning::my_tinted, 2, "my_tinted_save", "click_sound"},
      {"Button_select_tinted0", &Upgrade_tuning::my_tinted, 1, "my_tinted_save", "click_sound"},
      {"Button_select_tinted90", &Upgrade_tuning::my_tinted, 3, "my_tinted_save", "click_sound"},
      {"Button_select_suspens_down", &Upgrade_tuning::my_suspension, 2, "my_suspension_save",
       "install_sound"},
      {"Button_select_suspens_up", &Upgrade_tuning::my_suspension, 3, "my_suspension_save",
       "install_sound"},
      {"Button_select_suspens_neutral", &Upgrade_tuning::my_suspension, 1, "my_suspension_save",
       "install_sound"},
  };
  // Indexed by the choice minus one. Suspension 2, the low one, reads index 1: distance 0.09 and
  // body height 0.63.
  const float opacity[] = {0.55f, 0.74f, 0.92f};
  const float distance[] = {0.22f, 0.09f, 0.42f};
  const float body_y[] = {0.78f, 0.63f, 0.84f};
  TuningMenu w;
  w.open();
  int money = 5000;
  w.set_wallet(money, 0);
  for (const auto& c : cases) {
    // The member pointer tells the groups apart, and with them the price to take and the part of
    // the car to look at.
    bool tint = c.choice == &Upgrade_tuning::my_tinted;
    w.clear_clips();
    w.click(c.button);
    // A running total over all six clicks, so 5000 has to cover three tints and three suspensions
    // at the configured prices.
    money -= tint ? w.t->cost_all_tinted : w.t->cost_all_suspens;
    EXPECT_EQ(w.money(), money) << c.button;
    EXPECT_EQ(w.saved_money(), money) << c.button;
    EXPECT_EQ((*w.t).*c.choice, c.value);
    EXPECT_EQ(w.h.store().get_int(c.key), c.value);
    EXPECT_EQ(w.clips(), std::vector<std::string>{c.sound}) << c.button;
    EXPECT_FALSE(w.self_active(c.button));
    if (tint) {
      expect_color(w.t->car_glass->color, {0, 0, 0, opacity[c.value - 1]});
    } else {
      for (auto* wheel : kPhysicsWheels)
        EXPECT_FLOAT_EQ(w.suspension(wheel), distance[c.value - 1]);
      expect_vec(w.obj("garage_car_body").local_position(), {-0.15f, body_y[c.value - 1], -0.27f});
    }
  }
}

TEST(TuningOptions, SpoilersAreBoughtOnceAndTheNoneChoiceIsFree) {
  TuningMenu w;
  w.open();
  w.set_wallet(w.t->spoilers[0].sale.cost, 0);
  // Taken before the purchase, because the car is expected to end 0.2 above this height.
  float car_y = w.obj("garage_car").position().y;
  w.clear_clips();
  w.click("Button_select_spoiler1");
  EXPECT_EQ(w.money(), 0);
  EXPECT_EQ(w.saved_money(), 0);
  EXPECT_EQ(spoiler_on(w, false), 1);
  EXPECT_EQ(spoiler_on(w, true), 1);
  // Spoiler 1 is saved as 2, since 1 stands for no spoiler.
  EXPECT_EQ(w.h.store().get_int("my_spoiler_save"), 2);
  EXPECT_EQ(w.h.store().get_int("spoiler1_purchased_save"), 1);
  EXPECT_EQ(w.clips(), std::vector<std::string>{"purchased_sound"});
  EXPECT_NEAR(w.obj("garage_car").position().y, car_y + 0.2f, 1e-4f);
  EXPECT_EQ(w.text("text_spoiler1_select"), "select");

  w.clear_clips();
  // The wallet is empty from here on, so both taking the spoiler off and putting it back must cost
  // nothing.
  w.click("Button_select_nospoiler");
  EXPECT_EQ(spoiler_on(w, false), 0);
  EXPECT_EQ(w.h.store().get_int("my_spoiler_save"), 1);
  EXPECT_EQ(w.clips(), std::vector<std::string>{"install_sound"});
  w.click("Button_select_spoiler1");
  EXPECT_EQ(spoiler_on(w, false), 1);
  EXPECT_EQ(w.money(), 0);
}

TEST(TuningOptions, OptionsRaiseNoAdOccasion) {
  TuningMenu w;
  w.open();
  w.set_wallet(100000, 0);
  // Wheel set 1 and "no spoiler" are in force at the start with their buttons hidden, so each
  // comes after another choice from its group.
  for (auto* b : {"Button_select_wheel2", "Button_select_wheel1", "Button_select_spoiler1",
                  "Button_select_nospoiler", "Button_select_color1", "Button_select_tinted50",
                  "Button_select_suspens_up"}) {
    GarageWorld::clear_flags();
    w.click(b);
    EXPECT_FALSE(rotator_reclam_shared::reclam_on_easy || rotator_reclam_shared::reclam_on_hard)
        << b;
  }
}

}  // namespace
}  // namespace dv::test
