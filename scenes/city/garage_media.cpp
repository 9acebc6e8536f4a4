// The garage's pictures and sounds, made by code: small flat drawings and short synthesised clips.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>

#include "scenes/city/garage_build.h"

namespace dv::garage {

namespace {

// ---- A tiny raster with soft edges ---------------------------------------------------------

std::uint32_t pack(Color c) {
  // Clamped, then rounded to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. Without the clamp a
  // channel above 1 would spill into its neighbour's bits.
  auto ch = [](float v) {
    return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
  };
  // Red goes in the lowest byte and alpha in the highest; unpack() must read them in the same
  // order.
  return ch(c.r) | ch(c.g) << 8 | ch(c.b) << 16 | ch(c.a) << 24;
}

Color unpack(std::uint32_t p) {
  return {static_cast<float>(p & 0xff) / 255, static_cast<float>(p >> 8 & 0xff) / 255,
          static_cast<float>(p >> 16 & 0xff) / 255, static_cast<float>(p >> 24 & 0xff) / 255};
}

// A square canvas that starts fully transparent. Shapes are blended in call order, so a later one
// covers an earlier one, and y grows downwards.
class Raster {
 public:
  explicit Raster(int size, std::string name) : size_(size) {
    pic_.name = std::move(name);
    pic_.width = pic_.height = size;
    pic_.pixels.assign(static_cast<std::size_t>(size * size), 0);
  }
  float size() const { return static_cast<float>(size_); }

