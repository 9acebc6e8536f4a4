#include <algorithm>
#include <chrono>

#include "engine/core/null_backends.h"
#include "platform/frame.h"
#include "platform/physics.h"

namespace dv {

namespace {

std::int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Runs one named step of the frame, timing it into a field of StepTimes (microseconds).
template <class F>
void timed(double& out, F&& step) {
  std::int64_t start = steady_ns();
  step();
  out = static_cast<double>(steady_ns() - start) / 1000.0;
}

template <class F>
void each_in_tree(Object& obj, F&& f) {
  // Comes before the copy below, so children that f adds to obj are still visited.
  f(obj);
  // Children may change while we walk (a creation call can add some): walk a copy.
  auto kids = obj.children();
  for (auto* c : kids) each_in_tree(*c, f);
}

}  // namespace

// ---- Behaviour ------------------------------------------------------------------------

Behaviour::~Behaviour() = default;

bool Behaviour::start_routine(std::string_view name) {
  Runtime& rt = scene().engine();
  auto* start = rt.bindings(*this).find_routine(name);
  if (!start) {
    rt.log().error("no routine \"" + std::string(name) + "\" on " + std::string(type_name()));
    return false;
  }
  // Only the object's activity counts here: a disabled behaviour on an active object can still
  // start a routine.
  if (!object().active_in_hierarchy()) {
    rt.log().error("routine \"" + std::string(name) + "\" not started: " + object().name() +
                   " is inactive");
    return false;
  }
  rt.timers().start(*this, *start);
  return true;
}

void Behaviour::stop_all_routines() { scene().engine().timers().cancel(*this); }

void Behaviour::invoke(std::string_view method, float delay) {
  scene().engine().timers().invoke_after(*this, std::string(method), delay);
}

PreferenceStore& Behaviour::store() const { return runtime().store(); }
Log& Behaviour::log() const { return runtime().log(); }
Random& Behaviour::random() const { return runtime().random(); }
float Behaviour::delta_time() const { return runtime().delta_time(); }
double Behaviour::time() const { return runtime().time(); }

// ---- Systems --------------------------------------------------------------------------

SystemRegistration::SystemRegistration(SystemRegistration&& o) noexcept
    : runtime_(std::move(o.runtime_)), system_(o.system_) {
  // The source must let go of the system, or its own reset() would unregister what this one now
  // holds.
  o.system_ = nullptr;
}

SystemRegistration& SystemRegistration::operator=(SystemRegistration&& o) noexcept {
  if (this != &o) {
    // Unregisters the system held so far before the handle is overwritten; the self-assignment
    // test above keeps this from dropping the very registration being moved.
    reset();
    runtime_ = std::move(o.runtime_);
    system_ = o.system_;
    o.system_ = nullptr;
  }
  return *this;
}

void SystemRegistration::reset() {
  if (!system_) return;
  // The runtime may be gone before the registration; lock() then yields nothing and only the
  // fields are cleared.
  if (auto rt = runtime_.lock()) (*rt)->remove_system(system_);
  runtime_.reset();
  system_ = nullptr;
}

// ---- Runtime --------------------------------------------------------------------------

GameRuntime::GameRuntime() : bindings_([this]() -> Log& { return log(); }) {}

GameRuntime::~GameRuntime() = default;

Runtime::Runtime(Services services) : nulls_(std::make_unique<NullBackends>(results_)) {
  services_ = services;
  auto& n = *nulls_;
  if (!services_.store) services_.store = &n.store;
  if (!services_.log) services_.log = &n.log;
  if (!services_.random) services_.random = &n.random;
  if (!services_.device) services_.device = &n.device;
  if (!services_.audio) services_.audio = &n.audio;
  if (!services_.physics) services_.physics = &n.physics;
  if (!services_.renderer) services_.renderer = &n.renderer;
  if (!services_.input) services_.input = &n.input;
  if (!services_.web) services_.web = &n.web;
  if (!services_.navigation) services_.navigation = &n.navigation;
  if (!services_.ads) services_.ads = &n.ads;
  if (!services_.review) services_.review = &n.review;
  // An empty scene with index -1 stands in until the first load, so there is a scene from the
  // start.
  scene_ = std::make_unique<Scene>(*this, -1);
}

Runtime::~Runtime() {
  timers_.clear();
  // Systems hear of the unloading while the scene's objects still exist. The scene is then freed
  // by hand, while the members its teardown may reach are still alive.
  if (scene_)
    for (auto* s : systems_) s->scene_unloading(*scene_);
  scene_.reset();
}

// A null field means "keep the current service", so a caller can replace one service without
// naming the others.
void Runtime::use(const Services& s) {
  auto put = [](auto*& dst, auto* src) {
    if (src) dst = src;
  };
  put(services_.store, s.store);
  put(services_.log, s.log);
  put(services_.random, s.random);
  put(services_.device, s.device);
  put(services_.audio, s.audio);
  put(services_.physics, s.physics);
  put(services_.renderer, s.renderer);
  put(services_.input, s.input);
  put(services_.web, s.web);
  put(services_.navigation, s.navigation);
  put(services_.ads, s.ads);
  put(services_.review, s.review);
}

std::string_view phase_name(SystemPhase phase) {
  switch (phase) {
    case SystemPhase::animation:
      return "animation";
    case SystemPhase::services:
      return "services";
    case SystemPhase::drive:
      return "drive";
    case SystemPhase::simulation:
      return "simulation";
    case SystemPhase::render:
      return "render";
    case SystemPhase::ui:
      return "ui";
    case SystemPhase::audio:
      return "audio";
    case SystemPhase::navigation:
      return "navigation";
  }
  return "?";
}

SystemRegistration Runtime::add_system(System& system, SystemPhase phase) {
  // After every system of its phase or an earlier one.
  auto at = std::upper_bound(phases_.begin(), phases_.end(), phase) - phases_.begin();
  // phases_ and systems_ are parallel, so both take the insertion at the same index. With phases
  // a, b, b, d, another b gives index 3: after the existing b entries and before d.
  phases_.insert(phases_.begin() + at, phase);
  systems_.insert(systems_.begin() + at, &system);
  return SystemRegistration(self_, &system);
}

void Runtime::remove_system(System* system) {
  auto it = std::find(systems_.begin(), systems_.end(), system);
  if (it == systems_.end()) return;
  // Uses the iterator's position, so it has to come before the erase from systems_ invalidates it.
  phases_.erase(phases_.begin() + (it - systems_.begin()));
  systems_.erase(it);
}

void Runtime::register_scene(int index, SceneBuilder builder) {
  builders_[index] = std::move(builder);
}

void Runtime::load_pending_scene() {
  // The index goes by value because build_scene clears pending_scene_ before looking up the
  // builder.
  if (pending_scene_) load_scene_now(*pending_scene_);
}

void Runtime::load_scene_now(int index) {
  build_scene(index);
  // Creation calls of the active ones, in build order; calls may add more behaviours.
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    // Skips emptied slots and behaviours already created by an earlier on_create. Those on
    // inactive objects wait for object_activated.
    if (b && !b->created_ && b->object().active_in_hierarchy()) create_behaviour(*b);
  }
}

