#pragma once
// The vehicle package's system: every physics step it turns each enabled, active controller's
// drive intent (with the keys and pads on top for a car with a KeyboardDriver) into wheel
// torques, brakes and steering, which the physics backend applies; after
// every frame's calls it moves the player camera and the vehicle camera, pulled in front of walls
// and the car's body by a short cast.
//
//   BulletPhysics phys(runtime);
//   VehicleSystem vehicles(runtime);  // the drive phase: before the physics, whatever the order
//   runtime.use({.physics = &phys});  // they are made in, so a step drives on its own intent
//
// It goes before its runtime does: its destructor takes it off the runtime's systems.
#include <array>
#include <vector>

#include "platform/frame.h"
#include "platform/vehicle.h"

namespace dv {

class VehicleController;
class PlayerCamera;
class VehicleCamera;
class VehicleManager;
class Physics;

class VehicleSystem : public System {
 public:
  explicit VehicleSystem(Runtime& runtime);
  ~VehicleSystem() override;
  VehicleSystem(const VehicleSystem&) = delete;
  VehicleSystem& operator=(const VehicleSystem&) = delete;

  void component_added(Component& c) override;
  void component_removed(Component& c) override;
  void physics_step(float dt) override;
  void late_frame(float dt) override;
  void scene_unloading(Scene& scene) override;

 private:
  struct Car {
    VehicleController* vc;
    bool set_up = false;
    std::array<float, 4> spin{};  // each physics wheel's roll so far, degrees
    std::vector<Quat> rest;       // the drawn wheels' turns as built
  };
  void set_up(VehicleController& vc);
  // The intent with the keyboard's and gamepads' say on top (a car with a KeyboardDriver).
  DriveIntent with_keys(const DriveIntent& base) const;
  void drive(VehicleController& vc, const DriveIntent& intent, float dt) const;
  // Rolls and steers the drawn wheels by what their physics wheels did in the last step.
  static void turn_wheel_models(Car& car, float dt);
  void set_up_managers();
  struct Follower;
  struct Looker;
  static void follow(Physics& physics, const Input& in, Follower& f, float dt);
  static void follow(Physics& physics, const Input& in, Looker& l, float dt);

  Runtime& runtime_;
  std::vector<Car> cars_;  // each list in the order the components were added
  struct Follower {
    PlayerCamera* cam;
    bool placed = false;
    float since_look = 1e9f;  // seconds since the look last moved it
    Vec3 last_target{};
  };
  struct Looker {
    VehicleCamera* cam;
    float since_look = 1e9f;
    Vec3 last_target{};
  };
  std::vector<Follower> player_cameras_;
  std::vector<Looker> vehicle_cameras_;
  std::vector<VehicleManager*> new_managers_;  // not yet set up
  SystemRegistration registration_;            // last, so it ends first
};

}  // namespace dv
