#pragma once
// Frame services: behaviours and their engine calls, the systems that follow the scene, and the
// runtime that drives the frames and hands out the services. Timers, bindings, class-wide values,
// the service results queue and the face behaviours see live in headers of their own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bindings.h"
#include "platform/class_values.h"
#include "platform/game_runtime.h"
#include "platform/scene.h"
#include "platform/service_queue.h"
#include "platform/timers.h"

namespace dv {

class Collider;
struct Collision;
class FieldTable;

// ---- Behaviours ---------------------------------------------------------------------------

class Behaviour : public Component {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour& o) : Component(o) {}
  ~Behaviour() override;

  // Engine calls. Only active, enabled behaviours get them.
  virtual void on_create() {}  // creation
  virtual void on_start() {}   // first frame
  // A behaviour that does not override one of these is told so by the call itself, and the
  // runtime stops making it.
  virtual void on_update() { idle_ |= kIdleUpdate; }       // every frame
  virtual void on_fixed_update() { idle_ |= kIdleFixed; }  // every physics step
  virtual void on_late_update() { idle_ |= kIdleLate; }    // after all frame calls
  // Every frame while the game's time stands still (a menu or an ad over it), in place of the
  // calls above: what covers the game takes its keys here.
  virtual void on_paused_update() { idle_ |= kIdlePaused; }
  virtual void on_trigger_enter(Collider&) {}
  virtual void on_trigger_stay(Collider&) {}
  virtual void on_trigger_exit(Collider&) {}
  virtual void on_collision_enter(const Collision&) {}
  virtual void on_application_quit() {}
  // Registers the routines and button-bindable methods by their exact names.
  virtual void bind(BindingTable&) {}

  // Starts a routine by its exact name; an unknown name is logged as an error.
  bool start_routine(std::string_view name);
  void stop_all_routines();
  // Calls a bound method (no argument) by exact name after a delay in seconds.
  void invoke(std::string_view method, float delay);
  bool has_routines() const { return !routine_ids_.empty(); }

  // Services, through the runtime.
  PreferenceStore& store() const;
  Log& log() const;
  Random& random() const;
  float delta_time() const;
  double time() const;

  bool created() const { return created_; }
  bool started() const { return started_; }

 private:
  friend class Runtime;
  friend class Timers;
  bool created_ = false;
  bool started_ = false;
  bool queued_start_ = false;
  static constexpr std::uint8_t kIdleUpdate = 1, kIdleFixed = 2, kIdleLate = 4, kIdlePaused = 8;
  std::uint8_t idle_ = 0;  // the every-frame calls this class leaves empty
  std::size_t slot_ = 0;   // index in the runtime's creation-order list
  std::vector<std::uint64_t> routine_ids_;
};

// ---- Engine systems (backends that follow the scene) --------------------------------------

// Where a system stands in every step of the frame. Each call (the physics step, the late work,
// the overlay, the render, and the notices of components, activation and a scene's end) reaches
// the systems in this order, and within one phase in the order they were added, so the order
// is the engine's, whatever order the application makes its backends in.
enum class SystemPhase : std::uint8_t {
  animation,   // figures posed from the after-frame calls, before the cameras follow them
  services,    // the web and the ad networks: the overlay's own time, a scene's end
  drive,       // the cars' intent into the wheels before the bodies step; the cars' cameras
  simulation,  // the bodies stepped, then trigger and collision notices
  render,      // the world: what moved gathered after the frame, then drawn
  ui,          // the widgets, drawn over the world
  audio,       // the listener and the players, after the cameras moved
  navigation,  // the agents, on the bodies as the step left them
};
inline constexpr SystemPhase kSystemPhases[] = {
    SystemPhase::animation, SystemPhase::services, SystemPhase::drive, SystemPhase::simulation,
    SystemPhase::render,    SystemPhase::ui,       SystemPhase::audio, SystemPhase::navigation};
