#pragma once
// A virtual X display for tests and benchmarks on machines without one: when DISPLAY is unset,
// starts Xvfb on a display number it picks itself, points DISPLAY at it, and stops it at the end.
#include <sys/types.h>

#include <string>

namespace dv::test {

class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay() { stop(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  // True when a display is there to use (already, or started now); *note says what happened.
  bool ensure(std::string* note);
  void stop();

 private:
  pid_t pid_ = -1;
};

}  // namespace dv::test
