#pragma once
// Frame services: behaviours and their engine calls, timed routines, names bound to buttons,
// class-wide values, and the runtime that drives the frames and hands out the services.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/scene.h"

namespace dv {

class Behaviour;
class Collider;
struct Collision;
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
class ControlLink;

// Game time counts in integer ticks, so 1/60 s and 1/50 s steps add up exactly.
using Ticks = std::int64_t;
constexpr Ticks kTicksPerSecond = 6'000'000;
// Durations saturate at thousands of years, so any wait, however long, stays a wait and can still
// be added to the clock; not a number counts as no time.
constexpr Ticks kMaxTicks = INT64_MAX / 4;
constexpr Ticks ticks_from_seconds(double s) {
  const double t = s * static_cast<double>(kTicksPerSecond);
  if (!(t == t)) return 0;
  if (t >= static_cast<double>(kMaxTicks)) return kMaxTicks;
  if (t <= -static_cast<double>(kMaxTicks)) return -kMaxTicks;
  return static_cast<Ticks>(t + (s >= 0 ? 0.5 : -0.5));
}
constexpr double seconds_from_ticks(Ticks t) {
  return static_cast<double>(t) / static_cast<double>(kTicksPerSecond);
}
constexpr Ticks kPhysicsStep = kTicksPerSecond / 50;

// ---- Timed routines -----------------------------------------------------------------------

// A timed routine: a member coroutine of a behaviour. It runs at once up to its first wait.
class Routine {
 public:
  struct promise_type {
    Behaviour* owner = nullptr;
    std::uint64_t id = 0;
    template <class B, class... A>
      requires std::derived_from<std::remove_cvref_t<B>, Behaviour>
    explicit promise_type(B& self, A&&...) : owner(&self) {}
    Routine get_return_object();
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() noexcept;
  };
  std::uint64_t id() const { return id_; }

 private:
  explicit Routine(std::uint64_t id) : id_(id) {}
  std::uint64_t id_;
};

struct WaitSeconds {
  float duration;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};
// `co_await seconds(2.5f)` resumes on the first frame whose game time reaches the deadline,
// and never in the frame that started the wait.
inline WaitSeconds seconds(float s) { return {s}; }

// ---- Names bound to buttons, the automation and routines ------------------------------------

using Arg = std::variant<std::monostate, int, float, bool>;
enum class ArgKind { none, int32, float32, boolean };

class BindingTable {
 public:
  struct Method {
    ArgKind kind;
    std::function<void(Behaviour&, const Arg&)> call;
  };
  using RoutineStart = std::function<Routine(Behaviour&)>;

  template <class T>
  void method(std::string name, void (T::*fn)()) {
    methods_[std::move(name)] = {ArgKind::none, [fn](Behaviour& b, const Arg&) {
                                   (static_cast<T&>(b).*fn)();
                                 }};
  }
  template <class T>
  void method(std::string name, void (T::*fn)(int)) {
    methods_[std::move(name)] = {ArgKind::int32, [fn](Behaviour& b, const Arg& a) {
                                   (static_cast<T&>(b).*fn)(arg_int(a));
                                 }};
  }
  template <class T>
  void method(std::string name, void (T::*fn)(float)) {
    methods_[std::move(name)] = {ArgKind::float32, [fn](Behaviour& b, const Arg& a) {
                                   (static_cast<T&>(b).*fn)(arg_float(a));
                                 }};
  }
  template <class T>
  void method(std::string name, void (T::*fn)(bool)) {
    methods_[std::move(name)] = {ArgKind::boolean, [fn](Behaviour& b, const Arg& a) {
                                   (static_cast<T&>(b).*fn)(arg_bool(a));
                                 }};
  }
  template <class T>
  void routine(std::string name, Routine (T::*fn)()) {
    routines_[std::move(name)] = [fn](Behaviour& b) { return (static_cast<T&>(b).*fn)(); };
  }

  const Method* find_method(std::string_view name) const;
  const RoutineStart* find_routine(std::string_view name) const;
  std::vector<std::string> method_names() const;

  static int arg_int(const Arg& a);
  static float arg_float(const Arg& a);
  static bool arg_bool(const Arg& a);

