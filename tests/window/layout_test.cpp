// Anchored widgets keep their distance from their edge or corner of the safe area at any window
// size and shape; stretched bars span it; unanchored ones stay centred.
#include <gtest/gtest.h>

#include "engine/window/ui_layout.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

// Checks where UiLayout puts widgets placed for a 1280x720 canvas when the window has another
// size, shape or safe area. The fixture builds one canvas with an image for each rule: pinned to a
// corner, stretched along the top, riding on a parent, unanchored and filling the window. The test
// fits a layout to each window and compares the resulting rectangles. Canvas positions run from
// the centre with y up, window rectangles from the top left with y down.
struct Fixture {
  Harness h;
  Widget *corner = nullptr, *bar = nullptr, *centre = nullptr, *inside = nullptr, *fill = nullptr;
  Fixture() {
    h.build([&](Scene& s) {
      Object& canvas = s.create("canvas");
      canvas.add<Canvas>();
      auto image = [&](const char* name, Object& parent, Vec2 at, Vec2 size) -> Widget& {
        Object& o = s.create(name, &parent);
        o.set_local_position({at.x, at.y, 0});
        auto& im = o.add<Image>();
        im.size = size;
        return im;
      };
      // 20 px in from the top right corner at 1280x720.
      corner = &image("corner", canvas, {580, 310}, {80, 60});
      corner->object().add<ScreenAnchor>().at = {1, 1};
      // Its top touches the canvas's edge: 322 + 76 / 2 = 360, half of 720. The test therefore
      // expects no gap above it.
      bar = &image("bar", canvas, {0, 322}, {1280, 76});
      auto& a = bar->object().add<ScreenAnchor>();
      a.at = {0, 1};
      a.stretch_x = true;
      inside = &image("inside", bar->object(), {-600, 0}, {40, 40});  // rides on the bar
      centre = &image("centre", canvas, {0, 0}, {100, 100});
      fill = &image("fill", canvas, {0, 0}, {1280, 720});
      fill->object().add<ScreenAnchor>().fill_window = true;
    });
  }
};

TEST(UiLayoutTest, AnchorsKeepTheirEdgesAtEveryShape) {
  Fixture f;
  struct Case {
    float w, h;
    SafeArea safe;
  } cases[] = {{2400, 1080, {}},
               {1280, 720, {}},
               {800, 600, {}},
               {1024, 768, {}},
               {2400, 1080, {90, 0, 60, 30}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    UiLayout l = UiLayout::fit(c.w, c.h, c.safe);
    const float x1 = c.w - c.safe.right, y0 = c.safe.top, x0 = c.safe.left;
    // Margins scale with the layout, so the 20 px are canvas pixels, not window ones.
    const float margin = 20 * l.scale;
    UiRect r = l.rect(*f.corner);
    EXPECT_NEAR(x1 - r.x1, margin, 0.5f);
    EXPECT_NEAR(r.y0 - y0, margin, 0.5f);
    EXPECT_NEAR(r.width(), 80 * l.scale, 0.5f) << "anchoring does not stretch";
    UiRect b = l.rect(*f.bar);
    EXPECT_NEAR(b.x0, x0, 0.5f);
    EXPECT_NEAR(b.x1, x1, 0.5f) << "the bar spans the safe area";
    EXPECT_NEAR(b.y0, y0, 0.5f);
    UiRect in = l.rect(*f.inside);
    EXPECT_NEAR(in.cy(), b.cy(), 0.5f) << "a child rides with its anchored parent";
    UiRect m = l.rect(*f.centre);
    // The centre meant here is the safe area's, which uneven margins shift away from the window's.
    EXPECT_NEAR(m.cx(), 0.5f * (x0 + x1), 0.5f);
    EXPECT_NEAR(m.cy(), 0.5f * (y0 + c.h - c.safe.bottom), 0.5f);
    UiRect all = l.rect(*f.fill);
    EXPECT_TRUE(all.x0 == 0 && all.y0 == 0 && all.x1 == c.w && all.y1 == c.h)
        << "a window-filling backdrop covers the safe area's margins too";
  }
}

}  // namespace
}  // namespace dv::test
