#pragma once
// Keyboard and gamepads into dv::Input. Keys go by their place on the keyboard (scancodes), so
// W A S D are where they should be on any layout. A gamepad fills the same fields: the left
// stick (or the pad) the movement axes, the right stick the look, buttons the keys:
// A space (jump, hand brake), B left_ctrl (crouch), X e (get in or out), Y f (find the car),
// LB h (horn), RB o (open the offered part), back c (camera view), start g (garage),
// guide f1 (help), left trigger left_shift (walk, boost).
#include <SDL.h>

#include <bitset>
#include <optional>
#include <vector>

#include "platform/input.h"

namespace dv {

std::optional<Key> key_for_scancode(SDL_Scancode code);

class Gamepads {
 public:
  Gamepads() = default;
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;
  // Opens and closes pads as SDL reports them.
  void handle_event(const SDL_Event& e);
  using Keys = std::bitset<static_cast<int>(Key::count)>;
  // Buttons into keys, then the axes from the keys and the sticks (the larger wins), on top of
  // what the keyboard holds.
  void apply(Input& input, const Keys& keyboard, float dt_seconds);
  bool holds(Key k) const { return held_[static_cast<int>(k)]; }
  std::size_t count() const { return pads_.size(); }

 private:
  std::vector<SDL_GameController*> pads_;
  Keys held_;  // keys the pads hold
};

// The movement axes from the held keys: D or right minus A or left; W or up minus S or down.
void keyboard_axes(Input& input);

}  // namespace dv
