// The actions' bindings, the names of keys and buttons, and the controls file's text.
#include "platform/input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace dv {

namespace {

// The id is what the controls file holds and the label is the text to show. Changing an id makes
// files that use the old one fail to read.
struct KeyName {
  Key key;
  std::string_view id, label;
};
constexpr KeyName kKeys[] = {
    {Key::w, "w", "W"}, {Key::a, "a", "A"}, {Key::s, "s", "S"}, {Key::d, "d", "D"},
    {Key::up, "up", "Up"}, {Key::down, "down", "Down"}, {Key::left, "left", "Left"},
    {Key::right, "right", "Right"}, {Key::space, "space", "Space"},
    {Key::left_shift, "left_shift", "Left Shift"}, {Key::left_ctrl, "left_ctrl", "Left Ctrl"},
    {Key::e, "e", "E"}, {Key::f, "f", "F"}, {Key::h, "h", "H"}, {Key::c, "c", "C"},
    {Key::q, "q", "Q"}, {Key::r, "r", "R"}, {Key::escape, "escape", "Esc"},
    {Key::f11, "f11", "F11"}, {Key::enter, "enter", "Enter"},
    {Key::backspace, "backspace", "Backspace"}, {Key::g, "g", "G"}, {Key::o, "o", "O"},
    {Key::f1, "f1", "F1"}, {Key::b, "b", "B"}, {Key::i, "i", "I"}, {Key::j, "j", "J"},
    {Key::k, "k", "K"}, {Key::l, "l", "L"}, {Key::m, "m", "M"}, {Key::n, "n", "N"},
    {Key::p, "p", "P"}, {Key::t, "t", "T"}, {Key::u, "u", "U"}, {Key::v, "v", "V"},
    {Key::x, "x", "X"}, {Key::y, "y", "Y"}, {Key::z, "z", "Z"}, {Key::n0, "0", "0"},
    {Key::n1, "1", "1"}, {Key::n2, "2", "2"}, {Key::n3, "3", "3"}, {Key::n4, "4", "4"},
    {Key::n5, "5", "5"}, {Key::n6, "6", "6"}, {Key::n7, "7", "7"}, {Key::n8, "8", "8"},
    {Key::n9, "9", "9"}, {Key::f2, "f2", "F2"}, {Key::f3, "f3", "F3"}, {Key::f4, "f4", "F4"},
    {Key::f5, "f5", "F5"}, {Key::f6, "f6", "F6"}, {Key::f7, "f7", "F7"}, {Key::f8, "f8", "F8"},
    {Key::f9, "f9", "F9"}, {Key::f10, "f10", "F10"}, {Key::f12, "f12", "F12"},
    {Key::tab, "tab", "Tab"}, {Key::right_shift, "right_shift", "Right Shift"},
    {Key::right_ctrl, "right_ctrl", "Right Ctrl"}, {Key::left_alt, "left_alt", "Left Alt"},
    {Key::right_alt, "right_alt", "Right Alt"},
};
// A key added to the enum without a row here stops the build.
static_assert(std::size(kKeys) == static_cast<std::size_t>(Key::count));

// As KeyName, for the gamepad's buttons.
struct PadName {
  PadButton button;
  std::string_view id, label;
};
constexpr PadName kPads[] = {
    {PadButton::a, "a", "A"},
    {PadButton::b, "b", "B"},
    {PadButton::x, "x", "X"},
    {PadButton::y, "y", "Y"},
    {PadButton::back, "back", "Back"},
    {PadButton::guide, "guide", "Guide"},
    {PadButton::start, "start", "Start"},
    {PadButton::left_stick, "left_stick", "LS"},
    {PadButton::right_stick, "right_stick", "RS"},
    {PadButton::left_shoulder, "left_shoulder", "LB"},
    {PadButton::right_shoulder, "right_shoulder", "RB"},
    {PadButton::dpad_up, "dpad_up", "D-pad up"},
    {PadButton::dpad_down, "dpad_down", "D-pad down"},
    {PadButton::dpad_left, "dpad_left", "D-pad left"},
    {PadButton::dpad_right, "dpad_right", "D-pad right"},
    {PadButton::left_trigger, "left_trigger", "LT"},
    {PadButton::right_trigger, "right_trigger", "RT"},
};
static_assert(std::size(kPads) == static_cast<std::size_t>(PadButton::count));

// An action's name in the controls file, with the key and button it starts with.
struct ActionDefault {
  Action action;
  std::string_view id;
  Key key;
  PadButton pad;
};
// The row order is also the order of the lines write_controls() writes. No two rows may share a
// key or a button, as read_controls() starts from these and refuses duplicates.
constexpr ActionDefault kActions[] = {
    {Action::forward, "forward", Key::w, PadButton::dpad_up},
    {Action::back, "back", Key::s, PadButton::dpad_down},
    {Action::left, "left", Key::a, PadButton::dpad_left},
    {Action::right, "right", Key::d, PadButton::dpad_right},
    {Action::jump, "jump", Key::space, PadButton::a},
    {Action::walk, "walk", Key::left_shift, PadButton::left_trigger},
    {Action::crouch, "crouch", Key::left_ctrl, PadButton::b},
    {Action::enter_exit, "enter_exit", Key::e, PadButton::x},
    {Action::open_part, "open_part", Key::o, PadButton::right_shoulder},
    {Action::camera_view, "camera_view", Key::c, PadButton::right_stick},
    {Action::horn, "horn", Key::h, PadButton::left_shoulder},
    {Action::find_car, "find_car", Key::f, PadButton::y},
    {Action::garage, "garage", Key::g, PadButton::start},
    {Action::help, "help", Key::f1, PadButton::guide},
    {Action::pause, "pause", Key::escape, PadButton::back},
};
static_assert(std::size(kActions) == static_cast<std::size_t>(Action::count));

// Carriage returns go too, so a file with Windows line endings reads the same.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

// Empty for a value without a row, such as Key::count.
std::string_view key_id(Key k) {
  for (const auto& n : kKeys)
    if (n.key == k) return n.id;
  return {};
}
std::string_view key_label(Key k) {
  for (const auto& n : kKeys)
    if (n.key == k) return n.label;
  return {};
}
// Exact match only: "W" is a label and not an id, so it gives nothing.
std::optional<Key> key_from_id(std::string_view id) {
  for (const auto& n : kKeys)
    if (n.id == id) return n.key;
  return std::nullopt;
}
std::string_view pad_id(PadButton b) {
  for (const auto& n : kPads)
    if (n.button == b) return n.id;
  return {};
}
std::string_view pad_label(PadButton b) {
  for (const auto& n : kPads)
    if (n.button == b) return n.label;
  return {};
}
std::optional<PadButton> pad_from_id(std::string_view id) {
  for (const auto& n : kPads)
    if (n.id == id) return n.button;
  return std::nullopt;
}
// Empty when the action has no row, as with Action::count.
std::string_view action_id(Action a) {
  for (const auto& n : kActions)
    if (n.action == a) return n.id;
  return {};
}
std::optional<Action> action_from_id(std::string_view id) {
  for (const auto& n : kActions)
    if (n.id == id) return n.action;
  return std::nullopt;
}

// Made on the first call and shared by all callers after that.
const KeyBindings& KeyBindings::defaults() {
  static const KeyBindings d;
  return d;
}

// The version goes up even if the bindings were the defaults already.
void KeyBindings::reset() {
  for (const auto& a : kActions) at(a.action) = {a.key, a.pad};
  ++version_;
}

// Keys that can't be given to an action: the arrows, Escape and F11, along with the count
// placeholder, which is no key.
bool KeyBindings::reserved(Key k) {
  return k == Key::up || k == Key::down || k == Key::left || k == Key::right || k == Key::escape ||
         k == Key::f11 || k == Key::count;
}

// The table is indexed by action, so the position found is the action. Setting and reading both
// keep a key on one action, so the first match is the only one.
std::optional<Action> KeyBindings::action_on(Key k) const {
  for (std::size_t i = 0; i < table_.size(); ++i)
    if (table_[i].key == k) return static_cast<Action>(i);
  return std::nullopt;
}

std::optional<Action> KeyBindings::action_on(PadButton b) const {
  for (std::size_t i = 0; i < table_.size(); ++i)
    if (table_[i].pad == b) return static_cast<Action>(i);
  return std::nullopt;
}

// Taking a key in use swaps the two: with forward on W and back on S, setting forward to S puts
// back on W. No action is left without a key and no key has two. Giving an action the key it
// already has goes through as a plain change.
KeyBindings::Result KeyBindings::set_key(Action a, Key k) {
  if (a == Action::count || key_fixed(a) || reserved(k)) return {Change::refused};
  Result r;
  if (auto other = action_on(k); other && *other != a) {
    // A fixed key is never given away.
    if (key_fixed(*other)) return {Change::refused, *other};
    // Must come before the key below is set, or the old key to hand over would be lost.
    at(*other).key = at(a).key;
    r = {Change::swapped, *other};
  }
  at(a).key = k;
  ++version_;
  return r;
}

// Swaps as set_key() does, but no button is reserved or fixed.
KeyBindings::Result KeyBindings::set_pad(Action a, PadButton b) {
  if (a == Action::count || b == PadButton::count) return {Change::refused};
  Result r;
  if (auto other = action_on(b); other && *other != a) {
    at(*other).pad = at(a).pad;
    r = {Change::swapped, *other};
  }
  at(a).pad = b;
  ++version_;
  return r;
}

// The version is left out: bindings changed and then changed back compare equal, and ControlsFile
// sees nothing to save.
bool KeyBindings::operator==(const KeyBindings& o) const {
  for (std::size_t i = 0; i < table_.size(); ++i)
    if (table_[i].key != o.table_[i].key || table_[i].pad != o.table_[i].pad) return false;
  return true;
}

// Writes every action, defaults included, in the form read_controls() takes.
std::string write_controls(const KeyBindings& b, const LookSettings& look) {
  std::string out = "# The keys and gamepad buttons in force, as changed in the pause menu.\n";
  out += "[keys]\n";
  for (const auto& a : kActions)
    out += std::string(a.id) + " = \"" + std::string(key_id(b.key(a.action))) + "\"\n";
  out += "\n[pad]\n";
  for (const auto& a : kActions)
    out += std::string(a.id) + " = \"" + std::string(pad_id(b.pad(a.action))) + "\"\n";
  char sens[32];
  // Rounded to three decimals, so 1.23456 is saved as 1.235.
  std::snprintf(sens, sizeof sens, "%.3f", static_cast<double>(look.sensitivity));
  out += "\n[look]\nsensitivity = " + std::string(sens) +
         "\ninvert = " + (look.invert ? "true" : "false") + "\n";
  return out;
}

// All or nothing: entries gather in local copies, and out and look_out are written only once the
// whole text has passed. Both must be non-null, while why may be null. Empty text is valid and
// gives the defaults.
bool read_controls(std::string_view text, KeyBindings* out, LookSettings* look_out,
                   std::string* why) {
  auto fail = [&](int line, const std::string& what) {
    if (why) *why = "line " + std::to_string(line) + ": " + what;
    return false;
  };
  // Entries the file leaves out keep their defaults; each one given must be sound.
  std::array<KeyBindings::Binding, static_cast<std::size_t>(Action::count)> table;
  for (const auto& a : kActions) table[static_cast<std::size_t>(a.action)] = {a.key, a.pad};
  LookSettings look;
  std::string_view section;
  int line_no = 0;
  while (!text.empty()) {
    ++line_no;
    const std::size_t nl = text.find('\n');
    std::string_view line = trim(text.substr(0, nl));
    // A last line without a newline is still read, and the text is then empty, which ends the
    // loop.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // A lone "[" fails here, so the line below has at least two characters to strip.
      if (line.back() != ']') return fail(line_no, "an unclosed section");
      section = trim(line.substr(1, line.size() - 2));
      if (section != "keys" && section != "pad" && section != "look")
        return fail(line_no, "an unknown section");
      continue;
    }
    // Splits at the first equals sign; any later one stays in the value.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail(line_no, "not a name = value line");
    const std::string_view name = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    // Look settings are handled first, because their names are not actions and their values are
    // not quoted.
    if (section == "look") {
      if (name == "invert") {
        if (value != "true" && value != "false") return fail(line_no, "invert is not a bool");
        look.invert = value == "true";
      } else if (name == "sensitivity") {
        float v = 0;
        auto r = std::from_chars(value.data(), value.data() + value.size(), v);
        // The whole value must be a number, so "1.5x" fails. The finite test is needed because
        // from_chars accepts "nan", which would pass both range comparisons.
        if (r.ec != std::errc() || r.ptr != value.data() + value.size() || !std::isfinite(v) ||
            v < LookSettings::kMinSensitivity || v > LookSettings::kMaxSensitivity)
          return fail(line_no, "sensitivity out of range");
        look.sensitivity = v;
      } else {
        return fail(line_no, "an unknown look setting");
      }
      continue;
    }
    if (section.empty()) return fail(line_no, "an entry outside any section");
    auto action = action_from_id(name);
    if (!action) return fail(line_no, "an unknown action");
    // The length is checked because a single quote mark would count as both the first and the last
    // character.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
      return fail(line_no, "not a quoted name");
    const std::string_view id = value.substr(1, value.size() - 2);
    auto& binding = table[static_cast<std::size_t>(*action)];
    if (section == "keys") {
      auto k = key_from_id(id);
      if (!k) return fail(line_no, "an unknown key");
      // A fixed action's line passes only with its default key, even when that key is reserved, so
      // a file from write_controls() reads back. Other actions can't take a reserved key.
      if (KeyBindings::key_fixed(*action) ? *k != binding.key : KeyBindings::reserved(*k))
        return fail(line_no, "a key the game keeps");
      // A later line for the same action replaces an earlier one. Clashes are looked for only
      // after the last line: with forward = "s" before back = "w", both are on S for a moment,
      // though the finished table is sound.
      binding.key = *k;
    } else {
      auto b = pad_from_id(id);
      if (!b) return fail(line_no, "an unknown button");
      // Any known button will do, as buttons have no reserved set.
      binding.pad = *b;
    }
  }
  // One action a key and one a button.
  for (std::size_t i = 0; i < table.size(); ++i)
    for (std::size_t j = i + 1; j < table.size(); ++j)
      if (table[i].key == table[j].key || table[i].pad == table[j].pad)
        return fail(line_no, "two actions on one key or button");
  // Reached only when every line and the check for duplicates have passed.
  out->table_ = table;
  // Counts as a change, as reset() and the setters do.
  ++out->version_;
  *look_out = look;
  return true;
}

}  // namespace dv
