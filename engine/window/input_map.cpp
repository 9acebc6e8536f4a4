/*
 * Turns key scancodes and controller state into the fields of Input. Device events open and close
 * the pads, and each call to apply polls those that are open. It gathers their buttons into one
 * set of keys, compares that with the set left by the call before, and passes on only the
 * differences. The movement axes are then worked out from the held keys, so this has to follow the
 * key changes, and the sticks come last to override them.
 */
#include "engine/window/input_map.h"

#include <algorithm>
#include <cmath>

namespace dv {

std::optional<Key> key_for_scancode(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_W:
      return Key::w;
    case SDL_SCANCODE_A:
      return Key::a;
    case SDL_SCANCODE_S:
      return Key::s;
    case SDL_SCANCODE_D:
      return Key::d;
    case SDL_SCANCODE_UP:
      return Key::up;
    case SDL_SCANCODE_DOWN:
      return Key::down;
    case SDL_SCANCODE_LEFT:
      return Key::left;
    case SDL_SCANCODE_RIGHT:
      return Key::right;
    case SDL_SCANCODE_SPACE:
      return Key::space;
    case SDL_SCANCODE_LSHIFT:
      return Key::left_shift;
    case SDL_SCANCODE_LCTRL:
      return Key::left_ctrl;
    case SDL_SCANCODE_E:
      return Key::e;
    case SDL_SCANCODE_F:
      return Key::f;
    case SDL_SCANCODE_H:
      return Key::h;
    case SDL_SCANCODE_C:
      return Key::c;
    case SDL_SCANCODE_Q:
      return Key::q;
    case SDL_SCANCODE_R:
      return Key::r;
    case SDL_SCANCODE_ESCAPE:
      return Key::escape;
    case SDL_SCANCODE_F11:
      return Key::f11;
    case SDL_SCANCODE_RETURN:
      return Key::enter;
    case SDL_SCANCODE_KP_ENTER:
      return Key::enter;
    case SDL_SCANCODE_BACKSPACE:
      return Key::backspace;
    case SDL_SCANCODE_G:
      return Key::g;
    case SDL_SCANCODE_O:
      return Key::o;
    case SDL_SCANCODE_F1:
      return Key::f1;
    default:
      return std::nullopt;
  }
}

// Overwrites both axes rather than adding to them. Opposite keys cancel: D with A gives 1 - 1 = 0,
// while D with the right arrow still gives 1.
void keyboard_axes(Input& in) {
  auto f = [&](Key a, Key b) { return in.held(a) || in.held(b) ? 1.0f : 0.0f; };
  in.horizontal = f(Key::d, Key::right) - f(Key::a, Key::left);
  in.vertical = f(Key::w, Key::up) - f(Key::s, Key::down);
}

Gamepads::~Gamepads() {
  for (auto* p : pads_) SDL_GameControllerClose(p);
}

void Gamepads::handle_event(const SDL_Event& e) {
  if (e.type == SDL_CONTROLLERDEVICEADDED) {
    // For an added pad `which` is a device index, as the open call expects; for a removed one it
    // is an instance id, hence the search below. Opening a pad that is already open returns the
    // same pointer.
    if (auto* p = SDL_GameControllerOpen(e.cdevice.which)) {
      if (std::find(pads_.begin(), pads_.end(), p) == pads_.end())
        pads_.push_back(p);
      else
        SDL_GameControllerClose(p);  // opened twice: drop our extra reference
    }
  } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
    // Keys that the pad held are not released here: the next apply no longer finds them pressed
    // and lets them go.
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

void Gamepads::apply(Input& in, const Keys& keyboard, float dt) {
  Keys now;
  // Testing held_ too gives one more full pass after the last pad is gone. Without it, keys that
  // pad held would stay down.
  if (pads_.empty() && held_.none()) {
    keyboard_axes(in);
    return;
  }
  struct Map {
    SDL_GameControllerButton button;
    Key key;
  };
  static const Map buttons[] = {
      {SDL_CONTROLLER_BUTTON_A, Key::space},
      {SDL_CONTROLLER_BUTTON_B, Key::left_ctrl},
      {SDL_CONTROLLER_BUTTON_X, Key::e},
      {SDL_CONTROLLER_BUTTON_Y, Key::f},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::h},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::o},
      {SDL_CONTROLLER_BUTTON_BACK, Key::c},
      {SDL_CONTROLLER_BUTTON_START, Key::g},
      {SDL_CONTROLLER_BUTTON_GUIDE, Key::f1},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::up},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::down},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::left},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::right},
  };
  // The range beyond the dead zone is stretched back to 0..1, so motion starts without a jump: a
  // reading of 0.5 gives (0.5 - 0.2) / 0.8 = 0.375. The min also cuts -32768, which divides to
  // slightly beyond -1.
  auto axis = [](SDL_GameController* p, SDL_GameControllerAxis a) {
    float v = static_cast<float>(SDL_GameControllerGetAxis(p, a)) / 32767.0f;
    constexpr float kDead = 0.2f;  // sticks rest a little off centre
    float m = std::abs(v);
    return m < kDead ? 0.0f : std::copysign(std::min(1.0f, (m - kDead) / (1 - kDead)), v);
  };
  for (auto* p : pads_) {
    for (auto& m : buttons)
      if (SDL_GameControllerGetButton(p, m.button)) now.set(static_cast<int>(m.key));
    // The threshold applies after the dead zone, so the trigger counts from about 0.2 + 0.3 * 0.8
    // = 0.44 of its travel.
    if (axis(p, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 0.3f) now.set(static_cast<int>(Key::left_shift));
  }
  // Only changes reach the input, so a held button is pressed once, and a key the keyboard
  // still holds stays held when the pad lets go.
  for (int k = 0; k < static_cast<int>(Key::count); ++k) {
    if (now[k] && !held_[k]) in.set_held(static_cast<Key>(k), true);
    if (!now[k] && held_[k] && !keyboard[k]) in.set_held(static_cast<Key>(k), false);
  }
  held_ = now;
  keyboard_axes(in);  // the pad's arrows count like the keyboard's
  for (auto* p : pads_) {
    // SDL's stick y grows downwards, so it is negated to make forward positive.
    float h = axis(p, SDL_CONTROLLER_AXIS_LEFTX), v = -axis(p, SDL_CONTROLLER_AXIS_LEFTY);
    if (std::abs(h) > std::abs(in.horizontal)) in.horizontal = h;
    if (std::abs(v) > std::abs(in.vertical)) in.vertical = v;
    // The right stick looks around like a mouse moving up to 900 pixels a second.
    in.mouse_x += axis(p, SDL_CONTROLLER_AXIS_RIGHTX) * 900 * dt;
    // Scaling by dt keeps the turn independent of the frame rate: a full push over 1/60 s adds 15
    // pixels.
    in.mouse_y += axis(p, SDL_CONTROLLER_AXIS_RIGHTY) * 900 * dt;
  }
}

}  // namespace dv
