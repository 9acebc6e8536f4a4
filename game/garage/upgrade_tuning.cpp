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
template <class Option, std::size_t N>
void mark_option(const std::array<Option, N>& options, int choice) {
  // Choices count from 1 and the array from 0. This check also keeps the subtraction below from
  // wrapping round for a choice of 0.
  if (choice < 1 || choice > static_cast<int>(N)) return;
  // Choice 3, for example, gives index 2: the third button is hidden, the third mark is shown, and
  // the others go the opposite way.
  auto fitted = static_cast<std::size_t>(choice - 1);
  for (std::size_t i = 0; i < N; ++i) set_active(options[i].button, i != fitted);
  for (std::size_t i = 0; i < N; ++i) set_active(options[i].fitted_mark, i == fitted);
}

// A locked item shows its lock mark in place of its button.
template <class Item, std::size_t N>
void show_locks(const std::array<Item, N>& items, const std::array<ItemRow, N>& rows) {
  for (std::size_t i = 0; i < N; ++i) {
    // A row without an unlock key has no lock, so its button keeps the state the marking step gave
    // it.
    if (!rows[i].unlock) continue;
    const U::Lock& lock = items[i].lock;
    if (lock.locked) {
      set_active(lock.lock_mark, true);
      // Overrides the marking step, which shows the button of every option not fitted. This is why
      // show_locks runs after the marks are set; the other way round, locked items could be
      // selected.
      set_active(items[i].button, false);
    } else {
      // The button is left alone here. Showing it would bring back the button of the fitted item,
      // which the marking step has just hidden.
      set_active(lock.lock_mark, false);
    }
  }
}

// A bought item shows the owned caption in place of its price.
template <class Item, std::size_t N>
void show_bought(const U& u, const std::array<Item, N>& items, const std::array<ItemRow, N>& rows) {
  for (std::size_t i = 0; i < N; ++i) {
    // Items that are not sold once have no price panel to switch, and their caption is written
    // elsewhere if at all.
    if (!rows[i].purchase) continue;
    if (items[i].sale.purchased) {
      set_active(items[i].sale.price_panel, false);
      // Uses the caption chosen for the current language, so select_text_multilang must be set
      // before this runs.
      write(items[i].caption, u.select_text_multilang);
    } else {
      set_active(items[i].sale.price_panel, true);
      write(items[i].caption, "");
    }
  }
}

// Reads which items are bought and which are still locked.
template <class Item, std::size_t N>
void read_items(const dv::PreferenceStore& s, std::array<Item, N>& items,
                const std::array<ItemRow, N>& rows) {
  // Only the presence of a key counts, not its value, and the two flags read opposite ways: an
  // unlock key that is absent means locked, a purchase key that is present means bought. Items
  // without such a key keep their defaults.
  for (std::size_t i = 0; i < N; ++i) {
    if (rows[i].unlock) items[i].lock.locked = !keys::present(s, *rows[i].unlock);
    if (rows[i].purchase) items[i].sale.purchased = keys::present(s, *rows[i].purchase);
  }
}

// Prints each sold item's cost once, from on_start. A cost changed after that is not shown again,
// unlike the shared prices that InsertAllParametrs rewrites.
template <class Item, std::size_t N>
void write_prices(std::array<Item, N>& items, const std::array<ItemRow, N>& rows) {
  for (std::size_t i = 0; i < N; ++i)
    if (rows[i].purchase) write(items[i].sale.price_text, std::to_string(items[i].sale.cost));
}

// The fields of an item bought once and of one a drop unlocks, by the item's name ("wheel3").
template <class Record>
void add_item_fields(Record& r, const ItemRow& row, const std::string& item) {
  using Item = typename Record::Item;
  // Registers the sale fields only for sold items, matching the rows the functions above test. For
  // "wheel3" the cost is reached as "cost_wheel3" and the flag as "wheel3_purchased".
  if (row.purchase) {
    r.add("panel_cost_in_" + item, &Item::sale, &U::Sale::price_panel);
    r.add("text_cost_moneys_" + item, &Item::sale, &U::Sale::price_text);
    r.add("cost_" + item, &Item::sale, &U::Sale::cost);
    r.add(item + "_purchased", &Item::sale, &U::Sale::purchased);
  }
  // The same for drops: "wheel3" gives "Image_block_corner_wheel3" and "unlock_wheel3". The second
  // name maps to locked, so true there means still locked.
  if (row.unlock) {
    r.add("Image_block_corner_" + item, &Item::lock, &U::Lock::lock_mark);
    r.add("unlock_" + item, &Item::lock, &U::Lock::locked);
  }
}

