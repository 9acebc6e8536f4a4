#pragma once
// An owned home's plate: the card with the owner's name (written by the estate agent) is shown
// while the camera is near the home's door. It sits in the bought-house dressing, so it only
// runs for a home that is owned.
#include "platform/fields.h"
#include "platform/frame.h"

class house_owner_plate : public dv::Behaviour {
  DV_COMPONENT(house_owner_plate)
 public:
  dv::Ref<dv::Object> plate;  // the card on the game screen
  dv::Ref<dv::Object> main_camera;

  static constexpr float kShowDistance = 20;  // as near as a dealer's panel shows
  static constexpr float kCheckInterval = 0.5f;

  dv::Routine Check_camera_distance();

  void on_start() override;
  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;
};
