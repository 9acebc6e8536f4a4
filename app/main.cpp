// drivolta: the game in a window, or headless frame by frame, with the automation.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "app/automation.h"
#include "app/session.h"
#include "game/game.h"
#include "platform/render.h"
#include "scenes/scenes.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

const char* kUsage =
    "usage: drivolta [options]\n"
    "  --headless              run without a window (fixed 1/60 s frames)\n"
    "  --script FILE|-         run automation commands from FILE or standard input\n"
    "  --screenshot FILE       save the last frame as PNG (after the script, or after 2 s)\n"
    "  --data-dir DIR          keep the saved game in DIR\n"
    "  --seed N                seed the random generator (a run repeats exactly)\n"
    "  --system-language CODE  stand in for the device's language (ru, en, ...)\n"
    "  --config-dir DIR        read the configuration from DIR\n"
    "  --frames N              headless without a script: run N frames, then quit\n"
    "  --width W --height H    window size (default 1280x720)\n"
    "  --gles                  OpenGL ES 3.0 instead of OpenGL 3.3\n"
    "  --fullscreen            start fullscreen (F11 toggles)\n";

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
    auto number = [&](long long* out) {
      std::string v;
      if (!value(&v)) return false;
      char* end = nullptr;
      *out = std::strtoll(v.c_str(), &end, 10);
      if (v.empty() || *end) {
        *err = a + ": not a number: " + v;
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
    } else if (a == "--script") {
      if (!value(&o->script)) return false;
    } else if (a == "--screenshot") {
      if (!value(&o->screenshot)) return false;
    } else if (a == "--data-dir") {
      std::string d;
      if (!value(&d)) return false;
      o->data_dir = d;
    } else if (a == "--config-dir") {
      std::string d;
      if (!value(&d)) return false;
      o->config_dir = d;
    } else if (a == "--system-language") {
      if (!value(&o->system_language)) return false;
    } else if (a == "--seed") {
      if (!number(&n)) return false;
      o->seed = static_cast<std::uint64_t>(n);
    } else if (a == "--frames") {
      if (!number(&n) || n < 0) return false;
      o->frames = n;
    } else if (a == "--width") {
      if (!number(&n) || n < 160) return false;
      o->width = static_cast<int>(n);
    } else if (a == "--height") {
      if (!number(&n) || n < 120) return false;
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

// Builds every scene once in a scratch runtime with stand-in backends, so a missing or
// malformed value in config/ (or a misspelt binding) stops the game at start, naming it, instead
// of when the player reaches that scene.
bool check_scenes(const dv::Config& config, std::string* error) {
  // The application's own values first: the session reads them only once the store is open.
  try {
    if (config.get_string("app", "device.package_id").empty())
      dv::Config::fail("app", "device.package_id",
                       "\"\" is empty: expected the store's package id");
  } catch (const dv::ConfigError& e) {
    *error = e.what();
    return false;
  }
  dv::Log quiet(false);
  dv::Services s;
  s.log = &quiet;
  dv::Runtime scratch(s);
  register_game(scratch.class_values());
  dv::register_scenes(scratch, config);
  for (int index : {dv::kLogoScene, dv::kStartMenuScene, dv::kCityScene}) {
    try {
      scratch.load_scene_now(index);
    } catch (const std::exception& e) {
      *error = "scene " + std::to_string(index) + ": " + e.what();
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  dv::AppOptions opts;
  std::string err;
  if (!parse_options(argc, argv, &opts, &err)) {
    std::fprintf(stderr, "drivolta: %s\n%s", err.empty() ? "bad option" : err.c_str(), kUsage);
    return 2;
  }
  if (!opts.seed) opts.seed = std::random_device{}();

  std::optional<dv::Config> config;
  try {
    config = dv::Config::load(opts.config_dir.empty() ? dv::Config::default_dir()
                                                      : std::filesystem::path(opts.config_dir));
  } catch (const dv::ConfigError& e) {
    std::fprintf(stderr, "drivolta: %s\n", e.what());
    return 2;
  }

  if (!check_scenes(*config, &err)) {
    std::fprintf(stderr, "drivolta: %s\n", err.c_str());
    return 2;
  }

  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);

  auto session = std::make_unique<dv::Session>(opts, *config);
  if (!session->open(&err)) {
    std::fprintf(stderr, "drivolta: %s\n", err.c_str());
    return 3;
  }

  int errors = 0;
  bool scripted = !opts.script.empty();
  if (scripted) {
    dv::Automation::Hooks hooks;
    hooks.runtime = [&]() -> dv::Runtime& { return session->runtime(); };
    hooks.frame = [&] {
      if (g_stop) session->runtime().request_quit();
      session->frame();
    };
    hooks.restart = [&] {
      session->close();
      session = std::make_unique<dv::Session>(opts, *config);
      if (!session->open(&err)) {
        std::fprintf(stderr, "drivolta: restart failed: %s\n", err.c_str());
        std::exit(3);
      }
    };
    dv::Automation automation(hooks, std::cout);
    if (opts.script == "-") {
      errors = automation.run_script(std::cin);
    } else {
      std::ifstream in(opts.script);
      if (!in) {
        std::fprintf(stderr, "drivolta: cannot read the script %s\n", opts.script.c_str());
        return 2;
      }
      errors = automation.run_script(in);
    }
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
  if (!opts.screenshot.empty() && !session->runtime().renderer().screenshot(opts.screenshot)) {
    std::fprintf(stderr, "drivolta: no screenshot: nothing is drawn headless\n");
    errors++;
  }
  session->close();
  return errors > 0 ? 1 : 0;
}
