// City traffic: a driver that takes its car round its lane points and stops for what is in
// front of it, by filling the car's intent.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/fields.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicle.h"

namespace dv {

namespace {

// The renderer that shows the body: on the car itself, else on a child named "body".
MeshRenderer* body_renderer(Object& car) {
  if (auto* r = car.get<MeshRenderer>()) return r;
  if (Object* b = car.child("body"))
    if (auto* r = b->get<MeshRenderer>()) return r;
  return nullptr;
}

}  // namespace

void TrafficCar::on_create() {
  if (auto* vc = object().get<VehicleController>()) vc->player_controlled = false;
  // Copies of a car share the template's material; each car takes one of its own.
  MeshRenderer* r = body_renderer(object());
  std::shared_ptr<Material> base = body_material ? body_material : (r ? r->material : nullptr);
  body_material = base ? std::make_shared<Material>(*base) : std::make_shared<Material>();
  if (r) r->material = body_material;
  // A body of many panels paints them all with one material: each panel takes the copy.
  if (base) {
    std::vector<MeshRenderer*> panels;
    object().get_all_in_children(panels);
    for (MeshRenderer* m : panels)
      if (m->material == base) m->material = body_material;
  }
}

void TrafficCar::on_fixed_update() {
  auto* vc = object().get<VehicleController>();
  if (!vc) return;
  if (lane.empty()) {
    braking = true;
    vc->intent = {.handbrake = true};
    return;
  }
  Object& car = object();
  Vec3 pos = car.position();
  next_point = std::clamp(next_point, 0, static_cast<int>(lane.size()) - 1);
  Vec3 to = lane[static_cast<std::size_t>(next_point)] - pos;
  to.y = 0;
  if (to.length() < arrive_radius) {
    next_point = (next_point + 1) % static_cast<int>(lane.size());
    to = lane[static_cast<std::size_t>(next_point)] - pos;
    to.y = 0;
  }
  Vec3 local = car.rotation().inverse() * to;
  float angle = std::atan2(local.x, local.z) * kRadToDeg;
  float steer = std::clamp(angle / std::max(vc->max_steer_angle, 1.0f), -1.0f, 1.0f);

  // Look along the car, from just past its nose, for anything solid.
  CastQuery q;
  q.origin = pos + car.up() * 0.7f;
  q.direction = car.forward();
  q.max_distance = look_ahead + vc->front_axle_z + 1;
  q.ignore = &car;
  braking = runtime().physics().cast(q, nullptr);

  float speed = vc->speed_kmh();
  if (braking) {
    vc->intent = {.throttle = speed > 1 ? -1.0f : 0.0f, .steer = steer, .handbrake = speed <= 1};
    return;
  }
  // Slower into turns.
  float want = cruise_speed_kmh * (1 - 0.5f * std::fabs(steer));
  vc->intent = {.throttle = std::clamp((want - speed) / 10, -1.0f, 1.0f), .steer = steer};
}

void TrafficCar::fields(FieldTable& t) {
  DV_FIELD(t, TrafficCar, lane);
  DV_FIELD(t, TrafficCar, cruise_speed_kmh);
  DV_FIELD(t, TrafficCar, look_ahead);
  DV_FIELD(t, TrafficCar, arrive_radius);
  DV_FIELD(t, TrafficCar, next_point);
  DV_FIELD(t, TrafficCar, braking);
}

}  // namespace dv
