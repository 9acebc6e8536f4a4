/*
 * Keeps one coin at its place: a routine notices that the coin is gone and starts a countdown,
 * which on_update runs until spawn makes the next. new_spawn is true during the countdown and
 * keeps the routine from restarting it.
 */
#include "game/city/money_spawn_point.h"

#include "platform/random.h"
#include "platform/scene.h"

void MoneySpawnPoint::bind(dv::BindingTable& b) {
  DV_ROUTINE(b, MoneySpawnPoint, Check_for_new_spawn);
}

void MoneySpawnPoint::fields(dv::FieldTable& t) {
  DV_FIELD(t, MoneySpawnPoint, money_pref, dv::FieldFlag::required);
  DV_FIELD(t, MoneySpawnPoint, this_money);
  DV_FIELD(t, MoneySpawnPoint, new_spawn_timer);
  DV_FIELD(t, MoneySpawnPoint, new_spawn);
}

void MoneySpawnPoint::spawn() {
  auto* tmpl = money_pref.get();
  if (!tmpl) return;
  dv::Object& coin = scene().instantiate(*tmpl, object().position(), object().rotation());
  coin.set_active(true);
  this_money = coin;
}

void MoneySpawnPoint::on_start() {
  spawn();
  new_spawn = false;
  start_routine("Check_for_new_spawn");
}

dv::Routine MoneySpawnPoint::Check_for_new_spawn() {
  for (;;) {
    co_await dv::seconds(static_cast<float>(random().range_int(kCheckFrom, kCheckTo)));
    if (!new_spawn && !this_money) {
      new_spawn = true;
      // A head start of 4 leaves 116 seconds to wait; if the loss was noticed after 8 seconds, the
      // new coin comes about 124 seconds after the old one went.
      new_spawn_timer = static_cast<float>(random().range_int(kHeadStartFrom, kHeadStartTo));
    }
  }
}

void MoneySpawnPoint::on_update() {
  if (!new_spawn) return;
  new_spawn_timer += delta_time();
  if (new_spawn_timer >= kRespawnAfter) {
    spawn();
    new_spawn = false;
  }
}
