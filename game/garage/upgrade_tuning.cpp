// Upgrade_tuning: the tuning state, kept in the store, applied to both cars and to the menu.
#include "game/garage/upgrade_tuning.h"

#include <type_traits>

#include "game/garage/garage_controller.h"
#include "game/garage/upgrade_tuning_tables.h"
#include "game/play/vehicle_lookup.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/vehicle.h"

using namespace tuning_tables;

namespace {

// Marks the option in force: its button hidden and its mark shown, the others the other way. A
// choice out of range leaves them as they are.
template <class Entry, std::size_t N>
void mark_option(U& u, const std::array<Entry, N>& entries, int choice) {
  auto option = [](const Entry& e) -> const Option& {
    if constexpr (std::is_same_v<Entry, Option>)
      return e;
    else
      return e.option;
  };
  if (choice < 1 || choice > static_cast<int>(N)) return;
  auto fitted = static_cast<std::size_t>(choice - 1);
  for (std::size_t i = 0; i < N; ++i) set_active(u.*option(entries[i]).button, i != fitted);
  for (std::size_t i = 0; i < N; ++i) set_active(u.*option(entries[i]).fitted_mark, i == fitted);
}

// A locked item shows its lock mark in place of its button.
template <std::size_t N>
void show_locks(U& u, const std::array<Lock, N>& locks) {
  for (const auto& lock : locks) {
    if (u.*lock.locked) {
      set_active(u.*lock.lock_mark, true);
      set_active(u.*lock.button, false);
    } else {
      set_active(u.*lock.lock_mark, false);
    }
  }
}

// A bought item shows the owned caption in place of its price.
void show_bought(U& u, const BoughtItem& item) {
  if (u.*item.bought) {
    set_active(u.*item.price_panel, false);
    write(u.*item.caption, u.select_text_multilang);
  } else {
    set_active(u.*item.price_panel, true);
    write(u.*item.caption, "");
  }
}

}  // namespace

Garage_controller* Upgrade_tuning::garage() const { return object().get<Garage_controller>(); }

void Upgrade_tuning::on_create() {
  auto& s = store();
  my_wheels = keys::read(s, keys::my_wheels_save);
  my_color = keys::read(s, keys::my_color_save);
  my_tinted = keys::read(s, keys::my_tinted_save);
  my_suspension = keys::read(s, keys::my_suspension_save);
  my_spoiler = keys::read(s, keys::my_spoiler_save);
  random_color_r = keys::read(s, keys::random_color_r_save);
  random_color_g = keys::read(s, keys::random_color_g_save);
  random_color_b = keys::read(s, keys::random_color_b_save);
  for (const auto& lock : kWheelLocks) this->*lock.locked = !keys::present(s, lock.key);
  for (const auto& lock : kSpoilerLocks) this->*lock.locked = !keys::present(s, lock.key);
  for (const auto& item : kBoughtItems) this->*item.bought = keys::present(s, item.key);
  InsertAllParametrs();
  SearchWheelsCollidersOnScene();
  AssignColor();
  AssignTinted();
  AssignSuspension();
  AssignSpoiler();
}

void Upgrade_tuning::on_start() {
  if (auto* car = garage_car.get()) car->set_local_position(garage_car_position);
  for (const auto& item : kBoughtItems)
    write(this->*item.price_text, std::to_string(this->*item.cost));
}

void Upgrade_tuning::SearchWheelsCollidersOnScene() {
  auto* car = main_game_car.get();
  for (const auto& wheel : kPhysicsWheels) {
    this->*wheel.field = car ? car->child(wheel.name) : nullptr;
    if (!(this->*wheel.field))
      log().error(std::string("Upgrade_tuning: no physics wheel ") + wheel.name);
  }
}

