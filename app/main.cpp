// drivolta: the game in a window, or headless frame by frame, with the automation.
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/automation.h"
#ifdef __EMSCRIPTEN__
#include "app/browser.h"
#endif
#include "app/session.h"
#include "engine/store/sqlite_store.h"
#include "game/game.h"
#include "platform/render.h"
#include "scenes/scenes.h"

namespace {

// The signal that asked the game to stop (SIGINT, SIGTERM or SIGHUP), or 0.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int sig) { g_stop = sig; }

// Caught from the first instant, so a stop that comes while the configuration is still being read
// ends the game by its exit status like any other. Without SA_RESTART, so a script read from a
// pipe that blocks is cut short by the signal too. Set before the window opens: SDL leaves
// handlers it finds in place. A hang-up that was ignored when the game started (nohup) stays so.
void catch_stop_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  struct sigaction hup {};
  if (sigaction(SIGHUP, nullptr, &hup) == 0 && hup.sa_handler != SIG_IGN)
    sigaction(SIGHUP, &sa, nullptr);
}

constexpr long long kMaxFrames = dv::Automation::kMaxFrames;
constexpr long long kMinWidth = 320, kMinHeight = 240, kMaxSide = 16384;

const char* kUsage =
    "usage: drivolta [options]\n"
    "  --headless              run without a window (fixed 1/60 s frames)\n"
    "  --script FILE|-         run automation commands from FILE or standard input\n"
    "  --script-help           list the automation commands and exit\n"
    "  --screenshot FILE       save the last frame as PNG (after the script, or after 2 s)\n"
    "  --data-dir DIR          keep the saved game in DIR\n"
    "  --seed N                seed the random generator (a run repeats exactly)\n"
    "  --system-language CODE  stand in for the device's language (ru, en, ...)\n"
    "  --config-dir DIR        read the configuration from DIR\n"
    "  --ads                   with --script: the simulated ads networks and the web as in play\n"
    "                          (scripts otherwise run with stand-ins that show nothing and no web)\n"
    "  --frames N              headless without a script: run N frames (at most 10000000), then "
    "quit\n"
    "  --width W --height H    window size (default 1280x720, at least 320x240, at most 16384)\n"
    "  --gles                  OpenGL ES 3.0 instead of OpenGL 3.3\n"
    "  --fullscreen            start fullscreen (F11 toggles)\n";

// Every refusal names the option, the value given and why: "--width 10: at least 320".
bool parse_options(int argc, char** argv, dv::AppOptions* o, std::string* err) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *err = a + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    // A whole number in [lo, hi].
    auto number = [&](long long* out, long long lo, long long hi) {
      std::string v;
      if (!value(&v)) return false;
      auto r = std::from_chars(v.data(), v.data() + v.size(), *out);
      bool whole = !v.empty() && r.ptr == v.data() + v.size();
      if (whole && r.ec == std::errc::result_out_of_range) {
        *err = a + " " + v + ": " +
               (v[0] == '-' ? "at least " + std::to_string(lo) : "at most " + std::to_string(hi));
        return false;
      }
      if (!whole || r.ec != std::errc()) {
        *err = a + " " + v + ": not a whole number";
        return false;
      }
      if (*out < lo || *out > hi) {
        *err = a + " " + v + ": " +
               (*out < lo ? "at least " + std::to_string(lo) : "at most " + std::to_string(hi));
        return false;
      }
      return true;
    };
    long long n = 0;
    if (a == "--headless") {
      o->headless = true;
    } else if (a == "--gles") {
      o->gles = true;
    } else if (a == "--fullscreen") {
      o->fullscreen = true;
    } else if (a == "--ads") {
      o->ads = true;
    } else if (a == "--script") {
      if (!value(&o->script)) return false;
      if (o->script.empty()) {
        *err = "--script: needs a file name, or - for standard input";
        return false;
      }
    } else if (a == "--script-help") {
      dv::Automation::print_help(std::cout);
      std::exit(0);
    } else if (a == "--screenshot") {
      if (!value(&o->screenshot)) return false;
    } else if (a == "--data-dir") {
      std::string d;
      if (!value(&d)) return false;
      if (d.empty()) {
        *err = "--data-dir: needs a folder name";
        return false;
      }
      o->data_dir = d;
    } else if (a == "--config-dir") {
      std::string d;
      if (!value(&d)) return false;
      if (d.empty()) {
        *err = "--config-dir: needs a folder name";
        return false;
      }
      o->config_dir = d;
    } else if (a == "--system-language") {
      if (!value(&o->system_language)) return false;
    } else if (a == "--seed") {
      if (!number(&n, 0, std::numeric_limits<long long>::max())) return false;
      o->seed = static_cast<std::uint64_t>(n);
    } else if (a == "--frames") {
      if (!number(&n, 0, kMaxFrames)) return false;
      o->frames = n;
    } else if (a == "--width") {
      if (!number(&n, kMinWidth, kMaxSide)) return false;
      o->width = static_cast<int>(n);
    } else if (a == "--height") {
      if (!number(&n, kMinHeight, kMaxSide)) return false;
      o->height = static_cast<int>(n);
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else {
      *err = "unknown option " + a;
      return false;
    }
  }
  return true;
}

