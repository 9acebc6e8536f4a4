#pragma once
// The car's tuning: five choices (wheels, colour, tint, suspension, spoiler), their locks and
// bought items, applied to the city car and to the garage's display car, and the tuning menu
// kept in step with them. Lives beside Garage_controller on the object "Garage_controller".
// upgrade_tuning.cpp holds the state and how it is applied; upgrade_tuning_menus.cpp the tabs and
// the option buttons.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/frame.h"
#include "platform/render.h"
#include "platform/ui.h"

class Garage_controller;

class Upgrade_tuning : public dv::Behaviour {
  DV_COMPONENT(Upgrade_tuning)
 public:
  using ObjectRef = dv::Ref<dv::Object>;
  using TextRef = dv::Ref<dv::Text>;

  ObjectRef main_game_car;
  ObjectRef garage_car;
  // Where the display car stands in the garage room; the scene sets it from the room it builds.
  dv::Vec3 garage_car_position{-6.35f, -1.5f, 0.3f};
  ObjectRef garage_car_body;
  ObjectRef game_car_wheel_FR_collider, game_car_wheel_FL_collider, game_car_wheel_BR_collider,
      game_car_wheel_BL_collider;
  std::shared_ptr<dv::Material> car_body;
  std::shared_ptr<dv::Material> car_glass;
  std::int32_t my_wheels = 1, my_color = 2, my_suspension = 1, my_tinted = 1, my_spoiler = 1;
  ObjectRef Panel_wheelpanels, Panel_colorpanels, Panel_tintedpanels, Panel_suspenspanels,
      Panel_spoilerpanels;
  std::string select_text_eng, select_text_rus;
  std::string select_text_multilang;
  dv::Ref<dv::Image> icon_wheel_select, icon_color_select, icon_tinted_select, icon_suspens_select,
      icon_spoiler_select;
  TextRef text_change_wheels, text_change_color, text_change_tinted, text_change_suspens,
      text_change_spoiler;

  // Wheels.
  ObjectRef game_wheel_01_FL, game_wheel_01_FR, game_wheel_01_BL, game_wheel_01_BR;
  ObjectRef game_wheel_02_FL, game_wheel_02_FR, game_wheel_02_BL, game_wheel_02_BR;
  ObjectRef game_wheel_03_FL, game_wheel_03_FR, game_wheel_03_BL, game_wheel_03_BR;
  ObjectRef game_wheel_04_FL, game_wheel_04_FR, game_wheel_04_BL, game_wheel_04_BR;
  ObjectRef game_wheel_05_FL, game_wheel_05_FR, game_wheel_05_BL, game_wheel_05_BR;
  ObjectRef garage_group_wheels1, garage_group_wheels2, garage_group_wheels3, garage_group_wheels4,
      garage_group_wheels5;
  ObjectRef Image_ok_corner_wheel1, Image_ok_corner_wheel2, Image_ok_corner_wheel3,
      Image_ok_corner_wheel4, Image_ok_corner_wheel5;
  ObjectRef Image_block_corner_wheel3, Image_block_corner_wheel4, Image_block_corner_wheel5;
  ObjectRef Button_select_wheel1, Button_select_wheel2, Button_select_wheel3, Button_select_wheel4,
      Button_select_wheel5;
  ObjectRef panel_cost_in_wheel2, panel_cost_in_wheel3, panel_cost_in_wheel4, panel_cost_in_wheel5;
  TextRef text_cost_moneys_wheel2, text_cost_moneys_wheel3, text_cost_moneys_wheel4,
      text_cost_moneys_wheel5;
  TextRef text_wheel1_select, text_wheel2_select, text_wheel3_select, text_wheel4_select,
      text_wheel5_select;
  std::int32_t cost_wheel2 = 0, cost_wheel3 = 0, cost_wheel4 = 0, cost_wheel5 = 0;
  bool unlock_wheel3 = false, unlock_wheel4 = false, unlock_wheel5 = false;
  bool wheel2_purchased = false, wheel3_purchased = false, wheel4_purchased = false,
       wheel5_purchased = false;

