// The vehicle system's cameras: the player camera, the vehicle camera and the manager that
// switches between them.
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
  for (Follower& f : player_cameras_) {
    if (!f.cam->active_and_enabled()) continue;
    follow(physics, *f.cam, !f.placed, dt);
    f.placed = true;
  }
  for (VehicleCamera* cam : vehicle_cameras_)
    if (cam->active_and_enabled()) follow(physics, *cam, dt);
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

// Keeps its bearing from the target and its distance, so walking sideways does not swing it. The
// first time it stands straight behind the target.
void VehicleSystem::follow(Physics& physics, PlayerCamera& pc, bool snap, float dt) {
  Object* t = pc.target.get();
  if (!t) return;
  Object& cam = pc.object();
  if (snap) cam.set_position(t->position() - flat_forward(*t) * pc.distance + kUp * pc.height);
  Vec3 away = cam.position() - t->position();
  away.y = 0;
  if (away.length() < 1e-3f) away = -flat_forward(*t);
  Vec3 want = t->position() + away.normalized() * pc.distance + kUp * pc.height;
  Vec3 at = snap ? want : lerp(cam.position(), want, catch_up(pc.smoothing, dt));
  // Seen from the head: a wall or the car behind the player pulls the camera in.
  const Vec3 head = t->position() + kUp * pc.look_height;
  cam.set_position(pulled_in(physics, head, at, t));
  cam.look_at(head);
}

void VehicleSystem::follow(Physics& physics, VehicleCamera& vc, float dt) {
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
  // View 0, and any index with no view behind it: follow from behind, round the body and in
  // front of the walls as seen from above the roof.
  Vec3 want = car->position() - flat_forward(*car) * vc.distance + kUp * vc.height;
  Vec3 at = outside_body(*car, lerp(cam->position(), want, catch_up(vc.smoothing, dt)));
  cam->set_position(pulled_in(physics, roof_pivot(*car), at, car));
  cam->look_at(car->position() + kUp * vc.look_height);
}

}  // namespace dv