// Opens the script before anything else starts, so a wrong name touches no saved game.
bool open_script(const std::string& name, std::ifstream* in, std::string* err) {
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) {
    *err = "--script " + name + ": a folder, not a file";
    return false;
  }
  in->open(name);
  if (!*in) {
    *err = "--script " + name + ": cannot be read";
    return false;
  }
  return true;
}

// Builds every scene once in a scratch runtime with stand-in backends, so a missing or
// malformed value in config/, a misspelt binding, an unset required reference or an empty pick
// list stops the game at start, naming it, instead of when the player reaches that scene. The
// build is for checking only: no behaviour runs, so nothing the game starts happens twice.
bool check_scenes(const dv::Config& config, bool scenes, std::string* error) {
  // The application's own values first: the session reads them only once the store is open.
  try {
    if (config.get_string("app", "device.package_id").empty())
      dv::Config::fail("app", "device.package_id",
                       "\"\" is empty: expected the store's package id");
    dv::Session::check_config(config);
  } catch (const dv::ConfigError& e) {
    *error = e.in(config.dir());
    return false;
  }
  if (!scenes) return true;
  dv::Log quiet(false);
  dv::Services s;
  s.log = &quiet;
  dv::Runtime scratch(s);
  register_game(scratch.class_values());
  dv::register_scenes(scratch, config);
  for (int index : {dv::kLogoScene, dv::kStartMenuScene, dv::kCityScene}) {
    try {
      scratch.check_scene(index);
    } catch (const dv::ConfigError& e) {
      *error = "scene " + std::to_string(index) + ": " + e.in(config.dir());
      return false;
    } catch (const std::exception& e) {
      *error = "scene " + std::to_string(index) + ": " + e.what();
      return false;
    }
  }
  return true;
}

// The scenes' check passed once for these very configuration files and this very build is kept
// beside the saved game, so the next start skips it (a third of the start): the key names the
// files' sum and the executable's size and time. Without an executable to name, every start checks.
std::string scene_check_key(const dv::Config& config) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  std::error_code ec;
  const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) return {};
  const auto size = std::filesystem::file_size(exe, ec);
  if (ec) return {};
  const auto time = std::filesystem::last_write_time(exe, ec);
  if (ec) return {};
  char key[96];
  std::snprintf(key, sizeof key, "%016llx %llx %llx\n",
                static_cast<unsigned long long>(config.digest()),
                static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(time.time_since_epoch().count()));
  return key;
#else
  (void)config;
  return {};
#endif
}

constexpr const char* kSceneCheckFile = "scenes_checked";

bool scene_check_kept(const std::filesystem::path& dir, const std::string& key) {
  if (key.empty() || dir.empty()) return false;
  std::ifstream in(dir / kSceneCheckFile, std::ios::binary);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return kept == key;
}

// Written whole under another name first, so a start cut short leaves no half key.
void keep_scene_check(const std::filesystem::path& dir, const std::string& key) {
  if (key.empty() || dir.empty()) return;
  const auto file = dir / kSceneCheckFile;
  const auto part = dir / (std::string(kSceneCheckFile) + ".new");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << key;
    if (!out.flush()) return;
  }
  std::error_code ec;
  std::filesystem::rename(part, file, ec);
  if (ec) std::filesystem::remove(part, ec);
}

