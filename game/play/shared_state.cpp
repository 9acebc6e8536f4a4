/*
 * Settles the language number and registers the shared values with the runtime under their class
 * names. Plain values are registered by address; those that need their own way to reset or to be
 * read pass a pair of functions.
 */
#include "game/play/shared_state.h"

#include "game/play/pref_keys.h"

bool is_russian_texts_language(std::string_view lang) {
  return lang == "Russian" || lang == "Belarusian" || lang == "Romanian" || lang == "Ukrainian";
}

float language_rule(dv::PreferenceStore& store, const dv::Device& device) {
  // A stored number wins, so changing the device's language later has no effect. On a first run in
  // Ukrainian, 1 is stored and returned, and the next call ends here.
  if (store.has_key(keys::language.name)) return store.get_float(keys::language.name);
  float number = is_russian_texts_language(device.system_language()) ? 1.0f : 0.0f;
  store.set_float(keys::language.name, number);
  return number;
}

void register_shared_state(dv::ClassValues& v) {
  using G = Garage_controller_shared;
  // The shared names are const references into Wallet and can't be written through, so the reset
  // goes to Wallet itself.
  v.add_custom("Garage_controller.moneys", Wallet::reset,
               [] { return dv::ClassValues::to_json(G::moneys); });
  v.add_custom("Garage_controller.gold_parts", Wallet::reset,
               [] { return dv::ClassValues::to_json(G::gold_parts); });
  v.add("Garage_controller", "game_quality", &G::game_quality);
  using C = GameControl_shared;
  // The reference is reported only as set or not set.
  v.add_custom(
      "GameControl.manager", [] { C::manager = nullptr; },
      [] { return std::string(C::manager ? "true" : "null"); });
  v.add("GameControl", "accelFwd", &C::accelFwd);
  v.add("GameControl", "accelBack", &C::accelBack);
  v.add("GameControl", "steerAmount", &C::steerAmount);
  v.add("GameControl", "shift", &C::shift);
  v.add("GameControl", "brake", &C::brake);
  v.add("GameControl", "driving", &C::driving);
  v.add("GameControl", "jump", &C::jump);
  using P = UIGame_promt_shared;
  v.add("UIGame_promt", "prompt_nomber", &P::prompt_nomber);
  v.add("UIGame_promt", "prompt_active", &P::prompt_active);
  v.add("UIGame_promt", "prompt_stopactive", &P::prompt_stopactive);
  v.add("Car_noexit_collider_controll", "outcat_possible",
        &Car_noexit_collider_controll_shared::outcat_possible);
  v.add("rotator_reclam", "reclam_on_easy", &rotator_reclam_shared::reclam_on_easy);
  v.add("rotator_reclam", "reclam_on_hard", &rotator_reclam_shared::reclam_on_hard);
}
