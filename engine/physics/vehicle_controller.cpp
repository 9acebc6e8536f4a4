// The car's drive: inputs from the player's controls or from traffic, turned into wheel torques.
#include <algorithm>
#include <cmath>

#include "platform/fields.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

namespace dv {

namespace {

struct WheelPlace {
  const char* name;
  bool front, left;
};
constexpr WheelPlace kWheels[] = {
    {"wheel_FRWheelCollider", true, false},
    {"wheel_FLWheelCollider", true, true},
    {"wheel_BRWheelCollider", false, false},
    {"wheel_BLWheelCollider", false, true},
};

// The drive model. The engine power is in kW: at low speed the thrust is capped (a tyre can
// only take so much), above that the power divided by the speed. 60 kW pulls 3.3 kN, 185 kW
// 10 kN, so every garage level is felt both off the line and near the top.
constexpr float kThrustPerKw = 55;
constexpr float kBoost = 1.3f;          // shift held
constexpr float kAero = 0.42f;          // half the air density times drag area, kg/m
constexpr float kRolling = 0.015f;      // of the weight
constexpr float kBrakeDecel = 9;        // m/s² at a full pedal against the motion
constexpr float kParkedDecel = 2;       // nobody at the wheel: a gentle stop
constexpr float kHandbrakeDecel = 7;    // on the rear wheels
constexpr float kHandbrakeGrip = 0.6f;  // the rear lets go a little, for a slide
constexpr float kSteerFadeSpeed = 25;   // m/s at which the steering angle has halved
constexpr float kGravity = 9.81f;

float move_towards(float from, float to, float max_delta) {
  if (std::fabs(to - from) <= max_delta) return to;
  return from + (to > from ? max_delta : -max_delta);
}

}  // namespace

Ref<WheelCollider> VehicleController::wheel(std::string_view name) const {
  for (auto& w : wheels_)
    if (w && w->object().name() == name) return w;
  return {};
}

void VehicleController::set_driver(CarEntry* entry) { driver_ = Ref<CarEntry>(entry); }

bool VehicleController::has_driver() const {
  CarEntry* d = driver_.get();
  return d && d->seated();
}

void VehicleController::on_create() {
  Object& car = object();
  auto* rb = car.get<Rigidbody>();
  if (!rb) rb = &car.add<Rigidbody>();
  rb->mass = mass;

  std::vector<Collider*> colliders;
  car.get_all_in_children(colliders);
  bool has_chassis = std::any_of(colliders.begin(), colliders.end(), [&](Collider* c) {
    return !c->is_trigger() && c->attached_rigidbody() == rb;
  });
  if (!has_chassis) {
    auto& box = car.add<BoxCollider>();
    box.size = {2 * half_track + 0.2f, 1.1f, front_axle_z - rear_axle_z + 1.4f};
    box.center = {0, wheel_y + 0.45f, (front_axle_z + rear_axle_z) / 2};
  }

  // A copy of a car brings its wheels along; only missing ones are made.
  wheels_.clear();
  for (const WheelPlace& p : kWheels) {
    Object* w = car.child(p.name);
    if (!w) {
      w = &scene().create(p.name, &car);
      w->set_layer(car.layer());
      w->set_local_position(
          {p.left ? -half_track : half_track, wheel_y, p.front ? front_axle_z : rear_axle_z});
    }
    auto* wc = w->get<WheelCollider>();
    if (!wc) {
      wc = &w->add<WheelCollider>();
      wc->front = p.front;
      wc->left = p.left;
    }
    wheels_.emplace_back(wc);
  }
}

void VehicleController::on_fixed_update() {
  if (player_controlled) read_player_inputs();
  throttle = std::clamp(throttle, -1.0f, 1.0f);
  steer = move_towards(steer, std::clamp(wanted_steer_, -1.0f, 1.0f), kSteerStep);
  apply_drive();
}

void VehicleController::read_player_inputs() {
  if (!has_driver()) {
    throttle = 0;
    wanted_steer_ = 0;
    handbrake = shift = false;
    return;
  }
  ControlLink* link = runtime().control_link();
  if (link && link->control_mode() == ControlMode::touch) {
    float fwd = link->accel_fwd();
    throttle = fwd != 0 ? fwd : link->accel_back();
    wanted_steer_ = link->steer_amount();
    handbrake = link->brake();
    shift = link->shift();
    return;
  }
  const Input& in = runtime().input();
  auto key = [&](Key a, Key b) { return in.held(a) || in.held(b) ? 1.0f : 0.0f; };
  float t = key(Key::w, Key::up) - key(Key::s, Key::down);
  float s = (in.held(Key::right) ? 1.0f : 0.0f) - (in.held(Key::left) ? 1.0f : 0.0f);
  throttle = t != 0 ? t : in.vertical;
  wanted_steer_ = s != 0 ? s : in.horizontal;
  handbrake = in.held(Key::space);
  shift = in.held(Key::left_shift);
}

void VehicleController::apply_drive() {
  Rigidbody* rb = object().get<Rigidbody>();
  const float m = rb ? std::max(rb->mass, 1.0f) : mass;
  const float dt = runtime().fixed_delta_time();
  const float v = speed_kmh_ / 3.6f;
  const bool parked = player_controlled && !has_driver();

  // Thrust at this speed, so that the next step cannot pass the limit.
  auto thrust = [&](float speed, float limit_kmh) {
    float limit = limit_kmh / 3.6f;
    if (speed >= limit) return 0.0f;
    float kw = engine_power * (shift ? kBoost : 1.0f);
    float f = std::min(kw * kThrustPerKw, kw * 1000 / std::max(speed, 1.0f));
    return std::min(f, (limit - speed) * m / dt);
  };
  float drive = 0, brake = 0;  // newtons for the whole car
  if (parked) {
    brake = kParkedDecel * m;
  } else if (throttle > 0) {
    if (v < -0.5f)
      brake = throttle * kBrakeDecel * m;
    else
      drive = throttle * thrust(std::max(v, 0.0f), max_forward_speed);
  } else if (throttle < 0) {
    if (v > 0.5f)
      brake = -throttle * kBrakeDecel * m;
    else
      drive = throttle * thrust(std::max(-v, 0.0f), max_reverse_speed);
  }

  // Air and rolling resistance, against the motion over the ground.
  if (rb) {
    Vec3 vel = rb->velocity();
    vel.y = 0;
    float sp = vel.length();
    if (sp > 0.1f) rb->add_force(vel * (-(kAero * sp * sp + kRolling * m * kGravity) / sp));
  }

  const float steer_deg = steer * max_steer_angle / (1 + std::fabs(v) / kSteerFadeSpeed);
  int driven = 0;
  for (auto& w : wheels_)
    if (w && !w->front) ++driven;
  for (auto& ref : wheels_) {
    WheelCollider* w = ref.get();
    if (!w) continue;
    w->steer_angle = w->front ? steer_deg : 0;
    w->motor_torque = !w->front && driven ? drive / static_cast<float>(driven) * w->radius : 0;
    w->brake_torque = brake / static_cast<float>(wheels_.size()) * w->radius;
    w->grip = 1;
    if (handbrake && !w->front) {
      w->motor_torque = 0;
      w->brake_torque += kHandbrakeDecel * m / 2 * w->radius;
      w->grip = kHandbrakeGrip;
    }
  }
}

void WheelCollider::fields(FieldTable& t) {
  t.add("radius", &WheelCollider::radius);
  t.add("suspension_distance", &WheelCollider::suspension_distance);
  t.add("spring", &WheelCollider::spring);
  t.add("damper", &WheelCollider::damper);
  t.add("grip", &WheelCollider::grip);
  t.add("front", &WheelCollider::front);
  t.add("left", &WheelCollider::left);
}

void VehicleController::fields(FieldTable& t) {
  t.add("engine_power", &VehicleController::engine_power);
  t.add("max_forward_speed", &VehicleController::max_forward_speed);
  t.add("max_reverse_speed", &VehicleController::max_reverse_speed);
  t.add("max_steer_angle", &VehicleController::max_steer_angle);
  t.add("mass", &VehicleController::mass);
  t.add("front_axle_z", &VehicleController::front_axle_z);
  t.add("rear_axle_z", &VehicleController::rear_axle_z);
  t.add("half_track", &VehicleController::half_track);
  t.add("wheel_y", &VehicleController::wheel_y);
  t.add("player_controlled", &VehicleController::player_controlled);
  t.add("wheels", &VehicleController::wheels_);
  t.add("driver", &VehicleController::driver_);
}

}  // namespace dv