// Serves colours, tints and suspensions, which share the Option record. Key i names the fields of
// entry i in the list.
template <std::size_t N>
void add_option_fields(dv::FieldTable& t, std::array<U::Option, N> U::*list,
                       const std::array<std::string, N>& keys) {
  for (std::size_t i = 0; i < N; ++i) {
    auto r = t.record(list, i);
    r.add("Image_ok_corner_" + keys[i], &U::Option::fitted_mark);
    r.add("Button_select_" + keys[i], &U::Option::button);
    r.add("text_cost_moneys_" + keys[i], &U::Option::price_text);
  }
}

// Turns the table's C strings into std::string, because add_option_fields joins each key to a
// literal with + and two C strings cannot be added.
template <std::size_t N>
std::array<std::string, N> names(const std::array<const char*, N>& keys) {
  std::array<std::string, N> out;
  for (std::size_t i = 0; i < N; ++i) out[i] = keys[i];
  return out;
}

}  // namespace

// Looks the garage up on the same object at each call. The result can be null, which
// InsertAllParametrs allows for.
Garage_controller* Upgrade_tuning::garage() const { return object().get<Garage_controller>(); }

// The order matters: the choices and item flags are read first, then the menu is set from them,
// then the physics wheels are found, and last the choices are applied to the cars.
// AssignSuspension needs the wheels that SearchWheelsCollidersOnScene stores.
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
  read_items(s, wheel_sets, kWheelRows);
  read_items(s, spoilers, kSpoilerRows);
  InsertAllParametrs();
  SearchWheelsCollidersOnScene();
  AssignColor();
  AssignTinted();
  AssignSuspension();
  AssignSpoiler();
}

void Upgrade_tuning::on_start() {
  // Places the display car in its parent's space, using a position the scene may have replaced
  // since the object was made.
  if (auto* car = garage_car.get()) car->set_local_position(garage_car_position);
  write_prices(wheel_sets, kWheelRows);
  write_prices(spoilers, kSpoilerRows);
}

// Finds the city car's wheels by child name. With no car, all four references are cleared and each
// one is logged as missing; AssignSuspension later skips empty references.
void Upgrade_tuning::SearchWheelsCollidersOnScene() {
  auto* car = main_game_car.get();
  for (std::size_t i = 0; i < kPhysicsWheels.size(); ++i) {
    const char* name = kPhysicsWheels[i].name;
    physics_wheels[i] = car ? car->child(name) : nullptr;
    if (!physics_wheels[i]) log().error(std::string("Upgrade_tuning: no physics wheel ") + name);
  }
}

// Brings the menu and the visible wheel sets in line with the current state. It can be run again
// at any time, since it sets each widget from the fields and changes no choice. Within each kind
// the marks come first, then locks and bought captions, which override them.
void Upgrade_tuning::InsertAllParametrs() {
  // Without a garage the texts fall back to English.
  auto* g = garage();
  bool russian = g && g->language_number() == 1;
  // Chosen before the wheel and spoiler sections, which copy it into the captions of owned items.
  select_text_multilang = russian ? select_text_rus : select_text_eng;
  write(text_nospoiler_select, russian ? "убрать" : "demount");

  // Wheels: the set in force on both cars and marked in the menu.
  if (my_wheels >= 1 && my_wheels <= static_cast<int>(wheel_sets.size())) {
    // Index of the fitted set. Each loop below switches every set, so the one worn before goes off
    // as the new one comes on: choice 2 leaves only index 1 active on both cars.
    auto fitted = static_cast<std::size_t>(my_wheels - 1);
    for (std::size_t k = 0; k < wheel_sets.size(); ++k)
      for (const auto& wheel : wheel_sets[k].city_wheels) set_active(wheel, k == fitted);
    for (std::size_t k = 0; k < wheel_sets.size(); ++k)
      set_active(wheel_sets[k].garage_group, k == fitted);
    mark_option(wheel_sets, my_wheels);
  }
  show_locks(wheel_sets, kWheelRows);
  // The first wheel set is not among the sold ones, so show_bought passes over it and its owned
  // caption is written here.
  write(wheel_sets[0].caption, select_text_multilang);
  show_bought(*this, wheel_sets, kWheelRows);

  // Colours: a preset is marked; the random colour marks none; its button always shows.
  if (my_color >= 1 && my_color <= kRandomColor) {
    // The random colour has no entry in color_presets, so mark_option cannot express it: all
    // presets become selectable and none is marked.
    if (my_color == kRandomColor) {
      for (const auto& c : color_presets) set_active(c.button, true);
      for (const auto& c : color_presets) set_active(c.fitted_mark, false);
    } else {
      mark_option(color_presets, my_color);
    }
    // Kept visible even while the random colour is in force, so it can be chosen again.
    set_active(Button_select_colorrandom, true);
  }
  // All colours share one price, the random one included; it is rewritten at each refresh.
  for (const auto& c : color_presets) write(c.price_text, std::to_string(cost_all_colors));
  write(text_cost_moneys_colorrandom, std::to_string(cost_all_colors));

  mark_option(tints, my_tinted);
  for (const auto& t : tints) write(t.price_text, std::to_string(cost_all_tinted));

  mark_option(suspensions, my_suspension);
  for (const auto& s : suspensions) write(s.price_text, std::to_string(cost_all_suspens));

  // Spoiler choice 1 is none, then spoilers 1 to 3.
  if (my_spoiler >= 1 && my_spoiler <= static_cast<int>(spoilers.size()) + 1) {
    // "No spoiler" has its own fields outside the array, so mark_option does not fit. Entry i
    // answers to choice i + 2: choice 3 hides the button and shows the mark of spoilers[1], which
    // is spoiler 2.
    set_active(Button_select_nospoiler, my_spoiler != 1);
    for (std::size_t i = 0; i < spoilers.size(); ++i)
      set_active(spoilers[i].button, my_spoiler != static_cast<int>(i) + 2);
    set_active(Image_ok_corner_nospoiler, my_spoiler == 1);
    for (std::size_t i = 0; i < spoilers.size(); ++i)
      set_active(spoilers[i].fitted_mark, my_spoiler == static_cast<int>(i) + 2);
  }
  // Must follow the button loop above, which would otherwise show the buttons of locked spoilers
  // again.
  show_locks(spoilers, kSpoilerRows);
  show_bought(*this, spoilers, kSpoilerRows);
}

