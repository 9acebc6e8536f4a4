#pragma once
// The vehicle package: the player's car (controller and four physics wheels), the player camera,
// the vehicle camera, the car-entry logic, the in-car panel and the city traffic. A car's
// controller holds data: whoever drives it (the player's keys or on-screen controls, traffic)
// fills its drive intent, and the vehicle system turns that into wheel torques every physics
// step. Car entry and the in-car panel reach the game through CarEntryLink.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fields.h"
#include "platform/frame.h"
#include "platform/input.h"

namespace dv {

class Text;
struct Material;

// The game's side of getting into and out of the car.
class CarEntryLink {
 public:
  virtual ~CarEntryLink() = default;
  // The player wants to be, or is, in the car.
  virtual bool driving() const = 0;
  // A part of the car is being opened or closed by its button.
  virtual bool open_element() const = 0;
  // Where at the car the player stands: 0 nowhere, 1 to 5 the opening parts, 6 the handle.
  virtual void set_opencar_trigger_control(int value) = 0;
  // The get-in button, shown and hidden by the car-entry logic.
  virtual Object* get_in_vehicle_button() const = 0;
  // The player may get out of the car.
  virtual bool exit_possible() const = 0;
};

// What the driver of a car wants this physics step. Drivers only fill it.
struct DriveIntent {
  float throttle = 0;  // -1 to 1, forward positive; against the motion it brakes
  float reverse = 0;   // the reverse pedal, 0 to 1, taken while `throttle` is 0
  float steer = 0;     // the steering wanted, -1 to 1, positive to the right
  bool handbrake = false;
  bool shift = false;  // boost: more power, within the speed limit
};

class WheelCollider : public Component {
  DV_COMPONENT(WheelCollider)
 public:
  float radius = 0.34f;
  // How far the wheel hangs below its anchor when the spring is fully out; read every step, so
  // the tuning can change it while driving.
  float suspension_distance = 0.2f;
  float spring = 35000;  // N/m
  float damper = 4500;   // N s/m
  float grip = 1;        // scales the tyre's friction
  bool front = false;
  bool left = false;
  // Set by the controller each step.
  float motor_torque = 0;  // N m, forward positive
  float brake_torque = 0;  // N m
  float steer_angle = 0;   // degrees, positive to the right
  // Written by the backend each step.
  bool grounded = false;
  float compression = 0;  // 0 fully extended, 1 fully compressed
  float rpm = 0;
  void fields(FieldTable& t) override {
    DV_FIELD(t, WheelCollider, radius);
    DV_FIELD(t, WheelCollider, suspension_distance);
    DV_FIELD(t, WheelCollider, spring);
    DV_FIELD(t, WheelCollider, damper);
    DV_FIELD(t, WheelCollider, grip);
    DV_FIELD(t, WheelCollider, front);
    DV_FIELD(t, WheelCollider, left);
  }
};

class CarEntry;

// A car's drive settings, its intent and what the vehicle system made of it. When the system
// first steps a controller it gives the car its body (mass, and a chassis box when it has none)
// and the four wheels that are missing.
class VehicleController final : public Component {
  DV_COMPONENT(VehicleController)
 public:
  // Set by the garage: the engine power (60 to 185, kW) and the forward speed limit in km/h, as
  // the in-car panel shows it (100 to 210).
  float engine_power = 60;
  float max_forward_speed = 100;
  float max_reverse_speed = 30;
  float max_steer_angle = 32;
  float mass = 1200;
  // Where the wheels go, in the car's local space.
  float front_axle_z = 1.35f, rear_axle_z = -1.3f, half_track = 0.8f, wheel_y = 0.35f;
  // The player's car drives only while its driver is seated; traffic drives by itself.
  bool player_controlled = true;
  // Filled by whoever drives.
  DriveIntent intent;

  // The inputs in force this step, written by the vehicle system.
  float throttle = 0;  // -1 to 1
  float steer = 0;     // -1 to 1, moved towards the intent by at most kSteerStep a step
  bool handbrake = false;
  bool shift = false;
  static constexpr float kSteerStep = 0.07f;

  // The four physics wheels: direct children of the car by these names.
  struct WheelPlace {
    const char* name;
    bool front, left;
  };
  static constexpr std::array<WheelPlace, 4> kWheelPlaces{{
      {"wheel_FRWheelCollider", true, false},
      {"wheel_FLWheelCollider", true, true},
      {"wheel_BRWheelCollider", false, false},
      {"wheel_BLWheelCollider", false, true},
  }};
  Vec3 wheel_position(const WheelPlace& p) const {
    return {p.left ? -half_track : half_track, wheel_y, p.front ? front_axle_z : rear_axle_z};
  }

