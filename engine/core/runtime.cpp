#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <stdexcept>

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

// Times one named step of the frame into a field of StepTimes.
class StepTimer {
 public:
  explicit StepTimer(double& out) : out_(out), start_(steady_ns()) {}
  ~StepTimer() { out_ = static_cast<double>(steady_ns() - start_) / 1000.0; }

 private:
  double& out_;
  std::int64_t start_;
};

template <class F>
void each_in_tree(Object& obj, F&& f) {
  f(obj);
  // Children may change while we walk (a creation call can add some): walk a copy.
  auto kids = obj.children();
  for (auto* c : kids) each_in_tree(*c, f);
}

}  // namespace

struct Runtime::Record {
  enum class Kind { routine, invoke, destroy };
  Kind kind = Kind::routine;
  std::coroutine_handle<Routine::promise_type> handle;
  Behaviour* owner = nullptr;
  std::string method;
  Ref<Object> target;
  bool running = false;
  bool cancelled = false;
};

// ---- Routines -------------------------------------------------------------------------

Routine Routine::promise_type::get_return_object() {
  auto h = std::coroutine_handle<promise_type>::from_promise(*this);
  id = owner->runtime().adopt_routine(h, *owner);
  return Routine(id);
}

void Routine::promise_type::unhandled_exception() noexcept {
  std::fprintf(stderr, "fatal: exception escaped a timed routine\n");
  std::terminate();
}

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  h.promise().owner->runtime().schedule_resume(h.promise().id, duration);
}

// ---- Bindings -------------------------------------------------------------------------

const BindingTable::Method* BindingTable::find_method(std::string_view name) const {
  auto it = methods_.find(name);
  return it == methods_.end() ? nullptr : &it->second;
}

const BindingTable::RoutineStart* BindingTable::find_routine(std::string_view name) const {
  auto it = routines_.find(name);
  return it == routines_.end() ? nullptr : &it->second;
}

std::vector<std::string> BindingTable::method_names() const {
  std::vector<std::string> out;
  for (auto& [k, _] : methods_) out.push_back(k);
  return out;
}

int BindingTable::arg_int(const Arg& a) {
  if (auto* i = std::get_if<int>(&a)) return *i;
  if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
  if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
  return 0;
}

float BindingTable::arg_float(const Arg& a) {
  if (auto* f = std::get_if<float>(&a)) return *f;
  if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
  if (auto* b = std::get_if<bool>(&a)) return *b ? 1.0f : 0.0f;
  return 0;
}

bool BindingTable::arg_bool(const Arg& a) {
  if (auto* b = std::get_if<bool>(&a)) return *b;
  if (auto* i = std::get_if<int>(&a)) return *i != 0;
  if (auto* f = std::get_if<float>(&a)) return *f != 0;
  return false;
}

// ---- Class-wide values ------------------------------------------------------------------

std::optional<std::string> ClassValues::json(std::string_view full_name) const {
  auto it = entries_.find(full_name);
  if (it == entries_.end()) return std::nullopt;
  return it->second.json();
}

