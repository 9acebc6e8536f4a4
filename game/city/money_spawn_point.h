#pragma once
// A coin's place: creates the first coin at its first frame and, some two minutes after a coin
// has gone (taken or empty), a fresh one with a fresh draw.
#include "platform/fields.h"
#include "platform/frame.h"

class MoneySpawnPoint : public dv::Behaviour {
  DV_COMPONENT(MoneySpawnPoint)
 public:
  dv::Ref<dv::Object> money_pref;  // template of the coin
  dv::Ref<dv::Object> this_money;
  float new_spawn_timer = 0;
  bool new_spawn = false;

  // A check comes every [6, 11) whole seconds; a noticed loss starts the timer at [0, 10) and
  // the coin comes when it reaches kRespawnAfter.
  static constexpr int kCheckFrom = 6, kCheckTo = 11;
  static constexpr int kHeadStartFrom = 0, kHeadStartTo = 10;
  static constexpr float kRespawnAfter = 120;

  dv::Routine Check_for_new_spawn();

  void on_start() override;
  void on_update() override;
  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;

 private:
  void spawn();
};
