// The vehicle system's cameras: the player camera, the vehicle camera and the manager that
// switches between them.
#include <cmath>

#include "engine/physics/vehicle_system.h"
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

}  // namespace

void VehicleSystem::late_frame(float dt) {
  set_up_managers();
  for (Follower& f : player_cameras_) {
    if (!f.cam->active_and_enabled()) continue;
    follow(*f.cam, !f.placed, dt);
    f.placed = true;
  }
  for (VehicleCamera* cam : vehicle_cameras_)
    if (cam->active_and_enabled()) follow(*cam, dt);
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
void VehicleSystem::follow(PlayerCamera& pc, bool snap, float dt) {
  Object* t = pc.target.get();
  if (!t) return;
  Object& cam = pc.object();
  if (snap) cam.set_position(t->position() - flat_forward(*t) * pc.distance + kUp * pc.height);
  Vec3 away = cam.position() - t->position();
  away.y = 0;
  if (away.length() < 1e-3f) away = -flat_forward(*t);
  Vec3 want = t->position() + away.normalized() * pc.distance + kUp * pc.height;
  cam.set_position(snap ? want : lerp(cam.position(), want, catch_up(pc.smoothing, dt)));
  cam.look_at(t->position() + kUp * pc.look_height);
}

void VehicleSystem::follow(VehicleCamera& vc, float dt) {
  if (Object* glass = vc.front_glass.get()) glass->set_active(vc.view_index != 1);
  Object* car = vc.target.get();
  if (!car) return;
  Object* cam = vc.camera.get() ? vc.camera.get() : &vc.object();
  if (vc.view_index >= 1 && static_cast<std::size_t>(vc.view_index) <= vc.views.size()) {
    if (Object* v = vc.views[static_cast<std::size_t>(vc.view_index - 1)].get()) {
      cam->set_position(v->position());
      cam->set_rotation(v->rotation());
      return;
    }
  }
  // View 0, and any index with no view behind it: follow from behind.
  Vec3 want = car->position() - flat_forward(*car) * vc.distance + kUp * vc.height;
  cam->set_position(lerp(cam->position(), want, catch_up(vc.smoothing, dt)));
  cam->look_at(car->position() + kUp * vc.look_height);
}

}  // namespace dv
