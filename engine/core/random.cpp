#include "platform/random.h"

#include <algorithm>

namespace dv {

std::uint64_t draw_below(std::mt19937_64& engine, std::uint64_t n) {
  if (n == 0) return 0;
  // 2^64 mod n: raw values below it would make the low results more likely, so they are drawn again.
  const std::uint64_t tail = (0 - n) % n;
  for (;;) {
    const std::uint64_t x = engine();
    if (x >= tail) return x % n;
  }
}

float draw_unit(std::mt19937_64& engine) {
  return static_cast<float>(engine() >> 40) / static_cast<float>(1u << 24);
}

int Random::range_int(int a, int b) {
  if (b <= a) return a;
  if (!scripted_ints_.empty()) {
    int v = scripted_ints_.front();
    scripted_ints_.pop_front();
    return std::clamp(v, a, b - 1);
  }
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  return static_cast<int>(static_cast<std::int64_t>(a) +
                          static_cast<std::int64_t>(draw_below(engine_, span)));
}

float Random::range_float(float a, float b) {
  if (b < a) std::swap(a, b);
  if (!scripted_floats_.empty()) {
    float v = scripted_floats_.front();
    scripted_floats_.pop_front();
    return std::clamp(v, a, b);
  }
  // 24 bits drawn over the closed range, so both ends can come out.
  const float t = static_cast<float>(draw_below(engine_, (1u << 24) + 1)) /
                  static_cast<float>(1u << 24);
  return std::clamp(a + (b - a) * t, a, b);
}

}  // namespace dv
