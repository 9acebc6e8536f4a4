#pragma once
// A fountain runs its water only near the camera: checked every two seconds, since a fountain
// out of sight costs particles for nothing.
#include "platform/fields.h"
#include "platform/frame.h"
#include "platform/render.h"

class fountain_distance : public dv::Behaviour {
  DV_COMPONENT(fountain_distance)
 public:
  dv::Ref<dv::Object> main_camera;
  dv::Ref<dv::ParticleSystem> particleObject;  // the fountain's own, taken at the first frame

  static constexpr float kRunDistance = 45;  // runs below this, stops at it and beyond
  static constexpr float kCheckInterval = 2;

  dv::Routine Check_player_distance();

  void on_start() override;
  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;
};
