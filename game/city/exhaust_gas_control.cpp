/*
 * Copies the shared driving flag to two smoke objects from an endless polling routine started at
 * the first frame.
 */
#include "game/city/exhaust_gas_control.h"

#include "game/play/shared_state.h"

void Exhaust_Gas_control::bind(dv::BindingTable& b) {
  DV_ROUTINE(b, Exhaust_Gas_control, Exhaust_work);
}

void Exhaust_Gas_control::fields(dv::FieldTable& t) {
  DV_FIELD(t, Exhaust_Gas_control, normalExhaustGas1, dv::FieldFlag::required);
  DV_FIELD(t, Exhaust_Gas_control, normalExhaustGas2, dv::FieldFlag::required);
}

void Exhaust_Gas_control::on_start() { start_routine("Exhaust_work"); }

dv::Routine Exhaust_Gas_control::Exhaust_work() {
  for (;;) {
    co_await dv::seconds(kPollInterval);
    const bool on = GameControl_shared::driving;
    // Either object may be missing; the other is still switched. The flag is read once, so both
    // get the same state.
    for (auto* smoke : {normalExhaustGas1.get(), normalExhaustGas2.get()})
      if (smoke) smoke->set_active(on);
  }
}
