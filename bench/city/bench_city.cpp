// The real city with every coin spawn point holding a live coin and the player driving round:
// what the coins cost a frame (their routines, their every-frame calls and their triggers). The
// same drive is run in the same city with the spawn points and coins taken out, and the
// difference of the steps they take part in is their share.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/city/cpu_clock.h"
#include "engine/physics/bullet_physics.h"
#include "engine/physics/vehicle_system.h"
#include "game/city/money_spawn_point.h"
#include "game/game.h"
#include "game/play/game_control.h"
#include "game/play/shared_state.h"
#include "platform/log.h"
#include "platform/random.h"
#include "scenes/scenes.h"

namespace dv {
namespace {

struct Steps {
  double physics = 0, update = 0, timers = 0, frame = 0;
  double cpu = 0;  // the frame's processor time on this thread
};

using bench::median;
using bench::thread_cpu_us;

class DrivenCity {
 public:
  DrivenCity(const Config& config, bool coins) {
    register_game(rt_.class_values());
    // Class-wide values belong to the process: the second city must not wipe the first's.
    if (coins) rt_.class_values().reset_all();
    rt_.use({.physics = &physics_});
    rt_.register_scene(kCityScene, [&config](Scene& s) { build_city(s, config); });
    rt_.load_scene_now(kCityScene);
    rt_.run_frames(2);
    Scene& s = rt_.scene();
    const auto points = s.find_components<MoneySpawnPoint>();
    if (coins) {
      // A point whose coin drew empty is made to spawn again until every point holds one.
      for (int round = 0; round < 40; ++round) {
        bool all = true;
        for (auto* p : points)
          if (!p->this_money) {
            all = false;
            p->new_spawn = true;
            p->new_spawn_timer = MoneySpawnPoint::kRespawnAfter;
          }
        if (all) break;
        rt_.run_frames(2);
      }
      for (auto* p : points) live_ += p->this_money ? 1 : 0;
    } else {
      for (auto* p : points) s.destroy(p->object());
      for (Object* o : s.objects())
        if (o->name() == "money_coin" && o->active_self()) s.destroy(*o);
      rt_.run_frames(1);
    }
    spawn_points_ = static_cast<int>(points.size());
  }

  void start_driving() {
    Scene& s = rt_.scene();
    // At the driver's door, in, on the gas down the start street and across the city (out of
    // it the play controller brings the car back to its start, and it goes again).
    s.find("main_character_man")->set_position({1130.65f, 20.2f, 924.4f});
    GameControl_shared::manager = s.find_component<GameControl>();
    rt_.run_frames(10);
    auto* control = s.find_component<GameControl>();
    control_ = control;
    GameControl_shared::manager = control_;
    control->GetInVehicle();
    rt_.run_frames(10);
    control->VehicleAccelForward(1);
    control->VehicleSteer(0.0f);
    for (int i = 0; i < 120; ++i) frame();
  }

  // One frame's steps, microseconds.
  Steps frame() {
    GameControl_shared::manager = control_;  // the car-entry link answers for this city's car
    const double cpu0 = thread_cpu_us();
    rt_.frame();  // a fixed 1/60 s
    const double cpu = thread_cpu_us() - cpu0;
    const auto& t = rt_.last_step_times();
    return {t.physics, t.update, t.timers,
            t.services + t.start + t.physics + t.update + t.timers + t.late + t.removals +
                t.render + t.commit,
            cpu};
  }
  int live() const { return live_; }
  Vec3 car() const { return rt_.scene().find("main_game_car")->position(); }
  // Coins showing their model near the camera.
  int shown() const {
    int n = 0;
    for (const Object* o : rt_.scene().objects())
      if (o->name() == "moneymodel" || o->name() == "goldpartmodel") n += o->active_in_hierarchy();
    return n;
  }
  int spawn_points() const { return spawn_points_; }

 private:
  Log log_{false};
  Random random_{11};
  Runtime rt_{Services{.log = &log_, .random = &random_}};
  VehicleSystem vehicles_{rt_};
  BulletPhysics physics_{rt_};
  int live_ = 0, spawn_points_ = 0;
  GameControl* control_ = nullptr;
};

void BM_CityCoinsShare(benchmark::State& state) {
  const Config config = Config::load(Config::default_dir());
  // Both cities run side by side, a frame of one then a frame of the other, so that the load of
  // the machine weighs on both alike. Class-wide values are shared by the two, so both cars are
  // driven the same way; the control behaviour the car-entry link answers for is switched to
  // the city whose frame runs.
  DrivenCity with(config, true);
  DrivenCity without(config, false);
  with.start_driving();
  without.start_driving();
  Vec3 last = with.car();
  double driven = 0;
  std::vector<double> physics[2], update[2], timers[2], frame[2], cpu[2];
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      const Steps s = (k == 0 ? with : without).frame();
      physics[k].push_back(s.physics);
      update[k].push_back(s.update);
      timers[k].push_back(s.timers);
      frame[k].push_back(s.frame);
      cpu[k].push_back(s.cpu);
    }
    // The play controller brings a car that leaves the city back to its start: no distance.
    const float step = distance(last, with.car());
    if (step < 10) driven += step;
    last = with.car();
  }
  auto share = [](std::vector<double>* v) { return (median(v[0]) - median(v[1])) / 1000; };
  // The coins' share: the whole frame's processor time with them less without them; and, by
  // the wall clock, the steps they take part in.
  state.counters["coins_ms"] = share(cpu);
  state.counters["coin_steps_ms"] = share(physics) + share(update) + share(timers);
  state.counters["physics_ms"] = share(physics);
  state.counters["update_ms"] = share(update);
  state.counters["timers_ms"] = share(timers);
  state.counters["frame_with_ms"] = median(frame[0]) / 1000;
  state.counters["frame_without_ms"] = median(frame[1]) / 1000;
  state.counters["live_coins"] = with.live();
  state.counters["spawn_points"] = with.spawn_points();
  state.counters["coins_shown"] = with.shown();  // near the camera at the end of the drive
  state.counters["metres_driven"] = driven;
}
BENCHMARK(BM_CityCoinsShare)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
}  // namespace dv

BENCHMARK_MAIN();