std::string ClassValues::to_json(float v) {
  if (!std::isfinite(v)) return "null";
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string ClassValues::to_json(const std::string& v) {
  std::string out = "\"";
  for (unsigned char c : v) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// ---- Behaviour ------------------------------------------------------------------------

Behaviour::~Behaviour() = default;

bool Behaviour::start_routine(std::string_view name) {
  Runtime& rt = runtime();
  auto* start = rt.bindings(*this).find_routine(name);
  if (!start) {
    rt.log().error("no routine \"" + std::string(name) + "\" on " + std::string(type_name()));
    return false;
  }
  if (!object().active_in_hierarchy()) {
    rt.log().error("routine \"" + std::string(name) + "\" not started: " + object().name() +
                   " is inactive");
    return false;
  }
  Routine r = (*start)(*this);
  auto it = rt.records_.find(r.id());
  if (it != rt.records_.end()) {
    it->second->running = false;
    if (it->second->cancelled || it->second->handle.done()) rt.destroy_record(r.id());
  }
  return true;
}

void Behaviour::stop_all_routines() { runtime().cancel_routines(*this); }

void Behaviour::invoke(std::string_view method, float delay) {
  runtime().schedule_invoke(*this, std::string(method), delay);
}

PreferenceStore& Behaviour::store() const { return runtime().store(); }
Log& Behaviour::log() const { return runtime().log(); }
Random& Behaviour::random() const { return runtime().random(); }
float Behaviour::delta_time() const { return runtime().delta_time(); }
double Behaviour::time() const { return runtime().time(); }

// ---- Runtime --------------------------------------------------------------------------

Runtime::Runtime(Services services) : services_(services), nulls_(std::make_unique<NullBackends>()) {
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
  scene_ = std::make_unique<Scene>(*this, -1);
}

Runtime::~Runtime() {
  for (auto& [id, rec] : records_)
    if (rec->kind == Record::Kind::routine && rec->handle) rec->handle.destroy();
  records_.clear();
  if (scene_)
    for (auto* s : systems_) s->scene_unloading(*scene_);
  scene_.reset();
}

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

void Runtime::add_system(System* system) { systems_.push_back(system); }

void Runtime::remove_system(System* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

void Runtime::register_scene(int index, SceneBuilder builder) {
  builders_[index] = std::move(builder);
}

void Runtime::load_scene(int index) { pending_scene_ = index; }

void Runtime::load_scene_now(int index) {
  build_scene(index);
  // Creation calls of the active ones, in build order; calls may add more behaviours.
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b && !b->created_ && b->object().active_in_hierarchy()) create_behaviour(*b);
  }
}

void Runtime::check_scene(int index) { build_scene(index); }

void Runtime::build_scene(int index) {
  pending_scene_.reset();
  if (scene_) {
    for (auto* s : systems_) s->scene_unloading(*scene_);
    for (auto& [id, rec] : records_)
      if (rec->kind == Record::Kind::routine && rec->handle) rec->handle.destroy();
    records_.clear();
    heap_.clear();
    behaviours_.clear();
    dead_behaviours_ = 0;
    pending_start_.clear();
    removals_.clear();
    component_removals_.clear();
    scene_.reset();
  }
  scene_ = std::make_unique<Scene>(*this, index);
  auto it = builders_.find(index);
  if (it != builders_.end()) {
    building_ = true;
    try {
      it->second(*scene_);
    } catch (...) {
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
  if (!building_ && b->object().active_in_hierarchy()) create_behaviour(*b);
}

void Runtime::create_behaviour(Behaviour& b) {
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
  each_in_tree(obj, [&](Object& o) {
    if (!o.active_in_hierarchy()) return;
    for (auto& c : o.components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->created_) fresh.push_back(b);
  });
  std::sort(fresh.begin(), fresh.end(),
            [](Behaviour* a, Behaviour* b) { return a->slot_ < b->slot_; });
  for (auto* b : fresh)
    if (!b->created_ && b->object().active_in_hierarchy()) create_behaviour(*b);
}

void Runtime::object_deactivated(Object& obj) {
  for (auto* s : systems_) s->active_changed(obj);
  each_in_tree(obj, [&](Object& o) {
    for (auto& c : o.components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) cancel_routines(*b);
  });
}

void Runtime::mark_removal(Object& obj) {
  if (obj.removing_) return;
  obj.removing_ = true;
  removals_.push_back(Ref<Object>(obj));
}

void Runtime::mark_removal(Component& c) { component_removals_.push_back(&c); }

std::uint64_t Runtime::adopt_routine(std::coroutine_handle<Routine::promise_type> h,
                                     Behaviour& owner) {
  std::uint64_t id = next_id_++;
  auto rec = std::make_unique<Record>();
  rec->kind = Record::Kind::routine;
  rec->handle = h;
  rec->owner = &owner;
  rec->running = true;  // its first step runs now
  records_.emplace(id, std::move(rec));
  owner.routine_ids_.push_back(id);
  return id;
}

void Runtime::push_due(Ticks deadline, std::uint64_t id) {
  heap_.push_back({deadline, next_seq_++, id});
  std::push_heap(heap_.begin(), heap_.end(), std::greater<>{});
}

void Runtime::schedule_resume(std::uint64_t id, float seconds) {
  push_due(now_ + std::max<Ticks>(0, ticks_from_seconds(seconds)), id);
}

void Runtime::schedule_invoke(Behaviour& owner, std::string method, float seconds) {
  std::uint64_t id = next_id_++;
  auto rec = std::make_unique<Record>();
  rec->kind = Record::Kind::invoke;
  rec->owner = &owner;
  rec->method = std::move(method);
  records_.emplace(id, std::move(rec));
  owner.routine_ids_.push_back(id);
  push_due(now_ + std::max<Ticks>(0, ticks_from_seconds(seconds)), id);
}

void Runtime::schedule_destroy(Object& obj, float seconds) {
  std::uint64_t id = next_id_++;
  auto rec = std::make_unique<Record>();
  rec->kind = Record::Kind::destroy;
  rec->target = Ref<Object>(obj);
  records_.emplace(id, std::move(rec));
  push_due(now_ + std::max<Ticks>(0, ticks_from_seconds(seconds)), id);
}

void Runtime::destroy_record(std::uint64_t id) {
  auto it = records_.find(id);
  if (it == records_.end()) return;
  Record& rec = *it->second;
  if (rec.owner) {
    auto& ids = rec.owner->routine_ids_;
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
  }
  auto h = rec.handle;
  records_.erase(it);
  if (h) h.destroy();
}

void Runtime::cancel_routines(Behaviour& b) {
  auto ids = b.routine_ids_;
  for (auto id : ids) {
    auto it = records_.find(id);
    if (it == records_.end()) continue;
    if (it->second->running)
      it->second->cancelled = true;  // it ends when its current step suspends
    else
      destroy_record(id);
  }
}

const BindingTable& Runtime::bindings(const Behaviour& b) {
  auto key = std::string(b.type_name());
  auto it = binding_cache_.find(key);
  if (it != binding_cache_.end()) return it->second;
  BindingTable t;
  const_cast<Behaviour&>(b).bind(t);
  return binding_cache_.emplace(key, std::move(t)).first->second;
}

Behaviour* Runtime::behaviour_of(const Object& obj, std::string_view class_name) const {
  for (auto& c : obj.components())
    if (c->type_name() == class_name)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) return b;
  return nullptr;
}

bool Runtime::call(Behaviour& b, std::string_view method, const Arg& arg) {
  auto* m = bindings(b).find_method(method);
  if (!m) {
    log().error("no method \"" + std::string(method) + "\" on " + std::string(b.type_name()));
    return false;
  }
  m->call(b, arg);
  return true;
}

bool Runtime::call(const BoundCall& c) {
  Object* target = c.target.get();
  if (!target) {
    log().error("call of \"" + c.method + "\": its object is gone");
    return false;
  }
  Behaviour* b = behaviour_of(*target, c.behaviour);
  if (!b) {
    log().error("call of \"" + c.method + "\": no " + c.behaviour + " on " + target->name());
    return false;
  }
  return call(*b, c.method, c.arg);
}

void Runtime::check_binding(const BoundCall& c) {
  Object* target = c.target.get();
  if (!target) throw std::runtime_error("binding \"" + c.method + "\" has no object");
  Behaviour* b = behaviour_of(*target, c.behaviour);
  if (!b)
    throw std::runtime_error("binding \"" + c.method + "\": no behaviour " + c.behaviour +
                             " on object " + target->name());
  if (!bindings(*b).find_method(c.method))
    throw std::runtime_error("binding: " + c.behaviour + " has no bindable method \"" +
                             c.method + "\"");
}

void Runtime::send_trigger(Object& to, Notice notice, Collider& other) {
  auto& comps = to.components();
  for (std::size_t i = 0; i < comps.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(comps[i].get());
    if (!b || !b->started_ || !b->active_and_enabled()) continue;
    switch (notice) {
      case Notice::trigger_enter: b->on_trigger_enter(other); break;
      case Notice::trigger_stay: b->on_trigger_stay(other); break;
      case Notice::trigger_exit: b->on_trigger_exit(other); break;
    }
  }
}

void Runtime::send_collision(Object& to, const Collision& collision) {
  auto& comps = to.components();
  for (std::size_t i = 0; i < comps.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(comps[i].get());
    if (b && b->started_ && b->active_and_enabled()) b->on_collision_enter(collision);
  }
}

// ---- The frame ------------------------------------------------------------------------

template <class F>
void Runtime::each_behaviour(F&& f) {
  // New behaviours appended during the walk have not started, so they are skipped anyway.
  for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->started_ && b->enabled_ && b->object_->active_in_tree_) f(*b);
  }
}

