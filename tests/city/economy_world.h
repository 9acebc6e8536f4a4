#pragma once
// A small city for the economy behaviours: the camera, the garage, the player on foot, the
// player's own car (driven through GameControl), a traffic car and a pedestrian. Notices are
// delivered by hand.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/city/money_ring_destroy.h"
#include "game/garage/garage_controller.h"
#include "game/play/game_control.h"
#include "game/play/wallet.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "tests/support/harness.h"

namespace dv::test {

inline std::shared_ptr<const AudioClip> named_clip(const std::string& name) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->samples.assign(100, 0.0f);
  return c;
}

inline Text& add_text_object(Scene& s, const std::string& name, Object* parent = nullptr) {
  return s.create(name, parent).add<Text>();
}

struct EconomyWorld {
  Harness h;
  Garage_controller* garage = nullptr;
  GameControl* control = nullptr;

  // Builds the basics, then what the test adds, and loads the scene.
  void build(const std::function<void(Scene&)>& extra = {}) {
    h.build([this, extra](Scene& s) {
      s.create("Main Camera").set_position({0, 0, 0});
      Object& g = s.create("Garage_controller");
      g.add<AudioSource>();
      garage = &g.add<Garage_controller>();
      body(s, "player", "Player", {0, -50, 0});
      body(s, "pedestrian", "Human", {0, -50, 0});
      Object& car = body(s, "main_game_car", "Vehicle", {0, -50, 0}).object();
      body(s, "traffic_car", "Vehicle", {0, -50, 0});
      body(s, "car_door", "Untagged", {}).object().set_parent(&car);
      control = &s.create("GameControl").add<GameControl>();
      control->main_game_car = &car;
      if (extra) extra(s);
    });
  }

  Object* find(const std::string& name) { return h.scene().find(name); }
  bool exists(const std::string& name) { return find(name) != nullptr; }
  bool shown(const std::string& name) {
    const Object* o = find(name);
    return o && o->active_in_hierarchy();
  }
  std::string text(const std::string& name) { return find(name)->get<Text>()->text; }
  Collider& collider(const std::string& name) { return *find(name)->get<Collider>(); }
  void camera_at(Vec3 p) { find("Main Camera")->set_position(p); }

  void notice(Object& to, Runtime::Notice n, const std::string& who) {
    h.rt.send_trigger(to, n, collider(who));
  }
  void enter(Object& to, const std::string& who) {
    notice(to, Runtime::Notice::trigger_enter, who);
  }
  void stay(Object& to, const std::string& who) { notice(to, Runtime::Notice::trigger_stay, who); }
  void leave(Object& to, const std::string& who) { notice(to, Runtime::Notice::trigger_exit, who); }
  int played(const std::string& clip) {
    int n = 0;
    for (const auto& c : h.audio().clip_names()) n += c == clip;
    return n;
  }

 private:
  static Collider& body(Scene& s, const std::string& name, const std::string& tag, Vec3 at) {
    Object& o = s.create(name);
    o.set_tag(tag);
    o.set_position(at);
    return o.add<BoxCollider>();
  }
};

// The pickup effect template, kept inactive as scene templates are.
inline Object& add_effect_template(Scene& s) {
  Object& fx = s.create("ring_sound_destroy");
  fx.set_active(false);
  fx.add<AudioSource>();
  fx.add<money_ring_destroy>().money_ring = named_clip("money_ring");
  return fx;
}

// Live copies of the effect (the template itself excluded).
inline int effect_copies(const Scene& s) {
  int n = 0;
  for (const Object* o : s.objects())
    n += o->name() == "ring_sound_destroy" && o->active_self() && !o->removing();
  return n;
}

}  // namespace dv::test
