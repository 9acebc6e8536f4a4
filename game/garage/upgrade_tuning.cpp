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
  // Some tables hold plain Option entries and others wrap one in a larger row with a price or a
  // colour. The choice is made at compile time, so e.option is never compiled for a type that
  // lacks it.
  auto option = [](const Entry& e) -> const Option& {
    if constexpr (std::is_same_v<Entry, Option>)
      return e;
    else
      return e.option;
  };
  // Choices count from 1 and table entries from 0. With three entries, choice 2 gives fitted = 1:
  // buttons 1 and 3 show, button 2 is hidden, and only mark 2 shows. Choices 0 and 4 return here,
  // before the cast to an unsigned index.
  if (choice < 1 || choice > static_cast<int>(N)) return;
  auto fitted = static_cast<std::size_t>(choice - 1);
  for (std::size_t i = 0; i < N; ++i) set_active(u.*option(entries[i]).button, i != fitted);
  for (std::size_t i = 0; i < N; ++i) set_active(u.*option(entries[i]).fitted_mark, i == fitted);
}

// A locked item shows its lock mark in place of its button.
template <std::size_t N>
void show_locks(U& u, const std::array<Lock, N>& locks) {
  // Must run after the step that shows the buttons of all options not fitted, because it hides the
  // locked ones again. For an unlocked item it removes only the lock mark and leaves the button
  // alone, since whether that shows depends on the option in force.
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
  // The caption is taken from select_text_multilang, so that must already hold the current
  // language. An item not yet bought gets an empty caption, which also clears one left from
  // before.
  if (u.*item.bought) {
    set_active(u.*item.price_panel, false);
    write(u.*item.caption, u.select_text_multilang);
  } else {
    set_active(u.*item.price_panel, true);
    write(u.*item.caption, "");
  }
}

}  // namespace

// The controller is looked up on this component's own object. The result can be null, so callers
// check it before use.
Garage_controller* Upgrade_tuning::garage() const { return object().get<Garage_controller>(); }

// Loads the saved choices and flags first, then draws the menu, then applies the parts to the
// cars. The wheel search has to come before AssignSuspension, which reaches the colliders through
// the fields the search fills. The Assign methods also bring choices outside their range back into
// it, in memory only: nothing is written to the store here.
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
  // Only the presence of the key counts, not the value stored under it: an item without its key is
  // locked. The bought flags below read presence the other way round, so there a missing key means
  // not bought.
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
  // These prices are written once, here. InsertAllParametrs only shows or hides their panels, so a
  // cost changed afterwards would not reach the text by a refresh.
  for (const auto& item : kBoughtItems)
    write(this->*item.price_text, std::to_string(this->*item.cost));
}

// Looks up each physics wheel by name among the game car's children. A missing car counts as every
// wheel missing: each field is emptied and each wheel logs its own error. AssignSuspension skips
// empty fields, so the rest of the tuning still works.
void Upgrade_tuning::SearchWheelsCollidersOnScene() {
  auto* car = main_game_car.get();
  for (const auto& wheel : kPhysicsWheels) {
    this->*wheel.field = car ? car->child(wheel.name) : nullptr;
    if (!(this->*wheel.field))
      log().error(std::string("Upgrade_tuning: no physics wheel ") + wheel.name);
  }
}

