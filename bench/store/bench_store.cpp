// What a frame waits for in the store: its writes plus the end-of-frame commit(). The timed figure
// is that wait; the writer thread's disk work runs beside it. The argument is the frame period in
// microseconds: 1000 is a 1 kHz game (16 times the 60 Hz one), 0 runs frames back to back, far
// faster than any disk, so frames also wait for the writer's bounded queue.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/sqlite_store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Fixture {
  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "dv-bench-store-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir = pattern;
    std::string error;
    store = dv::SqliteStore::open(dir, log, &error);
  }
  ~Fixture() {
    store.reset();
    fs::remove_all(dir);
  }
  fs::path dir;
  dv::Log log{false};
  std::unique_ptr<dv::SqliteStore> store;
};

void report(benchmark::State& state, std::vector<double>& waits_us) {
  std::sort(waits_us.begin(), waits_us.end());
  state.counters["median_us"] = waits_us[waits_us.size() / 2];
  state.counters["p99_us"] = waits_us[waits_us.size() * 99 / 100];
  state.counters["worst_us"] = waits_us.back();
}

double elapsed_us(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The rest of the frame: nothing to do but wait for the next frame's start.
void pace(Clock::time_point* next_frame, std::int64_t period_us) {
  if (period_us == 0) return;
  *next_frame += std::chrono::microseconds(period_us);
  std::this_thread::sleep_until(*next_frame);
}

void BM_CommitTenChangedKeys(benchmark::State& state) {
  Fixture fixture;
  if (!fixture.store) return state.SkipWithError("cannot open the store");
  std::vector<std::string> keys;
  for (int i = 0; i < 10; ++i) keys.push_back("key_" + std::to_string(i) + "_save");
  std::vector<double> waits_us;
  std::int32_t value = 0;
  auto next_frame = Clock::now();
  for (auto _ : state) {
    const auto start = Clock::now();
    ++value;
    for (const std::string& key : keys) fixture.store->set_int(key, value);
    fixture.store->commit();
    const double wait = elapsed_us(start);
    waits_us.push_back(wait);
    state.SetIterationTime(wait / 1e6);
    pace(&next_frame, state.range(0));
  }
  if (!fixture.store->flush()) state.SkipWithError("writer failed");
  report(state, waits_us);
}
BENCHMARK(BM_CommitTenChangedKeys)->Arg(1000)->Iterations(5000)->UseManualTime();
BENCHMARK(BM_CommitTenChangedKeys)->Arg(0)->Iterations(20000)->UseManualTime();

void BM_ThousandFramesOneWriteEach(benchmark::State& state) {
  Fixture fixture;
  if (!fixture.store) return state.SkipWithError("cannot open the store");
  std::vector<double> waits_us;
  std::int32_t moneys = 0;
  auto next_frame = Clock::now();
  for (auto _ : state) {
    double total = 0;
    for (int frame = 0; frame < 1000; ++frame) {
      const auto start = Clock::now();
      fixture.store->set_int("moneys_save", ++moneys);
      fixture.store->commit();
      const double wait = elapsed_us(start);
      waits_us.push_back(wait);
      total += wait;
      pace(&next_frame, state.range(0));
    }
    state.SetIterationTime(total / 1e6);
  }
  if (!fixture.store->flush()) state.SkipWithError("writer failed");
  report(state, waits_us);
}
BENCHMARK(BM_ThousandFramesOneWriteEach)->Arg(1000)->Iterations(5)->UseManualTime();
BENCHMARK(BM_ThousandFramesOneWriteEach)->Arg(0)->Iterations(20)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
