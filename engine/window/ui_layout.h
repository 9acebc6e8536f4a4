#pragma once
// Where widgets land in the window. The layout is authored at 1280x720 and scaled uniformly to
// fit the window: the scale is the smaller of width/1280 and height/720, and the layout's centre
// is the window's centre, so the whole authored screen is always visible (bands at the sides of
// a long screen, above and below on a tall one).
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

struct UiLayout {
  float scale = 1;
  float center_x = 640, center_y = 360;
  static UiLayout fit(float window_w, float window_h);
  // The widget's rectangle: its centre and size (times its scale) from layout pixels.
  UiRect rect(const Widget& w) const;
};

}  // namespace dv
