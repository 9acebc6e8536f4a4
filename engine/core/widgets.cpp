/*
 * Turns input and value changes into the calls bound to widgets, and works out where widgets lie
 * on their canvas. Each widget stores its new state first and then runs its calls through fire(),
 * so a handler reads the current value. Keys take the same path as other presses: KeyShortcuts
 * maps them to buttons and drives press() and release().
 */
#include <algorithm>
#include <bitset>

#include "platform/ui.h"

namespace dv {

static void fire(GameRuntime& rt, const std::vector<BoundCall>& calls, const Arg& fallback) {
  // A call may change the list's owner; walk a copy.
  auto copy = calls;
  for (auto& c : copy) {
    BoundCall call = c;
    // A call bound without an argument receives the widget's value, such as a slider's 0.5; one
    // with its own argument keeps it.
    if (std::holds_alternative<std::monostate>(call.arg)) call.arg = fallback;
    rt.call(call);
  }
}

// An offset is scaled by its ancestors but not by its own object. A widget at x = 10 in a panel at
// x = 100 with scale 2 lies at 10 * 2 + 100 = 120. Rotation is not taken into account.
Vec2 Widget::screen_center() const {
  // Sum the local offsets up to the canvas, scaled by the parents' scales.
  Vec2 p{0, 0};
  for (const Object* o = &object(); o; o = o->parent()) {
    if (o->get<Canvas>()) break;
    Vec3 lp = o->local_position();
    Vec2 s{1, 1};
    for (const Object* q = o->parent(); q && !q->get<Canvas>(); q = q->parent()) {
      s.x *= q->local_scale().x;
      s.y *= q->local_scale().y;
    }
    p.x += lp.x * s.x;
    p.y += lp.y * s.y;
  }
  return p;
}

Vec2 Widget::screen_scale() const {
  Vec2 s{1, 1};
  for (const Object* o = &object(); o && !o->get<Canvas>(); o = o->parent()) {
    s.x *= o->local_scale().x;
    s.y *= o->local_scale().y;
  }
  return s;
}

// The nearest canvas above decides; a widget under no canvas is not shown.
bool Widget::shown() const {
  if (!active_and_enabled()) return false;
  for (const Object* o = &object(); o; o = o->parent())
    if (auto* c = o->get<Canvas>()) return c->enabled() && c->on_screen();
  return false;
}

// Setting the same clamped value again runs no calls, so a handler that writes the value back does
// not loop. In a range of 0 to 1, 1.5 stores 1, and a second 1.5 is silent.
void Slider::set_value(float v) {
  float nv = std::clamp(v, min_value, max_value);
  bool changed = nv != value_;
  value_ = nv;
  if (changed) fire(runtime(), on_value_changed, Arg{value_});
}

void Slider::set_value_silently(float v) { value_ = std::clamp(v, min_value, max_value); }

void TextField::set_text(std::string_view t) {
  // The limit counts code points, not bytes; zero or less means no limit.
  std::string nt = character_limit > 0 ? utf8_prefix(t, static_cast<std::size_t>(character_limit))
                                       : std::string(t);
  if (nt == text) return;
  text = std::move(nt);
  fire(runtime(), on_value_changed, Arg{});
}

void TextField::submit() { fire(runtime(), on_submit, Arg{}); }

void Button::press() {
  if (!interactable) return;
  held_ = true;
  fire(runtime(), on_press, Arg{});
}

void Button::release() {
  if (!held_) return;
  // Cleared before the calls, so a handler that calls release() again gets no second round. The
  // later test of interactable sees what on_release may have changed.
  held_ = false;
  fire(runtime(), on_release, Arg{});
  if (interactable) fire(runtime(), on_click, Arg{});
}

void KeyShortcuts::bind(BindingTable& b) { DV_METHOD(b, KeyShortcuts, ToggleHelp); }

void KeyShortcuts::ToggleHelp() {
  if (Object* h = help.get()) h->set_active(!h->active_self());
}

void KeyShortcuts::on_update() {
  const Input& in = runtime().input();
  // One button a press: with a key on two buttons (get in, get out) the first shown wins, and
  // what it does cannot set off the other in the same frame.
  std::bitset<static_cast<int>(Action::count)> used;
  if (help && in.pressed(Action::help)) {
    ToggleHelp();
  } else if (help && help->active_self() && in.pressed(Action::pause)) {
    help->set_active(false);
    // Marks the key as spent, so closing the help does not also press a button bound to pause.
    used.set(static_cast<int>(Action::pause));
  }

  const std::size_t n = std::min(actions.size(), buttons.size());
  for (std::size_t i = 0; i < n; ++i) {
    Button* b = buttons[i].get();
    if (!b) continue;
    const Action a = actions[i];
    auto held = std::find_if(held_.begin(), held_.end(), [&](auto& r) { return r.get() == b; });
    if (held != held_.end()) {
      used.set(static_cast<int>(a));
      if (b->shown() && in.held(a)) continue;
      // The entry goes before the button's calls run. A button hidden during the hold gets
      // release_outside(), because release() could fire on_click.
      held_.erase(held);
      if (b->shown())
        b->release();
      else
        b->release_outside();
      continue;
    }
    if (used[static_cast<int>(a)] || !in.pressed(a) || !b->shown() || !b->interactable) continue;
    used.set(static_cast<int>(a));
    if (in.held(a)) {
      b->press();
      held_.emplace_back(*b);
    } else {
      b->click();  // down and up within this frame
    }
  }
  std::erase_if(held_, [](auto& r) { return !r; });
}

std::size_t utf8_length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Stops at the lead byte after the n-th character, so its continuation bytes are kept whole. For
// "aéb" and n = 2 it stops at index 3 and returns "aé".
std::string utf8_prefix(std::string_view s, std::size_t n) {
  std::size_t count = 0, i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == n) break;
      ++count;
    }
  }
  return std::string(s.substr(0, i));
}

}  // namespace dv
