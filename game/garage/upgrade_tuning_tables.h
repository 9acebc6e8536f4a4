/*
 * Describes the tuning options as constant tables of pointers to members of Upgrade_tuning, so
 * that one loop or one index can serve many similarly named fields. A row holds no object itself:
 * it is applied to a component with this->*, as open_tab and pay_once do, and so reads that
 * component's current values. Positions carry meaning, since the tab and option buttons pass them
 * as plain numbers, so rows can't be reordered on their own. The fields named here must stay
 * accessible outside the class, or the tables will not compile.
 */
#pragma once
// The tuning's tables: which objects, widgets, prices and keys each option uses, and what each
// choice does to the cars. Shared by the two files of Upgrade_tuning.
#include <array>

#include "game/garage/upgrade_tuning.h"
#include "game/play/pref_keys.h"

namespace tuning_tables {

using U = Upgrade_tuning;
using ObjectField = dv::Ref<dv::Object> U::*;
using TextField = dv::Ref<dv::Text> U::*;

// ---- Wheels -------------------------------------------------------------------------------

struct WheelSet {
  std::array<ObjectField, 4> city_wheels;  // FL, FR, BL, BR
  // The display car's wheels are switched as one group, so a set needs one object here against
  // four for the city car.
  ObjectField garage_group;
  ObjectField button;
  ObjectField fitted_mark;
};
// Sets are numbered from 1 but rows from 0: my_wheels 3 belongs to kWheelSets[2].
inline constexpr std::array<WheelSet, 5> kWheelSets{{
    {{&U::game_wheel_01_FL, &U::game_wheel_01_FR, &U::game_wheel_01_BL, &U::game_wheel_01_BR},
     &U::garage_group_wheels1,
     &U::Button_select_wheel1,
     &U::Image_ok_corner_wheel1},
    {{&U::game_wheel_02_FL, &U::game_wheel_02_FR, &U::game_wheel_02_BL, &U::game_wheel_02_BR},
     &U::garage_group_wheels2,
     &U::Button_select_wheel2,
     &U::Image_ok_corner_wheel2},
    {{&U::game_wheel_03_FL, &U::game_wheel_03_FR, &U::game_wheel_03_BL, &U::game_wheel_03_BR},
     &U::garage_group_wheels3,
     &U::Button_select_wheel3,
     &U::Image_ok_corner_wheel3},
    {{&U::game_wheel_04_FL, &U::game_wheel_04_FR, &U::game_wheel_04_BL, &U::game_wheel_04_BR},
     &U::garage_group_wheels4,
     &U::Button_select_wheel4,
     &U::Image_ok_corner_wheel4},
    {{&U::game_wheel_05_FL, &U::game_wheel_05_FR, &U::game_wheel_05_BL, &U::game_wheel_05_BR},
     &U::garage_group_wheels5,
     &U::Button_select_wheel5,
     &U::Image_ok_corner_wheel5},
}};

// ---- Locks: items that a part drop must unlock ---------------------------------------------

struct Lock {
  // Points at the component's flag, while key names the stored one; a row keeps the two matched
  // with the right mark and button.
  bool U::*locked;
  ObjectField lock_mark;
  ObjectField button;
  keys::FlagKey key;
};
// Sets 1 and 2 have no lock, so row 0 is set 3 and row 2 is set 5.
inline constexpr std::array<Lock, 3> kWheelLocks{{
    {&U::unlock_wheel3, &U::Image_block_corner_wheel3, &U::Button_select_wheel3,
     keys::unlock_save[0]},
    {&U::unlock_wheel4, &U::Image_block_corner_wheel4, &U::Button_select_wheel4,
     keys::unlock_save[1]},
    {&U::unlock_wheel5, &U::Image_block_corner_wheel5, &U::Button_select_wheel5,
     keys::unlock_save[2]},
}};
// Spoiler 1 has no lock, so row 0 is spoiler 2. The keys go on in the same array after the three
// wheel locks, at 3 and 4, so another wheel lock must not take those places.
inline constexpr std::array<Lock, 2> kSpoilerLocks{{
    {&U::unlock_spoiler2, &U::Image_block_corner_spoiler2, &U::Button_select_spoiler2,
     keys::unlock_save[3]},
    {&U::unlock_spoiler3, &U::Image_block_corner_spoiler3, &U::Button_select_spoiler3,
     keys::unlock_save[4]},
}};

// ---- Items bought once: wheel sets 2 to 5, then spoilers 1 to 3 ------------------------------

struct BoughtItem {
  bool U::*bought;
  // The price is read from the component when the item is bought, not fixed in the table.
  std::int32_t U::*cost;
  ObjectField price_panel;
  TextField price_text;
  TextField caption;
  // pay_once raises this key together with the bought flag, so both must mean the same item.
  keys::FlagKey key;
};
// Equals the number of wheel rows that come first in kBoughtItems. Adding a wheel set there means
// raising it, or the spoiler buttons would buy the wrong item.
inline constexpr int kFirstSpoilerItem = 4;
// Wheel set n is row n - 2 and spoiler n is row n + 3, so set 5 is row 3 and spoiler 1 is row 4.
inline constexpr std::array<BoughtItem, 7> kBoughtItems{{
    {&U::wheel2_purchased, &U::cost_wheel2, &U::panel_cost_in_wheel2, &U::text_cost_moneys_wheel2,
     &U::text_wheel2_select, keys::wheel_purchased_save[0]},
    {&U::wheel3_purchased, &U::cost_wheel3, &U::panel_cost_in_wheel3, &U::text_cost_moneys_wheel3,
     &U::text_wheel3_select, keys::wheel_purchased_save[1]},
    {&U::wheel4_purchased, &U::cost_wheel4, &U::panel_cost_in_wheel4, &U::text_cost_moneys_wheel4,
     &U::text_wheel4_select, keys::wheel_purchased_save[2]},
    {&U::wheel5_purchased, &U::cost_wheel5, &U::panel_cost_in_wheel5, &U::text_cost_moneys_wheel5,
     &U::text_wheel5_select, keys::wheel_purchased_save[3]},
    {&U::spoiler1_purchased, &U::cost_spoiler1, &U::panel_cost_in_spoiler1,
     &U::text_cost_moneys_spoiler1, &U::text_spoiler1_select, keys::spoiler_purchased_save[0]},
    {&U::spoiler2_purchased, &U::cost_spoiler2, &U::panel_cost_in_spoiler2,
     &U::text_cost_moneys_spoiler2, &U::text_spoiler2_select, keys::spoiler_purchased_save[1]},
    {&U::spoiler3_purchased, &U::cost_spoiler3, &U::panel_cost_in_spoiler3,
     &U::text_cost_moneys_spoiler3, &U::text_spoiler3_select, keys::spoiler_purchased_save[2]},
}};

// ---- The options of the other categories: a button hidden and a mark shown while fitted -------

struct Option {
  ObjectField button;
  ObjectField fitted_mark;
};

struct ColorPreset {
  Option option;
  TextField price_text;
  // The shade belongs to the component, so it can be changed without touching the table, unlike a
  // tint's opacity, which is a constant here.
  dv::Color U::*color;
};
inline constexpr std::array<ColorPreset, 4> kColorPresets{{
    {{&U::Button_select_color1, &U::Image_ok_corner_color1},
     &U::text_cost_moneys_color1,
     &U::car_color_1},
    {{&U::Button_select_color2, &U::Image_ok_corner_color2},
     &U::text_cost_moneys_color2,
     &U::car_color_2},
    {{&U::Button_select_color3, &U::Image_ok_corner_color3},
     &U::text_cost_moneys_color3,
     &U::car_color_3},
    {{&U::Button_select_color4, &U::Image_ok_corner_color4},
     &U::text_cost_moneys_color4,
     &U::car_color_4},
}};
// One past the four presets and without a row in kColorPresets, so code that looks up a preset
// must rule it out first. A fifth preset would need this number moved.
inline constexpr int kRandomColor = 5;

struct Tint {
  Option option;
  TextField price_text;
  float opacity;  // of the black glass
};
// Even the first tint is not fully clear: its glass has an opacity of 0.55.
inline constexpr std::array<Tint, 3> kTints{{
    {{&U::Button_select_tinted0, &U::Image_ok_corner_tinted0}, &U::text_cost_moneys_tinted0, 0.55f},
    {{&U::Button_select_tinted50, &U::Image_ok_corner_tinted50},
     &U::text_cost_moneys_tinted50,
     0.74f},
    {{&U::Button_select_tinted90, &U::Image_ok_corner_tinted90},
     &U::text_cost_moneys_tinted90,
     0.92f},
}};

struct Suspension {
  Option option;
  TextField price_text;
  // Acts on the city car, while body_position acts on the display car; a new suspension needs both
  // for the two cars to agree.
  float distance;          // suspension distance of the four physics wheels
  dv::Vec3 body_position;  // local position of the display car's body
};
// Only the body's height differs between rows; x and z stay the same. The height does not follow
// from the distance: lowering takes 0.13 off the distance but 0.15 off the height, and raising
// adds 0.20 and 0.06, so each is set by hand.
inline constexpr std::array<Suspension, 3> kSuspensions{{
    {{&U::Button_select_suspens_neutral, &U::Image_ok_corner_suspens_neutral},
     &U::text_cost_moneys_suspens_neutral,
     0.22f,
     {-0.15f, 0.78f, -0.27f}},
    {{&U::Button_select_suspens_down, &U::Image_ok_corner_suspens_down},
     &U::text_cost_moneys_suspens_down,
     0.09f,
     {-0.15f, 0.63f, -0.27f}},
    {{&U::Button_select_suspens_up, &U::Image_ok_corner_suspens_up},
     &U::text_cost_moneys_suspens_up,
     0.42f,
     {-0.15f, 0.84f, -0.27f}},
}};

// Spoiler choices 1 (none) to 4 (spoiler 3).
inline constexpr std::array<Option, 4> kSpoilerOptions{{
    {&U::Button_select_nospoiler, &U::Image_ok_corner_nospoiler},
    {&U::Button_select_spoiler1, &U::Image_ok_corner_spoiler1},
    {&U::Button_select_spoiler2, &U::Image_ok_corner_spoiler2},
    {&U::Button_select_spoiler3, &U::Image_ok_corner_spoiler3},
}};
// Spoilers 1 to 3 on the city car, then on the display car (the order they are switched in).
inline constexpr std::array<ObjectField, 3> kGameSpoilers{
    &U::game_car_spoiler1, &U::game_car_spoiler2, &U::game_car_spoiler3};
// Same order as kGameSpoilers, so one index serves both cars. There is no row for "none": choice 2
// is row 0 and choice 4 is row 2.
inline constexpr std::array<ObjectField, 3> kGarageSpoilers{
    &U::garage_car_spoiler1, &U::garage_car_spoiler2, &U::garage_car_spoiler3};

// The city car's physics wheels, in the order the suspension is set.
struct PhysicsWheel {
  ObjectField field;
  const char* name;
};
// The order is FR, FL, BR, BL, unlike the FL, FR, BL, BR of WheelSet, so an index can't be carried
// from one to the other: 0 is the front right here and the front left there.
inline constexpr std::array<PhysicsWheel, 4> kPhysicsWheels{{
    {&U::game_car_wheel_FR_collider, "wheel_FRWheelCollider"},
    {&U::game_car_wheel_FL_collider, "wheel_FLWheelCollider"},
    {&U::game_car_wheel_BR_collider, "wheel_BRWheelCollider"},
    {&U::game_car_wheel_BL_collider, "wheel_BLWheelCollider"},
}};

// ---- Tabs ---------------------------------------------------------------------------------

struct Tab {
  ObjectField page;
  dv::Ref<dv::Image> U::*icon;
  TextField caption;
};
// Rows follow the numbers given to open_tab, 0 for wheels to 4 for spoilers.
inline constexpr std::array<Tab, 5> kTabs{{
    {&U::Panel_wheelpanels, &U::icon_wheel_select, &U::text_change_wheels},
    {&U::Panel_colorpanels, &U::icon_color_select, &U::text_change_color},
    {&U::Panel_tintedpanels, &U::icon_tinted_select, &U::text_change_tinted},
    {&U::Panel_suspenspanels, &U::icon_suspens_select, &U::text_change_suspens},
    {&U::Panel_spoilerpanels, &U::icon_spoiler_select, &U::text_change_spoiler},
}};

// ---- Small helpers --------------------------------------------------------------------------

inline void set_active(const dv::Ref<dv::Object>& o, bool on) {
  // An unset reference is skipped, so a loop over a table still handles its other rows.
  if (auto* obj = o.get()) obj->set_active(on);
}
// Takes the string by value so that a temporary can be moved into the widget without a copy.
inline void write(const dv::Ref<dv::Text>& t, std::string s) {
  if (auto* text = t.get()) text->text = std::move(s);
}

}  // namespace tuning_tables