  // Colours.
  ObjectRef Image_ok_corner_color1, Image_ok_corner_color2, Image_ok_corner_color3,
      Image_ok_corner_color4;
  ObjectRef Button_select_color1, Button_select_color2, Button_select_color3, Button_select_color4,
      Button_select_colorrandom;
  TextRef text_cost_moneys_color1, text_cost_moneys_color2, text_cost_moneys_color3,
      text_cost_moneys_color4, text_cost_moneys_colorrandom;
  std::int32_t cost_all_colors = 0;
  dv::Color car_color_1, car_color_2, car_color_3, car_color_4;
  float random_color_r = 0, random_color_g = 0, random_color_b = 0;

  // Tints.
  ObjectRef Image_ok_corner_tinted0, Image_ok_corner_tinted50, Image_ok_corner_tinted90;
  ObjectRef Button_select_tinted0, Button_select_tinted50, Button_select_tinted90;
  TextRef text_cost_moneys_tinted0, text_cost_moneys_tinted50, text_cost_moneys_tinted90;
  std::int32_t cost_all_tinted = 0;

  // Suspensions.
  ObjectRef Image_ok_corner_suspens_neutral, Image_ok_corner_suspens_down,
      Image_ok_corner_suspens_up;
  ObjectRef Button_select_suspens_neutral, Button_select_suspens_down, Button_select_suspens_up;
  TextRef text_cost_moneys_suspens_neutral, text_cost_moneys_suspens_down,
      text_cost_moneys_suspens_up;
  std::int32_t cost_all_suspens = 0;

  // Spoilers.
  ObjectRef game_car_spoiler1, game_car_spoiler2, game_car_spoiler3;
  ObjectRef garage_car_spoiler1, garage_car_spoiler2, garage_car_spoiler3;
  ObjectRef Image_ok_corner_nospoiler, Image_ok_corner_spoiler1, Image_ok_corner_spoiler2,
      Image_ok_corner_spoiler3;
  ObjectRef Image_block_corner_spoiler2, Image_block_corner_spoiler3;
  ObjectRef Button_select_nospoiler, Button_select_spoiler1, Button_select_spoiler2,
      Button_select_spoiler3;
  ObjectRef panel_cost_in_spoiler1, panel_cost_in_spoiler2, panel_cost_in_spoiler3;
  TextRef text_cost_moneys_spoiler1, text_cost_moneys_spoiler2, text_cost_moneys_spoiler3;
  TextRef text_nospoiler_select, text_spoiler1_select, text_spoiler2_select, text_spoiler3_select;
  std::int32_t cost_spoiler1 = 0, cost_spoiler2 = 0, cost_spoiler3 = 0;
  bool unlock_spoiler2 = true, unlock_spoiler3 = true;
  bool spoiler1_purchased = false, spoiler2_purchased = false, spoiler3_purchased = false;

  std::shared_ptr<const dv::AudioClip> click_sound, purchased_sound, install_sound, painting_sound;

  void fields(dv::FieldTable& t) override;
  void on_create() override;
  void on_start() override;
  void bind(dv::BindingTable& b) override;

  // State and how it is applied.
  void InsertAllParametrs();
  void AssignColor();
  void AssignTinted();
  void AssignSuspension();
  void AssignSpoiler();
  void SearchWheelsCollidersOnScene();
  void DapCar();

  // Tabs.
  void button_select_menu_changewheels();
  void button_select_menu_changecolors();
  void button_select_menu_changetinted();
  void button_select_menu_changesuspens();
  void button_select_menu_changespoiler();
  // Options.
  void button_select_wheel_01();
  void button_select_wheel_02();
  void button_select_wheel_03();
  void button_select_wheel_04();
  void button_select_wheel_05();
  void button_select_color(int nomber_color);
  void button_select_tinted(int nomber_tinted);
  void button_select_suspension(int nomber_suspens);
  void button_select_no_spoiler();
  void button_select_spoiler_1();
  void button_select_spoiler_2();
  void button_select_spoiler_3();

 private:
  Garage_controller* garage() const;
  void play(const std::shared_ptr<const dv::AudioClip>& clip);
  void open_tab(int tab);
  // A bought item (wheel set 2 to 5 or spoiler 1 to 3): fits it, buying it first if need be.
  // False when it cannot be paid (the shop is opened instead).
  bool pay_once(int item);
  // An item paid at every change: false when it cannot be paid.
  bool pay_each_time(std::int32_t price);
  void fit_wheels(int set);
  void fit_spoiler(int choice);
  void refresh_all();
};