  // Signed speed in km/h along the car, as the in-car panel shows it.
  float speed_kmh() const { return speed_kmh_; }
  const std::vector<Ref<WheelCollider>>& wheels() const { return wheels_; }
  Ref<WheelCollider> wheel(std::string_view name) const {
    for (auto& w : wheels_)
      if (w && w->object().name() == name) return w;
    return {};
  }
  // The drawn wheels, turned by the vehicle system as the physics wheels roll and steer: entry k
  // follows kWheelPlaces[k % 4], so every wheel set can be listed, in place order, one after
  // another (a set switched on later is already in step). Each is a wheel whose local +y is its
  // axle, pointing to the car's left, at its rest turn.
  std::vector<Ref<Object>> wheel_models;
  // The player seated in the car, set by CarEntry.
  void set_driver(CarEntry* entry) { driver_ = Ref<CarEntry>(entry); }
  inline bool has_driver() const;

  void fields(FieldTable& t) override {
    DV_FIELD(t, VehicleController, engine_power);
    DV_FIELD(t, VehicleController, max_forward_speed);
    DV_FIELD(t, VehicleController, max_reverse_speed);
    DV_FIELD(t, VehicleController, max_steer_angle);
    DV_FIELD(t, VehicleController, mass);
    DV_FIELD(t, VehicleController, front_axle_z);
    DV_FIELD(t, VehicleController, rear_axle_z);
    DV_FIELD(t, VehicleController, half_track);
    DV_FIELD(t, VehicleController, wheel_y);
    DV_FIELD(t, VehicleController, player_controlled);
    DV_FIELD(t, VehicleController, throttle);
    DV_FIELD(t, VehicleController, steer);
    DV_FIELD(t, VehicleController, handbrake);
    DV_FIELD(t, VehicleController, shift);
    DV_FIELD(t, VehicleController, wheel_models);
    t.add("wheels", &VehicleController::wheels_);
    t.add("driver", &VehicleController::driver_);
  }

  // For the vehicle system and the physics backend.
  void set_speed_kmh(float v) { speed_kmh_ = v; }
  void set_wheels(std::vector<Ref<WheelCollider>> w) { wheels_ = std::move(w); }

