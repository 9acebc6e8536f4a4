// One 1/50 s physics step of a city: the player's car driven, 20 traffic cars on their loops,
// 200 loose bodies, a triangle-mesh ground and 300 box buildings.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <utility>

#include "engine/physics/bullet_physics.h"
#include "engine/physics/vehicle_system.h"
#include "platform/character.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/vehicle.h"

namespace dv {
namespace {

class DriveLink : public CarEntryLink {
 public:
  bool drive = false;
  bool driving() const override { return drive; }
  bool open_element() const override { return false; }
  void set_opencar_trigger_control(int) override {}
  Object* get_in_vehicle_button() const override { return nullptr; }
  bool exit_possible() const override { return true; }
};

// A flat grid of triangles, `cells` a side.
std::shared_ptr<const MeshData> ground_mesh(float size, int cells) {
  auto m = std::make_shared<MeshData>();
  float step = size / static_cast<float>(cells);
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      m->positions.push_back(
          {-size / 2 + step * static_cast<float>(x), 0, -size / 2 + step * static_cast<float>(z)});
  auto at = [&](int x, int z) { return static_cast<std::uint32_t>(z * (cells + 1) + x); };
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      m->indices.insert(m->indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1)});
      m->indices.insert(m->indices.end(), {at(x, z), at(x + 1, z + 1), at(x + 1, z)});
    }
  return m;
}

constexpr float kBlock = 24;  // a building of 12 m and a street of 12 m

Vec3 building_at(int i, int j) {
  return {-168 + kBlock * static_cast<float>(i), 0, -228 + kBlock * static_cast<float>(j)};
}

struct City {
  Log log{false};
  Random random{7};
  DriveLink link;
  Runtime rt{Services{.log = &log, .random = &random}};
  VehicleSystem vehicles{rt};
  BulletPhysics phys{rt};

  City() {
    rt.use({.physics = &phys});
    rt.set_car_entry_link(&link);
    rt.register_scene(0, [this](Scene& s) { build(s); });
    rt.load_scene_now(0);
  }

  void build(Scene& s) {
    s.create("ground").add<MeshCollider>().mesh = ground_mesh(800, 80);  // 12,800 triangles
    for (int i = 0; i < 15; ++i)
      for (int j = 0; j < 20; ++j) {
        float h = 10 + static_cast<float>((i * 7 + j * 13) % 30);
        Object& b = s.create("building");
        b.set_position(building_at(i, j) + Vec3{0, h / 2, 0});
        b.add<BoxCollider>().size = {12, h, 12};
      }
    // Traffic: each car round its own block.
    for (int k = 0; k < 20; ++k) {
      Vec3 c = building_at(1 + (k % 5) * 3, 1 + (k / 5) * 5);
      Object& car = s.create("traffic");
      car.set_tag("Vehicle");
      car.set_position(c + Vec3{-12, 0.3f, -12});
      car.add<VehicleController>().player_controlled = false;
      auto& t = car.add<TrafficCar>();
      t.lane = {c + Vec3{-12, 0, 12}, c + Vec3{12, 0, 12}, c + Vec3{12, 0, -12},
                c + Vec3{-12, 0, -12}};
      t.cruise_speed_kmh = 35;
    }
    // Loose bodies along the streets, some in the traffic's way.
    for (int k = 0; k < 200; ++k) {
      Vec3 c = building_at(k % 15, (k / 15) % 20);
      Object& o = s.create("loose");
      o.set_position(c + Vec3{12, 0.5f + 0.1f * static_cast<float>(k % 7),
                              2.0f * static_cast<float>(k % 5) - 4});
      if (k % 2)
        o.add<BoxCollider>().size = {0.6f, 0.8f, 0.6f};
      else
        o.add<SphereCollider>().radius = 0.35f;
      o.add<Rigidbody>().mass = 5 + static_cast<float>(k % 20);
    }
    // The player's car, in the open beyond the blocks, with the player seated.
    Object& car = s.create("car");
    car.set_tag("Vehicle");
    car.set_position({300, 0.3f, 0});
    // Held on the pedal and a little steering, as the on-screen controls would.
    car.add<VehicleController>().intent = {.throttle = 0.6f, .steer = 0.35f};
    Object& handle = s.create("handle", &car);
    handle.set_tag("HandleTrigger");
    handle.set_local_position({-1.3f, 1, 0.4f});
    auto& hb = handle.add<BoxCollider>();
    hb.size = {1, 2, 1};
    hb.set_trigger(true);
    Object& player = s.create("player");
    player.set_tag("Player");
    player.set_position(car.transform_point({-1.3f, 0, 0.4f}));
    player.add<CharacterMotor>();
    player.add<CarEntry>().car = Ref<Object>(car);
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) rt.frame(kPhysicsStep);
  }
};

void report(benchmark::State& state, double physics_us, std::int64_t steps,
            const BulletPhysics::Counts& n) {
  state.counters["physics_ms"] = physics_us / static_cast<double>(steps) / 1000.0;
  state.counters["dynamic"] = static_cast<double>(n.dynamic);
  state.counters["fixed"] = static_cast<double>(n.fixed);
  state.counters["vehicles"] = static_cast<double>(n.vehicles);
}

// Steady driving: the loose bodies have settled (asleep unless hit).
void BM_CityStep(benchmark::State& state) {
  City city;
  city.steps(2);
  city.link.drive = true;
  city.steps(5 * 50);
  double physics_us = 0;
  for (auto _ : state) {
    city.rt.frame(kPhysicsStep);
    physics_us += city.rt.last_step_times().physics;
  }
  report(state, physics_us, state.iterations(), city.phys.counts());
}
BENCHMARK(BM_CityStep)->Unit(benchmark::kMillisecond);

// The worst of it: the first second, every loose body falling and landing at once.
void BM_CityStepLanding(benchmark::State& state) {
  double physics_us = 0;
  std::int64_t steps = 0;
  std::unique_ptr<City> city;
  BulletPhysics::Counts counts;
  for (auto _ : state) {
    state.PauseTiming();
    city = std::make_unique<City>();
    city->link.drive = true;
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i) {
      city->rt.frame(kPhysicsStep);
      physics_us += city->rt.last_step_times().physics;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 50);
    steps += 50;
    state.PauseTiming();
    counts = city->phys.counts();
    city.reset();
    state.ResumeTiming();
  }
  report(state, physics_us, steps, counts);
}
BENCHMARK(BM_CityStepLanding)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace dv

BENCHMARK_MAIN();