  // Blends `c` over a pixel with coverage `k`.
  void blend(int x, int y, Color c, float k) {
    // Shapes may reach past the canvas; what falls outside is dropped here. The avatars'
    // shoulders, for example, run to y = 100 on a canvas of 96.
    if (x < 0 || y < 0 || x >= size_ || y >= size_ || k <= 0) return;
    auto& p = pic_.pixels[static_cast<std::size_t>(y * size_ + x)];
    Color d = unpack(p);
    // Deep inside a shape the coverage is well above 1, so it is capped before it scales the
    // colour's own alpha.
    float a = c.a * std::min(k, 1.0f);
    float out_a = a + d.a * (1 - a);
    // Nothing is visible before or after, and the division in `mix` would be by zero.
    if (out_a <= 0) return;
    // Colours are stored without alpha multiplied in, so each side is weighted by its alpha and
    // the sum divided by the result's. White at half coverage over an empty pixel stays pure white
    // with alpha 0.5, instead of turning grey.
    auto mix = [&](float s, float t) { return (s * a + t * d.a * (1 - a)) / out_a; };
    p = pack({mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), out_a});
  }
  // Fills where `sdf` (signed distance in pixels, negative inside) is inside, softly at the edge.
  template <class F>
  void shape(Color c, F&& sdf) {
    // Visits the whole canvas, for functions that are not true distances and may cover pixels far
    // from their corners.
    shape(c, 0, 0, size(), size(), sdf);
  }
  // The same where `sdf` is a true distance, over the pixels of the box from (x0, y0) to
  // (x1, y1) and two more round it: beyond that no pixel is covered.
  template <class F>
  void shape(Color c, float x0, float y0, float x1, float y1, F&& sdf) {
    // The corners may come in either order. The box is cut to the canvas, and `bx` and `by` are
    // exclusive: a circle at x = 41 with radius 2.2 spans 38.8 to 43.2, so columns 36 to 45 are
    // visited.
    const int ax = std::max(0, static_cast<int>(std::floor(std::min(x0, x1))) - 2);
    const int ay = std::max(0, static_cast<int>(std::floor(std::min(y0, y1))) - 2);
    const int bx = std::min(size_, static_cast<int>(std::ceil(std::max(x0, x1))) + 2);
    const int by = std::min(size_, static_cast<int>(std::ceil(std::max(y0, y1))) + 2);
    for (int y = ay; y < by; ++y)
      for (int x = ax; x < bx; ++x) {
        // Sampled at the pixel's centre, hence the half.
        float d = sdf(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        // Turns distance into coverage over a band one pixel wide: a centre on the edge gives 0.5,
        // half a pixel inside gives 1, half a pixel outside gives 0.
        blend(x, y, c, 0.5f - d);
      }
  }
  void circle(float cx, float cy, float r, Color c) {
    shape(c, cx - r, cy - r, cx + r, cy + r,
          [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; });
  }
  void ring(float cx, float cy, float r_in, float r_out, Color c) {
    const float r = std::max(r_in, r_out);
    shape(c, cx - r, cy - r, cx + r, cy + r, [=](float x, float y) {
      float d = std::hypot(x - cx, y - cy);
      // Inside only where both terms are negative, that is within the outer circle and beyond the
      // inner one. With radii 6 and 15, a point 10 from the centre gives max(-5, -4) = -4.
      return std::max(d - r_out, r_in - d);
    });
  }
  void rect(float x0, float y0, float x1, float y1, Color c, float round = 0) {
    shape(c, x0, y0, x1, y1, [=](float x, float y) {
      // The box is shrunk by the corner radius and the distance then reduced by it again, which
      // keeps the sides in place and rounds only the corners.
      float hx = (x1 - x0) / 2 - round, hy = (y1 - y0) / 2 - round;
      float qx = std::abs(x - (x0 + x1) / 2) - hx, qy = std::abs(y - (y0 + y1) / 2) - hy;
      float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
      // `outside` is zero within the shrunk box, where the second term supplies the negative
      // depth; outside it the second term is zero.
      return outside + std::min(std::max(qx, qy), 0.0f) - round;
    });
  }
  void line(float x0, float y0, float x1, float y1, float width, Color c) {
    const float h = std::abs(width) / 2;
    shape(c, std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h,
          std::max(y0, y1) + h, [=](float x, float y) {
      float vx = x1 - x0, vy = y1 - y0, wx = x - x0, wy = y - y0;
      // The lower bound keeps a line whose ends coincide from dividing by zero; it is then drawn
      // as a dot.
      float len2 = std::max(vx * vx + vy * vy, 1e-6f);
      // The nearest point along the segment, held between its ends. This gives the line round caps
      // that reach half a width past each end.
      float t = std::clamp((wx * vx + wy * vy) / len2, 0.0f, 1.0f);
      return std::hypot(wx - vx * t, wy - vy * t) - width / 2;
    });
  }
  void triangle(float ax, float ay, float bx, float by, float cx, float cy, Color c) {
    // The largest distance to the three edge lines falls short of the true distance near a sharp
    // corner, so the soft edge can run further out than the boxed version visits. The whole canvas
    // is used for that reason.
    shape(c, [=](float x, float y) {
      auto edge = [&](float px, float py, float qx, float qy) {
        float ex = qx - px, ey = qy - py, len = std::max(std::hypot(ex, ey), 1e-6f);
        return ((x - px) * ey - (y - py) * ex) / len;
      };
      // The sign of the doubled area, so corners may be given in either direction. The suspension
      // arrow depends on this: turning it over reverses its winding.
      float s = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 0 ? 1.0f : -1.0f;
      return std::max(
          {s * edge(ax, ay, bx, by), s * edge(bx, by, cx, cy), s * edge(cx, cy, ax, ay)});
    });
  }
  // Moves the picture out, so it must be the last call on a raster.
  std::shared_ptr<const Picture> done() { return std::make_shared<const Picture>(std::move(pic_)); }

 private:
  int size_;
  Picture pic_;
};

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kDark{0.12f, 0.12f, 0.14f, 1};
constexpr Color kGold{0.98f, 0.76f, 0.18f, 1};
constexpr Color kGoldDark{0.78f, 0.52f, 0.08f, 1};
constexpr Color kSkin{0.96f, 0.78f, 0.64f, 1};

void gear(Raster& r, float cx, float cy, float radius, int teeth, Color c, Color hole) {
  // Teeth are lines from 0.6 of the radius to the full radius, and their round caps add 0.16 more:
  // radius 27 reaches about 31.3, just inside a canvas of 64 when centred at 32. The disc drawn
  // next covers their inner ends.
  for (int i = 0; i < teeth; ++i) {
    float a = static_cast<float>(i) * 6.2831853f / static_cast<float>(teeth);
    float ca = std::cos(a), sa = std::sin(a);
    r.line(cx + ca * radius * 0.6f, cy + sa * radius * 0.6f, cx + ca * radius, cy + sa * radius,
           radius * 0.32f, c);
  }
  r.circle(cx, cy, radius * 0.78f, c);
  r.circle(cx, cy, radius * 0.32f, hole);
}

// A car seen from the side, nose to the right; `lift` raises the body off the wheels.
void car_side(Raster& r, float lift, Color body) {
  // Coordinates are written for a canvas of 64 and scaled, so one drawing serves any size; at 96
  // the factor is 1.5.
  float s = r.size() / 64;
  // y grows downwards, so a lift is subtracted. Only the body uses `base`; the wheels stay at 46
  // units whatever the lift.
  float base = 42 * s - lift * s;
  r.rect(6 * s, base - 12 * s, 58 * s, base, body, 4 * s);
  r.rect(18 * s, base - 22 * s, 44 * s, base - 10 * s, body, 5 * s);
  r.rect(22 * s, base - 19 * s, 41 * s, base - 12 * s, {0.7f, 0.85f, 0.95f, 1}, 2 * s);
  for (float x : {17.0f, 47.0f}) {
    r.circle(x * s, 46 * s, 7 * s, kDark);
    r.circle(x * s, 46 * s, 3 * s, {0.75f, 0.75f, 0.78f, 1});
  }
}

// Draws afresh on every call; picture() keeps the results. Within a case the order of the calls is
// the order of the layers.
std::shared_ptr<const Picture> draw(Pic which) {
  switch (which) {
    case Pic::avatar_man:
    case Pic::avatar_woman: {
      bool woman = which == Pic::avatar_woman;
      Raster r(96, woman ? "avatar_woman" : "avatar_man");
      r.circle(48, 48, 47, woman ? Color{0.95f, 0.62f, 0.72f, 1} : Color{0.45f, 0.65f, 0.92f, 1});
      Color hair = woman ? Color{0.55f, 0.25f, 0.1f, 1} : Color{0.2f, 0.14f, 0.1f, 1};
      // The long hair is drawn before shoulders, neck and head so that it lies behind them; the
      // fringe further down comes after the head to lie over it.
      if (woman) r.rect(24, 26, 72, 78, hair, 18);
      r.rect(22, 74, 74, 100, woman ? Color{0.8f, 0.2f, 0.45f, 1} : Color{0.15f, 0.3f, 0.6f, 1},
             14);
      r.rect(42, 58, 54, 76, kSkin, 3);
      r.circle(48, 44, 19, kSkin);
      if (!woman)
        r.rect(29, 22, 67, 36, hair, 8);
      else
        r.rect(30, 22, 66, 33, hair, 9);
      r.circle(41, 45, 2.2f, kDark);
      r.circle(55, 45, 2.2f, kDark);
      r.line(42, 54, 54, 54, 2, {0.7f, 0.3f, 0.3f, 1});
      return r.done();
    }
    case Pic::maingarage_icon: {
      Raster r(64, "maingarage_icon");
      r.triangle(4, 28, 32, 6, 60, 28, kWhite);
      r.rect(10, 26, 54, 58, kWhite, 2);
      for (float y : {34.0f, 42.0f, 50.0f}) r.rect(17, y, 47, y + 5, {0.3f, 0.35f, 0.45f, 1}, 1);
      return r.done();
    }
    case Pic::upgrademenu_icon: {
      Raster r(64, "upgrademenu_icon");
      for (float y : {10.0f, 26.0f, 42.0f}) {
        r.line(12, y + 14, 32, y, 7, kWhite);
        r.line(32, y, 52, y + 14, 7, kWhite);
      }
      return r.done();
    }
    case Pic::tuningmenu_icon: {
      Raster r(64, "tuningmenu_icon");
      r.line(16, 50, 40, 26, 9, kWhite);
      r.ring(44, 20, 6, 15, kWhite);
      return r.done();
    }
    case Pic::shop_picture: {
      Raster r(64, "shop_picture");
      r.rect(8, 18, 56, 50, kWhite, 6);
      r.circle(32, 34, 11, kGold);
      r.circle(32, 34, 7, kGoldDark);
      r.line(22, 18, 26, 8, 4, kWhite);
      r.line(42, 18, 38, 8, 4, kWhite);
      return r.done();
    }
    case Pic::settings_picture: {
      Raster r(64, "settings_picture");
      gear(r, 32, 32, 27, 8, kWhite, {0, 0, 0, 0});
      r.circle(32, 32, 9, {0.25f, 0.28f, 0.35f, 1});
      return r.done();
    }
    case Pic::money: {
      Raster r(48, "money");
      r.circle(24, 24, 22, kGoldDark);
      r.circle(24, 24, 18, kGold);
      r.rect(21, 12, 27, 36, kGoldDark, 2);
      return r.done();
    }
    case Pic::gold_part: {
      Raster r(48, "gold_part");
      gear(r, 24, 24, 22, 7, kGoldDark, {0, 0, 0, 0});
      r.circle(24, 24, 13, kGold);
      r.circle(24, 24, 6, kGoldDark);
      return r.done();
    }
    case Pic::ok_mark: {
      Raster r(48, "ok_mark");
      r.circle(24, 24, 22, {0.2f, 0.72f, 0.3f, 1});
      r.line(13, 25, 21, 33, 6, kWhite);
      r.line(21, 33, 36, 15, 6, kWhite);
      return r.done();
    }
    case Pic::lock_mark: {
      Raster r(64, "lock_mark");
      // The whole ring is drawn first, and the lock's body, from y = 26 down, then hides its lower
      // part so that only the shackle shows.
      r.ring(32, 24, 9, 15, {0.85f, 0.85f, 0.88f, 1});
      r.rect(12, 26, 52, 58, {0.95f, 0.75f, 0.2f, 1}, 5);
      r.circle(32, 39, 5, kDark);
      r.rect(30, 40, 34, 50, kDark, 1);
      return r.done();
    }
    case Pic::random_color: {
      Raster r(64, "random_color");
      for (int i = 0; i < 6; ++i) {
        // A sixth of a turn per disc. The centres are 16 apart and the radii 11, so neighbours
        // overlap and each disc covers part of the one before.
        float a = static_cast<float>(i) * 1.0471976f;
        std::array<Color, 6> hues{{{0.95f, 0.2f, 0.2f, 1},
                                   {0.95f, 0.75f, 0.15f, 1},
                                   {0.3f, 0.85f, 0.25f, 1},
                                   {0.15f, 0.8f, 0.85f, 1},
                                   {0.25f, 0.35f, 0.95f, 1},
                                   {0.85f, 0.3f, 0.9f, 1}}};
        r.circle(32 + std::cos(a) * 16, 32 + std::sin(a) * 16, 11,
                 hues[static_cast<std::size_t>(i)]);
      }
      r.circle(32, 32, 9, kWhite);
      r.line(29, 29, 35, 29, 3, kDark);
      r.line(35, 29, 32, 34, 3, kDark);
      r.circle(32, 38, 1.8f, kDark);
      return r.done();
    }
    case Pic::tab_wheel: {
      Raster r(64, "tab_wheel");
      r.ring(32, 32, 17, 28, kWhite);
      for (int i = 0; i < 5; ++i) {
        // A fifth of a turn per spoke. The spokes end at 18, just past the ring's inner radius of
        // 17, so no gap shows.
        float a = static_cast<float>(i) * 1.2566371f;
        r.line(32, 32, 32 + std::cos(a) * 18, 32 + std::sin(a) * 18, 4, kWhite);
      }
      return r.done();
    }
    case Pic::tab_color: {
      Raster r(64, "tab_color");
      r.circle(32, 40, 18, kWhite);
      r.triangle(16, 36, 32, 4, 48, 36, kWhite);
      return r.done();
    }
    case Pic::tab_tint: {
      Raster r(64, "tab_tint");
      r.triangle(8, 52, 20, 12, 56, 52, kWhite);
      r.triangle(22, 18, 54, 18, 56, 52, kWhite);
      r.line(24, 44, 44, 24, 3, {0, 0, 0, 0.6f});
      return r.done();
    }
    case Pic::tab_suspension: {
      Raster r(64, "tab_suspension");
      for (int i = 0; i < 5; ++i) {
        // Each pair of strokes drops 8 pixels and ends where the next begins, making one zigzag
        // from y = 12 to y = 52 between the two plates.
        float y = 12 + static_cast<float>(i) * 8;
        r.line(18, y, 46, y + 4, 5, kWhite);
        r.line(46, y + 4, 18, y + 8, 5, kWhite);
      }
      r.rect(14, 4, 50, 10, kWhite, 2);
      r.rect(14, 54, 50, 60, kWhite, 2);
      return r.done();
    }
    case Pic::tab_spoiler: {
      Raster r(64, "tab_spoiler");
      r.rect(6, 16, 58, 26, kWhite, 4);
      r.line(20, 24, 24, 48, 6, kWhite);
      r.line(44, 24, 40, 48, 6, kWhite);
      return r.done();
    }
    case Pic::no_spoiler: {
      Raster r(96, "no_spoiler");
      car_side(r, 0, {0.8f, 0.82f, 0.86f, 1});
      r.line(20, 20, 76, 76, 7, {0.9f, 0.2f, 0.2f, 1});
      return r.done();
    }
    case Pic::suspension_neutral:
    case Pic::suspension_down:
    case Pic::suspension_up: {
      // Down and up lie 3 units either side of neutral, which is 4.5 pixels at this size: the
      // body's lower edge is at 66, 61.5 and 57 for down, neutral and up.
      float lift = which == Pic::suspension_down ? -2.0f
                   : which == Pic::suspension_up ? 4.0f
                                                 : 1.0f;
      Raster r(96, which == Pic::suspension_down ? "suspension_down"
                   : which == Pic::suspension_up ? "suspension_up"
                                                 : "suspension_neutral");
      car_side(r, lift, {0.8f, 0.82f, 0.86f, 1});
      if (which != Pic::suspension_neutral) {
        // Mirrors the arrow about y = 40. For up, the shaft runs from 54 to 26 and the tip is at
        // 20; for down, the tip is at 60.
        float dir = which == Pic::suspension_up ? -1.0f : 1.0f;
        r.line(84, 40 - dir * 14, 84, 40 + dir * 14, 4, kGold);
        r.triangle(77, 40 + dir * 10, 91, 40 + dir * 10, 84, 40 + dir * 20, kGold);
      }
      return r.done();
    }
    case Pic::video: {
      Raster r(64, "video");
      r.rect(6, 14, 58, 50, kWhite, 8);
      r.triangle(26, 22, 26, 42, 42, 32, {0.85f, 0.2f, 0.2f, 1});
      return r.done();
    }
  }
  // Reached only for a value that is no enumerator, as every one has its case above.
  return nullptr;
}

}  // namespace

std::shared_ptr<const Picture> picture(Pic which) {
  // Each picture is drawn on first use and kept until the program ends, so all widgets showing it
  // share one object. Nothing guards the map, so calls must not overlap on several threads.
  static std::map<Pic, std::shared_ptr<const Picture>> made;
  auto& p = made[which];
  if (!p) p = draw(which);
  return p;
}

std::shared_ptr<const Picture> wheel_picture(int set) {
  struct Look {
    int spokes;
    Color rim;
  };
  static constexpr std::array<Look, 5> kLooks{{{5, {0.78f, 0.79f, 0.82f, 1}},
                                               {6, {0.15f, 0.15f, 0.17f, 1}},
                                               {8, {0.95f, 0.72f, 0.2f, 1}},
                                               {3, {0.85f, 0.18f, 0.16f, 1}},
                                               {10, {0.25f, 0.5f, 0.95f, 1}}}};
  static std::array<std::shared_ptr<const Picture>, 5> made;
  // Numbers out of range take the nearest look: 0 gives set 1 and 9 gives set 5. The name below
  // follows the clamped number.
  int i = std::clamp(set, 1, 5) - 1;
  auto& p = made[static_cast<std::size_t>(i)];
  if (p) return p;
  const Look& look = kLooks[static_cast<std::size_t>(i)];
  Raster r(96, "wheel" + std::to_string(i + 1));
  r.circle(48, 48, 44, kDark);
  r.ring(48, 48, 26, 31, look.rim);
  for (int k = 0; k < look.spokes; ++k) {
    float a = static_cast<float>(k) * 6.2831853f / static_cast<float>(look.spokes);
    // Spokes end at 28, within the rim's band of 26 to 31. Index 3 is set 4, whose three spokes
    // are drawn twice as thick.
    r.line(48, 48, 48 + std::cos(a) * 28, 48 + std::sin(a) * 28, i == 3 ? 9.0f : 4.5f, look.rim);
  }
  r.circle(48, 48, 7, look.rim);
  r.circle(48, 48, 3, kDark);
  p = r.done();
  return p;
}

std::shared_ptr<const Picture> spoiler_picture(int spoiler) {
  static std::array<std::shared_ptr<const Picture>, 3> made;
  // Clamped as for the wheels, so 0 gives spoiler 1.
  int i = std::clamp(spoiler, 1, 3) - 1;
  auto& p = made[static_cast<std::size_t>(i)];
  if (p) return p;
  Raster r(96, "spoiler" + std::to_string(i + 1));
  car_side(r, 0, {0.8f, 0.82f, 0.86f, 1});
  Color wing{0.95f, 0.72f, 0.2f, 1};
  // Positions are pixels on the canvas of 96, over the car's tail at the left. The body's top edge
  // lies at y = 45 there, and the posts run down to 50 so that they meet it.
  switch (i) {
    case 0:  // a lip on the boot
      r.rect(8, 46, 24, 52, wing, 2);
      break;
    case 1:  // a low wing
      r.rect(4, 36, 28, 41, wing, 2);
      r.line(14, 40, 14, 50, 4, wing);
      break;
    default:  // a tall wing
      r.rect(2, 24, 30, 31, wing, 2);
      r.line(10, 30, 12, 50, 4, wing);
      r.line(22, 30, 20, 50, 4, wing);
      break;
  }
  p = r.done();
  return p;
}

// ---- Sounds ---------------------------------------------------------------------------------

Sounds make_sounds() {
  constexpr int kRate = 22050;
  // Calls `sample` once per sample, in order, with the time and the clip's length. The noise and
  // the paint's filter carry state from one call to the next, so that order matters.
  auto clip = [&](std::string name, float seconds, auto&& sample) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->sample_rate = kRate;
    // The fraction is dropped: 0.05 s at 22050 gives 1102 samples.
    auto n = static_cast<std::size_t>(seconds * kRate);
    c->samples.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      float t = static_cast<float>(i) / kRate;
      c->samples[i] = std::clamp(sample(t, seconds), -1.0f, 1.0f);
    }
    return std::shared_ptr<const AudioClip>(c);
  };
  auto tone = [](float f, float t) { return std::sin(6.2831853f * f * t); };
  // A fixed seed, so the clips come out the same on every run. The sequence runs on from clip to
  // clip: a change to the install sound's length also changes the painting sound's noise.
  std::uint32_t noise_state = 12345;
  auto noise = [&noise_state] {
    noise_state = noise_state * 1664525u + 1013904223u;
    // The top 24 bits, which a float holds exactly, mapped to a range from -1 to just below 1.
    return static_cast<float>(noise_state >> 8) / 8388608.0f - 1.0f;
  };
  Sounds s;
  s.click = clip("click_sound", 0.05f,
                 [&](float t, float) { return 0.6f * tone(1400, t) * std::exp(-t * 90); });
  s.purchased = clip("purchased_sound", 0.42f, [&](float t, float) {
    // Three rising notes of 0.14 s each. `local` restarts at each note, so each gets its own
    // attack and decay.
    float f = t < 0.14f ? 660.0f : t < 0.28f ? 880.0f : 1320.0f;
    float local = std::fmod(t, 0.14f);
    return 0.45f * tone(f, t) * std::exp(-local * 12);
  });
  s.install = clip("install_sound", 0.2f, [&](float t, float) {
    // The frequency multiplies t inside the sine, so the pitch heard falls as 140 - 400t, twice as
    // fast as the argument suggests: from 140 Hz to 60 Hz at the end of 0.2 s.
    return 0.7f * tone(140 - 200 * t, t) * std::exp(-t * 22) + 0.15f * noise() * std::exp(-t * 60);
  });
  // Kept outside the lambda because the filter needs its last value at the next sample.
  float held = 0;
  s.painting = clip("painting_sound", 0.55f, [&](float t, float len) {
    held = held * 0.6f + noise() * 0.4f;  // softened hiss, a spray can
    // Rises over the first 1/30 s and falls over the last 1/8 s, so the clip neither starts nor
    // ends with a jump.
    float env = std::min({t * 30, 1.0f, (len - t) * 8});
    return 0.5f * (noise() - held) * env;
  });
  return s;
}

}  // namespace dv::garage
