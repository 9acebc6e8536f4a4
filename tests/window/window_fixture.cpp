/*
 * Steps a windowed runtime by hand and reads drawn pixels back to compare with expected colours.
 * ok() must be true before frame() or pixel(), as both dereference app. Each frame() call marks
 * the cached pixels stale, so the next pixel() reads the frame back once and later reads share
 * that copy.
 */
#include "tests/window/window_fixture.h"

namespace dv::test {

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

bool near(const Rgba& got, const Rgba& want, int tolerance) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}

::testing::AssertionResult looks(const Rgba& got, const Rgba& want) {
  if (near(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got << ", want " << want;
}

WindowFixture::WindowFixture(bool gles, int w, int h) : width(w), height(h) {
  rt = std::make_unique<Runtime>(Services{.log = &log});
  WindowOptions o;
  o.width = w;
  o.height = h;
  o.gles = gles;
  o.audio = false;
  o.vsync = false;
  app = WindowApp::open(o, *rt, log, &error);
}

WindowFixture::~WindowFixture() {
  rt.reset();  // the runtime goes first, as in the game
  app.reset();
}

void WindowFixture::frame(int n) {
  for (int i = 0; i < n; ++i) {
    app->pump_events();
    rt->frame();
    app->present();
  }
  stale_ = true;
}

Rgba WindowFixture::pixel(int x, int y) {
  if (stale_) {
    pixels_.clear();
    gl().read_frame(&pixels_, &fw_, &fh_);
    stale_ = false;
  }
  if (x < 0 || y < 0 || x >= fw_ || y >= fh_) return {-1, -1, -1, -1};
  // Four bytes per pixel, rows packed: in a 320-wide frame, (10, 2) starts at byte (2 * 320 + 10)
  // * 4 = 2600.
  const std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * fw_ + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Made on first use, then reused, so call() and probe() reach the same Probe.
Object& WindowFixture::probe_object() {
  if (!probe_) {
    probe_ = &scene().create("probe");
    probe_->add<Probe>();
  }
  return *probe_;
}

Probe& WindowFixture::probe() { return *probe_object().get<Probe>(); }

}  // namespace dv::test
