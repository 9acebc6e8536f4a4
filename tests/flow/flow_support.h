#pragma once
// What the flow tests share: the real configuration, a stand-in garage object and bodies that
// touch trigger volumes.
#include <string>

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
