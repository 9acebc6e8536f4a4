/*
 * Turns SDL scancodes into the engine's keys and merges the state of open game controllers into an
 * Input. Device events change the list of open pads, and apply then polls that list for the
 * current state of buttons and sticks. The button bits of the previous apply are kept, so the next
 * one can report differences. Buttons must be written before the axes are computed, because the
 * axes are read back from held actions.
 */
#include "engine/window/input_map.h"

#include <algorithm>
#include <cmath>

namespace dv {

// Scans the table from the front and gives nullopt for a scancode it does not list. Return and
// keypad Enter both give Key::enter, so callers cannot tell them apart.
std::optional<Key> key_for_scancode(SDL_Scancode code) {
  struct Map {
    SDL_Scancode code;
    Key key;
  };
  static const Map keys[] = {
      {SDL_SCANCODE_W, Key::w}, {SDL_SCANCODE_A, Key::a}, {SDL_SCANCODE_S, Key::s},
      {SDL_SCANCODE_D, Key::d}, {SDL_SCANCODE_UP, Key::up}, {SDL_SCANCODE_DOWN, Key::down},
      {SDL_SCANCODE_LEFT, Key::left}, {SDL_SCANCODE_RIGHT, Key::right},
      {SDL_SCANCODE_SPACE, Key::space}, {SDL_SCANCODE_LSHIFT, Key::left_shift},
      {SDL_SCANCODE_LCTRL, Key::left_ctrl}, {SDL_SCANCODE_E, Key::e}, {SDL_SCANCODE_F, Key::f},
      {SDL_SCANCODE_H, Key::h}, {SDL_SCANCODE_C, Key::c}, {SDL_SCANCODE_Q, Key::q},
      {SDL_SCANCODE_R, Key::r}, {SDL_SCANCODE_ESCAPE, Key::escape}, {SDL_SCANCODE_F11, Key::f11},
      {SDL_SCANCODE_RETURN, Key::enter}, {SDL_SCANCODE_KP_ENTER, Key::enter},
      {SDL_SCANCODE_BACKSPACE, Key::backspace}, {SDL_SCANCODE_G, Key::g},
      {SDL_SCANCODE_O, Key::o}, {SDL_SCANCODE_F1, Key::f1}, {SDL_SCANCODE_B, Key::b},
      {SDL_SCANCODE_I, Key::i}, {SDL_SCANCODE_J, Key::j}, {SDL_SCANCODE_K, Key::k},
      {SDL_SCANCODE_L, Key::l}, {SDL_SCANCODE_M, Key::m}, {SDL_SCANCODE_N, Key::n},
      {SDL_SCANCODE_P, Key::p}, {SDL_SCANCODE_T, Key::t}, {SDL_SCANCODE_U, Key::u},
      {SDL_SCANCODE_V, Key::v}, {SDL_SCANCODE_X, Key::x}, {SDL_SCANCODE_Y, Key::y},
      {SDL_SCANCODE_Z, Key::z}, {SDL_SCANCODE_0, Key::n0}, {SDL_SCANCODE_1, Key::n1},
      {SDL_SCANCODE_2, Key::n2}, {SDL_SCANCODE_3, Key::n3}, {SDL_SCANCODE_4, Key::n4},
      {SDL_SCANCODE_5, Key::n5}, {SDL_SCANCODE_6, Key::n6}, {SDL_SCANCODE_7, Key::n7},
      {SDL_SCANCODE_8, Key::n8}, {SDL_SCANCODE_9, Key::n9}, {SDL_SCANCODE_F2, Key::f2},
      {SDL_SCANCODE_F3, Key::f3}, {SDL_SCANCODE_F4, Key::f4}, {SDL_SCANCODE_F5, Key::f5},
      {SDL_SCANCODE_F6, Key::f6}, {SDL_SCANCODE_F7, Key::f7}, {SDL_SCANCODE_F8, Key::f8},
      {SDL_SCANCODE_F9, Key::f9}, {SDL_SCANCODE_F10, Key::f10}, {SDL_SCANCODE_F12, Key::f12},
      {SDL_SCANCODE_TAB, Key::tab}, {SDL_SCANCODE_RSHIFT, Key::right_shift},
      {SDL_SCANCODE_RCTRL, Key::right_ctrl}, {SDL_SCANCODE_LALT, Key::left_alt},
      {SDL_SCANCODE_RALT, Key::right_alt},
  };
  for (const auto& m : keys)
    if (m.code == code) return m.key;
  return std::nullopt;
}

// Overwrites both axes, so sticks have to be merged in afterwards. Opposite actions cancel: right
// and left held together give 1 - 1 = 0.
void keyboard_axes(Input& in) {
  auto f = [&](Action a) { return in.held(a) ? 1.0f : 0.0f; };
  in.horizontal = f(Action::right) - f(Action::left);
  in.vertical = f(Action::forward) - f(Action::back);
}

Gamepads::~Gamepads() {
  for (auto* p : pads_) SDL_GameControllerClose(p);
}

void Gamepads::handle_event(const SDL_Event& e) {
  if (e.type == SDL_CONTROLLERDEVICEADDED) {
    // For an added device `which` is a device index, but for a removed one it is a joystick
    // instance id. That is why removal compares instance ids.
    if (auto* p = SDL_GameControllerOpen(e.cdevice.which)) {
      if (std::find(pads_.begin(), pads_.end(), p) == pads_.end())
        pads_.push_back(p);
      else
        SDL_GameControllerClose(p);  // opened twice: drop our extra reference
    }
  } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
    // The erase invalidates the iterator, so the loop has to stop there. Bits the pad had in held_
    // stay set until the next apply releases them.
    for (auto it = pads_.begin(); it != pads_.end(); ++it) {
      SDL_Joystick* j = SDL_GameControllerGetJoystick(*it);
      if (j && SDL_JoystickInstanceID(j) == e.cdevice.which) {
        SDL_GameControllerClose(*it);
        pads_.erase(it);
        break;
      }
    }
  }
}

