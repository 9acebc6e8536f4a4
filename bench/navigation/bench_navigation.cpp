// The navigation mesh of the whole city, built cold and loaded from the kept file, and a crowd of
// 150 or 300 agents walking it, stepped at 50 Hz.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "engine/navigation/recast_navigation.h"
#include "game/game.h"
#include "platform/log.h"
#include "platform/random.h"
#include "scenes/scenes.h"

namespace dv {
namespace {

// The city scene, built as the game builds it, with no mesh made yet.
struct City {
  Log log{false};
  Random random{7};
  Config config = Config::load(Config::default_dir());
  Runtime rt{Services{.log = &log, .random = &random}};
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("dv_bench_nav_" + std::to_string(::getpid()));

  City() {
    register_game(rt.class_values());
    rt.class_values().reset_all();
    register_scenes(rt, config);
    rt.load_scene_now(kCityScene);
  }
  ~City() { std::filesystem::remove_all(dir); }
};

City& city() {
  static City c;
  return c;
}

void BM_CityMeshBuild(benchmark::State& state) {
  City& c = city();
  const nav::Geometry g = nav::gather(c.rt.scene());
  const nav::BuildSettings s;
  const int threads = static_cast<int>(state.range(0));
  std::size_t tiles = 0;
  for (auto _ : state) {
    auto t = nav::build(g, s, threads);
    tiles = t->tiles.size();
    benchmark::DoNotOptimize(t);
  }
  state.counters["triangles"] = static_cast<double>(g.areas.size());
  state.counters["tiles"] = static_cast<double>(tiles);
}
BENCHMARK(BM_CityMeshBuild)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// A second start: the scene gathered and keyed, the kept file read and the mesh put in.
void BM_CityMeshFromKeptFile(benchmark::State& state) {
  City& c = city();
  {
    RecastNavigation first(c.rt, c.dir);
    first.make_mesh_now();
    first.wait_until_ready();
  }
  for (auto _ : state) {
    RecastNavigation nav(c.rt, c.dir);
    nav.make_mesh_now();
    if (nav.origin() != RecastNavigation::Origin::loaded) state.SkipWithError("not loaded");
  }
  state.counters["file_kb"] =
      static_cast<double>(std::filesystem::file_size(c.dir / "navmesh_2.bin")) / 1024;
}
BENCHMARK(BM_CityMeshFromKeptFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// One 1/50 s crowd step. Agents start spread over the pavements and take a new destination
// on arrival, as wandering pedestrians do.
void BM_CrowdStep(benchmark::State& state) {
  City& c = city();
  RecastNavigation nav(c.rt, c.dir);
  c.rt.use({.navigation = &nav});
  nav.make_mesh_now();
  nav.wait_until_ready();
  const NavTriangulation tri = nav.triangulation();
  Vec3 mn{1e9f, 1e9f, 1e9f}, mx{-1e9f, -1e9f, -1e9f};
  for (Vec3 v : tri.vertices) {
    mn = {std::min(mn.x, v.x), std::min(mn.y, v.y), std::min(mn.z, v.z)};
    mx = {std::max(mx.x, v.x), std::max(mx.y, v.y), std::max(mx.z, v.z)};
  }
  Random rnd(11);
  auto random_point = [&] {
    for (;;) {
      Vec3 p{rnd.range_float(mn.x, mx.x), rnd.range_float(mn.y, mx.y), rnd.range_float(mn.z, mx.z)};
      Vec3 out;
      if (nav.sample_position_in_areas(p, distance(mn, mx) / 100, 1, &out)) return out;
    }
  };
  std::vector<NavAgent*> agents;
  Object& group = c.rt.scene().create("bench_walkers");
  for (int i = 0; i < state.range(0); ++i) {
    Object& o = c.rt.scene().create("walker_" + std::to_string(i), &group);
    o.set_position(random_point());
    NavAgent& a = o.add<NavAgent>();
    a.speed = 1.35f;
    agents.push_back(&a);
  }
  auto retarget = [&] {
    for (NavAgent* a : agents)
      if (!a->path_pending() && a->desired_velocity().length() < 0.1f)
        a->set_destination(random_point());
  };
  for (int i = 0; i < 100; ++i) {
    retarget();
    nav.physics_step(0.02f);
  }
  for (auto _ : state) {
    state.PauseTiming();
    retarget();
    state.ResumeTiming();
    nav.physics_step(0.02f);
  }
  group.destroy();
  c.rt.frame(kPhysicsStep);
}
BENCHMARK(BM_CrowdStep)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace dv

BENCHMARK_MAIN();
