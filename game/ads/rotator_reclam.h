#pragma once
// The ad scheduler: turns the occasions raised since the last frame into attempts of the ad
// controller on the same object, one draw per pending occasion.
#include <cstdint>

#include "game/play/shared_state.h"
#include "platform/fields.h"
#include "platform/frame.h"

class rotator_reclam : public dv::Behaviour, public rotator_reclam_shared {
  DV_COMPONENT(rotator_reclam)
 public:
  bool reclam_on_car = false;
  std::int32_t random_easy_reclam = 0;
  std::int32_t random_hard_reclam = 0;

  void Reclam_Get_in_car();

  void on_start() override;
  void on_update() override;
  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;
};
