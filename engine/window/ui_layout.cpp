#include "engine/window/ui_layout.h"

#include <algorithm>
#include <cmath>

namespace dv {

UiLayout UiLayout::fit(float window_w, float window_h) {
  UiLayout l;
  l.scale = std::max(0.0f, std::min(window_w / kUiWidth, window_h / kUiHeight));
  l.center_x = 0.5f * window_w;
  l.center_y = 0.5f * window_h;
  return l;
}

UiRect UiLayout::rect(const Widget& w) const {
  Vec2 c = w.screen_center(), s = w.screen_scale();
  float hw = 0.5f * std::abs(w.size.x * s.x) * scale, hh = 0.5f * std::abs(w.size.y * s.y) * scale;
  float x = center_x + c.x * scale, y = center_y - c.y * scale;
  return {x - hw, y - hh, x + hw, y + hh};
}

}  // namespace dv