void Upgrade_tuning::InsertAllParametrs() {
  auto* g = garage();
  bool russian = g && g->language_number() == 1;
  select_text_multilang = russian ? select_text_rus : select_text_eng;
  write(text_nospoiler_select, russian ? "убрать" : "demount");

  // Wheels: the set in force on both cars and marked in the menu.
  if (my_wheels >= 1 && my_wheels <= static_cast<int>(kWheelSets.size())) {
    auto fitted = static_cast<std::size_t>(my_wheels - 1);
    for (std::size_t k = 0; k < kWheelSets.size(); ++k)
      for (auto wheel : kWheelSets[k].city_wheels) set_active(this->*wheel, k == fitted);
    for (std::size_t k = 0; k < kWheelSets.size(); ++k)
      set_active(this->*kWheelSets[k].garage_group, k == fitted);
    for (std::size_t k = 0; k < kWheelSets.size(); ++k)
      set_active(this->*kWheelSets[k].button, k != fitted);
    for (std::size_t k = 0; k < kWheelSets.size(); ++k)
      set_active(this->*kWheelSets[k].fitted_mark, k == fitted);
  }
  show_locks(*this, kWheelLocks);
  write(text_wheel1_select, select_text_multilang);
  for (int i = 0; i < kFirstSpoilerItem; ++i)
    show_bought(*this, kBoughtItems[static_cast<std::size_t>(i)]);

  // Colours: a preset is marked; the random colour marks none; its button always shows.
  if (my_color >= 1 && my_color <= kRandomColor) {
    if (my_color == kRandomColor) {
      for (const auto& c : kColorPresets) set_active(this->*c.option.button, true);
      for (const auto& c : kColorPresets) set_active(this->*c.option.fitted_mark, false);
    } else {
      mark_option(*this, kColorPresets, my_color);
    }
    set_active(Button_select_colorrandom, true);
  }
  for (const auto& c : kColorPresets) write(this->*c.price_text, std::to_string(cost_all_colors));
  write(text_cost_moneys_colorrandom, std::to_string(cost_all_colors));

  mark_option(*this, kTints, my_tinted);
  for (const auto& t : kTints) write(this->*t.price_text, std::to_string(cost_all_tinted));

  mark_option(*this, kSuspensions, my_suspension);
  for (const auto& s : kSuspensions) write(this->*s.price_text, std::to_string(cost_all_suspens));

  mark_option(*this, kSpoilerOptions, my_spoiler);
  show_locks(*this, kSpoilerLocks);
  for (std::size_t i = kFirstSpoilerItem; i < kBoughtItems.size(); ++i)
    show_bought(*this, kBoughtItems[i]);
}

void Upgrade_tuning::AssignColor() {
  if (my_color >= 6) my_color = 5;
  if (my_color <= 0) my_color = 1;
  if (!car_body) return;
  if (my_color == kRandomColor)
    car_body->color = {random_color_r / 100, random_color_g / 100, random_color_b / 100, 1};
  else
    car_body->color = this->*kColorPresets[static_cast<std::size_t>(my_color - 1)].color;
}

void Upgrade_tuning::AssignTinted() {
  if (my_tinted >= 4) my_tinted = 3;
  if (my_tinted <= 0) my_tinted = 1;
  if (car_glass)
    car_glass->color = {0, 0, 0, kTints[static_cast<std::size_t>(my_tinted - 1)].opacity};
}

void Upgrade_tuning::AssignSuspension() {
  if (my_suspension >= 4) my_suspension = 3;
  if (my_suspension <= 0) my_suspension = 1;
  const auto& s = kSuspensions[static_cast<std::size_t>(my_suspension - 1)];
  if (auto* body = garage_car_body.get()) body->set_local_position(s.body_position);
  for (const auto& wheel : kPhysicsWheels)
    if (auto* o = (this->*wheel.field).get())
      if (auto* collider = package_component<dv::WheelCollider>(*o))
        collider->suspension_distance = s.distance;
}

