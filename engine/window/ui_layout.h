#pragma once
// Where widgets land in the window. The layout is authored at 1280x720 and scaled uniformly to
// fit the safe area (the window less what notches and rounded corners take): the scale is the
// smaller of width/1280 and height/720 and the layout's centre is the safe area's centre, so the
// whole authored screen is always visible. The room left over (at the sides of a long screen,
// above and below a tall one) goes to the anchors: an anchored object keeps its distance from
// its edge or corner of the safe area, and a stretched one grows by that room.
#include "platform/ui.h"

namespace dv {

struct UiRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // window pixels, y down
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  float cx() const { return 0.5f * (x0 + x1); }
  float cy() const { return 0.5f * (y0 + y1); }
  bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Window pixels at each edge that widgets keep clear of.
struct SafeArea {
  float left = 0, top = 0, right = 0, bottom = 0;
};

struct UiLayout {
  float scale = 1;
  float center_x = 640, center_y = 360;
  Vec2 room{};  // layout pixels the safe area has beyond 1280x720, across and up
  float window_w = 1280, window_h = 720;
  static UiLayout fit(float window_w, float window_h, SafeArea safe = {});
  // The widget's rectangle: its centre and size (times its scale) from layout pixels, moved and
  // grown by the nearest anchor at or above it.
  UiRect rect(const Widget& w) const;
};

}  // namespace dv
