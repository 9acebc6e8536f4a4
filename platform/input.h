#pragma once
// Input state, filled by the window backend each frame (or by tests): keys, movement axes and
// mouse from the keyboard and gamepads, and the on-screen joystick. Every control mode reads
// all of them, so keys, a pad and the on-screen controls work side by side.
#include <bitset>

#include "platform/math.h"

namespace dv {

// The scene's control mode (the game's setting). The keyboard, gamepads and on-screen controls
// all work in either mode.
enum class ControlMode { simple = 1, touch = 2 };

enum class Key {
  w, a, s, d, up, down, left, right, space, left_shift, left_ctrl, e, f, h, c, q, r, escape,
  f11, enter, backspace, g, o, f1, count
};

class Input {
 public:
  // Movement axes, -1 to 1, from the keys and gamepad sticks.
  float horizontal = 0, vertical = 0;
  // Mouse motion this frame, in pixels.
  float mouse_x = 0, mouse_y = 0;
  // The on-screen joystick, -1 to 1.
  Vec2 joystick{};
  bool held(Key k) const { return held_[static_cast<int>(k)]; }
  bool pressed(Key k) const { return pressed_[static_cast<int>(k)]; }
  void set_held(Key k, bool on) {
    auto i = static_cast<int>(k);
    if (on && !held_[i]) pressed_[i] = true;
    held_[i] = on;
  }
  // Called at the start of each frame: edges last one frame. A key pressed and let go within
  // one frame still reads as pressed for that frame.
  void new_frame() {
    pressed_.reset();
    mouse_x = mouse_y = 0;
  }

 private:
  std::bitset<static_cast<int>(Key::count)> held_, pressed_;
};

}  // namespace dv
