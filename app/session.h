#pragma once
// One run of the game: the backends chosen for this machine, the store and the runtime.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/frame.h"
#include "platform/log.h"
#include "platform/random.h"
#include "scenes/config.h"

namespace dv {

// The browser's single-thread build (for a page that is not cross-origin isolated) has none.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

struct AppOptions {
  bool headless = false;
  std::optional<std::filesystem::path> data_dir;
  std::uint64_t seed = 0;
  std::string system_language;
  std::string script;
  std::string screenshot;
  std::string config_dir;
  long long frames = -1;
  int width = 1280, height = 720;
  bool gles = false, fullscreen = false;
  bool ads = false;  // a scripted run with the simulated ads and the web, as in play
  // False: no thread of the game's own; the store writes at each commit and the navigation mesh
  // is built in slices between frames.
  bool threads = kHasThreads;
};

class Session {
 public:
  Session(const AppOptions& options, const Config& config);
  ~Session();
  // Reads every value open() takes from the configuration, so a bad one is found before the
  // store opens. Throws ConfigError.
  static void check_config(const Config& config);
  // Opens the store and the backends and loads the logo scene; false with *error on failure.
  // A bad configuration value throws ConfigError (check_config finds them all first).
  bool open(std::string* error);
  Runtime& runtime() { return *runtime_; }
  // One frame (events, frame, present); false when the window was closed.
  bool frame();
  // Sleeps to keep the target frame rate (window only).
  void pace();
  // Quit calls, the final commit, and everything closed.
  void close();

 private:
  struct Backends;
  const AppOptions& options_;
  const Config& config_;
  Log log_;
  Random random_;
  std::unique_ptr<Backends> backends_;
  std::unique_ptr<Runtime> runtime_;
  bool closed_ = false;
  std::int64_t next_frame_ns_ = 0;
  int trimmed_scene_ = -1;  // the scene after whose first frame the heap was last trimmed
};

}  // namespace dv
