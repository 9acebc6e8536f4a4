#pragma once
// What the city's economy behaviours share: switching optional objects, writing optional texts,
// copying an effect template, and telling the player (on foot or in the own car) from the rest.
#include <string>
#include <string_view>

#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/ui.h"

class Garage_controller;

namespace economy {

inline void set_active(const dv::Ref<dv::Object>& o, bool on) {
  if (auto* obj = o.get()) obj->set_active(on);
}

inline void remove(const dv::Ref<dv::Object>& o) {
  if (auto* obj = o.get()) obj->destroy();
}

inline void write(const dv::Ref<dv::Text>& t, std::string s) {
  if (auto* text = t.get()) text->text = std::move(s);
}

// Straight-line distance between two objects; false when either is gone.
bool distance_between(const dv::Object& a, const dv::Ref<dv::Object>& b, float& out);

// A live copy of a template (kept inactive in the scene) at a place.
void spawn_copy(const dv::Ref<dv::Object>& tmpl, dv::Vec3 position, dv::Quat rotation);

// The player's own body (tagged "Player") or a body of the player's own car: the object tagged
// "Vehicle" that GameControl drives. Traffic cars carry the "Vehicle" tag too and are not it.
bool is_player_or_own_car(const dv::Collider& other);

// Only the walking player: the body tagged "Player" while not driving. Getting into the car
// switches the body off without a leave notice, so the driving flag is what tells.
bool is_player_on_foot(const dv::Collider& other);
bool player_driving();

// The Garage_controller component on the garage object, or null.
Garage_controller* garage_of(const dv::Ref<dv::Object>& garage_object);

// The language number 1 gives the Russian texts.
bool russian(const dv::Ref<dv::Object>& garage_object);

}  // namespace economy
