#pragma once
// The character package: a capsule motor moved from a desired velocity, with crouch and jump,
// and a user control that reads the movement axes relative to the camera.
#include "platform/frame.h"

namespace dv {

class CharacterMotor : public Behaviour {
  DV_COMPONENT(CharacterMotor)
 public:
  float walk_speed = 2.0f;
  float run_speed = 5.0f;
  float jump_speed = 4.5f;
  float height = 1.8f;
  float radius = 0.3f;
  float step_height = 0.35f;
  float max_slope = 45;  // degrees
  // What the controlling code wants this step.
  Vec3 desired_velocity{};  // horizontal, m/s
  bool crouch = false;
  bool jump = false;
  bool grounded() const { return grounded_; }
  Vec3 velocity() const { return velocity_; }
  void on_fixed_update() override;

  // For the backend.
  void set_state(bool grounded, Vec3 velocity) {
    grounded_ = grounded;
    velocity_ = velocity;
  }

 private:
  bool grounded_ = false;
  Vec3 velocity_{};
};

class CharacterUserControl : public Behaviour {
  DV_COMPONENT(CharacterUserControl)
 public:
  Ref<Object> camera;
  void on_update() override;
  void remap(const Remap& r) override;
};

}  // namespace dv
