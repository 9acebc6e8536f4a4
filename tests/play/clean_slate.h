#pragma once
// The class-wide values as the application starts. The harness resets them to what they held when
// it registered them, which is whatever an earlier test left; a world built after this starts clean.
#include "game/play/shared_state.h"

namespace dv::test {

struct CleanSlate {
  CleanSlate() {
    Garage_controller_shared::moneys = 0;
    Garage_controller_shared::gold_parts = 0;
    Garage_controller_shared::game_quality = 0;
    GameControl_shared::manager = nullptr;
    GameControl_shared::accelFwd = 0;
    GameControl_shared::accelBack = 0;
    GameControl_shared::steerAmount = 0;
    GameControl_shared::shift = false;
    GameControl_shared::brake = false;
    GameControl_shared::driving = false;
    GameControl_shared::jump = false;
    UIGame_promt_shared::prompt_nomber = 0;
    UIGame_promt_shared::prompt_active = false;
    UIGame_promt_shared::prompt_stopactive = false;
    Car_noexit_collider_controll_shared::outcat_possible = false;
    rotator_reclam_shared::reclam_on_easy = false;
    rotator_reclam_shared::reclam_on_hard = false;
  }
};

}  // namespace dv::test
