// One frame of the runtime: 10,000 objects, 2,000 behaviours with frame calls, and waiting
// routines that must cost nothing while they wait.
#include <benchmark/benchmark.h>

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
  for (int i = 0; i < waiting; ++i) tickers[static_cast<std::size_t>(i) % tickers.size()]->start_routine("Wait");
  for (auto _ : state) rt.frame();
  state.counters["behaviours"] = static_cast<double>(tickers.size());
  state.counters["waiting"] = static_cast<double>(rt.waiting_count());
}

void BM_Frame_2000Waiting(benchmark::State& s) { frame_with(s, 2000); }
void BM_Frame_20000Waiting(benchmark::State& s) { frame_with(s, 20000); }
BENCHMARK(BM_Frame_2000Waiting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_20000Waiting)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
