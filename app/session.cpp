#include "app/session.h"

#include <chrono>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdlib>
#include <thread>

#include "engine/ads/simulated_ads.h"
#include "engine/core/animation_system.h"
#include "engine/core/controls_file.h"
#include "engine/core/null_backends.h"
#include "engine/store/sqlite_store.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/fetch_web.h"
#else
#include "engine/web/curl_web.h"
#endif
#include "game/game.h"
#include "game/play/pref_keys.h"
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

#ifdef __EMSCRIPTEN__
using WebClient = FetchWeb;
using WebClientSettings = FetchWebSettings;
#else
using WebClient = CurlWeb;
using WebClientSettings = CurlWebSettings;
#endif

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

SimulatedNetworkSettings network_settings(const Config& c, const std::string& name) {
  const std::string k = "simulation." + name + ".";
  SimulatedNetworkSettings n;
  n.fill_rate = c.get_float("ads", k + "fill_rate", ranges::kUnit);
  n.load_delay = c.get_float("ads", k + "load_delay", {0, 60});
  n.show_failure_rate = c.get_float("ads", k + "show_failure_rate", ranges::kUnit);
  if (c.has("ads", k + "init_failure_rate"))
    n.init_failure_rate = c.get_float("ads", k + "init_failure_rate", ranges::kUnit);
  return n;
}

SimulatedAdsSettings ads_settings(const Config& c) {
  SimulatedAdsSettings s;
  s.video = network_settings(c, "video");
  s.international = network_settings(c, "international");
  s.russian_market = network_settings(c, "russian_market");
  s.rewarded_placements = {c.get_string("ads", "video.rewarded")};
  s.close_after = c.get_float("ads", "simulation.close_after", {0, 60});
  s.video_length = c.get_float("ads", "simulation.video_length", {1, 120});
  s.seed = static_cast<std::uint64_t>(c.get_int("ads", "simulation.seed", {0, 1'000'000'000}));
  return s;
}

WebClientSettings web_settings(const Config& c) {
  WebClientSettings w;
  w.connect_timeout = c.get_float("ads", "web.connect_timeout", {0.1, 60});
  w.ca_file = c.get_string("ads", "web.ca_file");
  return w;
}

}  // namespace

struct Session::Backends {
  std::unique_ptr<SqliteStore> store;
  std::unique_ptr<AnimationSystem> animation;
  std::unique_ptr<ControlsFile> controls;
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
  std::unique_ptr<WebClient> web;
  std::unique_ptr<SimulatedAds> ads;
};

Session::Session(const AppOptions& options, const Config& config)
    : options_(options), config_(config), random_(options.seed) {}

Session::~Session() { close(); }

void Session::check_config(const Config& config) {
  config.get_string("app", "device.package_id");
  web_settings(config);
  ads_settings(config);
}

bool Session::open(std::string* error) {
  backends_ = std::make_unique<Backends>();
  auto& b = *backends_;
  std::filesystem::path dir =
      options_.data_dir ? *options_.data_dir : SqliteStore::default_data_dir();
  b.store = SqliteStore::open(dir, log_, error, options_.threads);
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
  b.animation = std::make_unique<AnimationSystem>(rt);
  b.controls = std::make_unique<ControlsFile>(rt, dir);  // the player's keys, beside the store
  // Scripts run on stand-ins that show no ads and reach no network, so they repeat exactly;
  // play, and scripts that ask, get the simulated networks and the real web.
  WebClientSettings web = web_settings(config_);
  SimulatedAdsSettings ads = ads_settings(config_);
  // The ads speak the game's language.
  ads.russian_texts = [&store = *b.store] {
    return store.has_key(keys::language.name) && store.get_float(keys::language.name) == 1.0f;
  };
  if (options_.script.empty() || options_.ads) {
    b.web = std::make_unique<WebClient>(rt, std::move(web));
    b.ads = std::make_unique<SimulatedAds>(rt, std::move(ads));
    rt.use({.web = b.web.get(), .ads = b.ads.get()});
  }
  b.review = std::make_unique<DesktopReview>(rt, dir);
  rt.use({.review = b.review.get()});

#ifdef DV_HAS_PHYSICS
  // Their phases put the cars' drive before the physics in each step, whatever the order here.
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
#ifdef __EMSCRIPTEN__
  // A page's main thread never waits for the building worker, which needs the main thread for its
  // file writes: the mesh comes when it is ready, on either clock.
  nav.wait_when_asked = false;
#endif
  nav.threads = options_.threads;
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
#ifdef __GLIBC__
  // A scene's build frees its scratch all over the heap, and the allocator keeps those pages:
  // handed back once the new scene has run its first frame (some milliseconds, once a load).
  if (runtime_->scene().index() != trimmed_scene_) {
    trimmed_scene_ = runtime_->scene().index();
    malloc_trim(0);
  }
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
  // The web's worker posts to the runtime's queue, so it stops first.
  backends_->web.reset();
  backends_->ads.reset();
  runtime_.reset();
  backends_.reset();  // the store's last frame is written as it closes
}

}  // namespace dv
