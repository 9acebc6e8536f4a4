#pragma once
// A runtime with a real window (320x180 unless asked), drawn by hand frame by frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/window/gl_renderer.h"
#include "engine/window/window_app.h"
#include "platform/frame.h"
#include "platform/log.h"

namespace dv::test {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};
std::ostream& operator<<(std::ostream& os, const Rgba& c);
// Each channel within `tolerance` of the expected one (alpha is not compared).
bool near(const Rgba& got, const Rgba& want, int tolerance = 3);
::testing::AssertionResult looks(const Rgba& got, const Rgba& want);

// Records the calls that widgets make to it.
class Probe : public Behaviour {
  DV_COMPONENT(Probe)
 public:
  std::vector<std::string> calls;
  float value = -1;
  void pressed() { calls.push_back("press"); }
  void released() { calls.push_back("release"); }
  void clicked() { calls.push_back("click"); }
  void changed(float v) {
    calls.push_back("change");
    value = v;
  }
  void typed() { calls.push_back("type"); }
  void bind(BindingTable& t) override {
    DV_METHOD(t, Probe, pressed);
    DV_METHOD(t, Probe, released);
    DV_METHOD(t, Probe, clicked);
    DV_METHOD(t, Probe, changed);
    DV_METHOD(t, Probe, typed);
  }
};

class WindowFixture {
 public:
  explicit WindowFixture(bool gles, int width = 320, int height = 180);
  ~WindowFixture();
  bool ok() const { return app != nullptr; }
  Scene& scene() { return rt->scene(); }
  GlRenderer& gl() { return app->gl_renderer(); }
  // Events, one runtime frame (which draws), and the frame shown.
  void frame(int n = 1);
  // A pixel of the last frame, from the top left.
  Rgba pixel(int x, int y);
  Rgba center() { return pixel(width / 2, height / 2); }
  BoundCall call(const char* method) {
    return BoundCall{Ref<Object>(&probe_object()), "Probe", method, {}};
  }
  Probe& probe();

  Log log{false};
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<WindowApp> app;
  std::string error;
  int width, height;

 private:
  Object& probe_object();
  Object* probe_ = nullptr;
  std::vector<std::uint8_t> pixels_;
  int fw_ = 0, fh_ = 0;
  bool stale_ = true;
};

}  // namespace dv::test
