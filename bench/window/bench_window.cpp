// Frames per second of the real city in a 1280x720 window at each graphics quality and in each
// context, standing where a fresh game starts (in the park, looking across it to the streets)
// and on a long street. The scene is the game's own: register_scenes builds it from config/,
// with the backends the game runs it on: physics, vehicles, navigation, animation and the
// window's renderer, UI and audio-less systems.
// Each frame is the whole frame the game runs: events, the runtime frame (physics, behaviours,
// the frame before shown, the scene and the UI drawn) and the frame handed over.
//
// DV_BENCH_SHOT=FILE saves the last frame of each run as FILE-v<view>-q<quality>[-es].png;
// DV_BENCH_CARS=N parks N of the traffic's cars in view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/core/animation_system.h"
#include "engine/core/null_backends.h"
#include "engine/navigation/recast_navigation.h"
#include "engine/physics/bullet_physics.h"
#include "engine/physics/vehicle_system.h"
#include "engine/window/gl_renderer.h"
#include "engine/window/window_app.h"
#include "game/game.h"
#include "platform/vehicle.h"
#include "scenes/scenes.h"
#include "tests/window/virtual_display.h"

namespace dv {
namespace {

struct View {
  Vec3 at;
  float heading;
};
// 0: the fresh game's spot in the park; 1: a pavement looking down a street along x; 2: the
// road past the park, looking west along it (the player camera keeps its own bearing, so a spot
// is another place, not another heading at the same place).
constexpr View kViews[] = {
    {{1124.4f, 20.9f, 900.68f}, 21}, {{900, 20.9f, 1004}, 90}, {{1100, 20.9f, 925.8f}, 270}};

struct City {
  Log log{false};
  MemoryStore store;
  Random random{1};
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<AnimationSystem> animation;
  std::unique_ptr<VehicleSystem> vehicles;
  std::unique_ptr<BulletPhysics> physics;
  std::unique_ptr<RecastNavigation> navigation;
  std::unique_ptr<WindowApp> app;
  ~City() {
    navigation.reset();
    physics.reset();
    vehicles.reset();
    animation.reset();
    rt.reset();
    app.reset();
  }
};

void frame(City& city) {
  city.app->pump_events();
  city.rt->frame();
  city.app->present();
}

void BM_CityFrame(benchmark::State& state) {
  static const Config config = Config::load(Config::default_dir());
  City city;
  city.rt = std::make_unique<Runtime>(
      Services{.store = &city.store, .log = &city.log, .random = &city.random});
  Runtime& rt = *city.rt;
  city.animation = std::make_unique<AnimationSystem>(rt);
  city.vehicles = std::make_unique<VehicleSystem>(rt);
  city.physics = std::make_unique<BulletPhysics>(rt);
  // The walkers' mesh is built by the first run and kept for the others.
  static const struct KeptMesh {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("dv_bench_window_" + std::to_string(::getpid()));
    ~KeptMesh() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } kept;
  NavigationSettings nav;
  nav.wait_when_asked = true;
  city.navigation = std::make_unique<RecastNavigation>(rt, kept.dir, nav);
  rt.use({.physics = city.physics.get(), .navigation = city.navigation.get()});
  WindowOptions o;
  o.audio = false;
  o.vsync = false;
  o.gles = state.range(2) != 0;
  std::string err;
  city.app = WindowApp::open(o, rt, city.log, &err);
  if (!city.app) {
    state.SkipWithError(err.c_str());
    return;
  }
  register_game(rt.class_values());
  rt.class_values().reset_all();
  register_scenes(rt, config);
  rt.load_scene_now(kCityScene);
  frame(city);  // the creation and first-frame calls settle the game's own quality
  rt.renderer().set_quality(static_cast<int>(state.range(1)));
  const View& v = kViews[state.range(0)];
  if (Object* man = rt.scene().find("main_character_man")) {
    man->set_position(v.at);
    man->set_euler_angles({0, v.heading, 0});
  }
  // DV_BENCH_CARS=N parks N traffic cars in two rows ahead of the walker, stopped, to weigh
  // what the cars' look costs.
  if (const char* cars = std::getenv("DV_BENCH_CARS")) {
    const float h = v.heading * kDegToRad;
    const Vec3 ahead{std::sin(h), 0, std::cos(h)}, right{std::cos(h), 0, -std::sin(h)};
    for (int k = 0; k < std::atoi(cars); ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "traffic_car_%02d", k + 1);
      Object* car = rt.scene().find(name);
      if (!car) break;
      if (auto* tc = car->get<TrafficCar>()) tc->set_enabled(false);
      car->set_position(v.at + ahead * (9.0f + 5.0f * static_cast<float>(k / 2)) +
                        right * (k % 2 ? 3.0f : -3.0f) + Vec3{0, 0.3f, 0});
      car->set_euler_angles({0, v.heading + 90 + 25.0f * static_cast<float>(k), 0});
    }
  }
  // The camera settles, buffers and particles fill, and the walkers are past their first
  // searches: every one of them asks for a path across the city as it starts, eight a step.
  for (int i = 0; i < 300; ++i) frame(city);
  city.app->finish();
  // Where the frame goes, in ms a frame: the game's logic and physics, the scene and the UI
  // drawn (GL calls; the software rasterizer's vertex work is done here), of that the showing of
  // the frame before (its copy to the window, the swap and the wait for its pixels), and the
  // handing over of the frame. Frames are run as the game runs them, one after the other: each
  // waits for the one before to be shown, so the time is real.
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  double logic = 0, physics = 0, render = 0, show = 0, present = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    city.app->pump_events();
    rt.frame();
    auto t1 = Clock::now();
    city.app->present();
    auto t2 = Clock::now();
    const auto& st = rt.last_step_times();
    physics += st.physics / 1000;
    render += st.render / 1000;
    show += city.app->last_show_ms();
    logic += ms(t1 - t0) - (st.physics + st.render) / 1000;
    present += ms(t2 - t1);
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["logic_ms"] = logic / n;
  state.counters["physics_ms"] = physics / n;
  state.counters["render_ms"] = render / n;
  state.counters["show_ms"] = show / n;
  state.counters["present_ms"] = present / n;
  const auto& st = city.app->gl_renderer().last_stats();
  state.counters["drawn"] = st.drawn;
  state.counters["batches"] = st.batches;
  state.counters["particles"] = st.particles;
  state.counters["triangles"] = static_cast<double>(st.triangles);
  state.counters["figures"] = st.figures;
  state.counters["figure_triangles"] = static_cast<double>(st.figure_triangles);
  state.counters["casters"] = st.casters;
  state.counters["shadow_triangles"] = static_cast<double>(st.shadow_triangles);
  if (const char* shot = std::getenv("DV_BENCH_SHOT"))
    city.app->gl_renderer().screenshot(std::string(shot) + "-v" + std::to_string(state.range(0)) +
                                       "-q" + std::to_string(state.range(1)) +
                                       (o.gles ? "-es" : "") + ".png");
}
BENCHMARK(BM_CityFrame)
    ->ArgNames({"view", "quality", "gles"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace
}  // namespace dv

int main(int argc, char** argv) {
  dv::test::VirtualDisplay display;
  std::string note;
  display.ensure(&note);
  std::fprintf(stderr, "bench_window: %s\n", note.c_str());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