void Upgrade_tuning::AssignSpoiler() {
  if (my_spoiler >= 5) my_spoiler = 4;
  if (my_spoiler <= 0) my_spoiler = 1;
  for (std::size_t i = 0; i < kGameSpoilers.size(); ++i)
    set_active(this->*kGameSpoilers[i], my_spoiler == static_cast<int>(i) + 2);
  for (std::size_t i = 0; i < kGarageSpoilers.size(); ++i)
    set_active(this->*kGarageSpoilers[i], my_spoiler == static_cast<int>(i) + 2);
}

void Upgrade_tuning::DapCar() {
  if (auto* car = garage_car.get()) {
    dv::Vec3 p = car->position();
    car->set_position({p.x, p.y + 0.2f, p.z});
  }
}

void Upgrade_tuning::fields(dv::FieldTable& t) {
  DV_FIELD(t, Upgrade_tuning, main_game_car);
  DV_FIELD(t, Upgrade_tuning, garage_car);
  DV_FIELD(t, Upgrade_tuning, garage_car_body);
  DV_FIELD(t, Upgrade_tuning, game_car_wheel_FR_collider);
  DV_FIELD(t, Upgrade_tuning, game_car_wheel_FL_collider);
  DV_FIELD(t, Upgrade_tuning, game_car_wheel_BR_collider);
  DV_FIELD(t, Upgrade_tuning, game_car_wheel_BL_collider);
  DV_FIELD(t, Upgrade_tuning, my_wheels);
  DV_FIELD(t, Upgrade_tuning, my_color);
  DV_FIELD(t, Upgrade_tuning, my_suspension);
  DV_FIELD(t, Upgrade_tuning, my_tinted);
  DV_FIELD(t, Upgrade_tuning, my_spoiler);
  DV_FIELD(t, Upgrade_tuning, Panel_wheelpanels);
  DV_FIELD(t, Upgrade_tuning, Panel_colorpanels);
  DV_FIELD(t, Upgrade_tuning, Panel_tintedpanels);
  DV_FIELD(t, Upgrade_tuning, Panel_suspenspanels);
  DV_FIELD(t, Upgrade_tuning, Panel_spoilerpanels);
  DV_FIELD(t, Upgrade_tuning, select_text_eng);
  DV_FIELD(t, Upgrade_tuning, select_text_rus);
  DV_FIELD(t, Upgrade_tuning, select_text_multilang);
  DV_FIELD(t, Upgrade_tuning, icon_wheel_select);
  DV_FIELD(t, Upgrade_tuning, icon_color_select);
  DV_FIELD(t, Upgrade_tuning, icon_tinted_select);
  DV_FIELD(t, Upgrade_tuning, icon_suspens_select);
  DV_FIELD(t, Upgrade_tuning, icon_spoiler_select);
  DV_FIELD(t, Upgrade_tuning, text_change_wheels);
  DV_FIELD(t, Upgrade_tuning, text_change_color);
  DV_FIELD(t, Upgrade_tuning, text_change_tinted);
  DV_FIELD(t, Upgrade_tuning, text_change_suspens);
  DV_FIELD(t, Upgrade_tuning, text_change_spoiler);
  DV_FIELD(t, Upgrade_tuning, game_wheel_01_FL);
  DV_FIELD(t, Upgrade_tuning, game_wheel_01_FR);
  DV_FIELD(t, Upgrade_tuning, game_wheel_01_BL);
  DV_FIELD(t, Upgrade_tuning, game_wheel_01_BR);
  DV_FIELD(t, Upgrade_tuning, game_wheel_02_FL);
  DV_FIELD(t, Upgrade_tuning, game_wheel_02_FR);
  DV_FIELD(t, Upgrade_tuning, game_wheel_02_BL);
  DV_FIELD(t, Upgrade_tuning, game_wheel_02_BR);
  DV_FIELD(t, Upgrade_tuning, game_wheel_03_FL);
  DV_FIELD(t, Upgrade_tuning, game_wheel_03_FR);
  DV_FIELD(t, Upgrade_tuning, game_wheel_03_BL);
  DV_FIELD(t, Upgrade_tuning, game_wheel_03_BR);
  DV_FIELD(t, Upgrade_tuning, game_wheel_04_FL);
  DV_FIELD(t, Upgrade_tuning, game_wheel_04_FR);
  DV_FIELD(t, Upgrade_tuning, game_wheel_04_BL);
  DV_FIELD(t, Upgrade_tuning, game_wheel_04_BR);
  DV_FIELD(t, Upgrade_tuning, game_wheel_05_FL);
  DV_FIELD(t, Upgrade_tuning, game_wheel_05_FR);
  DV_FIELD(t, Upgrade_tuning, game_wheel_05_BL);
  DV_FIELD(t, Upgrade_tuning, game_wheel_05_BR);
  DV_FIELD(t, Upgrade_tuning, garage_group_wheels1);
  DV_FIELD(t, Upgrade_tuning, garage_group_wheels2);
  DV_FIELD(t, Upgrade_tuning, garage_group_wheels3);
  DV_FIELD(t, Upgrade_tuning, garage_group_wheels4);
  DV_FIELD(t, Upgrade_tuning, garage_group_wheels5);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_wheel1);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_wheel2);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_wheel3);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_wheel4);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_wheel5);
  DV_FIELD(t, Upgrade_tuning, Image_block_corner_wheel3);
  DV_FIELD(t, Upgrade_tuning, Image_block_corner_wheel4);
  DV_FIELD(t, Upgrade_tuning, Image_block_corner_wheel5);
  DV_FIELD(t, Upgrade_tuning, Button_select_wheel1);
  DV_FIELD(t, Upgrade_tuning, Button_select_wheel2);
  DV_FIELD(t, Upgrade_tuning, Button_select_wheel3);
  DV_FIELD(t, Upgrade_tuning, Button_select_wheel4);
  DV_FIELD(t, Upgrade_tuning, Button_select_wheel5);
  DV_FIELD(t, Upgrade_tuning, panel_cost_in_wheel2);
  DV_FIELD(t, Upgrade_tuning, panel_cost_in_wheel3);
  DV_FIELD(t, Upgrade_tuning, panel_cost_in_wheel4);
  DV_FIELD(t, Upgrade_tuning, panel_cost_in_wheel5);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_wheel2);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_wheel3);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_wheel4);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_wheel5);
  DV_FIELD(t, Upgrade_tuning, text_wheel1_select);
  DV_FIELD(t, Upgrade_tuning, text_wheel2_select);
  DV_FIELD(t, Upgrade_tuning, text_wheel3_select);
  DV_FIELD(t, Upgrade_tuning, text_wheel4_select);
  DV_FIELD(t, Upgrade_tuning, text_wheel5_select);
  DV_FIELD(t, Upgrade_tuning, cost_wheel2);
  DV_FIELD(t, Upgrade_tuning, cost_wheel3);
  DV_FIELD(t, Upgrade_tuning, cost_wheel4);
  DV_FIELD(t, Upgrade_tuning, cost_wheel5);
  DV_FIELD(t, Upgrade_tuning, unlock_wheel3);
  DV_FIELD(t, Upgrade_tuning, unlock_wheel4);
  DV_FIELD(t, Upgrade_tuning, unlock_wheel5);
  DV_FIELD(t, Upgrade_tuning, wheel2_purchased);
  DV_FIELD(t, Upgrade_tuning, wheel3_purchased);
  DV_FIELD(t, Upgrade_tuning, wheel4_purchased);
  DV_FIELD(t, Upgrade_tuning, wheel5_purchased);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_color1);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_color2);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_color3);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_color4);
  DV_FIELD(t, Upgrade_tuning, Button_select_color1);
  DV_FIELD(t, Upgrade_tuning, Button_select_color2);
  DV_FIELD(t, Upgrade_tuning, Button_select_color3);
  DV_FIELD(t, Upgrade_tuning, Button_select_color4);
  DV_FIELD(t, Upgrade_tuning, Button_select_colorrandom);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_color1);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_color2);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_color3);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_color4);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_colorrandom);
  DV_FIELD(t, Upgrade_tuning, cost_all_colors);
  DV_FIELD(t, Upgrade_tuning, car_color_1);
  DV_FIELD(t, Upgrade_tuning, car_color_2);
  DV_FIELD(t, Upgrade_tuning, car_color_3);
  DV_FIELD(t, Upgrade_tuning, car_color_4);
  DV_FIELD(t, Upgrade_tuning, random_color_r);
  DV_FIELD(t, Upgrade_tuning, random_color_g);
  DV_FIELD(t, Upgrade_tuning, random_color_b);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_tinted0);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_tinted50);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_tinted90);
  DV_FIELD(t, Upgrade_tuning, Button_select_tinted0);
  DV_FIELD(t, Upgrade_tuning, Button_select_tinted50);
  DV_FIELD(t, Upgrade_tuning, Button_select_tinted90);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_tinted0);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_tinted50);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_tinted90);
  DV_FIELD(t, Upgrade_tuning, cost_all_tinted);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_suspens_neutral);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_suspens_down);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_suspens_up);
  DV_FIELD(t, Upgrade_tuning, Button_select_suspens_neutral);
  DV_FIELD(t, Upgrade_tuning, Button_select_suspens_down);
  DV_FIELD(t, Upgrade_tuning, Button_select_suspens_up);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_suspens_neutral);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_suspens_down);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_suspens_up);
  DV_FIELD(t, Upgrade_tuning, cost_all_suspens);
  DV_FIELD(t, Upgrade_tuning, game_car_spoiler1);
  DV_FIELD(t, Upgrade_tuning, game_car_spoiler2);
  DV_FIELD(t, Upgrade_tuning, game_car_spoiler3);
  DV_FIELD(t, Upgrade_tuning, garage_car_spoiler1);
  DV_FIELD(t, Upgrade_tuning, garage_car_spoiler2);
  DV_FIELD(t, Upgrade_tuning, garage_car_spoiler3);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_nospoiler);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_spoiler1);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_spoiler2);
  DV_FIELD(t, Upgrade_tuning, Image_ok_corner_spoiler3);
  DV_FIELD(t, Upgrade_tuning, Image_block_corner_spoiler2);
  DV_FIELD(t, Upgrade_tuning, Image_block_corner_spoiler3);
  DV_FIELD(t, Upgrade_tuning, Button_select_nospoiler);
  DV_FIELD(t, Upgrade_tuning, Button_select_spoiler1);
  DV_FIELD(t, Upgrade_tuning, Button_select_spoiler2);
  DV_FIELD(t, Upgrade_tuning, Button_select_spoiler3);
  DV_FIELD(t, Upgrade_tuning, panel_cost_in_spoiler1);
  DV_FIELD(t, Upgrade_tuning, panel_cost_in_spoiler2);
  DV_FIELD(t, Upgrade_tuning, panel_cost_in_spoiler3);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_spoiler1);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_spoiler2);
  DV_FIELD(t, Upgrade_tuning, text_cost_moneys_spoiler3);
  DV_FIELD(t, Upgrade_tuning, text_nospoiler_select);
  DV_FIELD(t, Upgrade_tuning, text_spoiler1_select);
  DV_FIELD(t, Upgrade_tuning, text_spoiler2_select);
  DV_FIELD(t, Upgrade_tuning, text_spoiler3_select);
  DV_FIELD(t, Upgrade_tuning, cost_spoiler1);
  DV_FIELD(t, Upgrade_tuning, cost_spoiler2);
  DV_FIELD(t, Upgrade_tuning, cost_spoiler3);
  DV_FIELD(t, Upgrade_tuning, unlock_spoiler2);
  DV_FIELD(t, Upgrade_tuning, unlock_spoiler3);
  DV_FIELD(t, Upgrade_tuning, spoiler1_purchased);
  DV_FIELD(t, Upgrade_tuning, spoiler2_purchased);
  DV_FIELD(t, Upgrade_tuning, spoiler3_purchased);
}