 private:
  float speed_kmh_ = 0;
  std::vector<Ref<WheelCollider>> wheels_;
  Ref<CarEntry> driver_;
};

// On the player's car: the vehicle system drives it on its intent (the on-screen controls') with
// the keyboard and gamepads on top: the forward and back actions (W or Up, S or Down), else the
// vertical axis, replace the pedals; left and right (A or Left, D or Right), else the horizontal
// axis, replace the steering; the jump action (Space) adds the hand brake and the walk action
// (Left Shift) the boost. The intent itself is left as its driver wrote it.
class KeyboardDriver : public Component {
  DV_COMPONENT(KeyboardDriver)
};

// On the main camera: orbits its target, looking at its head. The vehicle system places it
// straight behind the target the first frame it runs and moves it after every frame's calls:
// the look (the mouse with its right button held, a pad's right stick) turns it round the
// target and up or down within the pitch limits; otherwise it keeps its bearing, so walking
// sideways does not swing it, and once the look has rested `recenter_delay` seconds it eases
// back behind a target that walks.
class PlayerCamera final : public Component {
  DV_COMPONENT(PlayerCamera)
 public:
  Ref<Object> target;
  float distance = 4.5f;  // behind the target, along the ground, at the starting pitch
  float height = 2.2f;    // above the target's feet, at the starting pitch
  float look_height = 1.4f;
  float min_pitch = -15, max_pitch = 65;  // degrees below and above the head it may look from
  float recenter_delay = 1.0f;
  float recenter_rate = 1.5f;  // how fast it eases back behind, per second
  // Where it stands round the target, degrees: the bearing from the target to it (0 along +z,
  // 90 along +x) and its height angle over the head.
  float yaw = 0, pitch = 0;
  void fields(FieldTable& t) override {
    DV_FIELD(t, PlayerCamera, target);
    DV_FIELD(t, PlayerCamera, distance);
    DV_FIELD(t, PlayerCamera, height);
    DV_FIELD(t, PlayerCamera, look_height);
    DV_FIELD(t, PlayerCamera, min_pitch);
    DV_FIELD(t, PlayerCamera, max_pitch);
    DV_FIELD(t, PlayerCamera, recenter_delay);
    DV_FIELD(t, PlayerCamera, recenter_rate);
    DV_FIELD(t, PlayerCamera, yaw);
    DV_FIELD(t, PlayerCamera, pitch);
  }
};

// Follows the car while driving. View 0 is the default follow view; view k is views[k - 1].
// The vehicle system moves it after every frame's calls while it is enabled. At view 0 the look
// turns it round the car and up or down within the pitch limits; once the look has rested
// `recenter_delay` seconds it eases back behind a car that moves.
class VehicleCamera final : public Component {
  DV_COMPONENT(VehicleCamera)
 public:
  Ref<Object> target;
  std::vector<Ref<Object>> views;  // points in the car's space the camera sits at
  int view_index = 0;
  Ref<Object> front_glass;  // inactive at view 1 only
  Ref<Object> camera;       // the camera object it moves; its own object when unset
  float distance = 6, height = 2.4f, look_height = 1.0f;
  float smoothing = 6;
  float min_pitch = -5, max_pitch = 60;  // degrees over the look point
  float recenter_delay = 1.5f;
  float recenter_rate = 2;
  // The look's turn from the view behind the car, degrees.
  float yaw_offset = 0, pitch_offset = 0;
  void fields(FieldTable& t) override {
    DV_FIELD(t, VehicleCamera, target);
    DV_FIELD(t, VehicleCamera, views);
    DV_FIELD(t, VehicleCamera, view_index);
    DV_FIELD(t, VehicleCamera, front_glass);
    DV_FIELD(t, VehicleCamera, camera);
    DV_FIELD(t, VehicleCamera, distance);
    DV_FIELD(t, VehicleCamera, height);
    DV_FIELD(t, VehicleCamera, look_height);
    DV_FIELD(t, VehicleCamera, smoothing);
    DV_FIELD(t, VehicleCamera, min_pitch);
    DV_FIELD(t, VehicleCamera, max_pitch);
    DV_FIELD(t, VehicleCamera, recenter_delay);
    DV_FIELD(t, VehicleCamera, recenter_rate);
    DV_FIELD(t, VehicleCamera, yaw_offset);
    DV_FIELD(t, VehicleCamera, pitch_offset);
  }
};

// Reaches the package's cameras. When the vehicle system first runs it finds the cameras the
// scene left unset and, the game starting on foot, switches the vehicle camera off.
class VehicleManager final : public Component {
  DV_COMPONENT(VehicleManager)
 public:
  Ref<VehicleCamera> vehicle_camera;
  Ref<PlayerCamera> player_camera;
  // Switches between driving and walking.
  void set_driving(bool on) {
    if (VehicleCamera* v = vehicle_camera.get()) v->set_enabled(on);
    if (PlayerCamera* p = player_camera.get()) p->set_enabled(!on);
  }
  void fields(FieldTable& t) override {
    DV_FIELD(t, VehicleManager, vehicle_camera);
    DV_FIELD(t, VehicleManager, player_camera);
  }
};

// On the player's character: the car's trigger volumes, seating and unseating. While the get-in
// button shows, the child `names::kHandleMarker` of the handle volume it stands in is shown.
class CarEntry : public Behaviour {
  DV_COMPONENT(CarEntry)
 public:
  Ref<Object> car;
  Ref<Object> seat;  // where the seated character rides; the car when unset
  // Where it stands after getting out; beside the driver's door when unset. When a wall takes
  // that place, the other side, the back or the front of the car, whichever is clear.
  Ref<Object> exit_point;
  bool seated() const { return seated_; }
  bool in_handle_volume() const { return in_handle_; }
  void on_update() override;
  void on_trigger_enter(Collider& other) override;
  void on_trigger_stay(Collider& other) override;
  void on_trigger_exit(Collider& other) override;
  void fields(FieldTable& t) override;

  // The car's volumes by tag and the place each gives: 1 to 5 for the opening parts, 6 the handle.
  static int volume_value(std::string_view tag);

 private:
  bool is_car_volume(const Collider& c) const;
  Vec3 exit_place(Object& car) const;
  void in_volume(Collider& other);
  void seat_character(bool in);
  void mark_handle(bool on);
  bool seated_ = false;
  bool in_handle_ = false;
  Ref<Object> handle_;  // the handle volume it stands in
  bool was_kinematic_ = false;
  std::vector<Ref<Component>> switched_off_;  // what seating switched off, to switch on again
};

inline bool VehicleController::has_driver() const {
  CarEntry* d = driver_.get();
  return d && d->seated();
}

// Speed readout and the get-out button while driving.
class InCarPanel : public Behaviour {
  DV_COMPONENT(InCarPanel)
 public:
  Ref<VehicleController> vehicle;
  Ref<Text> speed_text;
  Ref<Object> get_out_button;
  Ref<Object> panel;  // shown while driving
  void on_update() override;
  void fields(FieldTable& t) override;
};

// The driver of a city car: follows a loop of lane points and brakes for what is ahead, filling
// the car's intent every physics step.
class TrafficCar : public Behaviour {
  DV_COMPONENT(TrafficCar)
 public:
  std::vector<Vec3> lane;  // world points, driven in order and round again
  float cruise_speed_kmh = 40;
  float look_ahead = 12;
  float arrive_radius = 5;  // a lane point this close counts as reached
  // Its own, for a colour of its own: made at creation from the body's renderer (or from this).
  std::shared_ptr<Material> body_material;
  int next_point = 0;
  bool braking = false;
  void on_create() override;
  void on_fixed_update() override;
  void fields(FieldTable& t) override;
};

}  // namespace dv
