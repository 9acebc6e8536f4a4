#pragma once
// A part drop: taken by the player (on foot or in the own car), it hands its item to the garage,
// plays the pickup effect and goes for good.
#include <cstdint>

#include "platform/fields.h"
#include "platform/frame.h"

class Drop_object : public dv::Behaviour {
  DV_COMPONENT(Drop_object)
 public:
  dv::Ref<dv::Object> GarageControllerScene;
  std::int32_t idetificator = 0;  // 1 to 5: wheels 3, 4, 5, spoilers 2, 3
  dv::Ref<dv::Object> ring_sound_destroy;

  void on_start() override;
  void on_trigger_enter(dv::Collider& other) override;
  void fields(dv::FieldTable& t) override;

 private:
  bool taken_ = false;
};