 private:
  std::map<std::string, Method, std::less<>> methods_;
  std::map<std::string, RoutineStart, std::less<>> routines_;
};

// A call that a button (or another widget) makes: a method by name on a behaviour of an object.
struct BoundCall {
  Ref<Object> target;
  std::string behaviour;  // class name of the behaviour on target
  std::string method;
  Arg arg;
};

// ---- Behaviours ---------------------------------------------------------------------------

class Behaviour : public Component {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour& o) : Component(o) {}
  ~Behaviour() override;

  // Engine calls. Only active, enabled behaviours get them.
  virtual void on_create() {}       // creation
  virtual void on_start() {}        // first frame
  virtual void on_update() {}       // every frame
  virtual void on_fixed_update() {} // every physics step
  virtual void on_late_update() {}  // after all frame calls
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
  friend struct WaitSeconds;
  bool created_ = false;
  bool started_ = false;
  bool queued_start_ = false;
  std::size_t slot_ = 0;  // index in the runtime's creation-order list
  std::vector<std::uint64_t> routine_ids_;
};

// ---- Class-wide values --------------------------------------------------------------------

// Registered once by their owners; reset when the application starts; read by the automation.
class ClassValues {
 public:
  // Reset gives zero, false or empty, whatever the value held when it was registered.
  template <class T>
  void add(std::string cls, std::string name, T* value) {
    Entry e;
    e.reset = [value] { *value = T{}; };
    e.json = [value] { return to_json(*value); };
    entries_[cls + "." + name] = std::move(e);
  }
  void add_custom(std::string full_name, std::function<void()> reset,
                  std::function<std::string()> json) {
    entries_[std::move(full_name)] = {std::move(reset), std::move(json)};
  }
  void reset_all() {
    for (auto& [_, e] : entries_) e.reset();
  }
  // The value as JSON text, or nothing for an unknown name.
  std::optional<std::string> json(std::string_view full_name) const;

  static std::string to_json(bool v) { return v ? "true" : "false"; }
  static std::string to_json(int v) { return std::to_string(v); }
  static std::string to_json(float v);
  static std::string to_json(double v) { return to_json(static_cast<float>(v)); }
  static std::string to_json(const std::string& v);

 private:
  struct Entry {
    std::function<void()> reset;
    std::function<std::string()> json;
  };
  std::map<std::string, Entry, std::less<>> entries_;
};

// ---- Engine systems (backends that follow the scene) --------------------------------------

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
  virtual void render() {}
  virtual void scene_unloading(Scene&) {}
};

// ---- The runtime ----------------------------------------------------------------------------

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

using SceneBuilder = std::function<void(Scene&)>;

class Runtime {
 public:
  explicit Runtime(Services services = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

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
  ClassValues& class_values() { return class_values_; }
  // Puts in the backends that are set in `s`; the others stay as they are.
  void use(const Services& s);
  // The game's control state, for the vehicle and character packages; null until set.
  ControlLink* control_link() const { return control_link_; }
  void set_control_link(ControlLink* link) { control_link_ = link; }
  void add_system(System* system);
  void remove_system(System* system);

  // Scenes by index. An index with no builder loads as an empty scene.
  void register_scene(int index, SceneBuilder builder);
  // Replaces the scene at the end of the frame.
  void load_scene(int index);
  // Replaces the scene now; for start-up and tests, never from inside a frame call.
  void load_scene_now(int index);
  Scene& scene() const { return *scene_; }
  bool scene_load_pending() const { return pending_scene_.has_value(); }

  // One frame of `step` ticks of game time, or the clock's step when none is given.
  void frame();
  void frame(Ticks step);
  void run_frames(int n);
  void run_seconds(double s);
  // Fixed step (headless, tests) or the real clock (the window).
  void set_fixed_step(Ticks step) { fixed_step_ = step; }
  void use_real_clock(bool on) { real_clock_ = on; }
  void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }
  int target_frame_rate() const { return target_frame_rate_; }
  // At most this many physics steps in one frame, so a slow frame cannot snowball.
  void set_max_physics_steps(int n) { max_physics_steps_ = n; }

