#pragma once
// The estate agent: greets the player once, reveals the three house dealers on "understand", and
// at every start of the city restores the owned houses, their income and the owner plates.
#include <cstdint>
#include <string>

#include "platform/fields.h"
#include "platform/frame.h"
#include "platform/ui.h"

class houses_sentence_buy : public dv::Behaviour {
  DV_COMPONENT(houses_sentence_buy)
 public:
  dv::Ref<dv::Object> UI_dealer_dialog;
  dv::Ref<dv::Object> UI_game_buttonBuyHouse;
  dv::Ref<dv::Text> text_dialog;
  dv::Ref<dv::Text> UI_game_buttonBuyHouse_text;
  dv::Ref<dv::Object> house_sale_01, house_sale_02, house_sale_03;
  dv::Ref<dv::Object> purchased_house1, purchased_house2, purchased_house3;
  dv::Ref<dv::Text> table_purchased_house_1, table_purchased_house_2, table_purchased_house_3;
  dv::Ref<dv::Object> garage_controller;
  dv::Ref<dv::Object> main_camera;
  std::string player_name;
  std::int32_t sentence_buy_house = 0;
  std::int32_t dialog_stage = 0;  // 0 greeting, 1 houses marked
  std::int32_t sex_charact = 0;   // 1 man, 2 woman

  static constexpr float kDialogDistance = 20;
  static constexpr float kRemoveDistance = 40;

  void ButtonUnderstand();
  void UpdateInformation();
  dv::Routine Check_player_distance();
  dv::Routine my_destroy();

  void on_create() override;
  void on_start() override;
  void on_update() override;
  void on_trigger_stay(dv::Collider& other) override;
  void on_trigger_exit(dv::Collider& other) override;
  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;

 private:
  void show_dealers(bool on);
};
