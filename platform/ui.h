#pragma once
// User-interface widgets: a retained tree of objects under a canvas. Layout is authored at
// 1280x720: a widget's object's local position is in those pixels relative to its parent
// (x right, y up, the canvas's centre at the screen's centre) and its local scale scales it.
// A ScreenAnchor pins an object to an edge or corner of the screen instead, whatever its shape.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/input.h"
#include "platform/render.h"

namespace dv {

constexpr float kUiWidth = 1280, kUiHeight = 720;

// A picture made by code: RGBA, 8 bits a channel, rows from the top.
struct Picture {
  std::string name;
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAABBGGRR
};

class Canvas : public Component {
  DV_COMPONENT(Canvas)
 public:
  void fields(FieldTable& t) override;
  int sort_order = 0;
  // The screen this canvas belongs to, when it lives elsewhere (a panel carried by an object in
  // the world): it shows and takes pointers only while that object is active.
  Ref<Object> screen;
  bool on_screen() const { return !screen || screen->active_in_hierarchy(); }
};

class Widget : public Component {
 public:
  void fields(FieldTable& t) override;
  Vec2 size{160, 40};
  // The centre on screen, in layout pixels from the canvas centre, and the accumulated scale.
  Vec2 screen_center() const;
  Vec2 screen_scale() const;
  // Shown: active in the tree, enabled, and under an active canvas.
  bool shown() const;
};

enum class TextAlign { left, center, right };

class Text : public Widget {
  DV_COMPONENT(Text)
 public:
  void fields(FieldTable& t) override;
  std::string text;
  Color color{1, 1, 1, 1};
  float font_size = 24;
  TextAlign align = TextAlign::center;
};

class Image : public Widget {
  DV_COMPONENT(Image)
 public:
  void fields(FieldTable& t) override;
  std::shared_ptr<const Picture> picture;  // none: a plain rectangle of `color`
  Color color{1, 1, 1, 1};
};

class Slider : public Widget {
  DV_COMPONENT(Slider)
 public:
  void fields(FieldTable& t) override;
  float min_value = 0, max_value = 1;
  float value() const { return value_; }
  // Sets the value (clamped) and fires the bindings with it, as a player's drag does.
  void set_value(float v);
  // Sets the value without firing.
  void set_value_silently(float v);
  // Each gets the slider's value when its own argument is empty.
  std::vector<BoundCall> on_value_changed;

 private:
  float value_ = 0;
};

class TextField : public Widget {
  DV_COMPONENT(TextField)
 public:
  void fields(FieldTable& t) override;
  std::string text;
  std::string placeholder;
  int character_limit = 0;  // in characters, 0 for none
  Color color{0, 0, 0, 1};
  // Sets the text as typing does (cut to the limit) and fires the bindings.
  void set_text(std::string_view t);
  std::vector<BoundCall> on_value_changed;
  // Enter pressed while typing in the field: what its form's OK button does.
  std::vector<BoundCall> on_submit;
  void submit();
};

class Button : public Widget {
  DV_COMPONENT(Button)
 public:
  void fields(FieldTable& t) override;
  bool interactable = true;
  Color color{1, 1, 1, 1};
  std::vector<BoundCall> on_click;
  std::vector<BoundCall> on_press;    // pointer down
  std::vector<BoundCall> on_release;  // pointer up
  void press();
  void release();
  void click() {
    press();
    release();
  }
  // The pointer went up away from the button: the release fires, the click does not.
  void release_outside() {
    if (!held_) return;
    held_ = false;
    auto calls = on_release;  // a call may change the list's owner
    for (auto& c : calls) runtime().call(c);
  }
  bool held() const { return held_; }

 private:
  bool held_ = false;
};

// The on-screen stick of the touch mode. While a pointer drags it, the runtime's
// Input::joystick holds the stick's value (x right, y up, within the unit circle); it goes back
// to zero on release.
class Joystick : public Widget {
  DV_COMPONENT(Joystick)
 public:
  void fields(FieldTable& t) override;
  float radius = 0;  // how far the stick travels, layout pixels; 0 uses half the smaller side
  Color color{1, 1, 1, 0.5f};
  float travel() const { return radius > 0 ? radius : 0.5f * std::min(size.x, size.y); }
  // Moves the stick as a drag does; longer values are cut to length 1.
  void set_value(Vec2 v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y);
    if (len > 1) v = {v.x / len, v.y / len};
    value_ = v;
    held_ = true;
    runtime().input().joystick = v;
  }
  void release() {
    held_ = false;
    value_ = {};
    runtime().input().joystick = {};
  }
  Vec2 value() const { return value_; }
  bool held() const { return held_; }

 private:
  Vec2 value_{};
  bool held_ = false;
};

// Pins its object (and what is under it) to a point of the screen's safe area: `at` runs from
// -1 to 1 on each axis (x left to right, y bottom to top; 0 the centre). The authored position
// counts from that point of the 1280x720 layout, so at 1280x720 nothing moves, and on a screen of
// another shape the object keeps its distance from its edge or corner. `stretch_x` and
// `stretch_y` grow the object's own widgets by the extra room, for bars that span the screen.
// The nearest anchor at or above a widget places it. `fill_window` makes the object's own
// widgets cover the whole window, the safe area's margins too (a backdrop that must leave
// nothing of the screen beside it).
class ScreenAnchor : public Component {
  DV_COMPONENT(ScreenAnchor)
 public:
  void fields(FieldTable& t) override;
  Vec2 at{};
  bool stretch_x = false, stretch_y = false;
  bool fill_window = false;
};

// A camera's picture in the layout: the window draws the camera into this widget's rectangle,
// so a map or a mirror is laid out, anchored and covered like any widget. Without a window the
// camera keeps its own viewport.
class CameraView : public Widget {
  DV_COMPONENT(CameraView)
 public:
  void fields(FieldTable& t) override;
  Ref<Camera> camera;
};

// Keys that work the on-screen buttons. While a button is shown and can be pressed, its
// action's key (or pad button) presses it and letting go releases it (a click), so a key does
// exactly what the button does; a key pressed and let go within one frame clicks. A button
// hidden while its key is held is released away from it (no click). The help action toggles the
// help panel; the pause action (Escape) hides it, and that press goes to no button. Each entry
// of `actions` goes with the entry of `buttons` at the same place.
class KeyShortcuts : public Behaviour {
  DV_COMPONENT(KeyShortcuts)
 public:
  void fields(FieldTable& t) override;
  void bind(BindingTable& b) override;
  void on_update() override;
  void add(Action action, Button& button) {
    actions.push_back(action);
    buttons.emplace_back(button);
  }
  // Shows or hides the help panel (bound to an on-screen help button too).
  void ToggleHelp();
  std::vector<Action> actions;
  std::vector<Ref<Button>> buttons;
  Ref<Object> help;

 private:
  std::vector<Ref<Button>> held_;  // pressed by a key that is still down
};

// Number of characters (code points) in UTF-8 text.
std::size_t utf8_length(std::string_view s);
// The first n characters of UTF-8 text.
std::string utf8_prefix(std::string_view s, std::size_t n);

}  // namespace dv
