#pragma once
// Every key of the saved game, with its type and the value its readers use when it is absent.
// A flag is written with the int 1 and only ever tested for presence.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/store.h"

namespace keys {

struct IntKey {
  std::string_view name;
  std::int32_t fallback;
};
struct FloatKey {
  std::string_view name;
  float fallback;
};
struct StringKey {
  std::string_view name;
};
struct FlagKey {
  std::string_view name;
};

// Play and character.
inline constexpr FloatKey language{"language", 0};  // absent: detected and written at once
inline constexpr IntKey sexual_character{"sexual_character", 0};  // 1 man, 2 woman
inline constexpr StringKey playername_save{"playername_save"};
inline constexpr FlagKey continue_save{"continue_save"};
inline constexpr FloatKey player_posX{"player_posX", 1124.4f};
inline constexpr FloatKey player_posY{"player_posY", 20.3f};
inline constexpr FloatKey player_posZ{"player_posZ", 900.68f};
inline constexpr FloatKey player_rotY{"player_rotY", 21};
inline constexpr IntKey player_incar{"player_incar", 0};
inline constexpr FloatKey maincar_posX{"maincar_posX", 1131.1f};
inline constexpr FloatKey maincar_posY{"maincar_posY", 20.35f};
inline constexpr FloatKey maincar_posZ{"maincar_posZ", 925.98f};
inline constexpr FloatKey maincar_rotY{"maincar_rotY", -90};
inline constexpr FlagKey startPrompt_save{"startPrompt_save"};
inline constexpr FlagKey nearcarPrompt_save{"nearcarPrompt_save"};
inline constexpr FlagKey lostMyCarPrompt_save{"lostMyCarPrompt_save"};

// Wallet, upgrades and settings.
inline constexpr IntKey moneys_save{"moneys_save", 0};
inline constexpr IntKey goldparts_save{"goldparts_save", 0};
inline constexpr IntKey power_engine_lvl_save{"power_engine_lvl_save", 0};
inline constexpr IntKey maxspeed_lvl_save{"maxspeed_lvl_save", 0};
inline constexpr IntKey GameQuality{"GameQuality", 1};  // 1 high, 2 low
inline constexpr FloatKey GameSoundVolume{"GameSoundVolume", 0.7f};

// Tuning and unlocks.
inline constexpr IntKey my_wheels_save{"my_wheels_save", 1};
inline constexpr IntKey my_color_save{"my_color_save", 2};
inline constexpr FloatKey random_color_r_save{"random_color_r_save", 0};
inline constexpr FloatKey random_color_g_save{"random_color_g_save", 0};
inline constexpr FloatKey random_color_b_save{"random_color_b_save", 0};
inline constexpr IntKey my_tinted_save{"my_tinted_save", 1};
inline constexpr IntKey my_suspension_save{"my_suspension_save", 1};
inline constexpr IntKey my_spoiler_save{"my_spoiler_save", 1};
// Wheel sets 2 to 5 bought, by set number (index 0 is set 2).
inline constexpr std::array<FlagKey, 4> wheel_purchased_save{
    FlagKey{"wheel2_purchased_save"}, FlagKey{"wheel3_purchased_save"},
    FlagKey{"wheel4_purchased_save"}, FlagKey{"wheel5_purchased_save"}};
// Spoilers 1 to 3 bought (index 0 is spoiler 1).
inline constexpr std::array<FlagKey, 3> spoiler_purchased_save{
    FlagKey{"spoiler1_purchased_save"}, FlagKey{"spoiler2_purchased_save"},
    FlagKey{"spoiler3_purchased_save"}};
// Part drops found, by drop number 1 to 5 (index 0 is drop 1), with the city object each removes.
inline constexpr std::array<FlagKey, 5> unlock_save{
    FlagKey{"unlock_wheel3_save"}, FlagKey{"unlock_wheel4_save"}, FlagKey{"unlock_wheel5_save"},
    FlagKey{"unlock_spoiler2_save"}, FlagKey{"unlock_spoiler3_save"}};
inline constexpr std::array<std::string_view, 5> drop_objects{
    "Drop_wheel03", "Drop_wheel04", "Drop_wheel05", "Drop_spoiler02", "Drop_spoiler03"};

// City.
inline constexpr std::array<FlagKey, 3> purchased_house_save{
    FlagKey{"purchased_house1_save"}, FlagKey{"purchased_house2_save"},
    FlagKey{"purchased_house3_save"}};
inline constexpr FlagKey sentence_buy_house_save{"sentence_buy_house_save"};

// Rating.
inline constexpr FlagKey no_rating_save{"no_rating_save"};

// Reading with the absent value, and writing, by key type.
inline std::int32_t read(const dv::PreferenceStore& s, IntKey k) {
  return s.has_key(k.name) ? s.get_int(k.name) : k.fallback;
}
inline float read(const dv::PreferenceStore& s, FloatKey k) {
  return s.has_key(k.name) ? s.get_float(k.name) : k.fallback;
}
inline std::string read(const dv::PreferenceStore& s, StringKey k) { return s.get_string(k.name); }
inline bool present(const dv::PreferenceStore& s, FlagKey k) { return s.has_key(k.name); }
inline void write(dv::PreferenceStore& s, IntKey k, std::int32_t v) { s.set_int(k.name, v); }
inline void write(dv::PreferenceStore& s, FloatKey k, float v) { s.set_float(k.name, v); }
inline void write(dv::PreferenceStore& s, StringKey k, std::string_view v) {
  s.set_string(k.name, v);
}
inline void raise(dv::PreferenceStore& s, FlagKey k) { s.set_int(k.name, 1); }

}  // namespace keys
