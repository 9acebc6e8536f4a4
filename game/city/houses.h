#pragma once
// The three homes for sale, one row each: what a dealer sells and says, what the house pays once
// bought, and what the estate agent restores at start. The dealer's texts are formatted from the
// row's numbers (see house_text).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/garage/garage_controller.h"
#include "game/play/pref_keys.h"

// A text with fields: {name} the player's name, {price} the price grouped by thousands ("7,000"),
// {bare_price} the price without grouping ("7000"), {per_minute} the income the offer promises.
struct HouseTexts {
  std::string_view en, ru;
};

struct HouseForSale {
  std::int32_t number;  // count_this_house
  std::int32_t price;
  float income_period;               // seconds from one payment to the next
  std::int32_t income_pay;           // money each payment
  std::int32_t promised_per_minute;  // what the offer says; more than the payments come to
  keys::FlagKey saved;
  bool Garage_controller::*income;  // the request that starts the house's income routine
  std::string_view income_routine;
  std::int32_t prompt;
  HouseTexts offer;  // after the greeting
  HouseTexts plate;  // the owner plate, before the player's name
};

inline constexpr std::array<HouseForSale, 3> kHousesForSale{{
    {.number = 1,
     .price = 10000,
     .income_period = 2.4f,
     .income_pay = 3,
     .promised_per_minute = 100,
     .saved = keys::purchased_house_save[0],
     .income = &Garage_controller::add_money_forPurchaseHouse1,
     .income_routine = "add_moneyH_1",
     .prompt = 3,
     .offer =
         {"I'm glad to see you {name}! Do you prefer country life? This excellent two-floor house "
          "sells for only {price}. Every minute you are in the game, it will bring you "
          "{per_minute} money.",
          "Рад тебя видеть {name}! Предпочитаешь загородную жизнь? Этот отличиный двухэтажный дом "
          "продается всего лишь за {price}. Каждую минуту пока ты в игре он будет приносить тебе "
          "{per_minute} денег."},
     .plate = {"House owner: ", "Владелец дома: "}},
    {.number = 2,
     .price = 7000,
     .income_period = 1.3f,
     .income_pay = 1,
     .promised_per_minute = 60,
     .saved = keys::purchased_house_save[1],
     .income = &Garage_controller::add_money_forPurchaseHouse2,
     .income_routine = "add_moneyH_2",
     .prompt = 4,
     .offer =
         {"I'm glad to see you {name}! City center and excellent transport accessibility. This "
          "apartment is being sold for {bare_price}. Every minute you are in the game, it will "
          "bring "
          "you {per_minute} money.",
          "Рад тебя видеть {name}! Центр города и отличная транспортная доступность. Эта квартира "
          "продается за {price}. Каждую минуту пока ты в игре она будет приносить тебе "
          "{per_minute} "
          "денег."},
     .plate = {"Apartment No.26 Owner: ", "Квартира №26 Владелец: "}},
    {.number = 3,
     .price = 4000,
     .income_period = 1.9f,
     .income_pay = 1,
     .promised_per_minute = 40,
     .saved = keys::purchased_house_save[2],
     .income = &Garage_controller::add_money_forPurchaseHouse3,
     .income_routine = "add_moneyH_3",
     .prompt = 5,
     .offer =
         {"I'm glad to see you {name}! Hmm, this is for not rich people, a dorm room for "
          "{bare_price}. Every minute you are in the game, it will bring you {per_minute} money.",
          "Рад тебя видеть {name}! Хм, вариант для не слишком богатых людей мягко говоря, комната "
          "в "
          "общежитии за {price}. Каждую минуту пока ты в игре она будет приносить тебе "
          "{per_minute} "
          "денег."},
     .plate = {"Room No.6 Owner ", "Комната №6 Проживает: "}},
}};

// The buy button's label while the price is covered.
inline constexpr HouseTexts kBuyHouseLabel{"Buy for {price}", "Купить за {price}"};

inline const HouseForSale* house_for_sale(std::int32_t number) {
  for (const auto& h : kHousesForSale)
    if (h.number == number) return &h;
  return nullptr;
}

// "10,000" for 10000.
inline std::string grouped_by_thousands(std::int32_t v) {
  const std::string digits = std::to_string(v);
  std::string out;
  const std::size_t first = v < 0 ? 1 : 0;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > first && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The text with its fields filled from the house; an unknown field stays as written.
inline std::string house_text(std::string_view text, const HouseForSale& house,
                              std::string_view name) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t open = text.find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) {
      out += text.substr(at);
      break;
    }
    out += text.substr(at, open - at);
    const std::string_view field = text.substr(open + 1, close - open - 1);
    if (field == "name")
      out += name;
    else if (field == "price")
      out += grouped_by_thousands(house.price);
    else if (field == "bare_price")
      out += std::to_string(house.price);
    else if (field == "per_minute")
      out += std::to_string(house.promised_per_minute);
    else
      out += text.substr(open, close - open + 1);
    at = close + 1;
  }
  return out;
}
