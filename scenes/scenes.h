#pragma once
// The three scenes, built by code from config/: 0 the logo, 1 the start menu, 2 the city.
#include "platform/frame.h"
#include "scenes/config.h"

namespace dv {

constexpr int kLogoScene = 0, kStartMenuScene = 1, kCityScene = 2;

// Registers the builders; the config must outlive the runtime's scene loads.
void register_scenes(Runtime& runtime, const Config& config);

void build_logo(Scene& scene, const Config& config);
void build_start_menu(Scene& scene, const Config& config);
void build_city(Scene& scene, const Config& config);

}  // namespace dv