  Ticks now() const { return now_; }
  double time() const { return seconds_from_ticks(now_); }
  float delta_time() const { return delta_time_; }
  float fixed_delta_time() const { return static_cast<float>(seconds_from_ticks(kPhysicsStep)); }
  std::int64_t frame_count() const { return frame_count_; }
  bool in_physics_step() const { return in_physics_step_; }

  // The application is ending: quit calls for every active behaviour, then the final commit.
  void application_quit();
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  // Names.
  const BindingTable& bindings(const Behaviour& b);
  // Finds the behaviour of a class on an object.
  Behaviour* behaviour_of(const Object& obj, std::string_view class_name) const;
  // Calls a bound method; false (and an error line) when the object, class or name is unknown.
  bool call(const BoundCall& call);
  bool call(Behaviour& b, std::string_view method, const Arg& arg = {});
  // Throws std::runtime_error naming what is missing; scene builders check every binding.
  void check_binding(const BoundCall& call);

  // Notices, delivered by the physics backend after a step (or by hand in tests).
  enum class Notice { trigger_enter, trigger_stay, trigger_exit };
  void send_trigger(Object& to, Notice notice, Collider& other);
  void send_collision(Object& to, const Collision& collision);

  // Timed work (used through Behaviour and Object).
  std::uint64_t adopt_routine(std::coroutine_handle<Routine::promise_type> h, Behaviour& owner);
  void schedule_resume(std::uint64_t id, float seconds);
  void schedule_invoke(Behaviour& owner, std::string method, float seconds);
  void schedule_destroy(Object& obj, float seconds);
  void cancel_routines(Behaviour& b);
  std::size_t waiting_count() const { return records_.size(); }

  // Engine bookkeeping, called by Object and Scene.
  void component_attached(Component& c);
  void object_activated(Object& obj);
  void object_deactivated(Object& obj);
  void mark_removal(Object& obj);
  void mark_removal(Component& c);

  // Profiling: the time of each named step of the last frame, in microseconds.
  struct StepTimes {
    double start = 0, physics = 0, update = 0, timers = 0, late = 0, removals = 0, render = 0,
           commit = 0;
  };
  const StepTimes& last_step_times() const { return step_times_; }

 private:
  friend class Behaviour;
  struct Record;
  struct Due {
    Ticks deadline;
    std::uint64_t seq;
    std::uint64_t id;
    bool operator>(const Due& o) const {
      return deadline != o.deadline ? deadline > o.deadline : seq > o.seq;
    }
  };

  void run_starts();
  void run_physics(Ticks step);
  template <class F>
  void each_behaviour(F&& f);
  void run_timers();
  void run_removals();
  void create_behaviour(Behaviour& b);
  void queue_start(Behaviour& b);
  void destroy_record(std::uint64_t id);
  void remove_object_now(Object& obj);
  void detach(Component& c);
  void push_due(Ticks deadline, std::uint64_t id);
  Ticks step_now();

  Services services_;
  ControlLink* control_link_ = nullptr;
  std::unique_ptr<struct NullBackends> nulls_;
  ClassValues class_values_;
  std::vector<System*> systems_;
  std::map<int, SceneBuilder> builders_;
  std::unique_ptr<Scene> scene_;
  std::optional<int> pending_scene_;
  bool building_ = false;

  std::vector<Behaviour*> behaviours_;  // creation order; null where removed
  std::size_t dead_behaviours_ = 0;
  std::vector<Behaviour*> pending_start_;
  std::vector<Ref<Object>> removals_;
  std::vector<Component*> component_removals_;
  std::unordered_map<std::string, BindingTable> binding_cache_;

  std::unordered_map<std::uint64_t, std::unique_ptr<Record>> records_;
  std::vector<Due> heap_;
  std::uint64_t next_id_ = 1;
  std::uint64_t next_seq_ = 1;
  std::uint64_t running_id_ = 0;

  Ticks now_ = 0;
  Ticks physics_accumulator_ = 0;
  float delta_time_ = 0;
  std::int64_t frame_count_ = 0;
  Ticks fixed_step_ = kTicksPerSecond / 60;
  bool real_clock_ = false;
  std::int64_t last_clock_ns_ = 0;
  int target_frame_rate_ = 60;
  int max_physics_steps_ = 5;
  bool in_physics_step_ = false;
  bool quit_requested_ = false;
  StepTimes step_times_;
};

}  // namespace dv
