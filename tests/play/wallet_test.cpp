/*
 * Runs each Wallet change against an in-memory store and compares its returned flag, the totals in
 * Garage_controller_shared and the keys it wrote. Those totals are static and outlive a case, so
 * each case first loads its own start. A second test takes totals through save, reset and load.
 */
#include "game/play/wallet.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>

#include "engine/core/null_backends.h"
#include "game/play/shared_state.h"

using dv::MemoryStore;

namespace {

constexpr auto kTop = std::numeric_limits<std::int32_t>::max();
constexpr auto kBottom = std::numeric_limits<std::int32_t>::min();

// Keeps a key that was never written apart from one that holds 0: "tuning buy" must leave 0 under
// moneys_save but no goldparts_save at all.
std::optional<int> saved(const MemoryStore& s, const char* key) {
  if (!s.has_key(key)) return std::nullopt;
  return s.get_int(key);
}

}  // namespace

// Every change: what it leaves in the wallet and which keys it writes, from a given start.
TEST(Wallet, EachChangeWritesTheKeysOfWhatItChangedAndSaturates) {
  using Op = std::function<bool(MemoryStore&)>;
  struct Case {
    const char* what;
    Price start;
    // The earn lambdas end in `, true`, so for them the done flag says nothing about the Wallet.
    Op op;
    bool done;
    Price after;
    // An empty optional means the key must be absent afterwards, as after a refused change, or
    // after income, which moves 10 to 13 without touching the store.
    std::optional<int> money_key, gold_key;
  };
  const Case cases[] = {
      {"tuning buy",
       {500, 2},
       [](auto& s) { return Wallet::spend_money(s, 500); },
       true,
       {0, 2},
       0,
       std::nullopt},
      {"tuning buy short",
       {499, 2},
       [](auto& s) { return Wallet::spend_money(s, 500); },
       false,
       {499, 2},
       std::nullopt,
       std::nullopt},
      {"level bought",
       {900, 3},
       [](auto& s) {
         return Wallet::spend(s, {600, 3});
       },
       true,
       {300, 0},
       300,
       0},
      {"level without gold",
       {900, 2},
       [](auto& s) {
         return Wallet::spend(s, {600, 3});
       },
       false,
       {900, 2},
       std::nullopt,
       std::nullopt},
      {"part for money",
       {kTop - 5, 1},
       [](auto& s) {
         // kTop - 5 plus 500 would overflow, so the total stops at kTop and the exchange still
         // counts as done.
         return Wallet::exchange(s, {0, 1}, {500, 0});
       },
       true,
       {kTop, 0},
       kTop,
       0},
      // A stored total below zero does not stop the exchange that does not spend it.
      {"part for money, in debt",
       {-20, 1},
       [](auto& s) {
         return Wallet::exchange(s, {0, 1}, {500, 0});
       },
       true,
       {480, 0},
       480,
       0},
      {"money for a part short",
       {799, 0},
       [](auto& s) {
         return Wallet::exchange(s, {800, 0}, {0, 1});
       },
       false,
       {799, 0},
       std::nullopt,
       std::nullopt},
      {"coin",
       {kTop - 1, 4},
       [](auto& s) { return Wallet::earn_money(s, 54), true; },
       true,
       {kTop, 4},
       kTop,
       std::nullopt},
      {"gold coin",
       {7, kTop},
       [](auto& s) { return Wallet::earn_gold(s, 1), true; },
       true,
       {7, kTop},
       std::nullopt,
       kTop},
      {"income",
       {10, 1},
       [](auto&) { return Wallet::earn_income(3), true; },
       true,
       {13, 1},
       std::nullopt,
       std::nullopt},
      {"free item in debt",
       {kBottom, 0},
       [](auto& s) { return Wallet::spend_money(s, 0); },
       false,
       {kBottom, 0},
       std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store for each case, so a key found below was written by this case's op.
    MemoryStore s;
    // This overload takes no store, so the start values leave no keys behind.
    Wallet::load(c.start.money, c.start.gold);
    EXPECT_EQ(c.op(s), c.done);
    EXPECT_EQ(Garage_controller_shared::moneys, c.after.money);
    EXPECT_EQ(Garage_controller_shared::gold_parts, c.after.gold);
    EXPECT_EQ(saved(s, "moneys_save"), c.money_key);
    EXPECT_EQ(saved(s, "goldparts_save"), c.gold_key);
  }
}

TEST(Wallet, LoadsWhatWasSavedAndZeroForAnAbsentKey) {
  MemoryStore s;
  // Non-zero totals first, so the zeros below must come from loading the empty store.
  Wallet::load(5, 5);
  Wallet::load(s);
  EXPECT_EQ(Wallet::money(), 0);
  EXPECT_EQ(Wallet::gold(), 0);
  Wallet::load(1234, 7);
  Wallet::save(s);
  Wallet::reset();
  Wallet::load(s);
  EXPECT_EQ(Wallet::money(), 1234);
  EXPECT_EQ(Wallet::gold(), 7);
}
