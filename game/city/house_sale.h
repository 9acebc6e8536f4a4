#pragma once
// A house dealer: its dialogue panel near the camera, its buy button while the player stands at
// it on foot, and the sale of its house (count_this_house 1 to 3).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/fields.h"
#include "platform/frame.h"
#include "platform/ui.h"

class house_sale : public dv::Behaviour {
  DV_COMPONENT(house_sale)
 public:
  dv::Ref<dv::Object> UI_dealer_dialog;
  dv::Ref<dv::Object> UI_game_buttonBuyHouse;
  dv::Ref<dv::Object> mission_round;
  std::int32_t count_this_house = 0;
  dv::Ref<dv::Text> text_dialog;
  dv::Ref<dv::Text> UI_game_buttonBuyHouse_text;
  dv::Ref<dv::Object> purchased_house1, purchased_house2, purchased_house3;
  dv::Ref<dv::Object> garage_controller;
  dv::Ref<dv::Object> main_camera;
  std::string player_name;
  std::int32_t dialog_stage = 0;  // 1 to 3: the offer of that house; 4: sold
  std::shared_ptr<const dv::AudioClip> click;
  std::shared_ptr<const dv::AudioClip> buy_house;

  static constexpr float kDialogDistance = 20;  // the panel shows below this
  static constexpr float kRemoveDistance = 40;  // a sold dealer goes beyond this

  void ButtonBuyHouse();
  void UpdateInformation();
  dv::Routine Check_player_distance();
  dv::Routine my_destroy();

  void on_start() override;
  void on_update() override;
  void on_trigger_stay(dv::Collider& other) override;
  void on_trigger_exit(dv::Collider& other) override;
  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;

 private:
  void play(const std::shared_ptr<const dv::AudioClip>& clip);
};
