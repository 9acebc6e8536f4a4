/*
 * Works out one scale, the safe area's centre and the spare room in layout pixels, then uses them
 * to turn a widget's rectangle, y up, into window pixels, y down.
 */
#include "engine/window/ui_layout.h"

#include <algorithm>
#include <cmath>

namespace dv {

UiLayout UiLayout::fit(float window_w, float window_h, SafeArea safe) {
  UiLayout l;
  l.window_w = std::max(0.0f, window_w);
  l.window_h = std::max(0.0f, window_h);
  const float x0 = std::clamp(safe.left, 0.0f, window_w);
  const float y0 = std::clamp(safe.top, 0.0f, window_h);
  const float w = std::max(0.0f, window_w - std::max(0.0f, safe.right) - x0);
  const float h = std::max(0.0f, window_h - std::max(0.0f, safe.bottom) - y0);
  l.scale = std::max(0.0f, std::min(w / kUiWidth, h / kUiHeight));
  l.center_x = x0 + 0.5f * w;
  l.center_y = y0 + 0.5f * h;
  // A 1600x720 window without insets has scale 1 and room {320, 0}; at scale 0 the division is
  // skipped and room stays zero.
  if (l.scale > 0)
    l.room = {std::max(0.0f, w / l.scale - kUiWidth), std::max(0.0f, h / l.scale - kUiHeight)};
  return l;
}

UiRect UiLayout::rect(const Widget& w) const {
  Vec2 c = w.screen_center(), s = w.screen_scale();
  float hw = 0.5f * std::abs(w.size.x * s.x), hh = 0.5f * std::abs(w.size.y * s.y);
  // The nearest anchor decides, and an object with a Canvas ends the walk before its anchor is
  // read. With room.x 320, at.x = 1 moves the centre by 160.
  for (const Object* o = &w.object(); o && !o->get<Canvas>(); o = o->parent()) {
    const ScreenAnchor* a = o->get<ScreenAnchor>();
    if (!a) continue;
    if (a->fill_window && o == &w.object()) return {0, 0, window_w, window_h};
    c.x += 0.5f * a->at.x * room.x;
    c.y += 0.5f * a->at.y * room.y;
    if (o == &w.object()) {
      if (a->stretch_x) hw += 0.5f * room.x;
      if (a->stretch_y) hh += 0.5f * room.y;
    }
    break;
  }
  hw *= scale;
  hh *= scale;
  float x = center_x + c.x * scale, y = center_y - c.y * scale;
  return {x - hw, y - hh, x + hw, y + hh};
}

}  // namespace dv
