// The pause menu in the real city: Escape opens it and the game's time stands still beneath it,
// the garage's Escape goes back to the game, quit saves, its settings are the garage's, and keys
// change, swap or are refused.
#include "game/play/pause_menu.h"

#include <gtest/gtest.h>

#include "game/garage/garage_controller.h"
#include "game/play/shared_state.h"
#include "game/play/wallet.h"
#include "platform/character.h"
#include "scenes/city/city_parts.h"
#include "scenes/scenes.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

const Config& city_config() {
  static const Config config = Config::load(Config::default_dir());
  return config;
}

class PauseMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.store().set_float("language", 0);
    h.build([](Scene& s) { build_city(s, city_config()); }, kCityScene);
    frame();
    menu = h.scene().find_component<Pause_menu>();
    garage = h.scene().find_component<Garage_controller>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(garage, nullptr);
  }
  // One frame as the window runs it: the keys' changes, the frame, then the edges go.
  void frame(std::initializer_list<std::pair<Key, bool>> changes = {}) {
    for (auto [k, on] : changes) h.input().set_held(k, on);
    h.frames(1);
    h.input().new_frame();
  }
  void tap(Key k) { frame({{k, true}, {k, false}}); }
  bool on(const char* name) {
    Object* o = h.scene().find(name);
    EXPECT_NE(o, nullptr) << name;
    return o && o->active_in_hierarchy();
  }
  void click(const char* name) {
    Object* o = h.scene().find(name);
    ASSERT_TRUE(o && o->get<Button>()) << name;
    o->get<Button>()->click();
  }
  Harness h;
  Pause_menu* menu = nullptr;
  Garage_controller* garage = nullptr;
};

// Physics, routines and the clock stand still while the menu shows; Escape closes it and they go
// on from where they were.
TEST_F(PauseMenuTest, EscapeStopsTheGameAndResumesIt) {
  auto* motor = h.scene().find_component<CharacterMotor>();
  ASSERT_NE(motor, nullptr);
  Object* player = &motor->object();
  h.seconds(1);  // the player settles on the ground
  tap(Key::escape);
  ASSERT_TRUE(menu->shown());
  EXPECT_TRUE(h.rt.paused());
  EXPECT_TRUE(on("pause_dim"));

  const double t = h.rt.time();
  const Vec3 at = player->position();
  Wallet::load(777, 0);
  h.store().set_int("moneys_save", 0);
  h.input().set_held(Key::w, true);  // walking, were the game not held
  for (int i = 0; i < 300; ++i) frame();
  h.input().set_held(Key::w, false);
  EXPECT_EQ(h.rt.time(), t);
  EXPECT_EQ(player->position(), at);
  EXPECT_EQ(h.store().get_int("moneys_save"), 0) << "the 2 s money save ran while paused";

  tap(Key::escape);
  EXPECT_FALSE(menu->shown());
  EXPECT_FALSE(h.rt.paused());
  h.seconds(2.1);
  EXPECT_GT(h.rt.time(), t);
  EXPECT_EQ(h.store().get_int("moneys_save"), 777);
}

// In the garage Escape goes back to the game as "to game" does and opens no menu; Escape with
// the help shown closes the help alone.
TEST_F(PauseMenuTest, EscapeLeavesTheGarageAndTheHelpFirst) {
  garage->button_garage_enter();
  frame();
  ASSERT_FALSE(on("ui_game"));
  tap(Key::escape);
  frame();
  EXPECT_TRUE(on("ui_game"));
  EXPECT_FALSE(menu->shown());

  tap(Key::f1);
  ASSERT_TRUE(on("help_keys"));
  tap(Key::escape);
  EXPECT_FALSE(on("help_keys"));
  EXPECT_FALSE(menu->shown());
  tap(Key::escape);
  EXPECT_TRUE(menu->shown());
}

// Quit asks the application to end; its quit calls then write the wallet as on any quit.
TEST_F(PauseMenuTest, QuitSavesAsTheApplicationsQuit) {
  tap(Key::escape);
  ASSERT_TRUE(menu->shown());
  Wallet::load(4321, 9);
  click("pause_quit");
  EXPECT_TRUE(h.rt.quit_requested());
  h.rt.application_quit();
  EXPECT_EQ(h.store().get_int("moneys_save"), 4321);
  EXPECT_EQ(h.store().get_int("goldparts_save"), 9);
}

