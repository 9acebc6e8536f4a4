// Keyboard and window events into the runtime's input.
#include "platform/input.h"

#include <SDL.h>

#include "tests/window/window_fixture.h"

namespace dv::test {
namespace {

void push_key(Uint32 type, SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

TEST(InputTest, KeysHoldPressOnceAndMakeTheAxes) {
  WindowFixture w(false);
  ASSERT_TRUE(w.ok()) << w.error;
  Input& in = w.rt->input();

  push_key(SDL_KEYDOWN, SDL_SCANCODE_W);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
  ASSERT_TRUE(w.app->pump_events());
  EXPECT_TRUE(in.held(Key::w));
  EXPECT_TRUE(in.pressed(Key::w));
  EXPECT_EQ(in.vertical, 1.0f);
  EXPECT_EQ(in.horizontal, -1.0f);

  push_key(SDL_KEYDOWN, SDL_SCANCODE_W, true);  // the key's repeat is not a new press
  w.app->pump_events();
  EXPECT_TRUE(in.held(Key::w));
  EXPECT_FALSE(in.pressed(Key::w));

  push_key(SDL_KEYDOWN, SDL_SCANCODE_D);  // left and right together cancel out
  push_key(SDL_KEYUP, SDL_SCANCODE_W);
  w.app->pump_events();
  EXPECT_FALSE(in.held(Key::w));
  EXPECT_EQ(in.vertical, 0.0f);
  EXPECT_EQ(in.horizontal, 0.0f);

  SDL_Event focus{};  // keys are let go when the window loses the keyboard
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&focus);
  w.app->pump_events();
  EXPECT_FALSE(in.held(Key::left));
  EXPECT_FALSE(in.held(Key::d));

  push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);  // the window itself leaves escape to the game
  EXPECT_TRUE(w.app->pump_events());
  EXPECT_TRUE(in.held(Key::escape));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(w.app->pump_events());
}

// The mouse looks round only while its right button is held; its motion counts as ever.
TEST(InputTest, TheMouseLooksWhileItsRightButtonIsHeld) {
  WindowFixture w(false);
  ASSERT_TRUE(w.ok()) << w.error;
  Input& in = w.rt->input();
  auto move = [](int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 400;
    e.motion.y = 300;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
  };
  auto button = [](bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 400;
    e.button.y = 300;
    SDL_PushEvent(&e);
  };
  move(12, 5);
  w.app->pump_events();
  EXPECT_EQ(in.mouse_x, 12.0f);
  EXPECT_EQ(in.look_x, 0.0f);
  button(true);
  move(12, 5);
  move(3, -1);
  w.app->pump_events();
  EXPECT_EQ(in.look_x, 15.0f);
  EXPECT_EQ(in.look_y, 4.0f);
  button(false);
  move(7, 7);
  w.app->pump_events();
  EXPECT_EQ(in.look_x, 0.0f);
  EXPECT_EQ(in.mouse_x, 7.0f);
}

}  // namespace
}  // namespace dv::test
