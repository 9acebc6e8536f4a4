// The vehicle system's cameras: the player camera, the vehicle camera and the manager that
// switches between them.
#include <algorithm>
#include <cmath>

#include "engine/physics/vehicle_system.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

namespace dv {

namespace {

constexpr Vec3 kUp{0, 1, 0};

// The horizontal direction the target faces; +z when it faces straight up or down.
Vec3 flat_forward(const Object& o) {
  Vec3 f = o.forward();
  f.y = 0;
  return f.length() > 1e-4f ? f.normalized() : Vec3{0, 0, 1};
}

float catch_up(float rate, float dt) { return 1 - std::exp(-rate * dt); }

// A camera is a small ball: walls, the car and the ground keep it this far from their surface.
constexpr float kCameraRadius = 0.25f;

// Where a camera wanted at `want` may stand, seen from `pivot`: a short cast from the pivot
// pulls it in front of whatever lies between (a wall, the car's body), `ignore` aside.
Vec3 pulled_in(Physics& physics, Vec3 pivot, Vec3 want, const Object* ignore) {
  const Vec3 d = want - pivot;
  const float len = d.length();
  if (len < 1e-3f) return want;
  RaycastHit hit;
  CastQuery q{.origin = pivot,
              .direction = d / len,
              .max_distance = len,
              .radius = kCameraRadius,
              .ignore = ignore};
  if (!physics.cast(q, &hit)) return want;
  return pivot + d / len * std::max(0.0f, hit.distance - 0.05f);
}

// The car's body, in its own space, that a following camera swinging round must not enter: it
// goes over the roof instead.
constexpr float kBodyHalfWidth = 1.2f, kBodyHalfLength = 2.6f, kOverRoof = 1.9f;

// Above the middle of the roof: a camera pulled in towards it never ends inside the body.
Vec3 roof_pivot(const Object& car) { return car.position() + car.up() * kOverRoof; }

Vec3 outside_body(const Object& car, Vec3 p) {
  const Vec3 d = p - car.position();
  const float x = dot(d, car.right()), y = dot(d, car.up()), z = dot(d, car.forward());
  if (std::fabs(x) >= kBodyHalfWidth || std::fabs(z) >= kBodyHalfLength || y >= kOverRoof) return p;
  return p + car.up() * (kOverRoof - y);
}

}  // namespace

void VehicleSystem::late_frame(float dt) {
  set_up_managers();
  Physics& physics = runtime_.physics();
  const Input& in = runtime_.input();
  for (Follower& f : player_cameras_)
    if (f.cam->active_and_enabled()) follow(physics, in, f, dt);
  for (Looker& l : vehicle_cameras_)
    if (l.cam->active_and_enabled()) follow(physics, in, l, dt);
}

// The scene usually sets both cameras; the game starts on foot.
void VehicleSystem::set_up_managers() {
  for (VehicleManager* m : new_managers_) {
    if (!m->active_and_enabled()) continue;
    Scene& s = m->scene();
    if (!m->vehicle_camera)
      m->vehicle_camera = Ref<VehicleCamera>(s.find_component<VehicleCamera>());
    if (!m->player_camera) m->player_camera = Ref<PlayerCamera>(s.find_component<PlayerCamera>());
    m->set_driving(false);
  }
  std::erase_if(new_managers_, [](VehicleManager* m) { return m->active_and_enabled(); });
}

namespace {

// This frame's turn by the look, degrees: right and down positive (up when inverted).
struct LookTurn {
  float yaw = 0, pitch = 0;
  bool moved = false;
};
LookTurn look_turn(const Input& in) {
  const float k = in.look.sensitivity;
  return {in.look_x * k, in.look_y * k * (in.look.invert ? -1.0f : 1.0f),
          in.look_x != 0 || in.look_y != 0};
}

// From a bearing (0 along +z, 90 along +x) and a height angle, degrees.
Vec3 orbit_direction(float yaw, float pitch) {
  const float y = yaw * kDegToRad, p = pitch * kDegToRad;
  return {std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
}
float bearing(Vec3 d) { return std::atan2(d.x, d.z) / kDegToRad; }
// The nearer way round from one bearing to another, by a share of the way.
float turn_towards(float from, float to, float share) {
  const float d = std::remainder(to - from, 360.0f);
  return from + d * share;
}
// Horizontal metres a second a target must move to count as walking.
constexpr float kWalking = 0.5f;

}  // namespace

void VehicleSystem::follow(Physics& physics, const Input& in, Follower& f, float dt) {
  PlayerCamera& pc = *f.cam;
  Object* t = pc.target.get();
  if (!t) return;
  Object& cam = pc.object();
  const float rise = pc.height - pc.look_height;
  if (!f.placed) {
    // Straight behind, at the height the settings give.
    pc.yaw = bearing(-flat_forward(*t));
    pc.pitch = std::atan2(rise, pc.distance) / kDegToRad;
    f.last_target = t->position();
    f.placed = true;
  }
  const LookTurn turn = look_turn(in);
  if (turn.moved) {
    pc.yaw += turn.yaw;
    pc.pitch += turn.pitch;
    f.since_look = 0;
  } else {
    f.since_look += dt;
  }
  pc.yaw = std::remainder(pc.yaw, 360.0f);
  pc.pitch = std::clamp(pc.pitch, pc.min_pitch, pc.max_pitch);
  Vec3 moved = t->position() - f.last_target;
  moved.y = 0;
  f.last_target = t->position();
  if (f.since_look >= pc.recenter_delay && dt > 0 && moved.length() > kWalking * dt)
    pc.yaw = turn_towards(pc.yaw, bearing(-flat_forward(*t)), catch_up(pc.recenter_rate, dt));
  const Vec3 head = t->position() + kUp * pc.look_height;
  const float radius = std::hypot(pc.distance, rise);
  // Seen from the head: a wall or the car behind the player pulls the camera in.
  cam.set_position(pulled_in(physics, head, head + orbit_direction(pc.yaw, pc.pitch) * radius, t));
  cam.look_at(head);
}

void VehicleSystem::follow(Physics& physics, const Input& in, Looker& l, float dt) {
  VehicleCamera& vc = *l.cam;
  if (Object* glass = vc.front_glass.get()) glass->set_active(vc.view_index != 1);
  Object* car = vc.target.get();
  if (!car) return;
  Object* cam = vc.camera.get() ? vc.camera.get() : &vc.object();
  if (vc.view_index >= 1 && static_cast<std::size_t>(vc.view_index) <= vc.views.size()) {
    if (Object* v = vc.views[static_cast<std::size_t>(vc.view_index - 1)].get()) {
      cam->set_position(pulled_in(physics, roof_pivot(*car), v->position(), car));
      cam->set_rotation(v->rotation());
      return;
    }
  }
  // View 0, and any index with no view behind it: follow from behind, turned by the look, round
  // the body and in front of the walls as seen from above the roof.
  const float rise = vc.height - vc.look_height;
  const float base_pitch = std::atan2(rise, vc.distance) / kDegToRad;
  const LookTurn turn = look_turn(in);
  if (turn.moved) {
    vc.yaw_offset = std::remainder(vc.yaw_offset + turn.yaw, 360.0f);
    vc.pitch_offset += turn.pitch;
    l.since_look = 0;
  } else {
    l.since_look += dt;
  }
  vc.pitch_offset =
      std::clamp(vc.pitch_offset, vc.min_pitch - base_pitch, vc.max_pitch - base_pitch);
  Vec3 moved = car->position() - l.last_target;
  moved.y = 0;
  l.last_target = car->position();
  if (l.since_look >= vc.recenter_delay && dt > 0 && moved.length() > kWalking * dt) {
    const float keep = 1 - catch_up(vc.recenter_rate, dt);
    vc.yaw_offset *= keep;
    vc.pitch_offset *= keep;
  }
  const Vec3 look_at = car->position() + kUp * vc.look_height;
  const float radius = std::hypot(vc.distance, rise);
  const Vec3 want = look_at + orbit_direction(bearing(-flat_forward(*car)) + vc.yaw_offset,
                                              base_pitch + vc.pitch_offset) *
                                  radius;
  Vec3 at = outside_body(*car, lerp(cam->position(), want, catch_up(vc.smoothing, dt)));
  cam->set_position(pulled_in(physics, roof_pivot(*car), at, car));
  cam->look_at(look_at);
}

}  // namespace dv