std::string_view phase_name(SystemPhase phase);

class System {
 public:
  virtual ~System() = default;
  virtual void component_added(Component&) {}
  // Before the component is destroyed; no notices are sent for it afterwards.
  virtual void component_removed(Component&) {}
  // An object's active state in the tree changed (it and its descendants).
  virtual void active_changed(Object&) {}
  // Once per physics step, after the physics-step calls.
  virtual void physics_step(float) {}
  // Every frame after the frame calls (cameras, players, listeners).
  virtual void late_frame(float) {}
  // Every frame, paused or not, before the render, with the clock's step: what covers the game
  // (a full-screen ad) keeps its own time here while the game's stands still.
  virtual void overlay_frame(float) {}
  virtual void render() {}
  virtual void scene_unloading(Scene&) {}
};

// A system's place in a runtime, for as long as this handle lives. It may outlive the runtime.
class SystemRegistration {
 public:
  SystemRegistration() = default;
  SystemRegistration(SystemRegistration&& o) noexcept;
  SystemRegistration& operator=(SystemRegistration&& o) noexcept;
  ~SystemRegistration() { reset(); }
  // Takes the system off its runtime now.
  void reset();
  explicit operator bool() const { return system_ != nullptr; }

 private:
  friend class Runtime;
  SystemRegistration(std::weak_ptr<Runtime*> runtime, System* system)
      : runtime_(std::move(runtime)), system_(system) {}
  std::weak_ptr<Runtime*> runtime_;
  System* system_ = nullptr;
};

// ---- The runtime ----------------------------------------------------------------------------

using SceneBuilder = std::function<void(Scene&)>;

class Runtime : public GameRuntime {
 public:
  explicit Runtime(Services services = {});
  ~Runtime();

  // Puts in the backends that are set in `s`; the others stay as they are.
  void use(const Services& s);
  // Where backends post the results of their worker threads (handed out at step 0).
  ServiceQueue& results() { return results_; }
  ClassValues& class_values() { return class_values_; }
  // Systems are called in the order of their phases, and within one in the order they were
  // added, until their registration ends.
  [[nodiscard]] SystemRegistration add_system(System& system, SystemPhase phase);
  // The phases of the systems in the order they are called.
  const std::vector<SystemPhase>& system_phases() const { return phases_; }

  // Scenes by index. An index with no builder loads as an empty scene.
  void register_scene(int index, SceneBuilder builder);
  // Replaces the scene now; for start-up and tests, never from inside a frame call.
  void load_scene_now(int index);
  bool has_scene(int index) const { return builders_.contains(index); }

  // One frame of `step` ticks of game time, or the clock's step when none is given.
  void frame();
  void frame(Ticks step);
  void run_frames(int n);
  // Frames until this much clock time has passed (game time too, unless paused meanwhile).
  void run_seconds(double s);
  // Clock time of every frame so far, paused ones included.
  Ticks clock_now() const { return clock_now_; }
  // While paused (a full-screen ad covers the game, or the game holds itself for a menu) game
  // time stands still: no service results, first-frame, physics, frame, timer or after-frame
  // work; the behaviours' paused calls, the systems' overlay work, the render and the commit go
  // on, and the UI takes clicks as ever. A pending scene load still happens.
  void set_paused(bool on) { paused_ = on; }
  bool paused() const { return paused_ || held_for_menu(); }
  // Fixed step (headless, tests) or the real clock (the window).
  void set_fixed_step(Ticks step) { fixed_step_ = step; }
  void use_real_clock(bool on) { real_clock_ = on; }
  // At most this many physics steps in one frame, so a slow frame cannot snowball.
  void set_max_physics_steps(int n) { max_physics_steps_ = n; }
  bool in_physics_step() const { return in_physics_step_; }

  // The application is ending: quit calls for every active behaviour, then the final commit.
  void application_quit();