// Builds the scene and checks its fields but makes no creation calls. It still unloads the current
// scene.
void Runtime::check_scene(int index) { build_scene(index); }

void Runtime::build_scene(int index) {
  // Cleared first, so a load requested while the new scene is being built or created stays pending
  // for a later frame.
  pending_scene_.reset();
  menu_hold_ = false;  // the menu that held the game went with its scene
  if (scene_) {
    // Systems are told while the old objects still exist. The lists cleared next refer to those
    // objects, so they are emptied before the scene is freed.
    for (auto* s : systems_) s->scene_unloading(*scene_);
    timers_.clear();
    behaviours_.clear();
    idle_.clear();
    dead_behaviours_ = 0;
    pending_start_.clear();
    removals_.clear();
    component_removals_.clear();
    scene_.reset();
  }
  scene_ = std::make_unique<Scene>(*this, index);
  auto it = builders_.find(index);
  if (it != builders_.end()) {
    // Holds back creation calls while the builder runs, so on_create sees the finished scene and
    // not a half-built one. An index without a builder leaves the scene empty.
    building_ = true;
    try {
      it->second(*scene_);
    } catch (...) {
      // Left up after a throw, the flag would suppress the creation calls of everything attached
      // later.
      building_ = false;
      throw;
    }
    building_ = false;
  }
  check_fields();
}

void Runtime::component_attached(Component& c) {
  for (auto* s : systems_) s->component_added(c);
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (!b) return;
  b->slot_ = behaviours_.size();
  behaviours_.push_back(b);
  idle_.push_back(0);
  // Outside a build, on_create runs at once, before the call that attached the component returns.
  if (!building_ && b->object().active_in_hierarchy()) create_behaviour(*b);
}