void Runtime::run_starts() {
  std::vector<Behaviour*> due;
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
  while (physics_accumulator_ >= kPhysicsStep && n < max_physics_steps_) {
    each_behaviour([](Behaviour& b) { b.on_fixed_update(); });
    for (auto* s : systems_) s->physics_step(dt);
    physics_accumulator_ -= kPhysicsStep;
    ++n;
  }
  in_physics_step_ = false;
  // A slow frame drops the steps it cannot afford instead of snowballing.
  if (physics_accumulator_ >= kPhysicsStep) physics_accumulator_ %= kPhysicsStep;
}

void Runtime::run_timers() {
  const std::uint64_t limit = next_seq_;  // waits started now resume next frame at the earliest
  std::vector<Due> deferred;
  while (!heap_.empty() && heap_.front().deadline <= now_) {
    std::pop_heap(heap_.begin(), heap_.end(), std::greater<>{});
    Due due = heap_.back();
    heap_.pop_back();
    if (due.seq >= limit) {
      deferred.push_back(due);
      continue;
    }
    auto it = records_.find(due.id);
    if (it == records_.end()) continue;  // cancelled
    Record* rec = it->second.get();
    switch (rec->kind) {
      case Record::Kind::routine: {
        rec->running = true;
        rec->handle.resume();
        rec->running = false;
        if (rec->cancelled || rec->handle.done()) destroy_record(due.id);
        break;
      }
      case Record::Kind::invoke: {
        Behaviour* owner = rec->owner;
        std::string method = rec->method;
        destroy_record(due.id);
        if (owner->object().active_in_hierarchy()) call(*owner, method);
        break;
      }
      case Record::Kind::destroy: {
        Object* target = rec->target.get();
        destroy_record(due.id);
        if (target) mark_removal(*target);
        break;
      }
    }
  }
  for (auto& d : deferred) {
    heap_.push_back(d);
    std::push_heap(heap_.begin(), heap_.end(), std::greater<>{});
  }
}

