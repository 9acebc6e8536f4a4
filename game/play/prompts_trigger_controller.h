#pragma once
// A trigger volume that gives a one-time tip: own number 1 the start tip (prompt 0), own
// number 2 the near-car tip (prompt 1). It removes itself once its tip is given.
#include <cstdint>

#include "platform/frame.h"

class Prompts_trigger_controller : public dv::Behaviour {
  DV_COMPONENT(Prompts_trigger_controller)
 public:
  std::int32_t prompt_nomber = 1;

  void fields(dv::FieldTable& t) override;
  void on_start() override;
  void on_trigger_stay(dv::Collider& other) override;
};
