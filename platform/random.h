#pragma once
// The one seeded random generator. Tests can script the next draws.
// The engine's raw output is mapped to ranges by our own arithmetic, never by the standard
// library's distributions: those differ between standard libraries, and the same seed has to make
// the same city on every build.
#include <cstdint>
#include <deque>
#include <random>

namespace dv {

// A value in [0, n) from the engine's raw 64-bit output, unbiased (rejection of the short tail).
// Gives 0 when n is 0.
std::uint64_t draw_below(std::mt19937_64& engine, std::uint64_t n);
// A float in [0, 1) from the top 24 bits of one raw draw.
float draw_unit(std::mt19937_64& engine);

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void seed(std::uint64_t s) { engine_.seed(s); }
  // An integer in [a, b): includes a, excludes b. Gives a when b <= a.
  int range_int(int a, int b);
  // A float in [a, b]: includes both ends.
  float range_float(float a, float b);
  // The next draws return these values in order (each still kept within its range).
  void script_int(int v) { scripted_ints_.push_back(v); }
  void script_float(float v) { scripted_floats_.push_back(v); }
  void clear_script() {
    scripted_ints_.clear();
    scripted_floats_.clear();
  }

 private:
  std::mt19937_64 engine_;
  std::deque<int> scripted_ints_;
  std::deque<float> scripted_floats_;
};

}  // namespace dv
