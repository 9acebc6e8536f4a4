#pragma once
// Layouts that scale panels by the screen's aspect ratio: the garage screens with the prompt
// panel, and the start menu's right-hand panels.
#include <cstdint>

#include "platform/frame.h"

class UI_ratio_size : public dv::Behaviour {
  DV_COMPONENT(UI_ratio_size)
 public:
  dv::Ref<dv::Object> Panel_upgrade_elements, Panel_left_feature, Panel_buttons_group,
      Panel_DOWN_mainpanel_garage, int_shop_panel, int_setting_panel;
  dv::Ref<dv::Object> UIgamePromt;
  float display_ratio = 0, screen_height = 0, screen_width = 0;
  std::int32_t ratio_type = 0;

  void fields(dv::FieldTable& t) override;
  void on_start() override;
};

class UI_ratio_size_startmenu : public dv::Behaviour {
  DV_COMPONENT(UI_ratio_size_startmenu)
 public:
  dv::Ref<dv::Object> right_panel_main, right_panel_advice;
  float display_ratio = 0, screen_height = 0, screen_width = 0;
  std::int32_t ratio_type = 0;

  void fields(dv::FieldTable& t) override;
  void on_start() override;
};
