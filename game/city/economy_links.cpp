/*
 * Small helpers for the city's behaviours that accept references whose object may be gone: they
 * return false or null, or do nothing, instead of failing. The player checks combine object tags
 * with the shared driving flag and the car that the game control currently holds.
 */
#include "game/city/economy_links.h"

#include "game/garage/garage_controller.h"
#include "game/play/game_control.h"
#include "game/play/language.h"
#include "platform/scene_names.h"

namespace economy {

bool distance_between(const dv::Object& a, const dv::Ref<dv::Object>& b, float& out) {
  const auto* other = b.get();
  if (!other) return false;
  // Written only on success; when false is returned the caller's value stays as it was, so test
  // the result before using it.
  out = dv::distance(a.position(), other->position());
  return true;
}

void spawn_copy(const dv::Ref<dv::Object>& tmpl, dv::Vec3 position, dv::Quat rotation) {
  const auto* t = tmpl.get();
  if (!t) return;
  dv::Object& copy = t->scene().instantiate(*t, position, rotation);
  copy.set_active(true);
}

bool is_player_or_own_car(const dv::Collider& other) {
  const dv::Object& body = other.object();
  if (body.compare_tag(dv::names::kPlayerTag)) return true;
  if (!body.compare_tag(dv::names::kVehicleTag)) return false;
  const GameControl* control = GameControl_shared::manager.get();
  const dv::Object* car = control ? control->main_game_car.get() : nullptr;
  // Colliders may sit on parts below the car's root, so descendants count too. With no current
  // car, a vehicle is never taken for the player's.
  return car && (&body == car || body.is_descendant_of(*car));
}

bool player_driving() { return GameControl_shared::driving; }

bool is_player_on_foot(const dv::Collider& other) {
  return other.object().compare_tag(dv::names::kPlayerTag) && !player_driving();
}

Garage_controller* garage_of(const dv::Ref<dv::Object>& garage_object) {
  auto* o = garage_object.get();
  return o ? o->get<Garage_controller>() : nullptr;
}

bool russian(const dv::Ref<dv::Object>& garage_object) {
  return language_of(garage_object.get()) == 1;
}

}  // namespace economy
