#pragma once
// Input state, filled by the window backend each frame (or by tests): keys, gamepad buttons,
// movement axes, the look and the mouse, and the on-screen joystick. Every control mode reads
// all of them, so keys, a pad and the on-screen controls work side by side. The game reads
// actions (walk forward, jump, get in...), each bound to one key and one pad button that the
// player may change; the arrows and the left stick always move as well.
#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <string_view>

#include "platform/math.h"

namespace dv {

// The scene's control mode (the game's setting). The keyboard, gamepads and on-screen controls
// all work in either mode.
enum class ControlMode { simple = 1, touch = 2 };

// Keys by their place on the keyboard. `count` stands for no key.
enum class Key {
  w, a, s, d, up, down, left, right, space, left_shift, left_ctrl, e, f, h, c, q, r, escape,
  f11, enter, backspace, g, o, f1,
  b, i, j, k, l, m, n, p, t, u, v, x, y, z,
  n0, n1, n2, n3, n4, n5, n6, n7, n8, n9,
  f2, f3, f4, f5, f6, f7, f8, f9, f10, f12,
  tab, right_shift, right_ctrl, left_alt, right_alt,
  count
};

// A gamepad's buttons, the triggers counting as buttons. `count` stands for none.
enum class PadButton {
  a, b, x, y, back, guide, start, left_stick, right_stick, left_shoulder, right_shoulder,
  dpad_up, dpad_down, dpad_left, dpad_right, left_trigger, right_trigger,
  count
};

// What the player does, each on a key and a pad button of their choice.
enum class Action {
  forward, back, left, right, jump, walk, crouch, enter_exit, open_part, camera_view, horn,
  find_car, garage, help, pause,
  count
};

struct LookSettings;

// The keys and pad buttons in force for every action.
class KeyBindings {
 public:
  struct Binding {
    Key key = Key::count;
    PadButton pad = PadButton::count;
  };
  KeyBindings() { reset(); }
  static const KeyBindings& defaults();
  void reset();
  Key key(Action a) const { return at(a).key; }
  PadButton pad(Action a) const { return at(a).pad; }
  // What a change did: taken, taken and the other action given this one's old key or button,
  // or refused (a key the game keeps for itself, or an action whose key cannot change).
  enum class Change { taken, swapped, refused };
  struct Result {
    Change change = Change::taken;
    Action other = Action::count;  // the action swapped with
  };
  Result set_key(Action a, Key k);
  Result set_pad(Action a, PadButton b);
  // Keys no action may take: the arrows (they always move), Escape (the menu) and F11 (full
  // screen). The pause action's key is Escape and stays so.
  static bool reserved(Key k);
  static bool key_fixed(Action a) { return a == Action::pause; }
  // The action on this key or button, if any.
  std::optional<Action> action_on(Key k) const;
  std::optional<Action> action_on(PadButton b) const;
  // Counts every change, so whoever keeps them knows when to write them out.
  unsigned version() const { return version_; }
  bool operator==(const KeyBindings& o) const;

 private:
  friend bool read_controls(std::string_view, KeyBindings*, LookSettings*, std::string*);
  const Binding& at(Action a) const { return table_[static_cast<std::size_t>(a)]; }
  Binding& at(Action a) { return table_[static_cast<std::size_t>(a)]; }
  std::array<Binding, static_cast<std::size_t>(Action::count)> table_;
  unsigned version_ = 0;
};

// The look's settings: degrees the camera turns for each pixel the mouse moves, and whether
// moving up looks down.
struct LookSettings {
  float sensitivity = 0.25f;
  bool invert = false;
  static constexpr float kMinSensitivity = 0.05f, kMaxSensitivity = 1.0f;
};

// Names for the keys and buttons: stable ones for files ("left_shift", "dpad_up") and the ones
// a player reads ("Left Shift", "D-pad up"). Unknown names give nothing.
std::string_view key_id(Key k);
std::string_view key_label(Key k);
std::optional<Key> key_from_id(std::string_view id);
std::string_view pad_id(PadButton b);
std::string_view pad_label(PadButton b);
std::optional<PadButton> pad_from_id(std::string_view id);
std::string_view action_id(Action a);
std::optional<Action> action_from_id(std::string_view id);

// The bindings and the look as a small TOML text ([keys], [pad], [look]), and back. Reading
// takes only a whole, well-formed text: anything else gives nothing, and the caller keeps the
// defaults.
std::string write_controls(const KeyBindings& b, const LookSettings& look);
bool read_controls(std::string_view text, KeyBindings* b, LookSettings* look, std::string* why);

class Input {
 public:
  // Movement axes, -1 to 1, from the keys and gamepad sticks.
  float horizontal = 0, vertical = 0;
  // Mouse motion this frame, in pixels.
  float mouse_x = 0, mouse_y = 0;
  // Looking round this frame, in mouse pixels: the mouse while its right button is held, and a
  // gamepad's right stick. Right and down are positive.
  float look_x = 0, look_y = 0;
  // The on-screen joystick, -1 to 1.
  Vec2 joystick{};
  KeyBindings bindings;
  LookSettings look;

  bool held(Key k) const { return k != Key::count && held_[static_cast<int>(k)]; }
  bool pressed(Key k) const { return k != Key::count && pressed_[static_cast<int>(k)]; }
  void set_held(Key k, bool on) {
    if (k == Key::count) return;
    auto i = static_cast<int>(k);
    if (on && !held_[i]) pressed_[i] = true;
    held_[i] = on;
  }
  bool held(PadButton b) const { return b != PadButton::count && pad_held_[static_cast<int>(b)]; }
  bool pressed(PadButton b) const {
    return b != PadButton::count && pad_pressed_[static_cast<int>(b)];
  }
  void set_held(PadButton b, bool on) {
    if (b == PadButton::count) return;
    auto i = static_cast<int>(b);
    if (on && !pad_held_[i]) pad_pressed_[i] = true;
    pad_held_[i] = on;
  }
  // An action is held while its key or its pad button is; the arrows hold the four moves.
  bool held(Action a) const {
    return held(bindings.key(a)) || held(bindings.pad(a)) || held(arrow(a));
  }
  bool pressed(Action a) const {
    return pressed(bindings.key(a)) || pressed(bindings.pad(a)) || pressed(arrow(a));
  }
  // The first key or pad button that went down this frame, for choosing a new binding.
  std::optional<Key> first_pressed_key() const {
    for (int k = 0; k < static_cast<int>(Key::count); ++k)
      if (pressed_[k]) return static_cast<Key>(k);
    return std::nullopt;
  }
  std::optional<PadButton> first_pressed_pad() const {
    for (int b = 0; b < static_cast<int>(PadButton::count); ++b)
      if (pad_pressed_[b]) return static_cast<PadButton>(b);
    return std::nullopt;
  }
  // Called at the start of each frame: edges last one frame. A key pressed and let go within
  // one frame still reads as pressed for that frame.
  void new_frame() {
    pressed_.reset();
    pad_pressed_.reset();
    mouse_x = mouse_y = 0;
    look_x = look_y = 0;
  }

 private:
  static Key arrow(Action a) {
    switch (a) {
      case Action::forward: return Key::up;
      case Action::back: return Key::down;
      case Action::left: return Key::left;
      case Action::right: return Key::right;
      default: return Key::count;
    }
  }
  std::bitset<static_cast<int>(Key::count)> held_, pressed_;
  std::bitset<static_cast<int>(PadButton::count)> pad_held_, pad_pressed_;
};

}  // namespace dv