void Runtime::create_behaviour(Behaviour& b) {
  // Set before on_create, which may switch its object off and on and come back through
  // object_activated; the flag prevents a second creation.
  b.created_ = true;
  b.on_create();
  queue_start(b);
}

void Runtime::queue_start(Behaviour& b) {
  if (b.queued_start_ || b.started_) return;
  b.queued_start_ = true;
  pending_start_.push_back(&b);
}

void Runtime::object_activated(Object& obj) {
  for (auto* s : systems_) s->active_changed(obj);
  if (building_) return;
  // Creation calls for behaviours that have not had theirs, in creation order.
  std::vector<Behaviour*> fresh;
  // Only collects at this point, since on_create may change the tree and the component lists being
  // walked.
  each_in_tree(obj, [&](Object& o) {
    if (!o.active_in_hierarchy()) return;
    for (auto& c : o.components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->created_) fresh.push_back(b);
  });
  // The tree walk goes parent by parent, which need not match creation order; slot_ restores it.
  std::sort(fresh.begin(), fresh.end(),
            [](Behaviour* a, Behaviour* b) { return a->slot_ < b->slot_; });
  // Both conditions are tested again because an earlier on_create in this loop may have created or
  // deactivated a later behaviour.
  for (auto* b : fresh)
    if (!b->created_ && b->object().active_in_hierarchy()) create_behaviour(*b);
}

// Cancels the timers of the whole subtree, disabled behaviours included. created_ stays set, so
// reactivation does not repeat on_create.
void Runtime::object_deactivated(Object& obj) {
  for (auto* s : systems_) s->active_changed(obj);
  each_in_tree(obj, [&](Object& o) {
    for (auto& c : o.components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) timers_.cancel(*b);
  });
}

void Runtime::mark_removal(Object& obj) {
  // A second request for the same object is ignored, so it is queued once.
  if (obj.removing_) return;
  obj.removing_ = true;
  removals_.push_back(Ref<Object>(obj));
}

void Runtime::mark_removal(Component& c) {
  if (c.removing_) return;
  c.removing_ = true;
  component_removals_.push_back(&c);
}

// A side on its way out takes no further part in this frame's notices, so a coin taken by two
// bodies in one step pays once and a pedestrian hit twice dies once.
static bool out(const Component* c) { return !c || c->removing(); }

void Runtime::send_trigger(Object& to, Notice notice, Collider& other) {
  auto& comps = to.components();
  // Walks by index and rereads the size, as a handler may add components to this object.
  for (std::size_t i = 0; i < comps.size(); ++i) {
    // Checked before each behaviour, because the previous handler may have marked either side for
    // removal.
    if (to.in_removal() || other.removing()) return;
    auto* b = dynamic_cast<Behaviour*>(comps[i].get());
    if (!b || !b->started_ || b->removing_ || !b->active_and_enabled()) continue;
    switch (notice) {
      case Notice::trigger_enter:
        b->on_trigger_enter(other);
        break;
      case Notice::trigger_stay:
        b->on_trigger_stay(other);
        break;
      case Notice::trigger_exit:
        b->on_trigger_exit(other);
        break;
    }
  }
}

void Runtime::send_collision(Object& to, const Collision& collision) {
  auto& comps = to.components();
  for (std::size_t i = 0; i < comps.size(); ++i) {
    // Looked up again on each turn, since a handler may have removed the other object. A collision
    // without a collider is still delivered.
    Object* other = collision.other.get();
    if (to.in_removal() || !other || other->in_removal()) return;
    if (collision.collider && out(collision.collider.get())) return;
    auto* b = dynamic_cast<Behaviour*>(comps[i].get());
    if (b && b->started_ && !b->removing_ && b->active_and_enabled())
      b->on_collision_enter(collision);
  }
}

// ---- The frame ------------------------------------------------------------------------

template <class F>
void Runtime::each_behaviour(std::uint8_t call, F&& f) {
  // New behaviours appended during the walk have not started, so they are skipped anyway.
  for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    // Tests the byte in the parallel list first, so an idle behaviour costs no pointer access.
    if (idle_[i] & call) continue;
    Behaviour* b = behaviours_[i];
    if (b && b->started_ && b->enabled_ && b->object_->active_in_tree_) {
      f(*b);
      // Read after the call, so a bit the behaviour raised during it counts from the next walk on.
      // Only the bit of this kind of call is copied.
      idle_[i] |= b->idle_ & call;
    }
  }
}

