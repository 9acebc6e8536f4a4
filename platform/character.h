#pragma once
// The character package: a capsule motor moved from a desired velocity, with crouch and jump,
// and a user control that reads the movement axes relative to the camera.
#include "platform/frame.h"
#include "platform/input.h"

namespace dv {

// Moves its object's rigid body (made at creation when missing) as an upright capsule that
// floats `step_height` above the ground, so kerbs and steps up to that height are walked over
// and slopes up to `max_slope` are walked up. The object's origin is at the feet.
class CharacterMotor : public Behaviour {
  DV_COMPONENT(CharacterMotor)
 public:
  void fields(FieldTable& t) override;
  float walk_speed = 2.0f;
  float run_speed = 5.0f;
  float jump_speed = 4.5f;
  float height = 1.8f;
  float crouch_height = 1.1f;
  float radius = 0.3f;
  float step_height = 0.35f;
  float max_slope = 45;  // degrees
  float mass = 70;
  float turn_speed = 540;  // degrees a second towards the way it moves
  float air_control = 4;   // m/s² of steering while in the air
  // What the controlling code wants this step.
  Vec3 desired_velocity{};  // horizontal, m/s
  bool crouch = false;
  bool jump = false;  // a request, taken at the next physics step
  void move(Vec3 motion, bool crouch_in, bool jump_in) {
    desired_velocity = motion;
    crouch = crouch_in;
    jump = jump || jump_in;
  }
  bool grounded() const { return grounded_; }
  bool crouching() const { return crouching_; }
  Vec3 velocity() const { return velocity_; }
  Vec3 ground_normal() const { return ground_normal_; }
  void on_create() override;
  void on_fixed_update() override;

  // For the backend.
  void set_state(bool grounded, Vec3 velocity) {
    grounded_ = grounded;
    velocity_ = velocity;
  }

 private:
  void shape_capsule(bool crouched);
  bool headroom() const;
  // The ground under the feet this step: whether it is near and walkable, how far the feet
  // stand above it, its normal, and the push-back of a surface too steep to walk.
  struct Footing {
    bool near_ground = false, walkable = false;
    float gap = 0;
    Vec3 normal{0, 1, 0};
    Vec3 steep{};
  };
  Footing find_ground(Vec3 feet);
  bool grounded_ = false;
  bool crouching_ = false;
  float jump_lock_ = 0;  // seconds after a jump in which the ground does not catch the body
  // The fixed ground last found under the feet, taken again for a few steps while the feet
  // stay within a few centimetres of where it was found.
  struct GroundMemo {
    Vec3 feet{};
    Vec3 normal{0, 1, 0};
    float gap = 0;
    int fresh = 0;  // steps it may still be taken for
  };
  GroundMemo ground_{};
  Vec3 velocity_{};
  Vec3 ground_normal_{0, 1, 0};
};

// Moves by the on-screen joystick or the input's axes (keys, pad), whichever is pushed further;
// jumps on the jump action (Space) or the game's one jump request (the on-screen button), which it
// takes and sets back to false; the crouch action (Left Ctrl) crouches and the walk action (Left
// Shift) walks.
class CharacterUserControl : public Behaviour {
  DV_COMPONENT(CharacterUserControl)
 public:
  void fields(FieldTable& t) override;
  Ref<Object> camera;            // movement is relative to its heading; world axes when unset
  bool* jump_request = nullptr;  // the game's class-wide request; none when unset
  void on_update() override;
};

}  // namespace dv
