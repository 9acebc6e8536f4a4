/*
 * Draws ints from a half-open range and floats from a closed one, using up queued scripted values
 * before it turns to the random engine.
 */
#include "platform/random.h"

#include <algorithm>

namespace dv {

int Random::range_int(int a, int b) {
  if (b <= a) return a;
  if (!scripted_ints_.empty()) {
    int v = scripted_ints_.front();
    scripted_ints_.pop_front();
    // b itself is excluded: for range_int(0, 3) a scripted 7 comes back as 2.
    return std::clamp(v, a, b - 1);
  }
  std::uniform_int_distribution<long long> d(a, static_cast<long long>(b) - 1);
  return static_cast<int>(d(engine_));
}

float Random::range_float(float a, float b) {
  if (b < a) std::swap(a, b);
  if (!scripted_floats_.empty()) {
    float v = scripted_floats_.front();
    scripted_floats_.pop_front();
    return std::clamp(v, a, b);
  }
  // 24 bits drawn over the closed range, so both ends can come out.
  std::uniform_int_distribution<std::uint32_t> d(0, 1u << 24);
  float t = static_cast<float>(d(engine_)) / static_cast<float>(1u << 24);
  return std::clamp(a + (b - a) * t, a, b);
}

}  // namespace dv