void Runtime::run_starts() {
  std::vector<Behaviour*> due;
  // Takes the whole list, so a behaviour created inside an on_start gets its own first-frame call
  // next frame, and those put back below are not examined twice.
  due.swap(pending_start_);
  for (auto* b : due) {
    if (!b->active_and_enabled()) {
      pending_start_.push_back(b);  // waits until it is active and enabled
      continue;
    }
    b->queued_start_ = false;
    b->started_ = true;
    b->on_start();
  }
}

void Runtime::run_physics(Ticks step) {
  physics_accumulator_ += step;
  int n = 0;
  float dt = fixed_delta_time();
  in_physics_step_ = true;
  // Time left under one step carries over to the next frame. With a step of 20 ticks and 50
  // accumulated, two steps run and 10 remain. With a limit of 3 and 110 accumulated, three steps
  // leave 50, which the remainder below cuts to 10.
  while (physics_accumulator_ >= kPhysicsStep && n < max_physics_steps_) {
    each_behaviour(Behaviour::kIdleFixed, [](Behaviour& b) { b.on_fixed_update(); });
    for (auto* s : systems_) s->physics_step(dt);
    physics_accumulator_ -= kPhysicsStep;
    ++n;
  }
  in_physics_step_ = false;
  // A slow frame drops the steps it cannot afford instead of snowballing.
  if (physics_accumulator_ >= kPhysicsStep) physics_accumulator_ %= kPhysicsStep;
}

// A component leaves the engine: its routines end, its behaviour slot empties, systems forget it.
void Runtime::detach(Component& c) {
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    timers_.cancel(*b);
    // Its first-frame call will never come; the list must not keep it once it is freed.
    if (b->queued_start_) {
      std::erase(pending_start_, b);
      b->queued_start_ = false;
    }
    if (b->slot_ < behaviours_.size() && behaviours_[b->slot_] == b) {
      // Emptied and not erased: erasing would shift later entries, upsetting a walk in progress
      // and every slot_ after this one.
      behaviours_[b->slot_] = nullptr;
      ++dead_behaviours_;
    }
  }
  // Systems hear of it while the component still exists, so they can drop their references by
  // address.
  for (auto* s : systems_) s->component_removed(c);
}

void Runtime::remove_object_now(Object& obj) {
  std::vector<Object*> tree;
  // Lists the whole tree before detaching anything. The objects are only marked dead and unlinked
  // here; run_removals frees them afterwards.
  each_in_tree(obj, [&](Object& o) { tree.push_back(&o); });
  for (auto* o : tree) {
    for (auto& c : o->components()) detach(*c);
    o->anchor_->alive = false;
  }
  scene_->unlink(obj);
}

void Runtime::run_removals() {
  // Components go before objects: this list holds raw pointers, and freeing an object first would
  // free its components under them.
  if (!component_removals_.empty()) {
    // Moved out, so a removal requested by a system during detach is queued for the next run
    // instead of changing the list being walked.
    auto list = std::move(component_removals_);
    component_removals_.clear();
    for (auto* c : list) {
      Object& o = c->object();
      auto& comps = o.components_;
      auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
      if (it == comps.end()) continue;
      detach(*c);
      comps.erase(it);
    }
  }
  if (!removals_.empty()) {
    auto list = std::move(removals_);
    removals_.clear();
    for (auto& r : list)
      if (Object* o = r.get()) remove_object_now(*o);
    // Free the dead objects in one pass, keeping build order for the rest; the scene's lists of
    // moves and new parents name only live ones.
    auto dead = [](Object* o) { return !o->anchor_->alive; };
    for (auto& moves : scene_->moves_) std::erase_if(moves, dead);
    std::erase_if(scene_->reparented_, dead);
    auto& objs = scene_->objects_;
    std::erase_if(objs, dead);
    scene_->tags_changed();
    // The owning list comes last. The lists filtered above hold raw pointers, and the dead test
    // reads the object behind each one.
    auto& owned = scene_->owned_;
    owned.erase(
        std::remove_if(owned.begin(), owned.end(), [](auto& o) { return !o->anchor_->alive; }),
        owned.end());
  }
  // Compact the creation-order list once it is mostly holes.
  if (dead_behaviours_ > 64 && dead_behaviours_ * 2 > behaviours_.size()) {
    // With 200 slots, 101 holes trigger this; with 150 slots, 70 holes do not, as 140 is below
    // 150. j never passes i, so entries move down in place and keep their order, and slot_ and
    // idle_ move with them.
    std::size_t j = 0;
    for (std::size_t i = 0; i < behaviours_.size(); ++i)
      if (Behaviour* b = behaviours_[i]) {
        b->slot_ = j;
        idle_[j] = idle_[i];
        behaviours_[j++] = b;
      }
    behaviours_.resize(j);
    idle_.resize(j);
    dead_behaviours_ = 0;
  }
}

