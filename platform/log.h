#pragma once
// The debug log: one plain line per event, ordinary or error.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

enum class LogLevel { info, error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  // The lines kept in memory. A game plays for hours and logs as it goes, so the oldest lines
  // go once the log holds more than this (half of them at a time, to keep writes cheap).
  static constexpr std::size_t kMaxLines = 4096;
  // The bytes of a line kept and printed. Lines quote what outside services answer, so a longer
  // one is cut (at a character's boundary) and ends in kCutMark and the count of bytes left out.
  static constexpr std::size_t kMaxLineBytes = 4096;
  static constexpr std::string_view kCutMark = " [cut: ";

  explicit Log(bool to_stderr = true) : to_stderr_(to_stderr) {}
  void info(std::string_view text) { write(LogLevel::info, text); }
  void error(std::string_view text) { write(LogLevel::error, text); }
  void write(LogLevel level, std::string_view text);
  // The most recent lines, at most kMaxLines; tests and the automation read them.
  const std::vector<LogLine>& lines() const { return lines_; }
  // Lines written since the last call (the automation's `log` command) that are still kept.
  std::vector<LogLine> take_new();
  void set_to_stderr(bool on) { to_stderr_ = on; }

 private:
  bool to_stderr_;
  std::vector<LogLine> lines_;
  std::size_t taken_ = 0;
};

}  // namespace dv
