// The player camera, the vehicle camera and the manager that switches between them.
#include <cmath>

#include "platform/fields.h"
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

// ---- PlayerCamera -------------------------------------------------------------------------

void PlayerCamera::on_start() {
  Object* t = target.get();
  if (!t) return;
  object().set_position(t->position() - flat_forward(*t) * distance + kUp * height);
  object().look_at(t->position() + kUp * look_height);
}

// Keeps its bearing from the target and its distance, so walking sideways does not swing it.
void PlayerCamera::on_late_update() {
  Object* t = target.get();
  if (!t) return;
  Object& cam = object();
  Vec3 away = cam.position() - t->position();
  away.y = 0;
  if (away.length() < 1e-3f) away = -flat_forward(*t);
  Vec3 want = t->position() + away.normalized() * distance + kUp * height;
  cam.set_position(lerp(cam.position(), want, catch_up(smoothing, delta_time())));
  cam.look_at(t->position() + kUp * look_height);
}

void PlayerCamera::fields(FieldTable& t) {
  t.add("target", &PlayerCamera::target);
  t.add("distance", &PlayerCamera::distance);
  t.add("height", &PlayerCamera::height);
  t.add("look_height", &PlayerCamera::look_height);
  t.add("smoothing", &PlayerCamera::smoothing);
}

// ---- VehicleCamera ------------------------------------------------------------------------

void VehicleCamera::on_late_update() {
  if (Object* glass = front_glass.get()) glass->set_active(view_index != 1);
  Object* car = target.get();
  if (!car) return;
  Object* cam = camera.get() ? camera.get() : &object();
  if (view_index >= 1 && static_cast<std::size_t>(view_index) <= views.size()) {
    if (Object* v = views[static_cast<std::size_t>(view_index - 1)].get()) {
      cam->set_position(v->position());
      cam->set_rotation(v->rotation());
      return;
    }
  }
  // View 0, and any index with no view behind it: follow from behind.
  Vec3 want = car->position() - flat_forward(*car) * distance + kUp * height;
  cam->set_position(lerp(cam->position(), want, catch_up(smoothing, delta_time())));
  cam->look_at(car->position() + kUp * look_height);
}

void VehicleCamera::fields(FieldTable& t) {
  t.add("target", &VehicleCamera::target);
  t.add("views", &VehicleCamera::views);
  t.add("view_index", &VehicleCamera::view_index);
  t.add("front_glass", &VehicleCamera::front_glass);
  t.add("camera", &VehicleCamera::camera);
  t.add("distance", &VehicleCamera::distance);
  t.add("height", &VehicleCamera::height);
  t.add("look_height", &VehicleCamera::look_height);
  t.add("smoothing", &VehicleCamera::smoothing);
}

// ---- VehicleManager -----------------------------------------------------------------------

void VehicleManager::on_create() {
  if (!vehicle_camera) vehicle_camera = Ref<VehicleCamera>(scene().find_component<VehicleCamera>());
  if (!player_camera) player_camera = Ref<PlayerCamera>(scene().find_component<PlayerCamera>());
  set_driving(false);
}

void VehicleManager::set_driving(bool on) {
  if (VehicleCamera* v = vehicle_camera.get()) v->set_enabled(on);
  if (PlayerCamera* p = player_camera.get()) p->set_enabled(!on);
}

void VehicleManager::fields(FieldTable& t) {
  t.add("vehicle_camera", &VehicleManager::vehicle_camera);
  t.add("player_camera", &VehicleManager::player_camera);
}

}  // namespace dv