// Sound, quality and language are the garage's settings: the same keys and the same values.
TEST_F(PauseMenuTest, SettingsAreTheGaragesOwn) {
  tap(Key::escape);
  click("pause_language_ru");
  EXPECT_EQ(garage->language_nomber, 1.0f);
  EXPECT_EQ(h.store().get_float("language"), 1.0f);
  EXPECT_EQ(h.scene().find("pause_resume_text")->get<Text>()->text, "продолжить");
  click("pause_quality_low");
  EXPECT_EQ(Garage_controller_shared::game_quality, 2);
  EXPECT_EQ(h.store().get_int("GameQuality"), 2);
  EXPECT_EQ(h.renderer().quality(), 0);
  h.scene().find("pause_volume")->get<Slider>()->set_value(0.25f);
  EXPECT_FLOAT_EQ(garage->sound_volume, 0.25f);
  EXPECT_FLOAT_EQ(h.store().get_float("GameSoundVolume"), 0.25f);

  // And back: what the garage sets, the menu shows when it opens.
  tap(Key::escape);
  garage->button_language(0);
  garage->button_quality(1);
  frame();
  tap(Key::escape);
  EXPECT_EQ(h.scene().find("pause_resume_text")->get<Text>()->text, "resume");
  EXPECT_FLOAT_EQ(h.scene().find("pause_volume")->get<Slider>()->value(), 0.25f);
  const Color bright{1, 1, 1, 1};
  EXPECT_EQ(h.scene().find("pause_quality_high_text")->get<Text>()->color.r, bright.r);
  EXPECT_LT(h.scene().find("pause_quality_low_text")->get<Text>()->color.r, bright.r);
}

// Picking an action and pressing a key binds it; a key on another action swaps the two; a key
// the game keeps is refused; the defaults come back. The help follows.
TEST_F(PauseMenuTest, KeysChangeSwapAndAreRefused) {
  const KeyBindings& b = h.input().bindings;
  tap(Key::escape);
  click("pause_keys");
  struct Case {
    Action action;
    Key key;
    Key want;            // the action's key after the press
    Action other;        // an action that took the old key, if any
    const char* status;  // the start of the status line
  };
  const Case cases[] = {
      {Action::jump, Key::k, Key::k, Action::count, ""},
      {Action::jump, Key::e, Key::e, Action::enter_exit, "E was on"},
      {Action::horn, Key::up, Key::h, Action::count, "Up is kept"},
      {Action::horn, Key::f11, Key::h, Action::count, "F11 is kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(key_id(c.key)));
    const Key old = b.key(c.action);
    menu->ChooseKey(static_cast<int>(c.action));
    frame();  // nothing pressed yet: still waiting
    EXPECT_EQ(menu->choosing(), c.action);
    tap(c.key);
    EXPECT_EQ(menu->choosing(), Action::count);
    EXPECT_EQ(b.key(c.action), c.want);
    if (c.other != Action::count) {
      EXPECT_EQ(b.key(c.other), old);
    }
    EXPECT_TRUE(h.scene().find("pause_keys_status")->get<Text>()->text.starts_with(c.status));
  }
  EXPECT_TRUE(menu->shown()) << "the keys taken did not close the menu";

  // A pad button as well; Escape keeps what was there.
  menu->ChoosePad(static_cast<int>(Action::horn));
  h.input().set_held(PadButton::y, true);
  frame();
  h.input().set_held(PadButton::y, false);
  EXPECT_EQ(b.pad(Action::horn), PadButton::y);
  EXPECT_EQ(b.pad(Action::find_car), PadButton::left_shoulder);
  menu->ChooseKey(static_cast<int>(Action::horn));
  tap(Key::escape);
  EXPECT_EQ(b.key(Action::horn), Key::h);
  EXPECT_TRUE(menu->shown());

  // In play: E now jumps; the help lists it.
  tap(Key::escape);  // back to the main page
  tap(Key::escape);  // resumed
  ASSERT_FALSE(menu->shown());
  h.input().set_held(Key::e, true);
  EXPECT_TRUE(h.input().held(Action::jump));
  h.input().set_held(Key::e, false);
  frame();
  EXPECT_NE(h.scene().find("help_keys_text")->get<Text>()->text.find("E (A): jump"),
            std::string::npos);

  tap(Key::escape);
  click("pause_keys");
  click("pause_keys_defaults");
  EXPECT_TRUE(b == KeyBindings::defaults());
  EXPECT_EQ(h.scene().find("pause_key_jump_text")->get<Text>()->text, "Space");
}

}  // namespace
}  // namespace dv::test