// Opens a session; a configuration error exits 2, any other failure (the store, the data folder) 3.
std::unique_ptr<dv::Session> open_session(const dv::AppOptions& opts, const dv::Config& config,
                                          const char* what) {
  auto session = std::make_unique<dv::Session>(opts, config);
  std::string err;
  int status = 3;
  try {
    if (session->open(&err)) return session;
  } catch (const dv::ConfigError& e) {
    err = e.in(config.dir());
    status = 2;
  }
  session.reset();  // what did open is closed as it would be
  std::fprintf(stderr, "drivolta: %s%s\n", what, err.c_str());
  std::exit(status);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Every thread that allocates (the GL driver's rasterizers among them) would get an arena of
  // its own, each keeping what it freed: two hold the game's little traffic between threads.
  mallopt(M_ARENA_MAX, 2);
#endif
  catch_stop_signals();
  dv::AppOptions opts;
  std::string err;
  if (!parse_options(argc, argv, &opts, &err)) {
    std::fprintf(stderr, "drivolta: %s\n%s", err.c_str(), kUsage);
    return 2;
  }
  if (!opts.seed) opts.seed = std::random_device{}();

  std::ifstream script_file;
  if (!opts.script.empty() && opts.script != "-" && !open_script(opts.script, &script_file, &err)) {
    std::fprintf(stderr, "drivolta: %s\n", err.c_str());
    return 2;
  }

  std::optional<dv::Config> config;
  try {
    config = dv::Config::load(opts.config_dir.empty() ? dv::Config::default_dir()
                                                      : std::filesystem::path(opts.config_dir));
  } catch (const dv::ConfigError& e) {
    // A stop signal cuts a read short: that is the stop, not a bad file.
    if (g_stop) return 128 + g_stop;
    std::fprintf(stderr, "drivolta: %s\n", e.what());
    return 2;
  }

  const std::filesystem::path data_dir =
      opts.data_dir ? *opts.data_dir : dv::SqliteStore::default_data_dir();
  const std::string check_key = scene_check_key(*config);
  const bool checked = scene_check_kept(data_dir, check_key);
  if (!check_scenes(*config, !checked, &err)) {
    std::fprintf(stderr, "drivolta: %s\n", err.c_str());
    return 2;
  }

  // Stopped before the store opens: nothing was written, and nothing is.
  if (g_stop) return 128 + g_stop;
#ifdef __EMSCRIPTEN__
  // In a page the game runs on between the browser's frames, after main has returned; a script
  // comes a line at a time through the page's automation channel.
  return dv::run_in_browser(opts, std::move(*config));
#endif
  auto session = open_session(opts, *config, "");
  if (!checked) keep_scene_check(data_dir, check_key);

  int errors = 0;
  bool scripted = !opts.script.empty();
  if (scripted) {
    dv::Automation::Hooks hooks;
    hooks.runtime = [&]() -> dv::Runtime& { return session->runtime(); };
    hooks.frame = [&] { session->frame(); };
    hooks.interrupted = [] { return g_stop != 0; };
    hooks.restart = [&] {
      session->close();
      session.reset();
      session = open_session(opts, *config, "restart failed: ");
    };
    dv::Automation automation(hooks, std::cout);
    errors = automation.run_script(opts.script == "-" ? std::cin : script_file);
  } else {
    // Play until the window closes (or, headless, for --frames frames or until a signal).
    long long n = 0;
    long long limit = opts.frames >= 0 ? opts.frames : (!opts.screenshot.empty() ? 120 : -1);
    while (!g_stop && !session->runtime().quit_requested() && (limit < 0 || n < limit)) {
      if (!session->frame()) break;
      ++n;
      session->pace();
    }
  }
  if (g_stop) {
    // Stopped from outside: the game quits as it would (and saves), and says why it ended.
    int sig = g_stop;
    session->close();
    return 128 + sig;
  }
  if (!opts.screenshot.empty() && !session->runtime().renderer().screenshot(opts.screenshot)) {
    std::fprintf(stderr, "drivolta: no screenshot: nothing is drawn headless\n");
    errors++;
  }
  session->close();
  return errors > 0 ? 1 : 0;
}
