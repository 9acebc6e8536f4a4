/*
 * Turns one random draw into an empty, money or gold coin and pays it out once. on_start hides the
 * models and draws, a routine then shows the matching model and light while the camera is close,
 * and on_trigger_enter pays, leaves the pickup effect and destroys the coin. A touch pays whether
 * or not the models are showing.
 */
#include "game/city/moneta.h"

#include "game/city/economy_links.h"
#include "game/play/pref_keys.h"
#include "game/play/shared_state.h"
#include "game/play/wallet.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/scene_names.h"

void moneta::bind(dv::BindingTable& b) { DV_ROUTINE(b, moneta, Check_cam_distance); }

void moneta::fields(dv::FieldTable& t) {
  DV_FIELD(t, moneta, moneymodel, dv::FieldFlag::required);
  DV_FIELD(t, moneta, goldpartmodel, dv::FieldFlag::required);
  DV_FIELD(t, moneta, moneyLight, dv::FieldFlag::required);
  DV_FIELD(t, moneta, goldpartLight, dv::FieldFlag::required);
  DV_FIELD(t, moneta, ring_sound_destroy, dv::FieldFlag::required);
  DV_FIELD(t, moneta, random_chance);
  DV_FIELD(t, moneta, crystal_change);
  DV_FIELD(t, moneta, money_change);
  DV_FIELD(t, moneta, myAnim);
  DV_FIELD(t, moneta, cam);
}

void moneta::on_start() {
  for (auto* ref : {&goldpartmodel, &moneymodel, &moneyLight, &goldpartLight})
    economy::set_active(*ref, false);
  // The upper bound is left out, so the draw is 1 to 98: the 20 values up to 20 give nothing, the
  // 77 from 21 to 97 give money, and 98 alone gives a gold part.
  const int draw = random().range_int(kDrawFrom, kDrawTo);
  random_chance = static_cast<float>(draw);
  if (draw <= kEmptyUpTo) {
    spent_ = true;
    object().destroy();
    return;
  }
  if (draw == kGoldDraw)
    crystal_change = true;
  else
    money_change = true;
  cam = scene().find(dv::names::kMainCamera);
  myAnim = object().get<dv::Animator>();
  if (auto* anim = myAnim.get()) anim->set_enabled(false);
  start_routine("Check_cam_distance");
}

void moneta::show(bool near) {
  if (auto* anim = myAnim.get()) anim->set_enabled(near);
  economy::set_active(moneymodel, near && money_change);
  economy::set_active(moneyLight, near && money_change);
  economy::set_active(goldpartmodel, near && crystal_change);
  economy::set_active(goldpartLight, near && crystal_change);
}

dv::Routine moneta::Check_cam_distance() {
  for (;;) {
    co_await dv::seconds(kCheckInterval);
    if (!cam) cam = scene().find(dv::names::kMainCamera);
    float d = 0;
    // Without a measured distance the coin keeps its present look; the wait at the top of the loop
    // still applies.
    if (!economy::distance_between(object(), cam, d)) continue;
    show(d < kShowDistance);
  }
}

void moneta::on_trigger_enter(dv::Collider& other) {
  if (spent_ || !economy::is_player_or_own_car(other)) return;
  spent_ = true;
  if (money_change) {
    Wallet::earn_money(store(), random().range_int(kPayFrom, kPayTo));
  }
  if (crystal_change) {
    Wallet::earn_gold(store(), 1);
  }
  // Comes before the destroy call because it takes the coin's position and rotation.
  economy::spawn_copy(ring_sound_destroy, object().position(), object().rotation());
  object().destroy();
}
