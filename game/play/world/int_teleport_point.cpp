/*
 * Sends the player to the door's arrival point, either on entering the trigger on foot or through
 * a call by name to Teleport. The start hook takes the player from the game controller, and the
 * teleport then moves whatever main_player holds. Fade and lighting follow even when there is
 * nobody or nowhere to move.
 */
#include "game/play/world/int_teleport_point.h"

#include "game/play/game_controller.h"
#include "game/play/garage_link.h"
#include "game/play/shared_state.h"
#include "platform/fields.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene_names.h"

namespace {

// The first component that is a GarageFade wins; no garage or no such component gives null, and
// the door then works without a fade.
GarageFade* fade_of(const dv::Object* garage) {
  if (!garage) return nullptr;
  for (auto& c : garage->components())
    if (auto* fade = dynamic_cast<GarageFade*>(c.get())) return fade;
  return nullptr;
}

}  // namespace

void Int_teleport_point::bind(dv::BindingTable& b) { DV_METHOD(b, Int_teleport_point, Teleport); }

void Int_teleport_point::on_start() {
  if (game_controller_object)
    if (auto* gc = game_controller_object->get<Game_controller>())
      main_player = gc->main_game_player;
  // Without a player the lights go off; at a distance of 17 they are on, at exactly 18 off.
  if (int_lights)
    int_lights->set_active(main_player && dv::distance(main_player->position(),
                                                       int_lights->position()) < kLightsOnDistance);
}

void Int_teleport_point::on_trigger_enter(dv::Collider& other) {
  if (other.object().compare_tag(dv::names::kPlayerTag) && !GameControl_shared::driving) Teleport();
}

void Int_teleport_point::Teleport() {
  if (main_player && teleport_point) main_player->set_position(teleport_point->position());
  const dv::Object* garage =
      garage_controller_object ? garage_controller_object.get() : scene().find(dv::names::kGarage);
  if (auto* fade = fade_of(garage)) fade->BlackOutDisplay();
  auto& ambient = runtime().renderer().settings().ambient;
  if (teleport_to_int) {
    ambient = kInteriorAmbient;
    if (int_lights) int_lights->set_active(true);
  }
  // With both flags set the city lighting wins, as it is applied last.
  if (teleport_to_city) {
    ambient = kCityAmbient;
    if (int_lights) int_lights->set_active(false);
  }
}

void Int_teleport_point::fields(dv::FieldTable& t) {
  DV_FIELD(t, Int_teleport_point, teleport_to_int);
  DV_FIELD(t, Int_teleport_point, teleport_to_city);
  DV_FIELD(t, Int_teleport_point, game_controller_object);
  DV_FIELD(t, Int_teleport_point, garage_controller_object);
  DV_FIELD(t, Int_teleport_point, int_lights);
  DV_FIELD(t, Int_teleport_point, teleport_point);
  DV_FIELD(t, Int_teleport_point, main_player);
}
