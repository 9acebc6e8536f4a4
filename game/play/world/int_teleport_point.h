#pragma once
// A teleport door between the city and an interior: the player walking in (not driving) is put
// at the door's arrival point, the screen fades from black, and the lighting follows.
#include "platform/frame.h"
#include "platform/math.h"

class Int_teleport_point : public dv::Behaviour {
  DV_COMPONENT(Int_teleport_point)
 public:
  bool teleport_to_int = false;
  bool teleport_to_city = false;
  dv::Ref<dv::Object> game_controller_object;
  dv::Ref<dv::Object> garage_controller_object;
  dv::Ref<dv::Object> int_lights;
  dv::Ref<dv::Object> teleport_point;
  dv::Ref<dv::Object> main_player;

  static constexpr dv::Color kInteriorAmbient{0.2f, 0.2f, 0.2f, 1};
  static constexpr dv::Color kCityAmbient{0.65f, 0.65f, 0.65f, 1};
  static constexpr float kLightsOnDistance = 18;

  void Teleport();

  void fields(dv::FieldTable& t) override;
  void on_start() override;
  void on_trigger_enter(dv::Collider& other) override;
  void bind(dv::BindingTable& b) override;
};
