#pragma once
// The runtime as behaviours see it: the services, the scene, time, and calls by name. Engine code
// (systems, the application, tests) holds the whole `Runtime`, which is this and more.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/bindings.h"
#include "platform/scene.h"
#include "platform/timers.h"

namespace dv {

class PreferenceStore;
class Log;
class Random;
class Device;
class Audio;
class Physics;
class Renderer;
class Input;
class Web;
class Navigation;
class AdsNetworks;
class ReviewService;
class CarEntryLink;

// Every service the runtime hands out. Unset ones are null backends owned by the runtime.
struct Services {
  PreferenceStore* store = nullptr;
  Log* log = nullptr;
  Random* random = nullptr;
  Device* device = nullptr;
  Audio* audio = nullptr;
  Physics* physics = nullptr;
  Renderer* renderer = nullptr;
  Input* input = nullptr;
  Web* web = nullptr;
  Navigation* navigation = nullptr;
  AdsNetworks* ads = nullptr;
  ReviewService* review = nullptr;
};

class GameRuntime {
 public:
  GameRuntime(const GameRuntime&) = delete;
  GameRuntime& operator=(const GameRuntime&) = delete;

  // Services.
  PreferenceStore& store() const { return *services_.store; }
  Log& log() const { return *services_.log; }
  Random& random() const { return *services_.random; }
  Device& device() const { return *services_.device; }
  Audio& audio() const { return *services_.audio; }
  Physics& physics() const { return *services_.physics; }
  Renderer& renderer() const { return *services_.renderer; }
  Input& input() const { return *services_.input; }
  Web& web() const { return *services_.web; }
  Navigation& navigation() const { return *services_.navigation; }
  AdsNetworks& ads() const { return *services_.ads; }
  ReviewService& review() const { return *services_.review; }
  // The game's side of car entry, for the vehicle package; null until set.
  CarEntryLink* car_entry_link() const { return car_entry_link_; }
  void set_car_entry_link(CarEntryLink* link) { car_entry_link_ = link; }

  // The scene; a load replaces it at the end of the frame.
  Scene& scene() const { return *scene_; }
  void load_scene(int index) { pending_scene_ = index; }
  bool scene_load_pending() const { return pending_scene_.has_value(); }

  // Time.
  Ticks now() const { return now_; }
  double time() const { return seconds_from_ticks(now_); }
  float delta_time() const { return delta_time_; }
  float fixed_delta_time() const { return static_cast<float>(seconds_from_ticks(kPhysicsStep)); }
  std::int64_t frame_count() const { return frame_count_; }
  void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }
  int target_frame_rate() const { return target_frame_rate_; }
  // A menu over the game (the pause menu) stops the game's time, as a full-screen ad does.
  void hold_for_menu(bool on) { menu_hold_ = on; }
  bool held_for_menu() const { return menu_hold_; }
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  // Calls a bound method; false (and an error line) when the object, class or name is unknown.
  bool call(const BoundCall& c) { return bindings_.call(c); }
  bool call(Behaviour& b, std::string_view method, const Arg& arg = {}) {
    return bindings_.call(b, method, arg);
  }

 protected:
  GameRuntime();
  ~GameRuntime();

  Services services_;
  CarEntryLink* car_entry_link_ = nullptr;
  std::unique_ptr<Scene> scene_;
  std::optional<int> pending_scene_;
  Bindings bindings_;
  Ticks now_ = 0;
  float delta_time_ = 0;
  std::int64_t frame_count_ = 0;
  int target_frame_rate_ = 60;
  bool quit_requested_ = false;
  bool menu_hold_ = false;
};

}  // namespace dv
