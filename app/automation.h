#pragma once
// The automation: commands one a line, queries answered as one JSON object a line.
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame.h"

namespace dv {

// Words split by spaces; texts in double quotes (with \" and \\) are one word.
// Returns false with *error set on an unclosed quote.
bool split_words(const std::string& line, std::vector<std::string>* words, std::string* error);

// A PATH: "/"-separated words, each a name or NAME#K (the K-th of that name, from 1; "#K" alone
// is the K-th of any name). The first word picks among all the scene's objects, or else among
// those carrying the behaviour class it names; each later one among the children of the last.
// Null with *error set when nothing or more than one object matches.
Object* resolve_path(Scene& scene, std::string_view path, std::string* error);

// A path that addresses each object alone, as `objects` prints it: the name when no other object
// bears it, else NAME#K, or #K by scene order for a name that no word can spell.
std::vector<std::string> unique_paths(const Scene& scene, std::span<Object* const> objects);

class Automation {
 public:
  // What the application does for the commands that change it.
  struct Hooks {
    std::function<Runtime&()> runtime;  // the runtime in force (changes on restart)
    std::function<void()> restart;      // quit and start again on the same data
    std::function<void()> frame;        // one frame (renders and presents in a window)
    std::function<bool()> interrupted;  // stop asked from outside (a signal); none when unset
  };

  // Longest wait and longest run of frames one command may ask for: one day of game time, and
  // ten million frames (about 46 hours at 60 a second). Anything longer is a mistake in a script.
  static constexpr double kMaxWaitSeconds = 86400;
  static constexpr long long kMaxFrames = 10'000'000;

  // One command as it runs: its words (the name first) and its line.
  struct Call;
  // One row of the command table.
  struct Command {
    std::string_view name;
    std::string_view args;      // as the usage line shows them
    std::size_t required_args;  // words needed after the name
    std::string_view help;      // one line
    bool (*run)(Call&);         // false when it printed an error
  };
  static std::span<const Command> commands();
  // The table, a line per command.
  static void print_help(std::ostream& out);

  Automation(Hooks hooks, std::ostream& out);

  // Runs one line; false when it was an error (already printed). Bytes that are not UTF-8 are
  // replaced with U+FFFD first, so names and typed texts are always valid text.
  bool run_line(const std::string& line, int line_number);
  // Runs a whole script, up to its end, `quit`, or an interruption; the number of errors.
  int run_script(std::istream& in);
  bool quit_requested() const { return quit_; }
  bool interrupted() const { return hooks_.interrupted && hooks_.interrupted(); }

 private:
  friend struct Call;
  bool run_words(const std::vector<std::string>& w, int line_number);
  void error(const std::string& text, int line_number);
  Runtime& rt() { return hooks_.runtime(); }

  Hooks hooks_;
  std::ostream& out_;
  bool quit_ = false;
};

}  // namespace dv
