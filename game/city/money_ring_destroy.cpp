/*
 * Plays the pickup sound once at start, then destroys its object through a delayed call of
 * Destroystart by name.
 */
#include "game/city/money_ring_destroy.h"

#include "platform/scene.h"

void money_ring_destroy::bind(dv::BindingTable& b) {
  DV_METHOD(b, money_ring_destroy, Destroystart);
}

void money_ring_destroy::on_start() {
  if (auto* player = object().get<dv::AudioSource>()) {
    player->clip = money_ring;
    player->play();
  }
  invoke("Destroystart", kLifetime);
}

void money_ring_destroy::Destroystart() { object().destroy(); }
