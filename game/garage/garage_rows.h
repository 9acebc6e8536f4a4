#pragma once
// The rows of Garage_controller's records: the names their fields are registered under and the
// texts the refresh writes on them, one row an item.
#include <array>

#include "game/garage/garage_controller.h"

namespace garage_rows {

// An upgrade line's names are built from its level field's name and two stems:
// "green_" + stem + "_lvl_1", "text_button_upgrade_" + short_stem + "_money_cost"...
struct UpgradeLineRow {
  const char* level_field;
  const char* stem;
  const char* short_stem;
  const char* english;  // the line's name, followed by its level and ")"
  const char* russian;
};
inline constexpr std::array<UpgradeLineRow, 2> kUpgradeLines{{
    {"power_engine_lvl", "powerengine", "power", "power (", "мощность ("},
    {"maxspeed_lvl", "maxspeed", "speed", "speed (", "скорость ("},
}};
// Written at the top level in place of the price, on every line.
inline constexpr const char* kMaxLevelEnglish = "max lvl";
inline constexpr const char* kMaxLevelRussian = "макс. уровень";

// "feature_" + key + "_float", "feature_" + key + "_line", "text_feature_" + key (+ "_float").
struct FeatureRow {
  const char* key;
  const char* english;
  const char* russian;
};
inline constexpr std::array<FeatureRow, 3> kFeatures{{
    {"power", "power", "мощность"},
    {"speed", "speed", "скорость"},
    {"control", "control", "управление"},
}};

// "text_shop_slot" + n + "_name", "..._prize_" + prize + "_count", "..._button".
struct ShopSlotRow {
  const char* prize;
  const char* english;  // the card's name
  const char* russian;
};
inline constexpr std::array<ShopSlotRow, 3> kShopSlots{{
    {"money", "free", "бесплатно"},
    {"money", "exchange", "пункт обмена"},
    {"part", "exchange", "пункт обмена"},
}};

// key + "_text", key + "_avatar".
inline constexpr std::array<const char*, 3> kHeaders{"my_garage", "shop", "setting"};

}  // namespace garage_rows
