// The automation: any text as a script, line by line, against a headless runtime with the real
// scenes and physics, as `drivolta --headless --script` runs it. Every line it prints must be one
// JSON object. A script gets a budget of work (frames, scene loads, restarts) so that long waits
// and repeated loads of the city cannot stall the run.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/automation.h"
#include "engine/core/null_backends.h"
#include "fuzz/fuzz_util.h"
#include "game/game.h"
#include "scenes/scenes.h"
#ifdef DV_HAS_PHYSICS
#include "engine/physics/bullet_physics.h"
#include "engine/physics/vehicle_system.h"
#endif

namespace {

constexpr int kMaxLines = 64;
constexpr int kBudget = 60;  // a frame costs 1, a frame that loads a scene 15, a restart 10

const dv::Config& config() {
  static const dv::Config c = dv::Config::load(dv::Config::default_dir());
  return c;
}

// One session's worth of backends and runtime, started at the logo like the game.
struct World {
  dv::MemoryStore store;
  dv::Log log{false};
  dv::Random random{1};
  std::unique_ptr<dv::Runtime> rt;
#ifdef DV_HAS_PHYSICS
  std::unique_ptr<dv::VehicleSystem> vehicles;
  std::unique_ptr<dv::BulletPhysics> physics;
#endif

  World() {
    dv::Services s;
    s.store = &store;
    s.log = &log;
    s.random = &random;
    rt = std::make_unique<dv::Runtime>(s);
#ifdef DV_HAS_PHYSICS
    // As in a session: the cars' drive before the physics.
    vehicles = std::make_unique<dv::VehicleSystem>(*rt);
    physics = std::make_unique<dv::BulletPhysics>(*rt);
    rt->use({.physics = physics.get()});
#endif
    register_game(rt->class_values());
    rt->class_values().reset_all();
    dv::register_scenes(*rt, config());
    rt->load_scene_now(dv::kLogoScene);
  }
  ~World() {
    rt->application_quit();
#ifdef DV_HAS_PHYSICS
    physics.reset();  // leaves the runtime first, as in a session
    vehicles.reset();
#endif
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string script;
  int lines = 0;
  for (std::size_t i = 0; i < text.size() && lines < kMaxLines; ++i) {
    script += text[i];
    if (text[i] == '\n') ++lines;
  }

  auto world = std::make_unique<World>();
  int spent = 0;
  dv::Automation::Hooks hooks;
  hooks.runtime = [&]() -> dv::Runtime& { return *world->rt; };
  hooks.frame = [&] {
    spent += world->rt->scene_load_pending() ? 15 : 1;
    // Out of budget: the run ends as when the game is asked to quit.
    if (spent > kBudget)
      world->rt->request_quit();
    else
      world->rt->frame();
  };
  hooks.restart = [&] {
    world.reset();
    spent += 10;
    world = std::make_unique<World>();
    if (spent > kBudget) world->rt->request_quit();
  };
  std::ostringstream out;
  dv::Automation automation(hooks, out);
  std::istringstream in(script);
  automation.run_script(in);

  std::istringstream printed(out.str());
  std::string line;
  while (std::getline(printed, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object())
      dv::fuzz::fault("printed a line that is not JSON: " + line);
  }
  return 0;
}
