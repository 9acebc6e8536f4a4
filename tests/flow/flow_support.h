#pragma once
// What the flow tests share: the real configuration, a stand-in garage object and bodies that
// touch trigger volumes.
#include <string>

#include "game/play/game_controller.h"
#include "game/play/garage_link.h"
#include "game/play/language.h"
#include "platform/frame.h"
#include "platform/physics.h"
#include "scenes/config.h"

namespace dv::test {

inline const Config& game_config() {
  static const Config config = Config::load(Config::default_dir());
  return config;
}

// The garage's face towards the play behaviours: the language number and the fade.
class FakeGarage : public Behaviour, public LanguageSource, public GarageFade {
  DV_COMPONENT(FakeGarage)
 public:
  float language = 0;
  int fades = 0;
  float language_number() const override { return language; }
  void BlackOutDisplay() override { ++fades; }
};

inline FakeGarage& add_fake_garage(Scene& s) {
  return s.create("Garage_controller").add<FakeGarage>();
}

// An inactive play controller whose only use is the player it names; the references the scene
// must give it point at itself, so the build's field check passes.
inline Object& add_play_stand_in(Scene& s, Object& player) {
  Object& o = s.create("Game_controller");
  o.set_active(false);
  auto& gc = o.add<Game_controller>();
  gc.main_game_player = &player;
  for (auto* ref : {&gc.main_camera, &gc.main_game_car, &gc.minimap_car_icon,
                    &gc.minimap_car_backflash, &gc.button_find_teleport_car})
    *ref = &o;
  gc.teleport_points.push_back(&o);
  return o;
}

// A body with a collider, tagged as the game tags it ("Player", "Human", "Vehicle").
inline Collider& add_body(Scene& s, const std::string& name, const std::string& tag, Vec3 at) {
  Object& o = s.create(name);
  o.set_tag(tag);
  o.set_position(at);
  return o.add<CapsuleCollider>();
}

// Whether a world point lies inside the box trigger of an object (unrotated, unscaled boxes).
inline bool inside_box(const Object& volume, Vec3 p) {
  const auto* box = volume.get<BoxCollider>();
  if (!box) return false;
  const Vec3 c = volume.position() + box->center, h = box->size * 0.5f;
  return std::abs(p.x - c.x) <= h.x && std::abs(p.y - c.y) <= h.y && std::abs(p.z - c.z) <= h.z;
}

}  // namespace dv::test
