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

  push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);  // escape opens nothing and closes nothing
  EXPECT_TRUE(w.app->pump_events());
  EXPECT_TRUE(in.held(Key::escape));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(w.app->pump_events());
}

}  // namespace
}  // namespace dv::test
