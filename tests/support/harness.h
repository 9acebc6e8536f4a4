#pragma once
// A small runtime for tests: null backends, the game's class-wide values registered and reset,
// a scene built by a lambda, and exact frame steps (1/60 s).
#include <functional>

#include "engine/core/null_backends.h"
#include "platform/frame.h"

namespace dv::test {

class Harness {
 public:
  Harness();
  Runtime rt;

  MemoryStore& store() { return store_; }
  NullAudio& audio() { return audio_; }
  NullDevice& device() { return device_; }
  NullWeb& web() { return web_; }
  NullRenderer& renderer() { return renderer_; }
  Input& input() { return input_; }
  Log& log() { return log_; }
  Random& random() { return random_; }

  // Builds scene `index` with the builder and loads it now (creation calls included).
  Scene& build(std::function<void(Scene&)> builder, int index = 0);
  Scene& scene() { return rt.scene(); }
  void frames(int n) { rt.run_frames(n); }
  void seconds(double s) { rt.run_seconds(s); }
  // Texts of the error lines logged so far.
  std::vector<std::string> errors() const;

 private:
  MemoryStore store_;
  Log log_{false};
  Random random_{1};
  NullDevice device_;
  NullAudio audio_;
  NullRenderer renderer_;
  NullWeb web_{rt.results()};
  Input input_;
};

}  // namespace dv::test
