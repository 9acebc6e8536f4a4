// The whole city headless with its pedestrians, talking pairs and traffic: a frame's logic,
// physics, navigation and animation (nothing is drawn), with the 150 walkers of the config and
// with twice as many. The same city with its people taken out gives their share.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/animation_system.h"
#include "engine/navigation/recast_navigation.h"
#include "bench/city/cpu_clock.h"
#include "engine/physics/bullet_physics.h"
#include "engine/physics/vehicle_system.h"
#include "game/city/ai_character_control.h"
#include "game/city/ai_characters_talk.h"
#include "game/city/crowd_keeper.h"
#include "game/game.h"
#include "platform/log.h"
#include "platform/random.h"
#include "scenes/scenes.h"

namespace dv {
namespace {

using bench::median;
using bench::thread_cpu_us;

// The kept mesh is shared by the cities of one run, so only the first builds it.
std::filesystem::path keep_dir() {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("dv_bench_people_" + std::to_string(::getpid()));
  return dir;
}

class PeopledCity {
 public:
  // `copies`: walkers added beside each placed one; -1 takes every person out.
  PeopledCity(const Config& config, int copies) {
    register_game(rt_.class_values());
    rt_.use({.physics = &physics_, .navigation = &nav_});
    rt_.register_scene(kCityScene, [&config](Scene& s) { build_city(s, config); });
    rt_.load_scene_now(kCityScene);
    Scene& s = rt_.scene();
    Object* group = s.find("pedestrians");
    const std::vector<Object*> placed = group->children();
    if (copies < 0) {
      group->destroy();
      // Switched off too: a spawner removed at the end of the first frame would still spawn
      // its pair at that frame's start.
      for (auto* t : s.find_components<AICharacters_talk>()) {
        t->object().set_active(false);
        t->object().destroy();
      }
    }
    // The crowd kept at the size this city is made with, or none at all.
    for (auto* keeper : s.find_components<CrowdKeeper>()) {
      if (copies < 0) keeper->set_enabled(false);
      keeper->target_walkers = static_cast<int>(placed.size()) * (copies + 1);
    }
    for (int k = 0; k < copies; ++k)
      for (Object* p : placed) {
        Object& o = s.instantiate(*p, group);
        o.set_position(p->position() + Vec3{1.2f * static_cast<float>(k + 1), 0, 0.8f});
      }
    // Past the first frames: the mesh in, the pairs spawned, the first paths handed out.
    rt_.run_frames(120);
  }

  double frame() {
    const double cpu0 = thread_cpu_us();
    rt_.frame();  // a fixed 1/60 s
    return thread_cpu_us() - cpu0;
  }
  int people() const {
    return static_cast<int>(rt_.scene().find_components<AICharacterControl>().size());
  }
  // How far the people have walked between two calls, on average.
  double walked() {
    double sum = 0;
    const auto all = rt_.scene().find_components<AICharacterControl>();
    std::vector<Vec3> now;
    for (auto* p : all) now.push_back(p->object().position());
    if (now.size() == last_.size())
      for (std::size_t i = 0; i < now.size(); ++i) sum += distance(now[i], last_[i]);
    last_ = now;
    return now.empty() ? 0 : sum / static_cast<double>(now.size());
  }

 private:
  Log log_{false};
  Random random_{11};
  Runtime rt_{Services{.log = &log_, .random = &random_}};
  AnimationSystem animation_{rt_};
  VehicleSystem vehicles_{rt_};
  BulletPhysics physics_{rt_};
  RecastNavigation nav_{rt_, keep_dir(), [] {
                          NavigationSettings s;
                          s.wait_when_asked = true;
                          return s;
                        }()};
  std::vector<Vec3> last_;
};

void BM_CityPeopleFrame(benchmark::State& state) {
  const Config config = Config::load(Config::default_dir());
  // Run side by side, a frame of one then the other, so the machine's load weighs on both.
  PeopledCity with(config, static_cast<int>(state.range(0)));
  PeopledCity without(config, -1);
  std::vector<double> cpu[2];
  with.walked();
  for (auto _ : state) {
    cpu[0].push_back(with.frame());
    cpu[1].push_back(without.frame());
  }
  const double seconds = static_cast<double>(cpu[0].size()) / 60;
  state.counters["frame_ms"] = median(cpu[0]) / 1000;
  state.counters["empty_city_ms"] = median(cpu[1]) / 1000;
  state.counters["people_ms"] = (median(cpu[0]) - median(cpu[1])) / 1000;
  state.counters["people"] = with.people();
  state.counters["walk_mps"] = with.walked() / seconds;
}
BENCHMARK(BM_CityPeopleFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("extra_copies")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1200);

}  // namespace
}  // namespace dv

BENCHMARK_MAIN();
