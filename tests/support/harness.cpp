/*
 * Wires a runtime to the member services for tests, builds scenes in it on demand and picks the
 * errors out of its log.
 */
#include "tests/support/harness.h"

#include "game/game.h"

namespace dv::test {

Harness::Harness() {
  Services s;
  s.store = &store_;
  s.log = &log_;
  s.random = &random_;
  s.device = &device_;
  s.audio = &audio_;
  s.renderer = &renderer_;
  s.web = &web_;
  s.input = &input_;
  rt.use(s);
  register_game(rt.class_values());
  rt.class_values().reset_all();
}

Scene& Harness::build(std::function<void(Scene&)> builder, int index) {
  rt.register_scene(index, std::move(builder));
  rt.load_scene_now(index);
  return rt.scene();
}

std::vector<std::string> Harness::errors() const {
  std::vector<std::string> out;
  // Texts are copied, so the result stays valid while more is logged.
  for (auto& l : log_.lines())
    if (l.level == LogLevel::error) out.push_back(l.text);
  return out;
}

}  // namespace dv::test