// Pulls the choice into 1 to 5 before it is used as an index; 9 becomes 5 and -2 becomes 1. The
// upper limit relies on kRandomColor being the choice after the four presets.
void Upgrade_tuning::AssignColor() {
  if (my_color >= 6) my_color = 5;
  if (my_color <= 0) my_color = 1;
  // Tested after the correction, so my_color ends in range even when there is no body material to
  // paint.
  if (!car_body) return;
  // The random channels are kept on a scale of 0 to 100 and the material takes fractions: 45
  // becomes 0.45. Alpha stays 1.
  if (my_color == kRandomColor)
    car_body->color = {random_color_r / 100, random_color_g / 100, random_color_b / 100, 1};
  else
    car_body->color = car_colors[static_cast<std::size_t>(my_color - 1)];
}

// Corrects the choice to 1 to 3, then paints the glass black and varies only its alpha. Choice 2
// takes the second entry of kTintOpacity.
void Upgrade_tuning::AssignTinted() {
  if (my_tinted >= 4) my_tinted = 3;
  if (my_tinted <= 0) my_tinted = 1;
  if (car_glass)
    car_glass->color = {0, 0, 0, kTintOpacity[static_cast<std::size_t>(my_tinted - 1)]};
}

// One choice drives two cars: the display car's body is moved to the row's position, while the
// city car's wheel colliders get the row's suspension distance.
void Upgrade_tuning::AssignSuspension() {
  if (my_suspension >= 4) my_suspension = 3;
  if (my_suspension <= 0) my_suspension = 1;
  // The index is in range only because of the two corrections above, so they must stay ahead of
  // it.
  const auto& s = kSuspensions[static_cast<std::size_t>(my_suspension - 1)];
  if (auto* body = garage_car_body.get()) body->set_local_position(s.body_position);
  // Wheels that were not found, or that have no collider, are passed over and the rest are still
  // set.
  for (const auto& wheel : physics_wheels)
    if (auto* o = wheel.get())
      if (auto* collider = package_component<dv::WheelCollider>(*o))
        collider->suspension_distance = s.distance;
}

// Corrects the choice to 1 to 4, then shows the same spoiler on both cars. Choice 1 matches no i +
// 2, so it switches every spoiler off.
void Upgrade_tuning::AssignSpoiler() {
  if (my_spoiler >= 5) my_spoiler = 4;
  if (my_spoiler <= 0) my_spoiler = 1;
  for (std::size_t i = 0; i < spoilers.size(); ++i)
    set_active(spoilers[i].game_spoiler, my_spoiler == static_cast<int>(i) + 2);
  for (std::size_t i = 0; i < spoilers.size(); ++i)
    set_active(spoilers[i].garage_spoiler, my_spoiler == static_cast<int>(i) + 2);
}

// Raises the display car by 0.2 from wherever it now stands; repeated calls add up unless
// something lowers it in between. buy_upgrade calls it after a paid upgrade.
void Upgrade_tuning::DapCar() {
  if (auto* car = garage_car.get()) {
    dv::Vec3 p = car->position();
    car->set_position({p.x, p.y + 0.2f, p.z});
  }
}

