// Scene 0: the maker's logo fades in and out, then its animation's events open the start menu.
#include <algorithm>
#include <cmath>
#include <memory>

#include "game/play/logotip_load.h"
#include "platform/render.h"
#include "platform/scene_names.h"
#include "scenes/build_util.h"
#include "scenes/scenes.h"

namespace dv {

namespace {

std::uint32_t rgba(Color c) {
  auto byte = [](float v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

// A wheel: a coloured tyre ring with five spokes round a hub, on a clear ground.
std::shared_ptr<Picture> logo_picture(Color color) {
  auto p = std::make_shared<Picture>();
  p->name = "logo_wheel";
  p->width = p->height = 128;
  p->pixels.assign(128 * 128, 0);
  // The middle of 128 pixels falls between numbers 63 and 64, which keeps the wheel symmetric.
  const float c = 63.5f;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const float dx = x - c, dy = c - y, r = std::sqrt(dx * dx + dy * dy);
      const float a = std::atan2(dy, dx);
      const bool tyre = r > 46 && r < 62;
      const bool hub = r < 12;
      // sin(2.5a) is zero every 72 degrees, which gives the five spokes. The limit grows as 1/r to
      // keep their width even: 0.14 at r = 46, 0.28 at r = 23. At the jump of atan2 from pi to -pi
      // the absolute value is the same, so no seam shows.
      const bool spoke = r <= 46 && std::abs(std::sin(2.5f * a)) < 0.14f * 46 / std::max(r, 1.0f);
      if (tyre || hub || spoke) p->pixels[static_cast<std::size_t>(y * 128 + x)] = rgba(color);
    }
  return p;
}

}  // namespace

void build_logo(Scene& s, const Config& c) {
  const char* f = "menu";
  Object& cam = s.create(std::string(names::kMainCamera));
  auto& camera = cam.add<Camera>();
  camera.background = c.get_color(f, "logo.background");

  Object& canvas = add_canvas(s, "UI_logo");
  add_image(s, "logo_background", &canvas, {0, 0}, {kUiWidth, kUiHeight},
            c.get_color(f, "logo.background"));
  Object& logo = s.create("Logotip", &canvas);
  logo.set_local_position({0, 40, 0});
  auto& image = logo.add<Image>();
  image.size = {220, 220};
  image.picture = logo_picture(c.get_color(f, "logo.color"));
  // Alpha starts at 0, as the caption's does, so neither shows before the fade begins.
  image.color = {1, 1, 1, 0};
  Text& caption =
      add_text(s, "logo_caption", &canvas, {0, -120}, "Drivolta", 56, {1, 1, 1, 0}, {600, 80});
  Text& loading = add_text(s, "text_load", &canvas, {0, -300}, "...", 28, {0.8f, 0.8f, 0.8f, 1});

  auto& load = logo.add<LogotipLoad>();
  load.text_load = &loading.object();

  auto& anim = logo.add<Logo_animation>();
  anim.logo = &image;
  anim.caption = &caption;
  anim.fade_in = c.get_float(f, "logo.fade_in", {0, 10});
  anim.hold = c.get_float(f, "logo.hold", {0, 10});
  anim.fade_out = c.get_float(f, "logo.fade_out", {0, 10});
  // Both events below share this time, when the fade-out is over: 1 in, 2 held and 1 out give 4.
  const float end = anim.fade_in + anim.hold + anim.fade_out;
  anim.events.push_back(
      {end, checked_call(s.engine(), logo, "LogotipLoad", "LoadScene_event", kStartMenuScene)});
  anim.events.push_back(
      {end, checked_call(s.engine(), logo, "LogotipLoad", "DeleteObject_event")});
}

}  // namespace dv
