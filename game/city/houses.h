#pragma once
// The three homes for sale: what a dealer sells and what the estate agent restores at start.
#include <array>
#include <cstdint>

#include "game/garage/garage_controller.h"
#include "game/play/pref_keys.h"

struct HouseForSale {
  std::int32_t number;  // count_this_house
  std::int32_t price;
  keys::FlagKey saved;
  bool Garage_controller::*income;  // the request that starts the house's income routine
  std::int32_t prompt;
};

inline constexpr std::array<HouseForSale, 3> kHousesForSale{{
    {1, 10000, keys::purchased_house_save[0], &Garage_controller::add_money_forPurchaseHouse1, 3},
    {2, 7000, keys::purchased_house_save[1], &Garage_controller::add_money_forPurchaseHouse2, 4},
    {3, 4000, keys::purchased_house_save[2], &Garage_controller::add_money_forPurchaseHouse3, 5},
}};

inline const HouseForSale* house_for_sale(std::int32_t number) {
  for (const auto& h : kHousesForSale)
    if (h.number == number) return &h;
  return nullptr;
}
