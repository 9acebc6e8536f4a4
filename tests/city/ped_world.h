#pragma once
// A small street for the pedestrians: one or more people with every part their behaviour uses
// (agent, motor, animator, voice, body and collider, two ragdoll bones, a right hand, phone and
// bottle templates) and cars tagged "Vehicle". The navigation is the stand-in, with the mesh a
// test gives it; agents' states and contacts are set by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/city/ai_character_control.h"
#include "tests/support/harness.h"

namespace dv::test {

inline std::shared_ptr<const AudioClip> ped_clip(const std::string& name) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->samples.assign(100, 0.0f);
  return c;
}

// The stand-in navigation that also records its area samples and can be told to find nothing.
struct PedNavigation : NullNavigation {
  bool find_nothing = false;
  mutable std::vector<float> radii;
  mutable std::vector<std::uint32_t> masks;
  bool sample_position_in_areas(Vec3 p, float max_distance, std::uint32_t area_mask,
                                Vec3* out) const override {
    radii.push_back(max_distance);
    masks.push_back(area_mask);
    if (find_nothing) return false;
    return sample_position(p, max_distance, out);
  }
};

struct PedWorld {
  PedNavigation nav;  // outlives the runtime that uses it
  Harness h;
  double start = 0;  // game time of the first frame

  PedWorld() { h.rt.use({.navigation = &nav}); }

  static Object& add_prop_templates(Scene& s) {
    Object& phone = s.create("phone_pref");
    phone.set_active(false);
    s.create("bootle_pref").set_active(false);
    return phone;
  }

  static AICharacterControl& add_pedestrian(Scene& s, const std::string& name, Vec3 at) {
    Object& p = s.create(name);
    p.set_tag("Human");
    p.set_position(at);
    p.add<Rigidbody>();
    p.add<CapsuleCollider>();
    p.add<AudioSource>();
    p.add<Animator>();
    p.add<NavAgent>().stopping_distance = 0.5f;
    p.add<CharacterMotor>();
    Object& hips = s.create(name + "_hips", &p);
    hips.set_local_position({0, 1, 0});
    Object& chest = s.create(name + "_chest", &hips);
    chest.set_local_position({0, 0.4f, 0});
    for (Object* bone : {&hips, &chest}) {
      bone->add<Rigidbody>().set_kinematic(true);
      bone->add<BoxCollider>().set_enabled(false);
    }
    Object& hand = s.create(name + "_hand_R", &chest);
    hand.set_local_position({0.3f, -0.2f, 0.1f});
    hand.set_local_euler_angles({0, 0, 90});
    auto& ai = p.add<AICharacterControl>();
    ai.playerRoot = &hips;
    ai.my_right_hand = &hand;
    ai.phone_pref = s.find("phone_pref");
    ai.bootle_pref = s.find("bootle_pref");
    ai.deathSoundClips = {ped_clip("death_1"), ped_clip("death_2")};
    return ai;
  }

  static Object& add_car(Scene& s, const std::string& name, Vec3 at) {
    Object& car = s.create(name);
    car.set_tag("Vehicle");
    car.set_position(at);
    car.add<Rigidbody>().mass = 1200;
    car.add<BoxCollider>().size = {1.8f, 1.4f, 4.2f};
    return car;
  }

  // One pedestrian "ped" at the origin, what the test adds, and the first frame run.
  void build(const std::function<void(Scene&, AICharacterControl&)>& extra = {}) {
    h.build([&](Scene& s) {
      add_prop_templates(s);
      AICharacterControl& ai = add_pedestrian(s, "ped", {0, 0, 0});
      if (extra) extra(s, ai);
    });
    h.frames(1);
    start = h.rt.time();
  }

  Object* find(const std::string& name) { return h.scene().find(name); }
  Object& car(const std::string& name = "car") { return *find(name); }
  Object& ped_object(const std::string& name = "ped") { return *find(name); }
  AICharacterControl& ped(const std::string& name = "ped") {
    return *find(name)->get<AICharacterControl>();
  }
  NavAgent& agent(const std::string& name = "ped") { return *find(name)->get<NavAgent>(); }
  Animator& anim(const std::string& name = "ped") { return *find(name)->get<Animator>(); }

  // Runs frames up to the last one at or before `t` seconds after the first frame.
  void until(double t) {
    while (since_start() + 1.0 / 60 <= t + 1e-9) h.frames(1);
  }
  double since_start() const { return h.rt.time() - start; }

  // The first frame at which `pred` holds, in seconds after the first frame; -1 if none
  // within `limit`.
  template <class P>
  double when(P pred, double limit) {
    while (since_start() < limit) {
      h.frames(1);
      if (pred()) return since_start();
    }
    return -1;
  }

  // A contact from a car moving at `speed`, as the physics backend reports it.
  void hit(Object& by, float speed, const std::string& who = "ped") {
    Collision c;
    c.other = &by;
    c.collider = by.get<Collider>();
    c.rigidbody = by.get<Rigidbody>();
    c.other_velocity = {0, 0, speed};
    c.relative_velocity = {0, 0, speed};
    h.rt.send_collision(*find(who), c);
  }

  // The agent as the navigation backend leaves it after a path step.
  void agent_state(bool pending, float remaining, Vec3 desired, const std::string& who = "ped") {
    agent(who).set_state(pending, true, remaining, desired, desired);
  }

  // Times a parameter went on, in order.
  int switched_on(const std::string& param, const std::string& who = "ped") {
    int n = 0;
    for (const auto& c : anim(who).history()) n += c.name == param && c.value;
    return n;
  }
};

}  // namespace dv::test
