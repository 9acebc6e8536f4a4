/*
 * Starts and stops the particle effect on its own object by camera distance, from an endless
 * routine that on_start launches.
 */
#include "game/city/fountain_distance.h"

void fountain_distance::bind(dv::BindingTable& b) {
  DV_ROUTINE(b, fountain_distance, Check_player_distance);
}

void fountain_distance::fields(dv::FieldTable& t) {
  DV_FIELD(t, fountain_distance, main_camera, dv::FieldFlag::required);
  DV_FIELD(t, fountain_distance, particleObject);
}

void fountain_distance::on_start() {
  particleObject = object().get<dv::ParticleSystem>();
  start_routine("Check_player_distance");
}

dv::Routine fountain_distance::Check_player_distance() {
  for (;;) {
    co_await dv::seconds(kCheckInterval);
    auto* effect = particleObject.get();
    const auto* cam = main_camera.get();
    // With either one missing this round is skipped and the effect keeps its last state.
    if (!effect || !cam) continue;
    if (dv::distance(object().position(), cam->position()) < kRunDistance) {
      // Asked first so that a running effect is not started again at every check.
      if (!effect->is_playing()) effect->play();
    } else {
      effect->stop();
    }
  }
}
