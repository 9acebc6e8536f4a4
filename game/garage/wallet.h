#pragma once
// Adding to the wallet. The wallet has no bound of its own, but an int32 must not overflow: a
// total that would pass the largest value stays at it (income keeps coming for as long as the
// city runs, and a stored total can be anything).
#include <cstdint>
#include <limits>

inline std::int32_t wallet_add(std::int32_t total, std::int32_t amount) {
  std::int64_t sum = static_cast<std::int64_t>(total) + amount;
  if (sum > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}
