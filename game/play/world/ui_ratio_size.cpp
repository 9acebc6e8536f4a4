/*
 * Sorts the screen into a class once, at start, by its width to height ratio, and scales the
 * panels from the table entry for that class. Both behaviours go through screen_ratio, which also
 * fills their size fields, and stop there if the screen has no size. A ratio outside the bands
 * leaves the panels as they were. The two number their classes differently, so a ratio_type of one
 * cannot be read as the other's.
 */
#include "game/play/world/ui_ratio_size.h"

#include <array>

#include "platform/fields.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene_names.h"

namespace {

struct GarageLayout {
  std::array<dv::Vec3, 6> scales;  // in the order of the panel fields
  dv::Vec3 prompt_position;
  const char* log_line;
};
// One row per ratio_type, held at index ratio_type - 1: 1 is the middle band, 2 the wide one, 3
// the narrow one.
constexpr std::array<GarageLayout, 3> kGarageLayouts{{
    {{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
     {0, 0, 0},
     "Normal_display"},
    {{{{0.75f, 0.75f, 1},
       {0.75f, 0.75f, 1},
       {0.8f, 0.75f, 1},
       {1, 0.8f, 1},
       {0.8f, 0.8f, 1},
       {0.8f, 0.8f, 1}}},
     {-65, -36, 0},
     "Long_display"},
    {{{{1.1f, 1.1f, 1},
       {1.1f, 1.1f, 1},
       {1.15f, 1.15f, 1},
       {1, 1, 1},
       {1.03f, 1.1f, 1},
       {1.1f, 1.1f, 1}}},
     {40, 15, 0},
     "Pad_display"},
}};

// Here the order runs from wide to narrow: type 1 is the widest screen and gets the smallest
// scale.
constexpr std::array<float, 3> kStartMenuScales{0.9f, 1.0f, 1.1f};

// r = width / height + 0.01, or nothing while the screen has no size (a minimised window),
// which would otherwise pick a layout from an infinite or undefined ratio.
bool screen_ratio(const dv::Renderer& r, float& width, float& height, float& ratio) {
  width = static_cast<float>(r.screen_width());
  height = static_cast<float>(r.screen_height());
  if (width <= 0 || height <= 0) return false;
  ratio = width / height + 0.01f;
  return true;
}

}  // namespace

void UI_ratio_size::on_start() {
  // Looked up before the size check, so the field is filled even when no layout is applied.
  UIgamePromt = scene().find(dv::names::kPromptWindow);
  if (!screen_ratio(runtime().renderer(), screen_width, screen_height, display_ratio)) return;
  const float r = display_ratio;
  // 1920 x 1080 gives 1.78 + 0.01 = 1.79 and type 1; 2400 x 1080 gives 2.23 and type 2; 1024 x 768
  // gives 1.34 and type 3. Exactly 1.7 or 2.0 fits no band.
  if (r > 1.7f && r < 2.0f)
    ratio_type = 1;
  else if (r > 2.0f)
    ratio_type = 2;
  else if (r < 1.7f)
    ratio_type = 3;
  else
    return;
  const auto& layout = kGarageLayouts[static_cast<std::size_t>(ratio_type - 1)];
  // The order has to match the scales in each row, since both are read by the same index.
  const std::array<const dv::Ref<dv::Object>*, 6> panels{
      &Panel_upgrade_elements,      &Panel_left_feature, &Panel_buttons_group,
      &Panel_DOWN_mainpanel_garage, &int_shop_panel,     &int_setting_panel};
  for (std::size_t i = 0; i < panels.size(); ++i)
    if (auto* p = panels[i]->get()) p->set_local_scale(layout.scales[i]);
  if (UIgamePromt) UIgamePromt->set_local_position(layout.prompt_position);
  log().info(layout.log_line);
}

void UI_ratio_size_startmenu::on_start() {
  if (!screen_ratio(runtime().renderer(), screen_width, screen_height, display_ratio)) return;
  const float r = display_ratio;
  // The bands leave gaps: at 1.895 none matches and ratio_type keeps its value.
  if (r > 1.9f)
    ratio_type = 1;
  else if (r < 1.89f && r > 1.51f)
    ratio_type = 2;
  else if (r < 1.5f)
    ratio_type = 3;
  // Zero would index the table at -1.
  if (ratio_type == 0) return;
  const float s = kStartMenuScales[static_cast<std::size_t>(ratio_type - 1)];
  for (auto* panel : {right_panel_main.get(), right_panel_advice.get()})
    if (panel) panel->set_local_scale({s, s, 1});
}

void UI_ratio_size::fields(dv::FieldTable& t) {
  DV_FIELD(t, UI_ratio_size, Panel_upgrade_elements);
  DV_FIELD(t, UI_ratio_size, Panel_left_feature);
  DV_FIELD(t, UI_ratio_size, Panel_buttons_group);
  DV_FIELD(t, UI_ratio_size, Panel_DOWN_mainpanel_garage);
  DV_FIELD(t, UI_ratio_size, int_shop_panel);
  DV_FIELD(t, UI_ratio_size, int_setting_panel);
  DV_FIELD(t, UI_ratio_size, UIgamePromt);
  DV_FIELD(t, UI_ratio_size, display_ratio);
  DV_FIELD(t, UI_ratio_size, screen_height);
  DV_FIELD(t, UI_ratio_size, screen_width);
  DV_FIELD(t, UI_ratio_size, ratio_type);
}

void UI_ratio_size_startmenu::fields(dv::FieldTable& t) {
  DV_FIELD(t, UI_ratio_size_startmenu, right_panel_main);
  DV_FIELD(t, UI_ratio_size_startmenu, right_panel_advice);
  DV_FIELD(t, UI_ratio_size_startmenu, display_ratio);
  DV_FIELD(t, UI_ratio_size_startmenu, screen_height);
  DV_FIELD(t, UI_ratio_size_startmenu, screen_width);
  DV_FIELD(t, UI_ratio_size_startmenu, ratio_type);
}
