#pragma once
// A street prop (bench, bin, cone, lamp post...): static until a car or a person hits it, then a
// loose body with its own mass that plays its crash where it was hit, may leave one copy of a
// template there (the stump of a lamp post), and goes after its time.
#include <array>
#include <memory>

#include "platform/audio.h"
#include "platform/fields.h"
#include "platform/frame.h"
#include "platform/math.h"
#include "platform/physics.h"

class Body_forObjects_and_destroy : public dv::Behaviour {
  DV_COMPONENT(Body_forObjects_and_destroy)
 public:
  bool vehicle_s = false;
  bool humans_s = false;
  float destroytime = 0;
  float mass_object = 1;
  std::shared_ptr<const dv::AudioClip> DestroySound;
  dv::Ref<dv::AudioSource> DestroyAudio;
  bool template_instantiate = false;
  dv::Ref<dv::Object> template_object;

  static constexpr const char* kEmitterName = "DestroySound1";
  // A car's crash carries: heard to kCarHitMaxDistance, fully positional, on this curve of
  // (distance / max distance, gain). Loud close by, down to a fifth by 17 m, a whisper at 50 m
  // and silent at 70 m, so a crash across the street is heard and one two blocks away is not.
  static constexpr float kCarHitMaxDistance = 70;
  static constexpr std::array<dv::Vec2, 6> kCarHitCurve{
      {{0.0f, 1.0f}, {0.05f, 0.8f}, {0.12f, 0.5f}, {0.25f, 0.2f}, {0.7f, 0.05f}, {1.0f, 0.0f}}};
  // A person's knock is heard at full strength within this, then by the default rolloff.
  static constexpr float kPersonHitMinDistance = 5;

  void Destroystart();

  void on_collision_enter(const dv::Collision& hit) override;
  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;

 private:
  bool loose() const;
  void make_loose();
  void sound_and_extra();
};
