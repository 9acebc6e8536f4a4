// Garage_controller: the engine-power and top-speed lines, their prices and the feature bars.
#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "game/garage/garage_controller.h"
#include "game/garage/upgrade_tuning.h"
#include "game/play/pref_keys.h"
#include "game/play/vehicle_lookup.h"
#include "game/play/wallet.h"
#include "platform/vehicle.h"

namespace {

using G = Garage_controller;

struct UpgradeLevel {
  float car_value;     // engine power or forward speed limit of the vehicle controller
  std::int32_t money;  // price of the next level
  std::int32_t gold;
  float bar;  // the line's feature bar, 0 to 10
};
constexpr int kMaxLevel = G::kMaxLevel;
using LevelTable = std::array<UpgradeLevel, kMaxLevel + 1>;

constexpr LevelTable kPowerLevels{{
    {60, 600, 1, 1.5f},
    {72, 1500, 2, 2.9f},
    {88, 2500, 3, 4.3f},
    {108, 3800, 4, 5.7f},
    {130, 5500, 6, 7.1f},
    {155, 8000, 10, 8.5f},
    {185, 0, 0, 10},
}};
constexpr LevelTable kSpeedLevels{{
    {100, 500, 1, 2.3f},
    {115, 1200, 2, 3.4f},
    {125, 2000, 3, 4.7f},
    {142, 3300, 4, 6.1f},
    {160, 4500, 5, 7.4f},
    {185, 6500, 7, 8.7f},
    {210, 0, 0, 10},
}};

// What an upgrade line does beyond its record: its key, the car's value it sets and its levels.
struct UpgradeLineRule {
  keys::IntKey key;
  float dv::VehicleController::*car_value;
  const LevelTable* levels;
};

const std::array<UpgradeLineRule, 2> kLines{{
    {keys::power_engine_lvl_save, &dv::VehicleController::engine_power, &kPowerLevels},
    {keys::maxspeed_lvl_save, &dv::VehicleController::max_forward_speed, &kSpeedLevels},
}};

void set_active(const dv::Ref<dv::Object>& o, bool on) {
  if (auto* obj = o.get()) obj->set_active(on);
}

void write(const dv::Ref<dv::Text>& t, std::string s) {
  if (auto* text = t.get()) text->text = std::move(s);
}

// One digit after the point whatever the locale: 1.5, 10.0.
std::string one_decimal(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

void set_bar(const dv::Ref<dv::Object>& bar, float value) {
  if (auto* o = bar.get()) o->set_local_scale({value / 10, 1, 1});
}

}  // namespace

void Garage_controller::refresh_upgrades() {
  dv::VehicleController* car =
      main_car ? package_component<dv::VehicleController>(*main_car) : nullptr;
  // Each line's feature bar is the feature of the same index.
  static_assert(kPowerLine < kControlFeature && kSpeedLine < kControlFeature);
  for (std::size_t i = 0; i < kLines.size(); ++i) {
    const UpgradeLineRule& rule = kLines[i];
    UpgradeLine& line = upgrade_lines[i];
    std::int32_t& level = line.level;
    if (level >= 0 && level <= kMaxLevel) {
      const UpgradeLevel& row = (*rule.levels)[static_cast<std::size_t>(level)];
      if (car) car->*rule.car_value = row.car_value;
      line.cost_money = row.money;
      line.cost_gold = row.gold;
      features[i].value = row.bar;
      set_active(line.maxlvl_label, level == kMaxLevel);
      set_active(line.cost_panel, level != kMaxLevel);
      for (int lamp = 1; lamp <= kMaxLevel; ++lamp)
        set_active(line.lamps[static_cast<std::size_t>(lamp - 1)], lamp <= level);
    }
    // A level out of range applies nothing in this pass and is brought back for the next.
    level = std::clamp(level, 0, kMaxLevel);
  }

  for (const UpgradeLine& line : upgrade_lines) {
    write(line.money_cost, std::to_string(line.cost_money));
    write(line.gold_cost, std::to_string(line.cost_gold));
  }

  float t =
      static_cast<float>(upgrade_lines[kPowerLine].level + upgrade_lines[kSpeedLine].level) / 12.0f;
  features[kControlFeature].value = t < 0 ? 3.6f : 3.6f + 6.4f * std::min(t, 1.0f);
  for (const Feature& f : features) set_bar(f.line, f.value);
  for (const Feature& f : features) write(f.value_text, one_decimal(f.value));
}

void Garage_controller::buy_upgrade(std::size_t index) {
  const UpgradeLineRule& rule = kLines[index];
  UpgradeLine& line = upgrade_lines[index];
  click();
  std::int32_t& level = line.level;
  // There is nothing above the top level: its prices read 0, and a free "level 7" saved would make
  // the first refresh after every restart apply no value to the car at all.
  if (level >= kMaxLevel) return;
  // The price is the one the last refresh put up; the buy button sits in the price panel, which
  // the top level hides.
  const std::int32_t money = line.cost_money;
  const std::int32_t gold = line.cost_gold;
  if (Wallet::spend(store(), {money, gold})) {
    level += 1;
    keys::write(store(), rule.key, level);
    auto* t = tuning();
    if (t) t->InsertAllParametrs();
    InsertAllText();
    if (t) t->DapCar();
    rotator_reclam_shared::reclam_on_easy = true;
  } else {
    button_shop_enter();
  }
}

void Garage_controller::button_upgrade_powerengine() { buy_upgrade(kPowerLine); }
void Garage_controller::button_upgrade_maxspeed() { buy_upgrade(kSpeedLine); }
