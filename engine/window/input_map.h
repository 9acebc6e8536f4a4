#pragma once
// Keyboard and gamepads into dv::Input. Keys go by their place on the keyboard (scancodes), so
// W A S D are where they should be on any layout. A gamepad fills its buttons (the triggers
// count as buttons), the left stick the movement axes and the right stick the look; the
// actions read them through the bindings in force.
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
  // The buttons, then the axes from the actions and the sticks (the larger wins), and the right
  // stick's look.
  void apply(Input& input, float dt_seconds);
  std::size_t count() const { return pads_.size(); }

 private:
  std::vector<SDL_GameController*> pads_;
  std::bitset<static_cast<int>(PadButton::count)> held_;  // buttons the pads hold
};

// The movement axes from the held actions: right minus left, forward minus back.
void keyboard_axes(Input& input);

}  // namespace dv