// A component leaves the engine: its routines end, its behaviour slot empties, systems forget it.
void Runtime::detach(Component& c) {
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    cancel_routines(*b);
    if (b->slot_ < behaviours_.size() && behaviours_[b->slot_] == b) {
      behaviours_[b->slot_] = nullptr;
      ++dead_behaviours_;
    }
  }
  for (auto* s : systems_) s->component_removed(c);
}

void Runtime::remove_object_now(Object& obj) {
  std::vector<Object*> tree;
  each_in_tree(obj, [&](Object& o) { tree.push_back(&o); });
  for (auto* o : tree) {
    for (auto& c : o->components()) detach(*c);
    o->anchor_->alive = false;
  }
  scene_->unlink(obj);
}

void Runtime::run_removals() {
  if (!component_removals_.empty()) {
    auto list = std::move(component_removals_);
    component_removals_.clear();
    for (auto* c : list) {
      Object& o = c->object();
      auto& comps = o.components_;
      auto it = std::find_if(comps.begin(), comps.end(),
                             [c](auto& p) { return p.get() == c; });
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
    // Free the dead objects in one pass, keeping build order for the rest.
    auto& objs = scene_->objects_;
    objs.erase(std::remove_if(objs.begin(), objs.end(), [](Object* o) { return !o->anchor_->alive; }),
               objs.end());
    auto& owned = scene_->owned_;
    owned.erase(std::remove_if(owned.begin(), owned.end(),
                               [](auto& o) { return !o->anchor_->alive; }),
                owned.end());
  }
  pending_start_.erase(std::remove_if(pending_start_.begin(), pending_start_.end(),
                                      [](Behaviour* b) { return !b->anchor()->alive; }),
                       pending_start_.end());
  // Compact the creation-order list once it is mostly holes.
  if (dead_behaviours_ > 64 && dead_behaviours_ * 2 > behaviours_.size()) {
    std::size_t j = 0;
    for (auto* b : behaviours_)
      if (b) {
        b->slot_ = j;
        behaviours_[j++] = b;
      }
    behaviours_.resize(j);
    dead_behaviours_ = 0;
  }
}

Ticks Runtime::step_now() {
  if (!real_clock_) return fixed_step_;
  std::int64_t ns = steady_ns();
  if (last_clock_ns_ == 0) last_clock_ns_ = ns - 1'000'000'000 / std::max(1, target_frame_rate_);
  std::int64_t d = ns - last_clock_ns_;
  last_clock_ns_ = ns;
  d = std::clamp<std::int64_t>(d, 0, 250'000'000);  // a stall counts as a quarter second
  return d * kTicksPerSecond / 1'000'000'000;
}

void Runtime::frame() { frame(step_now()); }

void Runtime::frame(Ticks step) {
  now_ += step;
  delta_time_ = static_cast<float>(seconds_from_ticks(step));
  ++frame_count_;
  {
    StepTimer t(step_times_.start);
    run_starts();
  }
  {
    StepTimer t(step_times_.physics);
    run_physics(step);
  }
  {
    StepTimer t(step_times_.update);
    each_behaviour([](Behaviour& b) { b.on_update(); });
  }
  {
    StepTimer t(step_times_.timers);
    run_timers();
  }
  {
    StepTimer t(step_times_.late);
    each_behaviour([](Behaviour& b) { b.on_late_update(); });
    for (auto* s : systems_) s->late_frame(delta_time_);
  }
  {
    StepTimer t(step_times_.removals);
    run_removals();
    if (pending_scene_) load_scene_now(*pending_scene_);
  }
  {
    StepTimer t(step_times_.render);
    for (auto* s : systems_) s->render();
  }
  {
    StepTimer t(step_times_.commit);
    store().commit();
  }
}

void Runtime::run_frames(int n) {
  for (int i = 0; i < n && !quit_requested_; ++i) frame();
}

void Runtime::run_seconds(double s) {
  Ticks end = now_ + ticks_from_seconds(s);
  while (now_ < end && !quit_requested_) frame();
}

void Runtime::application_quit() {
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->created_ && b->active_and_enabled()) b->on_application_quit();
  }
  store().commit();
}

}  // namespace dv
