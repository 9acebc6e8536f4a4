/*
 * Binds each scene number to a lambda that captures the config's address and passes the config to
 * its builder.
 */
#include "scenes/scenes.h"

namespace dv {

void register_scenes(Runtime& runtime, const Config& config) {
  const Config* c = &config;
  runtime.register_scene(kLogoScene, [c](Scene& s) { build_logo(s, *c); });
  runtime.register_scene(kStartMenuScene, [c](Scene& s) { build_start_menu(s, *c); });
  runtime.register_scene(kCityScene, [c](Scene& s) { build_city(s, *c); });
}

}  // namespace dv
