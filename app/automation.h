#pragma once
// The automation: commands one a line, queries answered as one JSON object a line.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/frame.h"

namespace dv {

// Words split by spaces; texts in double quotes (with \" and \\) are one word.
// Returns false with *error set on an unclosed quote.
bool split_words(const std::string& line, std::vector<std::string>* words, std::string* error);

// A PATH: a unique object name, a "/"-separated path, or a behaviour class carried by one object.
// Null with *error set when nothing or more than one thing matches.
Object* resolve_path(Scene& scene, const std::string& path, std::string* error);

class Automation {
 public:
  // What the application does for the commands that change it.
  struct Hooks {
    std::function<Runtime&()> runtime;   // the runtime in force (changes on restart)
    std::function<void()> restart;       // quit and start again on the same data
    std::function<void()> frame;         // one frame (renders and presents in a window)
  };
  Automation(Hooks hooks, std::ostream& out);

  // Runs one line; false when it was an error (already printed).
  bool run_line(const std::string& line, int line_number);
  // Runs a whole script; the number of errors.
  int run_script(std::istream& in);
  bool quit_requested() const { return quit_; }

 private:
  bool run_words(const std::vector<std::string>& w, int line_number);
  void error(const std::string& text, int line_number);
  Runtime& rt() { return hooks_.runtime(); }

  Hooks hooks_;
  std::ostream& out_;
  bool quit_ = false;
};

}  // namespace dv