  // Names.
  Bindings& bindings() { return bindings_; }
  const BindingTable& bindings(const Behaviour& b) { return bindings_.table(b); }
  Behaviour* behaviour_of(const Object& obj, std::string_view class_name) const {
    return Bindings::behaviour_of(obj, class_name);
  }
  void check_binding(const BoundCall& c) { bindings_.check(c); }

  // Field tables (platform/fields.h), one per class name, cached like the bindings.
  const FieldTable& fields(const Component& c);
  // Throws std::runtime_error naming the object's path, the class and the field of a required
  // reference left unset or a pick list left empty; every scene load runs it after building.
  void check_fields();
  // A field of the first component on the object whose table lists it, as JSON text.
  std::optional<std::string> field_json(const Object& obj, std::string_view field);
  // Builds a scene for checking only: its objects are built, fields set, bindings and field
  // tables checked, and no behaviour gets any call (creation, first frame or other). The scene
  // stays loaded, inert, until the next load.
  void check_scene(int index);

  // Notices, delivered by the physics backend after a step (or by hand in tests). A side that
  // is removed or marked for removal, or whose behaviour is, gets none and is spoken of in none.
  enum class Notice { trigger_enter, trigger_stay, trigger_exit };
  void send_trigger(Object& to, Notice notice, Collider& other);
  void send_collision(Object& to, const Collision& collision);

  Timers& timers() { return timers_; }
  std::size_t waiting_count() const { return timers_.waiting_count(); }

  // Engine bookkeeping, called by Object and Scene.
  void component_attached(Component& c);
  void object_activated(Object& obj);
  void object_deactivated(Object& obj);
  void mark_removal(Object& obj);
  void mark_removal(Component& c);

  // Profiling: the time of each named step of the last frame, in microseconds.
  struct StepTimes {
    double services = 0, start = 0, physics = 0, update = 0, timers = 0, late = 0, removals = 0,
           overlay = 0, render = 0, commit = 0;
  };
  const StepTimes& last_step_times() const { return step_times_; }

 private:
  friend class SystemRegistration;
  void remove_system(System* system);
  void run_starts();
  void run_physics(Ticks step);
  // The frame's game work, steps 0 to 6; a paused frame skips it.
  void run_game_steps(Ticks step);
  template <class F>
  void each_behaviour(std::uint8_t call, F&& f);
  void run_late();
  void load_pending_scene();
  void build_scene(int index);
  void run_removals();
  void create_behaviour(Behaviour& b);
  void queue_start(Behaviour& b);
  void remove_object_now(Object& obj);
  void detach(Component& c);
  Ticks step_now();

  ServiceQueue results_;
  std::unique_ptr<struct NullBackends> nulls_;
  ClassValues class_values_;
  Timers timers_{*this};
  std::shared_ptr<Runtime*> self_ = std::make_shared<Runtime*>(this);
  std::vector<System*> systems_;     // in calling order
  std::vector<SystemPhase> phases_;  // beside it: each one's phase
  std::map<int, SceneBuilder> builders_;
  bool building_ = false;

  std::vector<Behaviour*> behaviours_;  // creation order; null where removed
  std::vector<std::uint8_t> idle_;      // beside it: the calls each one leaves empty
  std::size_t dead_behaviours_ = 0;
  std::vector<Behaviour*> pending_start_;
  std::vector<Ref<Object>> removals_;
  std::vector<Component*> component_removals_;

  Ticks clock_now_ = 0;
  bool paused_ = false;
  Ticks physics_accumulator_ = 0;
  Ticks fixed_step_ = kTicksPerSecond / 60;
  bool real_clock_ = false;
  std::int64_t last_clock_ns_ = 0;
  int max_physics_steps_ = 5;
  bool in_physics_step_ = false;
  StepTimes step_times_;
  struct FieldCache;
  std::shared_ptr<FieldCache> field_cache_;  // made on first use (engine/core/fields.cpp)
};

}  // namespace dv
