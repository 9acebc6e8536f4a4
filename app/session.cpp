#include "app/session.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/core/null_backends.h"
#include "engine/store/sqlite_store.h"
#include "game/game.h"
#include "scenes/scenes.h"

#ifdef DV_HAS_PHYSICS
#include "engine/physics/bullet_physics.h"
#include "engine/physics/vehicle_system.h"
#endif
#ifdef DV_HAS_NAVIGATION
#include "engine/navigation/recast_navigation.h"
#endif
#include "engine/core/desktop_review.h"
#ifdef DV_HAS_DEVICE
#include "engine/device/desktop_device.h"
#endif
#ifdef DV_HAS_WINDOW
#include "engine/window/window_app.h"
#endif

namespace dv {

namespace {

[[maybe_unused]] std::int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

[[maybe_unused]] std::string system_language_code(const std::string& override_code) {
  if (!override_code.empty()) return override_code;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var);
        v && *v && std::string(v) != "C" && std::string(v) != "POSIX")
      return v;
  return "en";
}

}  // namespace

struct Session::Backends {
  std::unique_ptr<SqliteStore> store;
  std::unique_ptr<DesktopReview> review;
#ifdef DV_HAS_DEVICE
  std::unique_ptr<DesktopDevice> device;
#else
  NullDevice device;
#endif
#ifdef DV_HAS_PHYSICS
  std::unique_ptr<VehicleSystem> vehicles;
  std::unique_ptr<BulletPhysics> physics;
#endif
#ifdef DV_HAS_NAVIGATION
  std::unique_ptr<RecastNavigation> navigation;
#endif
#ifdef DV_HAS_WINDOW
  std::unique_ptr<WindowApp> window;
#endif
};

Session::Session(const AppOptions& options, const Config& config)
    : options_(options), config_(config), random_(options.seed) {}

Session::~Session() { close(); }

bool Session::open(std::string* error) {
  try {
    return open_backends(error);
  } catch (const ConfigError& e) {
    *error = e.what();
    return false;
  }
}

bool Session::open_backends(std::string* error) {
  backends_ = std::make_unique<Backends>();
  auto& b = *backends_;
  std::filesystem::path dir =
      options_.data_dir ? *options_.data_dir : SqliteStore::default_data_dir();
  b.store = SqliteStore::open(dir, log_, error);
  if (!b.store) return false;

  Services s;
  s.store = b.store.get();
  s.log = &log_;
  s.random = &random_;
#ifdef DV_HAS_DEVICE
  b.device = std::make_unique<DesktopDevice>(
      options_.system_language.empty() ? std::string() : language_name(options_.system_language),
      config_.get_string("app", "device.package_id"));
  s.device = b.device.get();
#else
  b.device.language = language_name(system_language_code(options_.system_language));
  b.device.package = config_.get_string("app", "device.package_id");
  s.device = &b.device;
#endif
  runtime_ = std::make_unique<Runtime>(s);
  Runtime& rt = *runtime_;
  b.review = std::make_unique<DesktopReview>(rt, dir);
  rt.use({.review = b.review.get()});

#ifdef DV_HAS_PHYSICS
  // The cars' drive before the physics, so each step drives on that step's intent.
  b.vehicles = std::make_unique<VehicleSystem>(rt);
  b.physics = std::make_unique<BulletPhysics>(rt);
  rt.use({.physics = b.physics.get()});
#endif

  bool windowed = false;
#ifdef DV_HAS_WINDOW
  if (!options_.headless) {
    WindowOptions w;
    w.width = options_.width;
    w.height = options_.height;
    w.gles = options_.gles;
    w.fullscreen = options_.fullscreen;
    std::string werr;
    b.window = WindowApp::open(w, rt, log_, &werr);
    if (b.window) {
      windowed = true;
    } else {
      std::fprintf(stderr, "drivolta: no window (%s); running headless\n", werr.c_str());
    }
  }
#endif
  // Scripts and headless runs step a fixed 1/60 s; play in a window follows the real clock.
  const bool real_clock = windowed && options_.script.empty();
  rt.use_real_clock(real_clock);

#ifdef DV_HAS_NAVIGATION
  // The mesh is kept beside the saved game and built in the background. On the fixed clock the
  // first agent or query waits for it, so a script's frames do not depend on the machine's speed.
  NavigationSettings nav;
  nav.wait_when_asked = !real_clock;
  b.navigation = std::make_unique<RecastNavigation>(rt, dir, nav);
  rt.use({.navigation = b.navigation.get()});
#endif

  register_game(rt.class_values());
  rt.class_values().reset_all();
  register_scenes(rt, config_);
  try {
    rt.load_scene_now(kLogoScene);
  } catch (const std::exception& e) {
    *error = std::string("the logo scene cannot be built: ") + e.what();
    return false;
  }
  return true;
}

bool Session::frame() {
#ifdef DV_HAS_WINDOW
  if (backends_->window && !backends_->window->pump_events()) {
    runtime_->request_quit();
    return false;
  }
#endif
  runtime_->frame();
#ifdef DV_HAS_WINDOW
  if (backends_->window) backends_->window->present();
#endif
  return true;
}

void Session::pace() {
#ifdef DV_HAS_WINDOW
  if (!backends_->window) return;
  std::int64_t period = 1'000'000'000 / std::max(1, runtime_->target_frame_rate());
  std::int64_t now = steady_ns();
  if (next_frame_ns_ == 0 || now - next_frame_ns_ > period) next_frame_ns_ = now;
  next_frame_ns_ += period;
  if (next_frame_ns_ > now)
    std::this_thread::sleep_for(std::chrono::nanoseconds(next_frame_ns_ - now));
#endif
}

void Session::close() {
  if (closed_ || !runtime_) return;
  closed_ = true;
  runtime_->application_quit();
  // Physics and navigation leave the runtime as they go, so they go first; the window's systems go
  // after the runtime, which tells them of the scene's end; the store closes last.
#ifdef DV_HAS_PHYSICS
  backends_->physics.reset();
  backends_->vehicles.reset();
#endif
#ifdef DV_HAS_NAVIGATION
  backends_->navigation.reset();
#endif
  runtime_.reset();
  backends_.reset();  // the store's last frame is written as it closes
}

}  // namespace dv
