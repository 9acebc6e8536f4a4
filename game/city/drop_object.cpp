/*
 * Gives its item to the garage at the first touch by the player or the player's car, then leaves
 * an effect copy and removes itself.
 */
#include "game/city/drop_object.h"

#include "game/city/economy_links.h"
#include "game/garage/garage_controller.h"
#include "game/play/shared_state.h"
#include "platform/scene.h"
#include "platform/scene_names.h"

void Drop_object::fields(dv::FieldTable& t) {
  DV_FIELD(t, Drop_object, GarageControllerScene);
  DV_FIELD(t, Drop_object, idetificator);
  DV_FIELD(t, Drop_object, ring_sound_destroy, dv::FieldFlag::required);
}

void Drop_object::on_start() { GarageControllerScene = scene().find(dv::names::kGarage); }

void Drop_object::on_trigger_enter(dv::Collider& other) {
  if (taken_ || !economy::is_player_or_own_car(other)) return;
  // Set before anything is handed over, so a second collider entering, such as another part of the
  // same car, cannot give the item twice.
  taken_ = true;
  if (auto* garage = economy::garage_of(GarageControllerScene)) garage->GiveDropToMe(idetificator);
  economy::spawn_copy(ring_sound_destroy, object().position(), object().rotation());
  object().destroy();
}
