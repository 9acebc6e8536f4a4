// The configuration: any bytes as one of config/'s files, then the start-up check that builds
// every scene from it. A bad file must end in a ConfigError (or a binding error) naming it, never
// in a crash, a hang, a huge allocation or another kind of exception.
//
// The first line picks the file when it is a comment naming one ("# city"); otherwise the first
// byte does.
#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <typeinfo>

#include "engine/core/null_backends.h"
#include "fuzz/fuzz_util.h"
#include "game/game.h"
#include "scenes/scenes.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  dv::fuzz::ScratchDir scratch{"config"};
  fs::path dir = scratch.path();
  std::vector<std::string> stems;
  std::map<std::string, std::string> originals;
  std::map<std::string, toml::table> tables;
  std::string replaced;  // the file the last input stood in for
};

Folder& folder() {
  static Folder f;
  static const bool filled = [] {
    for (auto& e : fs::directory_iterator(dv::Config::default_dir())) {
      if (e.path().extension() != ".toml") continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), {});
      std::string stem = e.path().stem().string();
      std::ofstream(f.dir / e.path().filename(), std::ios::binary) << text;
      f.tables[stem] = toml::parse(text);
      f.originals[stem] = std::move(text);
      f.stems.push_back(stem);
    }
    std::sort(f.stems.begin(), f.stems.end());
    if (f.stems.empty())
      dv::fuzz::fault("no configuration files in " + dv::Config::default_dir().string());
    return true;
  }();
  (void)filled;
  return f;
}

void write(const Folder& f, const std::string& stem, std::string_view text) {
  std::ofstream(f.dir / (stem + ".toml"), std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The start-up check of app/main.cpp: every scene built once in a scratch runtime.
void build_every_scene(const dv::Config& config) {
  dv::Log quiet(false);
  dv::Services s;
  s.log = &quiet;
  dv::Runtime scratch(s);
  register_game(scratch.class_values());
  scratch.class_values().reset_all();
  dv::register_scenes(scratch, config);
  for (int index : {dv::kLogoScene, dv::kStartMenuScene, dv::kCityScene})
    scratch.check_scene(index);
  config.get_string("app", "device.package_id");  // the session reads it too
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Folder& f = folder();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string stem = size ? f.stems[data[0] % f.stems.size()] : f.stems[0];
  if (text.substr(0, 2) == "# ") {
    const auto end = text.find('\n');
    std::string first(text.substr(2, end == std::string_view::npos ? end : end - 2));
    if (f.tables.count(first)) stem = first;
  }

  if (!f.replaced.empty() && f.replaced != stem) write(f, f.replaced, f.originals[f.replaced]);
  write(f, stem, text);
  f.replaced = stem;

  try {
    build_every_scene(dv::Config::load(f.dir));
  } catch (const dv::ConfigError&) {
  } catch (const std::exception& e) {
    // Binding errors are plain runtime errors and name what is missing; anything else is a fault.
    if (typeid(e) != typeid(std::runtime_error))
      dv::fuzz::fault(std::string(typeid(e).name()) + " from " + stem + ".toml: " + e.what());
  }
  return 0;
}
