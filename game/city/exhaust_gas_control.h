#pragma once
// The exhaust smoke of the player's car shows only while the player drives. Polled a few times
// a second rather than every frame: a third of a second late is not seen.
#include "platform/fields.h"
#include "platform/frame.h"

class Exhaust_Gas_control : public dv::Behaviour {
  DV_COMPONENT(Exhaust_Gas_control)
 public:
  dv::Ref<dv::Object> normalExhaustGas1;
  dv::Ref<dv::Object> normalExhaustGas2;

  static constexpr float kPollInterval = 0.3f;

  dv::Routine Exhaust_work();

  void on_start() override;
  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;
};
