#pragma once
// The vehicle package: the player's car (controller and four physics wheels), the player camera,
// the vehicle camera, the car-entry logic, the in-car panel and the city traffic. It reads the
// game's control state and reports back through ControlLink, which the game implements.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame.h"

namespace dv {

class Text;
struct Material;

enum class ControlMode { simple = 1, touch = 2 };

// The game's side of the package: its control state and the car-entry hooks.
class ControlLink {
 public:
  virtual ~ControlLink() = default;
  virtual ControlMode control_mode() const = 0;
  virtual float accel_fwd() const = 0;
  virtual float accel_back() const = 0;
  virtual float steer_amount() const = 0;
  virtual bool shift() const = 0;
  virtual bool brake() const = 0;
  virtual bool driving() const = 0;
  // Takes the one pending jump request, setting it back to false.
  virtual bool take_jump() = 0;
  // A part of the car is being opened or closed by its button.
  virtual bool open_element() const = 0;
  virtual void set_opencar_trigger_control(int value) = 0;
  // The get-in button, shown and hidden by the car-entry logic.
  virtual Object* get_in_vehicle_button() const = 0;
  // The player may get out of the car.
  virtual bool exit_possible() const = 0;
};

class WheelCollider : public Component {
  DV_COMPONENT(WheelCollider)
 public:
  void fields(FieldTable& t) override;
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
};

class CarEntry;

class VehicleController : public Behaviour {
  DV_COMPONENT(VehicleController)
 public:
  void fields(FieldTable& t) override;
  // Set by the garage: the engine power (60 to 185, kW) and the forward speed limit in km/h, as
  // the in-car panel shows it (100 to 210).
  float engine_power = 60;
  float max_forward_speed = 100;
  float max_reverse_speed = 30;
  float max_steer_angle = 32;
  float mass = 1200;
  // Where the wheels go, in the car's local space.
  float front_axle_z = 1.35f, rear_axle_z = -1.3f, half_track = 0.8f, wheel_y = 0.35f;
  // Reads the control state (player's car) or is driven by `set_inputs` (traffic).
  bool player_controlled = true;

  // The inputs in force this step.
  float throttle = 0;  // -1 to 1; against the motion it brakes
  float steer = 0;     // -1 to 1, moved towards the wanted value by at most kSteerStep a step
  bool handbrake = false;
  bool shift = false;  // boost: more power, within the speed limit
  static constexpr float kSteerStep = 0.07f;
  // The wanted inputs when not player controlled.
  void set_inputs(float throttle_in, float steer_in, bool handbrake_in) {
    throttle = throttle_in;
    wanted_steer_ = steer_in;
    handbrake = handbrake_in;
  }
  // Signed speed in km/h along the car, as the in-car panel shows it.
  float speed_kmh() const { return speed_kmh_; }
  const std::vector<Ref<WheelCollider>>& wheels() const { return wheels_; }
  Ref<WheelCollider> wheel(std::string_view name) const;
  // The player seated in the car, set by CarEntry. The player's car drives only while seated.
  void set_driver(CarEntry* entry);
  bool has_driver() const;

  void on_create() override;
  void on_fixed_update() override;

  // For the backend.
  void set_speed_kmh(float v) { speed_kmh_ = v; }

 private:
  void read_player_inputs();
  void apply_drive();
  float speed_kmh_ = 0;
  float wanted_steer_ = 0;
  std::vector<Ref<WheelCollider>> wheels_;
  Ref<CarEntry> driver_;
};

// On the main camera: follows its target from behind and above.
class PlayerCamera : public Behaviour {
  DV_COMPONENT(PlayerCamera)
 public:
  void fields(FieldTable& t) override;
  Ref<Object> target;
  float distance = 4.5f;
  float height = 2.2f;
  float look_height = 1.4f;
  float smoothing = 8;  // how fast it catches up, per second
  void on_start() override;
  void on_late_update() override;
};

// Follows the car while driving. View 0 is the default follow view; view k is views[k - 1].
class VehicleCamera : public Behaviour {
  DV_COMPONENT(VehicleCamera)
 public:
  void fields(FieldTable& t) override;
  Ref<Object> target;
  std::vector<Ref<Object>> views;  // points in the car's space the camera sits at
  int view_index = 0;
  Ref<Object> front_glass;  // inactive at view 1 only
  Ref<Object> camera;       // the camera object it moves; its own object when unset
  float distance = 6, height = 2.4f, look_height = 1.0f;
  float smoothing = 6;
  void on_late_update() override;
};

// Reaches the package's cameras.
class VehicleManager : public Behaviour {
  DV_COMPONENT(VehicleManager)
 public:
  void fields(FieldTable& t) override;
  Ref<VehicleCamera> vehicle_camera;
  Ref<PlayerCamera> player_camera;
  // Finds the cameras the scene left unset; the game starts on foot, so the vehicle camera is off.
  void on_create() override;
  // Switches between driving and walking.
  void set_driving(bool on);
};

// On the player's character: the car's trigger volumes, seating and unseating.
class CarEntry : public Behaviour {
  DV_COMPONENT(CarEntry)
 public:
  void fields(FieldTable& t) override;
  Ref<Object> car;
  Ref<Object> seat;        // where the seated character rides; the car when unset
  Ref<Object> exit_point;  // where it stands after getting out; beside the driver's door when unset
  bool seated() const { return seated_; }
  bool in_handle_volume() const { return in_handle_; }
  void on_update() override;
  void on_trigger_enter(Collider& other) override;
  void on_trigger_stay(Collider& other) override;
  void on_trigger_exit(Collider& other) override;

  // The car's volumes by tag and the place each gives: 1 to 5 for the opening parts, 6 the handle.
  static int volume_value(std::string_view tag);

 private:
  bool is_car_volume(const Collider& c) const;
  void in_volume(Collider& other);
  void seat_character(bool in);
  bool seated_ = false;
  bool in_handle_ = false;
  bool was_kinematic_ = false;
  std::vector<Ref<Component>> switched_off_;  // what seating switched off, to switch on again
};

// Speed readout and the get-out button while driving.
class InCarPanel : public Behaviour {
  DV_COMPONENT(InCarPanel)
 public:
  void fields(FieldTable& t) override;
  Ref<VehicleController> vehicle;
  Ref<Text> speed_text;
  Ref<Object> get_out_button;
  Ref<Object> panel;  // shown while driving
  void on_update() override;
};

// A city car that follows a loop of lane points and brakes for what is ahead.
class TrafficCar : public Behaviour {
  DV_COMPONENT(TrafficCar)
 public:
  void fields(FieldTable& t) override;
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
};

}  // namespace dv
