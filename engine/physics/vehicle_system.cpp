// The car's drive: the intent its driver filled, turned into wheel torques.
#include "engine/physics/vehicle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

namespace dv {

namespace {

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

VehicleSystem::VehicleSystem(Runtime& runtime) : runtime_(runtime) {
  // A scene that is already there is followed from now on.
  for (Object* o : runtime.scene().objects())
    for (auto& c : o->components()) component_added(*c);
  registration_ = runtime.add_system(*this, SystemPhase::drive);
}

VehicleSystem::~VehicleSystem() { registration_.reset(); }

void VehicleSystem::component_added(Component& c) {
  if (auto* vc = exactly<VehicleController>(c))
    cars_.push_back({vc});
  else if (auto* pc = exactly<PlayerCamera>(c))
    player_cameras_.push_back({pc});
  else if (auto* vcam = exactly<VehicleCamera>(c))
    vehicle_cameras_.push_back({vcam});
  else if (auto* m = exactly<VehicleManager>(c))
    new_managers_.push_back(m);
}

void VehicleSystem::component_removed(Component& c) {
  std::erase_if(cars_, [&](const Car& car) { return car.vc == &c; });
  std::erase_if(player_cameras_, [&](const Follower& f) { return f.cam == &c; });
  std::erase_if(vehicle_cameras_, [&](const Looker& l) { return l.cam == &c; });
  std::erase(new_managers_, &c);
}

void VehicleSystem::scene_unloading(Scene&) {
  cars_.clear();
  player_cameras_.clear();
  vehicle_cameras_.clear();
  new_managers_.clear();
}

void VehicleSystem::physics_step(float dt) {
  set_up_managers();
  for (Car& car : cars_) {
    VehicleController& vc = *car.vc;
    if (!vc.active_and_enabled()) continue;
    if (!car.set_up) {
      set_up(vc);
      car.set_up = true;
    }
    auto* keys = vc.object().get<KeyboardDriver>();
    drive(vc, keys && keys->enabled() ? with_keys(vc.intent) : vc.intent, dt);
    if (!vc.wheel_models.empty()) turn_wheel_models(car, dt);
  }
}

void VehicleSystem::turn_wheel_models(Car& car, float dt) {
  VehicleController& vc = *car.vc;
  const auto& wheels = vc.wheels();
  if (wheels.size() != VehicleController::kWheelPlaces.size()) return;
  if (car.rest.size() != vc.wheel_models.size()) {
    car.rest.clear();
    for (const auto& m : vc.wheel_models)
      car.rest.push_back(m ? m->local_rotation() : Quat::identity());
  }
  for (std::size_t i = 0; i < wheels.size(); ++i)
    if (const WheelCollider* w = wheels[i].get())
      car.spin[i] = std::fmod(car.spin[i] + w->rpm * 6 * dt, 360.0f);
  for (std::size_t k = 0; k < vc.wheel_models.size(); ++k) {
    Object* m = vc.wheel_models[k].get();
    const WheelCollider* w = wheels[k % wheels.size()].get();
    if (!m || !w || !m->active_in_hierarchy()) continue;
    // The axle points to the car's left, so rolling forward turns the wheel backwards about it.
    m->set_local_rotation(Quat::euler(0, w->steer_angle, 0) * car.rest[k] *
                          Quat::euler(0, -car.spin[k % wheels.size()], 0));
  }
}

void VehicleSystem::set_up(VehicleController& vc) {
  Object& car = vc.object();
  auto* rb = car.get<Rigidbody>();
  if (!rb) rb = &car.add<Rigidbody>();
  rb->mass = vc.mass;

  std::vector<Collider*> colliders;
  car.get_all_in_children(colliders);
  bool has_chassis = std::any_of(colliders.begin(), colliders.end(), [&](Collider* c) {
    return !c->is_trigger() && c->attached_rigidbody() == rb;
  });
  if (!has_chassis) {
    auto& box = car.add<BoxCollider>();
    box.size = {2 * vc.half_track + 0.2f, 1.1f, vc.front_axle_z - vc.rear_axle_z + 1.4f};
    box.center = {0, vc.wheel_y + 0.45f, (vc.front_axle_z + vc.rear_axle_z) / 2};
  }

  // The scene (or a copied car) usually brings the wheels along; only missing ones are made.
  std::vector<Ref<WheelCollider>> wheels;
  for (const auto& p : VehicleController::kWheelPlaces) {
    Object* w = car.child(p.name);
    if (!w) {
      w = &car.scene().create(p.name, &car);
      w->set_layer(car.layer());
      w->set_local_position(vc.wheel_position(p));
    }
    auto* wc = w->get<WheelCollider>();
    if (!wc) {
      wc = &w->add<WheelCollider>();
      wc->front = p.front;
      wc->left = p.left;
    }
    wheels.emplace_back(wc);
  }
  vc.set_wheels(std::move(wheels));
}

DriveIntent VehicleSystem::with_keys(const DriveIntent& base) const {
  const Input& in = runtime_.input();
  auto key = [&](Action a) { return in.held(a) ? 1.0f : 0.0f; };
  float t = key(Action::forward) - key(Action::back);
  float s = key(Action::right) - key(Action::left);
  if (t == 0) t = in.vertical;
  if (s == 0) s = in.horizontal;
  // What the keys or a pad say wins; where they say nothing the on-screen controls drive.
  DriveIntent out = base;
  if (t != 0) {
    out.throttle = t;
    out.reverse = 0;
  }
  if (s != 0) out.steer = s;
  out.handbrake = base.handbrake || in.held(Action::jump);
  out.shift = base.shift || in.held(Action::walk);
  return out;
}

void VehicleSystem::drive(VehicleController& vc, const DriveIntent& intent, float dt) const {
  // The player's car with nobody seated is parked, whatever its intent says.
  const bool parked = vc.player_controlled && !vc.has_driver();
  const DriveIntent in = parked ? DriveIntent{} : intent;
  vc.throttle = std::clamp(in.throttle != 0 ? in.throttle : -in.reverse, -1.0f, 1.0f);
  vc.steer =
      move_towards(vc.steer, std::clamp(in.steer, -1.0f, 1.0f), VehicleController::kSteerStep);
  vc.handbrake = in.handbrake;
  vc.shift = in.shift;

  Rigidbody* rb = vc.object().get<Rigidbody>();
  const float m = rb ? std::max(rb->mass, 1.0f) : vc.mass;
  const float v = vc.speed_kmh() / 3.6f;
  const float throttle = vc.throttle;

  // Thrust at this speed, so that the next step cannot pass the limit.
  auto thrust = [&](float speed, float limit_kmh) {
    float limit = limit_kmh / 3.6f;
    if (speed >= limit) return 0.0f;
    float kw = vc.engine_power * (vc.shift ? kBoost : 1.0f);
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
      drive = throttle * thrust(std::max(v, 0.0f), vc.max_forward_speed);
  } else if (throttle < 0) {
    if (v > 0.5f)
      brake = -throttle * kBrakeDecel * m;
    else
      drive = throttle * thrust(std::max(-v, 0.0f), vc.max_reverse_speed);
  }

  // Air and rolling resistance, against the motion over the ground.
  if (rb) {
    Vec3 vel = rb->velocity();
    vel.y = 0;
    float sp = vel.length();
    if (sp > 0.1f) rb->add_force(vel * (-(kAero * sp * sp + kRolling * m * kGravity) / sp));
  }

  const auto& wheels = vc.wheels();
  const float steer_deg = vc.steer * vc.max_steer_angle / (1 + std::fabs(v) / kSteerFadeSpeed);
  int driven = 0;
  for (auto& w : wheels)
    if (w && !w->front) ++driven;
  for (auto& ref : wheels) {
    WheelCollider* w = ref.get();
    if (!w) continue;
    w->steer_angle = w->front ? steer_deg : 0;
    w->motor_torque = !w->front && driven ? drive / static_cast<float>(driven) * w->radius : 0;
    w->brake_torque = brake / static_cast<float>(wheels.size()) * w->radius;
    w->grip = 1;
    if (vc.handbrake && !w->front) {
      w->motor_torque = 0;
      w->brake_torque += kHandbrakeDecel * m / 2 * w->radius;
      w->grip = kHandbrakeGrip;
    }
  }
}

}  // namespace dv
