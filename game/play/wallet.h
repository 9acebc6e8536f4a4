#pragma once
// The player's money and gold parts: one copy for the whole run, changed only here. Each change
// writes at once the keys of what it changed, so a buyer cannot forget its save; the one change
// left unsaved is the house income, which the play controller's periodic save keeps.
//
// The wallet has no bound of its own, but an int32 must not overflow: a total that would pass the
// largest or smallest value stays at it (income keeps coming for as long as the city runs, and a
// stored total can be anything).
#include <cstdint>
#include <limits>

#include "game/play/pref_keys.h"
#include "platform/store.h"

struct Garage_controller_shared;

// What a thing costs (or pays), in money and gold parts.
struct Price {
  std::int32_t money = 0;
  std::int32_t gold = 0;
};

class Wallet {
 public:
  static std::int32_t money() { return money_; }
  static std::int32_t gold() { return gold_; }
  static bool can_afford(Price p) { return money_ >= p.money && gold_ >= p.gold; }

  // Takes a money price if covered and writes the money's key; false, and nothing changed, if not.
  static bool spend_money(dv::PreferenceStore& s, std::int32_t price) {
    if (!can_afford({price, 0})) return false;
    money_ = add(money_, -static_cast<std::int64_t>(price));
    keys::write(s, keys::moneys_save, money_);
    return true;
  }
  // Takes a price in both if both are covered and writes both keys (an upgrade level).
  static bool spend(dv::PreferenceStore& s, Price p) {
    if (!can_afford(p)) return false;
    trade(s, p, {});
    return true;
  }
  // Pays `give` for `get` and writes both keys, if what `give` asks for is covered: a currency
  // it does not ask for is not tested.
  static bool exchange(dv::PreferenceStore& s, Price give, Price get) {
    if ((give.money != 0 && money_ < give.money) || (give.gold != 0 && gold_ < give.gold))
      return false;
    trade(s, give, get);
    return true;
  }
  static void earn_money(dv::PreferenceStore& s, std::int32_t amount) {
    money_ = add(money_, amount);
    keys::write(s, keys::moneys_save, money_);
  }
  static void earn_gold(dv::PreferenceStore& s, std::int32_t amount) {
    gold_ = add(gold_, amount);
    keys::write(s, keys::goldparts_save, gold_);
  }
  // A house's payment: kept by the next periodic save, not written now.
  static void earn_income(std::int32_t amount) { money_ = add(money_, amount); }

  // Both keys as they stand (the periodic save and the one at quitting).
  static void save(dv::PreferenceStore& s) {
    keys::write(s, keys::moneys_save, money_);
    keys::write(s, keys::goldparts_save, gold_);
  }
  // The wallet as saved, each absent key giving its fallback.
  static void load(const dv::PreferenceStore& s) {
    load(keys::read(s, keys::moneys_save), keys::read(s, keys::goldparts_save));
  }
  static void load(std::int32_t money, std::int32_t gold) {
    money_ = money;
    gold_ = gold;
  }
  static void reset() { load(0, 0); }

  static std::int32_t add(std::int32_t total, std::int64_t amount) {
    const std::int64_t sum = total + amount;
    if (sum > std::numeric_limits<std::int32_t>::max())
      return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min())
      return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
  }

 private:
  static void trade(dv::PreferenceStore& s, Price give, Price get) {
    money_ = add(add(money_, -static_cast<std::int64_t>(give.money)), get.money);
    gold_ = add(add(gold_, -static_cast<std::int64_t>(give.gold)), get.gold);
    save(s);
  }

  friend struct Garage_controller_shared;
  static inline std::int32_t money_ = 0;
  static inline std::int32_t gold_ = 0;
};
