// One frame of the runtime: 10,000 objects, 2,000 behaviours with frame calls, and waiting
// routines that must cost nothing while they wait.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/frame.h"

namespace {

class Ticker : public dv::Behaviour {
  DV_COMPONENT(Ticker)
 public:
  float acc = 0;
  void on_update() override { acc += delta_time(); }
  dv::Routine Wait() {
    for (;;) {
      co_await dv::seconds(3600);
      acc = 0;
    }
  }
  void bind(dv::BindingTable& t) override { t.routine("Wait", &Ticker::Wait); }
};

void frame_with(benchmark::State& state, int waiting) {
  dv::Runtime rt;
  rt.register_scene(0, [&](dv::Scene& s) {
    dv::Object* parent = nullptr;
    for (int i = 0; i < 10000; ++i) {
      std::string name = "o";
      name += std::to_string(i);
      dv::Object& o = s.create(std::move(name), i % 10 ? parent : nullptr);
      if (i % 10 == 0) parent = &o;
      if (i % 5 == 0) o.add<Ticker>();
    }
  });
  rt.load_scene_now(0);
  rt.frame();
  auto tickers = rt.scene().find_components<Ticker>();
  for (int i = 0; i < waiting; ++i)
    tickers[static_cast<std::size_t>(i) % tickers.size()]->start_routine("Wait");
  for (auto _ : state) rt.frame();
  state.counters["behaviours"] = static_cast<double>(tickers.size());
  state.counters["waiting"] = static_cast<double>(rt.waiting_count());
}

void BM_Frame_2000Waiting(benchmark::State& s) { frame_with(s, 2000); }
void BM_Frame_20000Waiting(benchmark::State& s) { frame_with(s, 20000); }
BENCHMARK(BM_Frame_2000Waiting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_20000Waiting)->Unit(benchmark::kMicrosecond);

// 200 walkers of 16 bones in chains up to six deep: each frame every root moves, every bone
// turns, and each bone's world placement is read twice (physics follows kinematic bones, the
// renderer draws them).
void BM_PosedChains(benchmark::State& state) {
  dv::Runtime rt;
  std::vector<dv::Object*> roots, bones;
  rt.register_scene(0, [&](dv::Scene& s) {
    // Parent of each bone by index; -1 is the walker's root.
    constexpr int kParents[16] = {-1, 0, 1, 2, 1, 4, 5, 1, 7, 8, 0, 10, 11, 0, 13, 14};
    for (int w = 0; w < 200; ++w) {
      dv::Object& root = s.create("walker" + std::to_string(w));
      roots.push_back(&root);
      dv::Object* mine[16];
      for (int b = 0; b < 16; ++b) {
        mine[b] = &s.create("bone", kParents[b] < 0 ? &root : mine[kParents[b]]);
        mine[b]->set_local_position({0, -0.3f, 0});
        bones.push_back(mine[b]);
      }
    }
  });
  rt.load_scene_now(0);
  float t = 0;
  float sink = 0;
  for (auto _ : state) {
    t += 1.0f / 60;
    for (std::size_t i = 0; i < roots.size(); ++i)
      roots[i]->set_position({static_cast<float>(i), 0, t});
    for (std::size_t i = 0; i < bones.size(); ++i)
      bones[i]->set_local_rotation(dv::Quat::euler(20 * std::sin(t + static_cast<float>(i)), 0, 0));
    for (int pass = 0; pass < 2; ++pass)
      for (auto* b : bones) {
        dv::Vec3 p = b->position();
        dv::Quat q = b->rotation();
        sink += p.x + q.w;
      }
  }
  benchmark::DoNotOptimize(sink);
  state.counters["bones"] = static_cast<double>(bones.size());
}
BENCHMARK(BM_PosedChains)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
