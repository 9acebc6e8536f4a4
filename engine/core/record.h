#pragma once
// A record of calls that keeps the most recent ones. The stand-ins and the simulated networks
// record what the game asked of them for tests to read; a headless run plays on them for hours,
// and a game that retries a failed ad load every frame must not grow with its record.
#include <cstddef>
#include <utility>
#include <vector>

namespace dv {

inline constexpr std::size_t kMaxRecorded = 4096;

// Appends `entry`; past kMaxRecorded the oldest half goes, so an append stays cheap.
template <class T, class U>
void record(std::vector<T>& list, U&& entry) {
  if (list.size() >= kMaxRecorded)
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(kMaxRecorded / 2));
  list.push_back(std::forward<U>(entry));
}

}  // namespace dv
