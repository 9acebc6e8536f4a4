/*
 * Keeps a bounded list of log lines, echoed to stderr when asked, and hands a reader the lines
 * added since it last took some.
 */
#include "platform/log.h"

#include <algorithm>
#include <cstdio>

namespace dv {

void Log::write(LogLevel level, std::string_view text) {
  if (to_stderr_) {
    std::fprintf(stderr, "%s%.*s\n", level == LogLevel::error ? "error: " : "",
                 static_cast<int>(text.size()), text.data());
  }
  if (lines_.size() >= kMaxLines) {
    constexpr std::size_t drop = kMaxLines / 2;
    lines_.erase(lines_.begin(), lines_.begin() + drop);
    // taken_ indexes lines_, so it moves back with the erased half, stopping at 0.
    taken_ -= std::min(taken_, drop);
  }
  lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> Log::take_new() {
  std::vector<LogLine> out(lines_.begin() + static_cast<std::ptrdiff_t>(taken_), lines_.end());
  taken_ = lines_.size();
  return out;
}

}  // namespace dv