void Gamepads::apply(Input& in, float dt) {
  // With no pads but bits still in held_, the full path must run once more: it finds nothing
  // pressed and releases what an unplugged pad was holding.
  if (pads_.empty() && held_.none()) {
    keyboard_axes(in);
    return;
  }
  struct Map {
    SDL_GameControllerButton button;
    PadButton pad;
  };
  static const Map buttons[] = {
      {SDL_CONTROLLER_BUTTON_A, PadButton::a},
      {SDL_CONTROLLER_BUTTON_B, PadButton::b},
      {SDL_CONTROLLER_BUTTON_X, PadButton::x},
      {SDL_CONTROLLER_BUTTON_Y, PadButton::y},
      {SDL_CONTROLLER_BUTTON_BACK, PadButton::back},
      {SDL_CONTROLLER_BUTTON_GUIDE, PadButton::guide},
      {SDL_CONTROLLER_BUTTON_START, PadButton::start},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadButton::left_stick},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadButton::right_stick},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::left_shoulder},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::right_shoulder},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::dpad_up},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::dpad_down},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::dpad_left},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::dpad_right},
  };
  // Rescales what lies beyond the dead zone so that output starts at 0 instead of jumping to 0.2:
  // a raw 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. The cap at 1 matters for -32768, which divides to
  // slightly below -1.
  auto axis = [](SDL_GameController* p, SDL_GameControllerAxis a) {
    float v = static_cast<float>(SDL_GameControllerGetAxis(p, a)) / 32767.0f;
    constexpr float kDead = 0.2f;  // sticks rest a little off centre
    float m = std::abs(v);
    return m < kDead ? 0.0f : std::copysign(std::min(1.0f, (m - kDead) / (1 - kDead)), v);
  };
  // Starts empty and gathers the buttons of all pads, so a button counts as held while at least
  // one pad holds it.
  std::bitset<static_cast<int>(PadButton::count)> now;
  for (auto* p : pads_) {
    for (auto& m : buttons)
      if (SDL_GameControllerGetButton(p, m.button)) now.set(static_cast<int>(m.pad));
    // The 0.3 applies after the dead zone is taken out, so a trigger counts as pressed beyond
    // about 0.2 + 0.3 * 0.8 = 0.44 of its travel.
    if (axis(p, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 0.3f)
      now.set(static_cast<int>(PadButton::left_trigger));
    if (axis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 0.3f)
      now.set(static_cast<int>(PadButton::right_trigger));
  }
  // Only changes reach the input, so a held button is pressed once.
  for (int b = 0; b < static_cast<int>(PadButton::count); ++b)
    if (now[b] != held_[b]) in.set_held(static_cast<PadButton>(b), now[b]);
  held_ = now;
  keyboard_axes(in);  // the pad's buttons count like the keyboard's
  for (auto* p : pads_) {
    // SDL's stick y grows downwards, so it is negated to make pushing up mean forward.
    float h = axis(p, SDL_CONTROLLER_AXIS_LEFTX), v = -axis(p, SDL_CONTROLLER_AXIS_LEFTY);
    // A stick replaces the axis only when it is strictly further from zero: a held key's 1
    // survives a stick at -0.5, while a stick at -0.5 beats an idle 0.
    if (std::abs(h) > std::abs(in.horizontal)) in.horizontal = h;
    if (std::abs(v) > std::abs(in.vertical)) in.vertical = v;
    // The right stick looks round like a mouse moving up to 900 pixels a second.
    in.look_x += axis(p, SDL_CONTROLLER_AXIS_RIGHTX) * 900 * dt;
    // Not negated, unlike the left stick. Both look axes add to what is already there, and dt
    // keeps the speed independent of frame rate: half deflection for 1/60 s adds 0.5 * 900 / 60 =
    // 7.5.
    in.look_y += axis(p, SDL_CONTROLLER_AXIS_RIGHTY) * 900 * dt;
  }
}

}  // namespace dv