// Ties field names to members. The numbered names are built in loops from the same indices the
// rest of the class uses, so reordering a table or array moves its names to other entries.
void Upgrade_tuning::fields(dv::FieldTable& t) {
  DV_FIELD(t, U, main_game_car);
  DV_FIELD(t, U, garage_car);
  DV_FIELD(t, U, garage_car_body);
  for (std::size_t i = 0; i < kPhysicsWheels.size(); ++i)
    t.add_at<U, ObjectRef>(kPhysicsWheels[i].field,
                           [i](U& u) -> ObjectRef& { return u.physics_wheels[i]; });
  DV_FIELD(t, U, my_wheels);
  DV_FIELD(t, U, my_color);
  DV_FIELD(t, U, my_suspension);
  DV_FIELD(t, U, my_tinted);
  DV_FIELD(t, U, my_spoiler);
  DV_FIELD(t, U, select_text_eng);
  DV_FIELD(t, U, select_text_rus);
  DV_FIELD(t, U, select_text_multilang);
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    // The record handle stands for tabs[i], so the members added through it belong to that tab
    // alone.
    auto r = t.record(&U::tabs, i);
    r.add(std::string("Panel_") + kTabNames[i].page + "panels", &Tab::page);
    r.add(std::string("icon_") + kTabNames[i].page + "_select", &Tab::icon);
    r.add(std::string("text_change_") + kTabNames[i].caption, &Tab::caption);
  }

  for (std::size_t i = 0; i < wheel_sets.size(); ++i) {
    // Names count from 1 while the arrays count from 0: index 2 gives "garage_group_wheels3".
    const std::string n = std::to_string(i + 1);
    auto r = t.record(&U::wheel_sets, i);
    // Corner k names city_wheels[k], so kWheelCorners must keep the order FL, FR, BL, BR noted in
    // the record; physics_wheels uses a different one.
    for (std::size_t k = 0; k < kWheelCorners.size(); ++k)
      r.add("game_wheel_0" + n + "_" + kWheelCorners[k], &WheelSet::city_wheels, k);
    r.add("garage_group_wheels" + n, &WheelSet::garage_group);
    r.add("Image_ok_corner_wheel" + n, &WheelSet::fitted_mark);
    r.add("Button_select_wheel" + n, &WheelSet::button);
    r.add("text_wheel" + n + "_select", &WheelSet::caption);
    // Adds the price and lock fields only where this set's row has the matching key.
    add_item_fields(r, kWheelRows[i], "wheel" + n);
  }

  std::array<std::string, 4> colors;
  // Builds "color1" to "color4", which become names such as "Button_select_color1". The paint
  // values are registered separately below, as "car_color_1" and so on.
  for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = "color" + std::to_string(i + 1);
  add_option_fields(t, &U::color_presets, colors);
  for (std::size_t i = 0; i < car_colors.size(); ++i)
    t.add_at<U, dv::Color>("car_color_" + std::to_string(i + 1),
                           [i](U& u) -> dv::Color& { return u.car_colors[i]; });
  DV_FIELD(t, U, Button_select_colorrandom);
  DV_FIELD(t, U, text_cost_moneys_colorrandom);
  DV_FIELD(t, U, cost_all_colors);
  DV_FIELD(t, U, random_color_r);
  DV_FIELD(t, U, random_color_g);
  DV_FIELD(t, U, random_color_b);

  // Tints and suspensions take their keys from tables instead of numbers, so the order of the keys
  // decides which choice each widget serves.
  add_option_fields(t, &U::tints, names(kTintKeys));
  DV_FIELD(t, U, cost_all_tinted);
  add_option_fields(t, &U::suspensions, names(kSuspensionKeys));
  DV_FIELD(t, U, cost_all_suspens);

  DV_FIELD(t, U, Image_ok_corner_nospoiler);
  DV_FIELD(t, U, Button_select_nospoiler);
  DV_FIELD(t, U, text_nospoiler_select);
  // Here n is the spoiler's own number and not the stored choice, which is one higher: "spoiler1"
  // is fitted when my_spoiler is 2.
  for (std::size_t i = 0; i < spoilers.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    auto r = t.record(&U::spoilers, i);
    r.add("game_car_spoiler" + n, &Spoiler::game_spoiler);
    r.add("garage_car_spoiler" + n, &Spoiler::garage_spoiler);
    r.add("Image_ok_corner_spoiler" + n, &Spoiler::fitted_mark);
    r.add("Button_select_spoiler" + n, &Spoiler::button);
    r.add("text_spoiler" + n + "_select", &Spoiler::caption);
    add_item_fields(r, kSpoilerRows[i], "spoiler" + n);
  }
}
