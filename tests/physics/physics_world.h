#pragma once
// A small world for physics tests: the runtime with the vehicle system and the Bullet backend, a
// fake car-entry link, a behaviour that records what it is told, and scene pieces.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/bullet_physics.h"
#include "engine/physics/vehicle_system.h"
#include "platform/character.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

namespace dv::test {

class FakeLink : public CarEntryLink {
 public:
  bool drive = false, opening = false;
  bool exit_ok = true;
  int trigger_control = -1;
  Object* button = nullptr;

  bool driving() const override { return drive; }
  bool open_element() const override { return opening; }
  void set_opencar_trigger_control(int value) override { trigger_control = value; }
  Object* get_in_vehicle_button() const override { return button; }
  bool exit_possible() const override { return exit_ok; }
};

// Records the notices its object gets.
class Recorder : public Behaviour {
  DV_COMPONENT(Recorder)
 public:
  std::vector<std::pair<Runtime::Notice, std::string>> triggers;  // notice, other's object
  std::vector<Collision> hits;
  std::function<void(Recorder&, const Collision&)> on_hit;
  int count(Runtime::Notice n) const {
    int k = 0;
    for (auto& t : triggers) k += t.first == n;
    return k;
  }
  void on_trigger_enter(Collider& c) override { note(Runtime::Notice::trigger_enter, c); }
  void on_trigger_stay(Collider& c) override { note(Runtime::Notice::trigger_stay, c); }
  void on_trigger_exit(Collider& c) override { note(Runtime::Notice::trigger_exit, c); }
  void on_collision_enter(const Collision& c) override {
    hits.push_back(c);
    if (on_hit) on_hit(*this, c);
  }

 private:
  void note(Runtime::Notice n, Collider& c) { triggers.emplace_back(n, c.object().name()); }
};

// Calls a function every physics step, in creation order with the other behaviours.
class EachStep : public Behaviour {
  DV_COMPONENT(EachStep)
 public:
  std::function<void()> fn;
  void on_fixed_update() override {
    if (fn) fn();
  }
};

class PhysicsWorld {
 public:
  PhysicsWorld() : rt(Services{.log = &log, .input = &input}), vehicles(rt), phys(rt) {
    rt.use({.physics = &phys});
    rt.set_car_entry_link(&link);
  }
  Log log{false};
  Input input;
  FakeLink link;
  Runtime rt;
  VehicleSystem vehicles;
  BulletPhysics phys;

  Scene& build(std::function<void(Scene&)> builder) {
    rt.register_scene(0, std::move(builder));
    rt.load_scene_now(0);
    return rt.scene();
  }
  // Frames of exactly one physics step each.
  void steps(int n) {
    for (int i = 0; i < n; ++i) rt.frame(kPhysicsStep);
  }
  void seconds(float s) { steps(static_cast<int>(s * 50 + 0.5f)); }
  Scene& scene() { return rt.scene(); }
  Object& find(std::string_view name) {
    Object* o = rt.scene().find(name);
    EXPECT_TRUE(o) << name;
    return *o;
  }
};

// A flat fixed floor whose top is at height y.
inline Object& add_ground(Scene& s, float size = 400, float y = 0) {
  Object& g = s.create("ground");
  g.set_position({0, y - 0.5f, 0});
  g.add<BoxCollider>().size = {size, 1, size};
  return g;
}

// A box; with a mass it is a dynamic body, without it a fixed collider.
inline Object& add_box(Scene& s, std::string name, Vec3 at, Vec3 size, float mass = 0) {
  Object& b = s.create(std::move(name));
  b.set_position(at);
  b.add<BoxCollider>().size = size;
  if (mass > 0) b.add<Rigidbody>().mass = mass;
  return b;
}

// A car whose body and wheels the vehicle system makes when it first steps it.
inline Object& add_car(Scene& s, Vec3 at, float heading = 0, std::string name = "car") {
  Object& car = s.create(std::move(name));
  car.set_tag("Vehicle");
  car.set_position(at);
  car.set_euler_angles({0, heading, 0});
  car.add<VehicleController>();
  return car;
}

// A trigger volume on the car, tagged and named by its tag.
inline Object& add_volume(Scene& s, Object& car, const std::string& tag, Vec3 local,
                          Vec3 size = {1, 2, 1}) {
  Object& v = s.create(tag, &car);
  v.set_tag(tag);
  v.set_local_position(local);
  auto& box = v.add<BoxCollider>();
  box.size = size;
  box.set_trigger(true);
  return v;
}

// The driver's handle volume, left of the car.
constexpr Vec3 kHandleAt{-1.3f, 1.0f, 0.4f};

// The walking player, with its car entry for `car`.
inline Object& add_player(Scene& s, Object& car, Vec3 at) {
  Object& p = s.create("player");
  p.set_tag("Player");
  p.set_position(at);
  p.add<CharacterMotor>();
  p.add<CarEntry>().car = Ref<Object>(car);
  return p;
}

// Walks the player to the handle and gets in, as the game's get-in button does.
inline void seat_player(PhysicsWorld& w, Object& car, Object& player) {
  player.set_position(car.transform_point(kHandleAt) - Vec3{0, 1, 0});
  w.steps(2);
  w.link.drive = true;
  w.steps(2);
  ASSERT_TRUE(player.get<CarEntry>()->seated());
}

}  // namespace dv::test
