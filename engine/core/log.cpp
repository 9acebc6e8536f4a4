/*
 * Keeps log lines in memory, echoes them to stderr when to_stderr_ is set, and hands them out in
 * batches. write stores a shortened copy and take_new returns those not yet handed out; the two
 * share taken_, the index of the first such line.
 */
#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace dv {

namespace {

// The line as kept: at most Log::kMaxLineBytes of the text, never ending inside a character.
std::string bounded(std::string_view text) {
  if (text.size() <= Log::kMaxLineBytes) return std::string(text);
  std::size_t keep = Log::kMaxLineBytes;
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  std::string line(text.substr(0, keep));
  line += Log::kCutMark;
  line += std::to_string(text.size() - keep);
  line += " more bytes]";
  return line;
}

}  // namespace

void Log::write(LogLevel level, std::string_view text) {
  std::string line = bounded(text);
  if (to_stderr_) {
    std::fprintf(stderr, "%s%.*s\n", level == LogLevel::error ? "error: " : "",
                 static_cast<int>(line.size()), line.data());
  }
  if (lines_.size() >= kMaxLines) {
    constexpr std::size_t drop = kMaxLines / 2;
    lines_.erase(lines_.begin(), lines_.begin() + drop);
    // The index shifts with the erased front: if drop were 100, taken_ 130 becomes 30, while 40
    // becomes 0 and 60 lines go untaken.
    taken_ -= std::min(taken_, drop);
  }
  lines_.push_back({level, std::move(line)});
}

std::vector<LogLine> Log::take_new() {
  std::vector<LogLine> out(lines_.begin() + static_cast<std::ptrdiff_t>(taken_), lines_.end());
  taken_ = lines_.size();
  return out;
}

}  // namespace dv
