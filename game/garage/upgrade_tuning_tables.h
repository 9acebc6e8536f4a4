#pragma once
// The tuning's tables: what each record of Upgrade_tuning is (sold, locked, its keys), the names
// its fields are registered under, and what each choice does to the cars. Shared by the two files
// of Upgrade_tuning.
#include <array>
#include <string>

#include "game/garage/upgrade_tuning.h"
#include "game/play/pref_keys.h"

namespace tuning_tables {

using U = Upgrade_tuning;

// ---- Items: wheel sets and spoilers -------------------------------------------------------

// What an item is: bought once (with the key that says so) or free, locked until its part drop
// is found (with the drop's key) or never.
struct ItemRow {
  const keys::FlagKey* purchase;  // null: free
  const keys::FlagKey* unlock;    // null: never locked
};
inline constexpr std::array<ItemRow, 5> kWheelRows{{
    {nullptr, nullptr},
    {&keys::wheel_purchased_save[0], nullptr},
    {&keys::wheel_purchased_save[1], &keys::unlock_save[0]},
    {&keys::wheel_purchased_save[2], &keys::unlock_save[1]},
    {&keys::wheel_purchased_save[3], &keys::unlock_save[2]},
}};
static_assert(kWheelRows.size() == std::tuple_size_v<decltype(U::wheel_sets)>);
// Spoilers 1 to 3; spoiler choice 1 is none, so spoiler k is choice k + 1.
inline constexpr std::array<ItemRow, 3> kSpoilerRows{{
    {&keys::spoiler_purchased_save[0], nullptr},
    {&keys::spoiler_purchased_save[1], &keys::unlock_save[3]},
    {&keys::spoiler_purchased_save[2], &keys::unlock_save[4]},
}};
static_assert(kSpoilerRows.size() == std::tuple_size_v<decltype(U::spoilers)>);

// The city car's wheels of a set, in the order of WheelSet::city_wheels.
inline constexpr std::array<const char*, 4> kWheelCorners{"FL", "FR", "BL", "BR"};

// ---- The options of the other kinds ---------------------------------------------------------

// The name part of each option's fields: "Button_select_" + key.
inline constexpr std::array<const char*, 3> kTintKeys{"tinted0", "tinted50", "tinted90"};
inline constexpr std::array<const char*, 3> kSuspensionKeys{"suspens_neutral", "suspens_down",
                                                            "suspens_up"};
// One past the four presets and without a row in kColorPresets, so code that looks up a preset
// must rule it out first. A fifth preset would need this number moved.
inline constexpr int kRandomColor = 5;

// The black glass's opacity, by tint.
inline constexpr std::array<float, 3> kTintOpacity{0.55f, 0.74f, 0.92f};

struct Suspension {
  // Acts on the city car, while body_position acts on the display car; a new suspension needs both
  // for the two cars to agree.
  float distance;          // suspension distance of the four physics wheels
  dv::Vec3 body_position;  // local position of the display car's body
};
inline constexpr std::array<Suspension, 3> kSuspensions{{
    {0.22f, {-0.15f, 0.78f, -0.27f}},
    {0.09f, {-0.15f, 0.63f, -0.27f}},
    {0.42f, {-0.15f, 0.84f, -0.27f}},
}};

// The city car's physics wheels: the name of each field and of the car's child it finds.
struct PhysicsWheel {
  const char* field;
  const char* name;
};
inline constexpr std::array<PhysicsWheel, 4> kPhysicsWheels{{
    {"game_car_wheel_FR_collider", "wheel_FRWheelCollider"},
    {"game_car_wheel_FL_collider", "wheel_FLWheelCollider"},
    {"game_car_wheel_BR_collider", "wheel_BRWheelCollider"},
    {"game_car_wheel_BL_collider", "wheel_BLWheelCollider"},
}};

// ---- Tabs ---------------------------------------------------------------------------------

// "Panel_" + page + "panels", "icon_" + page + "_select", "text_change_" + caption.
struct TabName {
  const char* page;
  const char* caption;
};
inline constexpr std::array<TabName, 5> kTabNames{{
    {"wheel", "wheels"},
    {"color", "color"},
    {"tinted", "tinted"},
    {"suspens", "suspens"},
    {"spoiler", "spoiler"},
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