Ticks Runtime::step_now() {
  if (!real_clock_) return fixed_step_;
  std::int64_t ns = steady_ns();
  // The first call has no earlier reading, so it pretends one frame has passed: at a target of 60
  // that is 16,666,666 ns. The max keeps a target of zero from dividing by zero.
  if (last_clock_ns_ == 0) last_clock_ns_ = ns - 1'000'000'000 / std::max(1, target_frame_rate_);
  std::int64_t d = ns - last_clock_ns_;
  // Stored before the clamp, so the excess of a stall is dropped: after a full second, 750 ms are
  // never made up.
  last_clock_ns_ = ns;
  d = std::clamp<std::int64_t>(d, 0, 250'000'000);  // a stall counts as a quarter second
  // Multiplies before dividing, since integer division first would turn any part of a second into
  // zero.
  return d * kTicksPerSecond / 1'000'000'000;
}

void Runtime::frame() { frame(step_now()); }

void Runtime::run_late() {
  each_behaviour(Behaviour::kIdleLate, [](Behaviour& b) { b.on_late_update(); });
  for (auto* s : systems_) s->late_frame(delta_time_);
}

void Runtime::frame(Ticks step) {
  // clock_now_ advances in every frame, while now_ moves only in run_game_steps and so stands
  // still during a pause.
  clock_now_ += step;
  ++frame_count_;
  StepTimes& t = step_times_;
  // Steps that a paused frame skips then read as zero, not as the previous frame's times.
  t = {};
  const float clock_step = static_cast<float>(seconds_from_ticks(step));
  if (paused()) {
    delta_time_ = 0;
    // A load asked from outside the game (the automation) still happens; the new scene's
    // systems hear of it and end what covered the old one.
    if (pending_scene_)
      timed(t.removals, [&] {
        run_removals();
        load_pending_scene();
      });
    each_behaviour(Behaviour::kIdlePaused, [](Behaviour& b) { b.on_paused_update(); });
  } else {
    run_game_steps(step);
  }
  // Paused or not: what covers the game keeps its own time, then the render and the commit.
  timed(t.overlay, [&] {
    for (auto* s : systems_) s->overlay_frame(clock_step);
  });
  timed(t.render, [&] {
    for (auto* s : systems_) s->render();
  });
  timed(t.commit, [&] { store().commit(); });
}

void Runtime::run_game_steps(Ticks step) {
  StepTimes& t = step_times_;
  now_ += step;
  delta_time_ = static_cast<float>(seconds_from_ticks(step));
  // Comes first, so starts and updates in this frame already see the answers.
  timed(t.services, [&] { results_.deliver(); });
  timed(t.start, [&] { run_starts(); });
  timed(t.physics, [&] { run_physics(step); });
  timed(t.update,
        [&] { each_behaviour(Behaviour::kIdleUpdate, [](Behaviour& b) { b.on_update(); }); });
  timed(t.timers, [&] { timers_.run_due(); });
  timed(t.late, [&] { run_late(); });
  timed(t.removals, [&] {
    // Must precede the load: build_scene clears the removal queues, and systems would not get
    // component_removed for what was in them.
    run_removals();
    load_pending_scene();
  });
}

void Runtime::run_frames(int n) {
  for (int i = 0; i < n && !quit_requested_; ++i) frame();
}

void Runtime::run_seconds(double s) {
  // Measured on the clock that also runs while paused, so a pause does not prolong it. Whole
  // frames are run: 0.05 s at 0.02 s a frame takes three.
  Ticks end = clock_now_ + ticks_from_seconds(s);
  while (clock_now_ < end && !quit_requested_) frame();
}

void Runtime::application_quit() {
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->created_ && b->active_and_enabled()) b->on_application_quit();
  }
  // Comes after the quit calls, so values they stored are committed too.
  store().commit();
}

}  // namespace dv