// Redraws the tuning menu from the fields in memory; it reads nothing from the store and saves
// nothing, so the caller must update the fields first. Besides the menu it switches the wheel
// models on both cars, which have no Assign method of their own. Colour, tint, suspension and
// spoiler are only marked here and are put on the cars by their Assign methods.
void Upgrade_tuning::InsertAllParametrs() {
  auto* g = garage();
  // Without a controller, or with any language number other than 1, the captions are English. This
  // differs from write_texts, which writes nothing for an unknown number.
  bool russian = g && g->language_number() == 1;
  // Set ahead of everything below, because show_bought and the first wheel's caption copy it.
  select_text_multilang = russian ? select_text_rus : select_text_eng;
  write(text_nospoiler_select, russian ? "убрать" : "demount");

  // Wheels: the set in force on both cars and marked in the menu.
  if (my_wheels >= 1 && my_wheels <= static_cast<int>(kWheelSets.size())) {
    // With my_wheels = 3, fitted is 2: the third set's wheels, garage group and mark are switched
    // on and its button off, and the other sets get the opposite. A number outside the table skips
    // the whole block and leaves the previous set showing.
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
  // Has to follow the block above, which shows the button of every set that is not fitted, locked
  // ones included.
  show_locks(*this, kWheelLocks);
  // The first wheel set gets the select caption unconditionally, whatever the bought flags say.
  write(text_wheel1_select, select_text_multilang);
  // kBoughtItems keeps the wheels first and the spoilers from kFirstSpoilerItem on. The table is
  // handled in two parts, so a new wheel item must be inserted before that index and the index
  // moved with it.
  for (int i = 0; i < kFirstSpoilerItem; ++i)
    show_bought(*this, kBoughtItems[static_cast<std::size_t>(i)]);

  // Colours: a preset is marked; the random colour marks none; its button always shows.
  if (my_color >= 1 && my_color <= kRandomColor) {
    // The random colour is not a row of kColorPresets, so it gets its own branch. Going from
    // preset 2 to random shows button 2 again and removes its mark; without this both presets and
    // random would seem wrongly chosen.
    if (my_color == kRandomColor) {
      for (const auto& c : kColorPresets) set_active(this->*c.option.button, true);
      for (const auto& c : kColorPresets) set_active(this->*c.option.fitted_mark, false);
    } else {
      mark_option(*this, kColorPresets, my_color);
    }
    set_active(Button_select_colorrandom, true);
  }
  // All presets and the random colour share one price, so a change of cost_all_colors shows on
  // every colour label at the next refresh. Tints and suspensions below follow the same pattern
  // with their own single price.
  for (const auto& c : kColorPresets) write(this->*c.price_text, std::to_string(cost_all_colors));
  write(text_cost_moneys_colorrandom, std::to_string(cost_all_colors));

  mark_option(*this, kTints, my_tinted);
  for (const auto& t : kTints) write(this->*t.price_text, std::to_string(cost_all_tinted));

  mark_option(*this, kSuspensions, my_suspension);
  for (const auto& s : kSuspensions) write(this->*s.price_text, std::to_string(cost_all_suspens));

  mark_option(*this, kSpoilerOptions, my_spoiler);
  // Comes after mark_option for the same reason as with the wheels: marking shows the buttons of
  // all spoilers not fitted, and the locked ones must be hidden again.
  show_locks(*this, kSpoilerLocks);
  for (std::size_t i = kFirstSpoilerItem; i < kBoughtItems.size(); ++i)
    show_bought(*this, kBoughtItems[i]);
}

// Brings the choice into 1 to 5 before using it as an index: 7 becomes 5, and 0 or a negative
// number becomes 1. This happens before the null check, so my_color is corrected even when there
// is no body to paint.
void Upgrade_tuning::AssignColor() {
  if (my_color >= 6) my_color = 5;
  if (my_color <= 0) my_color = 1;
  if (!car_body) return;
  // The random components are kept on a scale of 0 to 100 and the colour takes 0 to 1: a stored 50
  // becomes 0.5. Presets need no scaling, as their colours are used as they stand.
  if (my_color == kRandomColor)
    car_body->color = {random_color_r / 100, random_color_g / 100, random_color_b / 100, 1};
  else
    car_body->color = this->*kColorPresets[static_cast<std::size_t>(my_color - 1)].color;
}

// The choice is held to 1 to 3, so 5 becomes 3 and 0 becomes 1. The glass stays black throughout;
// only its alpha, taken from the row in kTints, tells the tints apart.
void Upgrade_tuning::AssignTinted() {
  if (my_tinted >= 4) my_tinted = 3;
  if (my_tinted <= 0) my_tinted = 1;
  if (car_glass)
    car_glass->color = {0, 0, 0, kTints[static_cast<std::size_t>(my_tinted - 1)].opacity};
}

// One row of kSuspensions sets two separate things: the height of the garage car's body, which is
// moved directly, and the suspension distance of the game car's wheel colliders. Both must come
// from the same row for the two cars to agree.
void Upgrade_tuning::AssignSuspension() {
  if (my_suspension >= 4) my_suspension = 3;
  if (my_suspension <= 0) my_suspension = 1;
  const auto& s = kSuspensions[static_cast<std::size_t>(my_suspension - 1)];
  if (auto* body = garage_car_body.get()) body->set_local_position(s.body_position);
  // The fields are those filled by SearchWheelsCollidersOnScene. A wheel that was not found, or
  // has no collider, is passed over and the others still get the new distance.
  for (const auto& wheel : kPhysicsWheels)
    if (auto* o = (this->*wheel.field).get())
      if (auto* collider = package_component<dv::WheelCollider>(*o))
        collider->suspension_distance = s.distance;
}

// Choice 1 means no spoiler, so spoiler index i belongs to choice i + 2: with my_spoiler = 3 only
// index 1 is shown, and with 1 no index matches and all are hidden. Choices are first held to 1 to
// 4. The same rule is applied to both cars, so the two tables must list their spoilers in the same
// order.
void Upgrade_tuning::AssignSpoiler() {
  if (my_spoiler >= 5) my_spoiler = 4;
  if (my_spoiler <= 0) my_spoiler = 1;
  for (std::size_t i = 0; i < kGameSpoilers.size(); ++i)
    set_active(this->*kGameSpoilers[i], my_spoiler == static_cast<int>(i) + 2);
  for (std::size_t i = 0; i < kGarageSpoilers.size(); ++i)
    set_active(this->*kGarageSpoilers[i], my_spoiler == static_cast<int>(i) + 2);
}

// Lifts the garage car by 0.2 from where it is at that moment, leaving x and z alone. The lift is
// relative, so calls add up if nothing lowers the car in between. buy_upgrade calls it last, after
// the menu and texts are refreshed.
void Upgrade_tuning::DapCar() {
  if (auto* car = garage_car.get()) {
    dv::Vec3 p = car->position();
    car->set_position({p.x, p.y + 0.2f, p.z});
  }
}

// Pairs each name with a pointer to the member. The compiler does not compare the string with the
// member, so after a rename or a copied line both halves have to be checked by hand.
void Upgrade_tuning::fields(dv::FieldTable& t) {
  t.add("main_game_car", &Upgrade_tuning::main_game_car);
  t.add("garage_car", &Upgrade_tuning::garage_car);
  t.add("garage_car_body", &Upgrade_tuning::garage_car_body);
  t.add("game_car_wheel_FR_collider", &Upgrade_tuning::game_car_wheel_FR_collider);
  t.add("game_car_wheel_FL_collider", &Upgrade_tuning::game_car_wheel_FL_collider);
  t.add("game_car_wheel_BR_collider", &Upgrade_tuning::game_car_wheel_BR_collider);
  t.add("game_car_wheel_BL_collider", &Upgrade_tuning::game_car_wheel_BL_collider);
  // These five choices count from 1, not 0. on_create replaces them with what it reads from the
  // store.
  t.add("my_wheels", &Upgrade_tuning::my_wheels);
  t.add("my_color", &Upgrade_tuning::my_color);
  t.add("my_suspension", &Upgrade_tuning::my_suspension);
  t.add("my_tinted", &Upgrade_tuning::my_tinted);
  t.add("my_spoiler", &Upgrade_tuning::my_spoiler);
  t.add("Panel_wheelpanels", &Upgrade_tuning::Panel_wheelpanels);
  t.add("Panel_colorpanels", &Upgrade_tuning::Panel_colorpanels);
  t.add("Panel_tintedpanels", &Upgrade_tuning::Panel_tintedpanels);
  t.add("Panel_suspenspanels", &Upgrade_tuning::Panel_suspenspanels);
  t.add("Panel_spoilerpanels", &Upgrade_tuning::Panel_spoilerpanels);
  // The captions to edit are the English and the Russian one. select_text_multilang is a working
  // copy that InsertAllParametrs overwrites at each refresh, so a text set there does not last.
  t.add("select_text_eng", &Upgrade_tuning::select_text_eng);
  t.add("select_text_rus", &Upgrade_tuning::select_text_rus);
  t.add("select_text_multilang", &Upgrade_tuning::select_text_multilang);
  t.add("icon_wheel_select", &Upgrade_tuning::icon_wheel_select);
  t.add("icon_color_select", &Upgrade_tuning::icon_color_select);
  t.add("icon_tinted_select", &Upgrade_tuning::icon_tinted_select);
  t.add("icon_suspens_select", &Upgrade_tuning::icon_suspens_select);
  t.add("icon_spoiler_select", &Upgrade_tuning::icon_spoiler_select);
  t.add("text_change_wheels", &Upgrade_tuning::text_change_wheels);
  t.add("text_change_color", &Upgrade_tuning::text_change_color);
  t.add("text_change_tinted", &Upgrade_tuning::text_change_tinted);
  t.add("text_change_suspens", &Upgrade_tuning::text_change_suspens);
  t.add("text_change_spoiler", &Upgrade_tuning::text_change_spoiler);
  t.add("game_wheel_01_FL", &Upgrade_tuning::game_wheel_01_FL);
  t.add("game_wheel_01_FR", &Upgrade_tuning::game_wheel_01_FR);
  t.add("game_wheel_01_BL", &Upgrade_tuning::game_wheel_01_BL);
  t.add("game_wheel_01_BR", &Upgrade_tuning::game_wheel_01_BR);
  t.add("game_wheel_02_FL", &Upgrade_tuning::game_wheel_02_FL);
  t.add("game_wheel_02_FR", &Upgrade_tuning::game_wheel_02_FR);
  t.add("game_wheel_02_BL", &Upgrade_tuning::game_wheel_02_BL);
  t.add("game_wheel_02_BR", &Upgrade_tuning::game_wheel_02_BR);
  t.add("game_wheel_03_FL", &Upgrade_tuning::game_wheel_03_FL);
  t.add("game_wheel_03_FR", &Upgrade_tuning::game_wheel_03_FR);
  t.add("game_wheel_03_BL", &Upgrade_tuning::game_wheel_03_BL);
  t.add("game_wheel_03_BR", &Upgrade_tuning::game_wheel_03_BR);
  t.add("game_wheel_04_FL", &Upgrade_tuning::game_wheel_04_FL);
  t.add("game_wheel_04_FR", &Upgrade_tuning::game_wheel_04_FR);
  t.add("game_wheel_04_BL", &Upgrade_tuning::game_wheel_04_BL);
  t.add("game_wheel_04_BR", &Upgrade_tuning::game_wheel_04_BR);
  t.add("game_wheel_05_FL", &Upgrade_tuning::game_wheel_05_FL);
  t.add("game_wheel_05_FR", &Upgrade_tuning::game_wheel_05_FR);
  t.add("game_wheel_05_BL", &Upgrade_tuning::game_wheel_05_BL);
  t.add("game_wheel_05_BR", &Upgrade_tuning::game_wheel_05_BR);
  t.add("garage_group_wheels1", &Upgrade_tuning::garage_group_wheels1);
  t.add("garage_group_wheels2", &Upgrade_tuning::garage_group_wheels2);
  t.add("garage_group_wheels3", &Upgrade_tuning::garage_group_wheels3);
  t.add("garage_group_wheels4", &Upgrade_tuning::garage_group_wheels4);
  t.add("garage_group_wheels5", &Upgrade_tuning::garage_group_wheels5);
  t.add("Image_ok_corner_wheel1", &Upgrade_tuning::Image_ok_corner_wheel1);
  t.add("Image_ok_corner_wheel2", &Upgrade_tuning::Image_ok_corner_wheel2);
  t.add("Image_ok_corner_wheel3", &Upgrade_tuning::Image_ok_corner_wheel3);
  t.add("Image_ok_corner_wheel4", &Upgrade_tuning::Image_ok_corner_wheel4);
  t.add("Image_ok_corner_wheel5", &Upgrade_tuning::Image_ok_corner_wheel5);
  // Lock marks are registered for wheel sets 3 to 5 only, the same sets that have an unlock flag
  // further down.
  t.add("Image_block_corner_wheel3", &Upgrade_tuning::Image_block_corner_wheel3);
  t.add("Image_block_corner_wheel4", &Upgrade_tuning::Image_block_corner_wheel4);
  t.add("Image_block_corner_wheel5", &Upgrade_tuning::Image_block_corner_wheel5);
  t.add("Button_select_wheel1", &Upgrade_tuning::Button_select_wheel1);
  t.add("Button_select_wheel2", &Upgrade_tuning::Button_select_wheel2);
  t.add("Button_select_wheel3", &Upgrade_tuning::Button_select_wheel3);
  t.add("Button_select_wheel4", &Upgrade_tuning::Button_select_wheel4);
  t.add("Button_select_wheel5", &Upgrade_tuning::Button_select_wheel5);
  // Price panels start at set 2. The first set has no panel, price or purchased flag here, and its
  // caption is written directly in InsertAllParametrs.
  t.add("panel_cost_in_wheel2", &Upgrade_tuning::panel_cost_in_wheel2);
  t.add("panel_cost_in_wheel3", &Upgrade_tuning::panel_cost_in_wheel3);
  t.add("panel_cost_in_wheel4", &Upgrade_tuning::panel_cost_in_wheel4);
  t.add("panel_cost_in_wheel5", &Upgrade_tuning::panel_cost_in_wheel5);
  t.add("text_cost_moneys_wheel2", &Upgrade_tuning::text_cost_moneys_wheel2);
  t.add("text_cost_moneys_wheel3", &Upgrade_tuning::text_cost_moneys_wheel3);
  t.add("text_cost_moneys_wheel4", &Upgrade_tuning::text_cost_moneys_wheel4);
  t.add("text_cost_moneys_wheel5", &Upgrade_tuning::text_cost_moneys_wheel5);
  t.add("text_wheel1_select", &Upgrade_tuning::text_wheel1_select);
  t.add("text_wheel2_select", &Upgrade_tuning::text_wheel2_select);
  t.add("text_wheel3_select", &Upgrade_tuning::text_wheel3_select);
  t.add("text_wheel4_select", &Upgrade_tuning::text_wheel4_select);
  t.add("text_wheel5_select", &Upgrade_tuning::text_wheel5_select);
  t.add("cost_wheel2", &Upgrade_tuning::cost_wheel2);
  t.add("cost_wheel3", &Upgrade_tuning::cost_wheel3);
  t.add("cost_wheel4", &Upgrade_tuning::cost_wheel4);
  t.add("cost_wheel5", &Upgrade_tuning::cost_wheel5);
  t.add("unlock_wheel3", &Upgrade_tuning::unlock_wheel3);
  t.add("unlock_wheel4", &Upgrade_tuning::unlock_wheel4);
  t.add("unlock_wheel5", &Upgrade_tuning::unlock_wheel5);
  t.add("wheel2_purchased", &Upgrade_tuning::wheel2_purchased);
  t.add("wheel3_purchased", &Upgrade_tuning::wheel3_purchased);
  t.add("wheel4_purchased", &Upgrade_tuning::wheel4_purchased);
  t.add("wheel5_purchased", &Upgrade_tuning::wheel5_purchased);
  t.add("Image_ok_corner_color1", &Upgrade_tuning::Image_ok_corner_color1);
  t.add("Image_ok_corner_color2", &Upgrade_tuning::Image_ok_corner_color2);
  t.add("Image_ok_corner_color3", &Upgrade_tuning::Image_ok_corner_color3);
  t.add("Image_ok_corner_color4", &Upgrade_tuning::Image_ok_corner_color4);
  t.add("Button_select_color1", &Upgrade_tuning::Button_select_color1);
  t.add("Button_select_color2", &Upgrade_tuning::Button_select_color2);
  t.add("Button_select_color3", &Upgrade_tuning::Button_select_color3);
  t.add("Button_select_color4", &Upgrade_tuning::Button_select_color4);
  // The random colour has a button but no mark of its own, which is why the refresh keeps this
  // button visible even while the random colour is in force.
  t.add("Button_select_colorrandom", &Upgrade_tuning::Button_select_colorrandom);
  t.add("text_cost_moneys_color1", &Upgrade_tuning::text_cost_moneys_color1);
  t.add("text_cost_moneys_color2", &Upgrade_tuning::text_cost_moneys_color2);
  t.add("text_cost_moneys_color3", &Upgrade_tuning::text_cost_moneys_color3);
  t.add("text_cost_moneys_color4", &Upgrade_tuning::text_cost_moneys_color4);
  t.add("text_cost_moneys_colorrandom", &Upgrade_tuning::text_cost_moneys_colorrandom);
  t.add("cost_all_colors", &Upgrade_tuning::cost_all_colors);
  t.add("car_color_1", &Upgrade_tuning::car_color_1);
  t.add("car_color_2", &Upgrade_tuning::car_color_2);
  t.add("car_color_3", &Upgrade_tuning::car_color_3);
  t.add("car_color_4", &Upgrade_tuning::car_color_4);
  // Percentages rather than colour components: AssignColor divides each by 100.
  t.add("random_color_r", &Upgrade_tuning::random_color_r);
  t.add("random_color_g", &Upgrade_tuning::random_color_g);
  t.add("random_color_b", &Upgrade_tuning::random_color_b);
  // The 0, 50 and 90 in these names take no part in the choice. my_tinted counts 1 to 3 through
  // kTints, and the opacity comes from the row found there.
  t.add("Image_ok_corner_tinted0", &Upgrade_tuning::Image_ok_corner_tinted0);
  t.add("Image_ok_corner_tinted50", &Upgrade_tuning::Image_ok_corner_tinted50);
  t.add("Image_ok_corner_tinted90", &Upgrade_tuning::Image_ok_corner_tinted90);
  t.add("Button_select_tinted0", &Upgrade_tuning::Button_select_tinted0);
  t.add("Button_select_tinted50", &Upgrade_tuning::Button_select_tinted50);
  t.add("Button_select_tinted90", &Upgrade_tuning::Button_select_tinted90);
  t.add("text_cost_moneys_tinted0", &Upgrade_tuning::text_cost_moneys_tinted0);
  t.add("text_cost_moneys_tinted50", &Upgrade_tuning::text_cost_moneys_tinted50);
  t.add("text_cost_moneys_tinted90", &Upgrade_tuning::text_cost_moneys_tinted90);
  t.add("cost_all_tinted", &Upgrade_tuning::cost_all_tinted);
  t.add("Image_ok_corner_suspens_neutral", &Upgrade_tuning::Image_ok_corner_suspens_neutral);
  t.add("Image_ok_corner_suspens_down", &Upgrade_tuning::Image_ok_corner_suspens_down);
  t.add("Image_ok_corner_suspens_up", &Upgrade_tuning::Image_ok_corner_suspens_up);
  t.add("Button_select_suspens_neutral", &Upgrade_tuning::Button_select_suspens_neutral);
  t.add("Button_select_suspens_down", &Upgrade_tuning::Button_select_suspens_down);
  t.add("Button_select_suspens_up", &Upgrade_tuning::Button_select_suspens_up);
  t.add("text_cost_moneys_suspens_neutral", &Upgrade_tuning::text_cost_moneys_suspens_neutral);
  t.add("text_cost_moneys_suspens_down", &Upgrade_tuning::text_cost_moneys_suspens_down);
  t.add("text_cost_moneys_suspens_up", &Upgrade_tuning::text_cost_moneys_suspens_up);
  t.add("cost_all_suspens", &Upgrade_tuning::cost_all_suspens);
  // The two cars have separate spoiler objects, and AssignSpoiler switches both sets from the
  // single my_spoiler.
  t.add("game_car_spoiler1", &Upgrade_tuning::game_car_spoiler1);
  t.add("game_car_spoiler2", &Upgrade_tuning::game_car_spoiler2);
  t.add("game_car_spoiler3", &Upgrade_tuning::game_car_spoiler3);
  t.add("garage_car_spoiler1", &Upgrade_tuning::garage_car_spoiler1);
  t.add("garage_car_spoiler2", &Upgrade_tuning::garage_car_spoiler2);
  t.add("garage_car_spoiler3", &Upgrade_tuning::garage_car_spoiler3);
  // Removing the spoiler is an option like the others, with its own button and mark, but it has no
  // price panel, and its caption is set apart in InsertAllParametrs.
  t.add("Image_ok_corner_nospoiler", &Upgrade_tuning::Image_ok_corner_nospoiler);
  t.add("Image_ok_corner_spoiler1", &Upgrade_tuning::Image_ok_corner_spoiler1);
  t.add("Image_ok_corner_spoiler2", &Upgrade_tuning::Image_ok_corner_spoiler2);
  t.add("Image_ok_corner_spoiler3", &Upgrade_tuning::Image_ok_corner_spoiler3);
  t.add("Image_block_corner_spoiler2", &Upgrade_tuning::Image_block_corner_spoiler2);
  t.add("Image_block_corner_spoiler3", &Upgrade_tuning::Image_block_corner_spoiler3);
  t.add("Button_select_nospoiler", &Upgrade_tuning::Button_select_nospoiler);
  t.add("Button_select_spoiler1", &Upgrade_tuning::Button_select_spoiler1);
  t.add("Button_select_spoiler2", &Upgrade_tuning::Button_select_spoiler2);
  t.add("Button_select_spoiler3", &Upgrade_tuning::Button_select_spoiler3);
  t.add("panel_cost_in_spoiler1", &Upgrade_tuning::panel_cost_in_spoiler1);
  t.add("panel_cost_in_spoiler2", &Upgrade_tuning::panel_cost_in_spoiler2);
  t.add("panel_cost_in_spoiler3", &Upgrade_tuning::panel_cost_in_spoiler3);
  t.add("text_cost_moneys_spoiler1", &Upgrade_tuning::text_cost_moneys_spoiler1);
  t.add("text_cost_moneys_spoiler2", &Upgrade_tuning::text_cost_moneys_spoiler2);
  t.add("text_cost_moneys_spoiler3", &Upgrade_tuning::text_cost_moneys_spoiler3);
  t.add("text_nospoiler_select", &Upgrade_tuning::text_nospoiler_select);
  t.add("text_spoiler1_select", &Upgrade_tuning::text_spoiler1_select);
  t.add("text_spoiler2_select", &Upgrade_tuning::text_spoiler2_select);
  t.add("text_spoiler3_select", &Upgrade_tuning::text_spoiler3_select);
  t.add("cost_spoiler1", &Upgrade_tuning::cost_spoiler1);
  t.add("cost_spoiler2", &Upgrade_tuning::cost_spoiler2);
  t.add("cost_spoiler3", &Upgrade_tuning::cost_spoiler3);
  t.add("unlock_spoiler2", &Upgrade_tuning::unlock_spoiler2);
  t.add("unlock_spoiler3", &Upgrade_tuning::unlock_spoiler3);
  // on_create derives the purchased flags from the keys present in the store, so a value set here
  // beforehand is replaced.
  t.add("spoiler1_purchased", &Upgrade_tuning::spoiler1_purchased);
  t.add("spoiler2_purchased", &Upgrade_tuning::spoiler2_purchased);
  t.add("spoiler3_purchased", &Upgrade_tuning::spoiler3_purchased);
}
