// Coins: the draw of their kind, what they pay and to whom, the camera culling, the pickup
// effect and the respawn points.
#include <gtest/gtest.h>

#include <limits>

#include "game/city/moneta.h"
#include "game/city/money_spawn_point.h"
#include "game/play/wallet.h"
#include "platform/animation.h"
#include "tests/city/economy_world.h"

namespace dv::test {
namespace {

constexpr const char* kParts[] = {"moneymodel", "moneyLight", "goldpartmodel", "goldpartLight"};

// The coin's children carry the names the checks look up, and each is wired by hand to the field
// it fills. The effect is looked up by name at this moment, so the effect template has to be in
// the scene before the coin is added. The 30 degree turn is there for the effect test, which
// expects the copy to keep it.
Object& add_coin(Scene& s, const std::string& name, Vec3 at, bool active = true) {
  Object& coin = s.create(name);
  coin.set_position(at);
  coin.set_euler_angles({0, 30, 0});
  coin.set_active(active);
  coin.add<SphereCollider>().set_trigger(true);
  coin.add<Animator>();
  auto& m = coin.add<moneta>();
  m.moneymodel = &s.create("moneymodel", &coin);
  m.moneyLight = &s.create("moneyLight", &coin);
  m.goldpartmodel = &s.create("goldpartmodel", &coin);
  m.goldpartLight = &s.create("goldpartLight", &coin);
  m.ring_sound_destroy = s.find("ring_sound_destroy");
  return coin;
}

// One coin 5 m from the camera, its kind drawn from the scripted value.
struct CoinWorld : EconomyWorld {
  // The draw is queued before the scene is built because the coin takes it in its first frame, the
  // one run at the end here. Anything a test scripts afterwards is left for the pay.
  explicit CoinWorld(int draw, Vec3 at = {5, 0, 0}) {
    h.random().script_int(draw);
    build([&](Scene& s) {
      add_effect_template(s);
      add_coin(s, "coin", at);
    });
    h.frames(1);
  }
  // A coin already marked for removal counts as none, even while the scene can still find it by
  // name.
  moneta* coin() {
    Object* o = find("coin");
    return o && !o->removing() ? o->get<moneta>() : nullptr;
  }
  // Needs a coin that still exists, since the lookup is not checked. It reads the part's own
  // switch, not whether its parents are on.
  bool part_shown(const char* part) { return find(std::string("coin/") + part)->active_self(); }
};

TEST(Coin, TheDrawDecidesTheKind) {
  struct Case {
    int draw;
    bool kept, money, gold;
  };
  // The draws sit on both sides of each boundary: up to 20 the coin goes, 21 to 97 makes it money,
  // and from 98 it is a gold part.
  for (const Case c :
       {Case{1, false, false, false}, Case{20, false, false, false}, Case{21, true, true, false},
        Case{97, true, true, false}, Case{98, true, false, true}}) {
    SCOPED_TRACE(c.draw);
    CoinWorld w(c.draw);  // its first frame has run
    ASSERT_EQ(w.exists("coin"), c.kept);
    // An empty coin is gone by now, so the lines below would have nothing to look at.
    if (!c.kept) continue;
    const moneta& m = *w.coin();
    EXPECT_EQ(m.random_chance, static_cast<float>(c.draw));
    EXPECT_EQ(m.money_change, c.money);
    EXPECT_EQ(m.crystal_change, c.gold);
    // Whatever its kind, a kept coin starts with its animator and all four parts off; they wait
    // for the first distance check.
    EXPECT_FALSE(w.find("coin")->get<Animator>()->enabled());
    for (const char* part : kParts) EXPECT_FALSE(w.part_shown(part)) << part;
  }
}

TEST(Coin, PaysOnceIntoTheWalletAndTheStore) {
  struct Case {
    int draw, pay;
    int moneys, gold_parts;
  };
  // Starting from 100 money and 3 gold parts.
  for (const Case c : {Case{21, 20, 120, 3}, Case{97, 54, 154, 3}, Case{98, 30, 100, 4}}) {
    SCOPED_TRACE(c.draw);
    MemoryStore* store = nullptr;
    CoinWorld w(c.draw);
    store = &w.h.store();
    // Loading comes after the world is built and writes nothing to the store, so a key found later
    // can only come from the coin.
    Wallet::load(100, 3);
    // The scripted pay matters for money only: draw 21 gives 100 + 20 = 120, while draw 98 leaves
    // the money at 100 and adds one gold part, 3 + 1 = 4, whatever the 30 says.
    w.h.random().script_int(c.pay);
    w.enter(*w.find("coin"), "player");
    // The coin can still be found because no frame has run since the first notice. Paying twice
    // would give 140 instead of 120 in the first case.
    w.enter(*w.find("coin"), "main_game_car");  // a second body in the same frame
    EXPECT_EQ(Garage_controller::moneys, c.moneys);
    EXPECT_EQ(Garage_controller::gold_parts, c.gold_parts);
    // Only the amount that changed is saved: a money coin leaves the gold key unwritten, and a
    // gold one the money key.
    EXPECT_EQ(store->has_key("moneys_save"), c.moneys != 100);
    if (c.moneys != 100) {
      EXPECT_EQ(store->get_int("moneys_save"), c.moneys);
    }
    EXPECT_EQ(store->has_key("goldparts_save"), c.gold_parts != 3);
    if (c.gold_parts != 3) {
      EXPECT_EQ(store->get_int("goldparts_save"), c.gold_parts);
    }
    EXPECT_EQ(effect_copies(w.h.scene()), 1);
    w.h.frames(1);
    EXPECT_FALSE(w.exists("coin"));
  }
}

TEST(Coin, OnlyThePlayerAndTheOwnCarCollect) {
  struct Case {
    const char* who;
    bool pays;
  };
  // The traffic car carries the same Vehicle tag as the player's own car, so the tag alone cannot
  // decide who collects.
  for (const Case c : {Case{"player", true}, Case{"main_game_car", true},
                       Case{"traffic_car", false}, Case{"pedestrian", false}}) {
    SCOPED_TRACE(c.who);
    CoinWorld w(50);
    w.h.random().script_int(40);
    w.enter(*w.find("coin"), c.who);
    w.h.frames(1);
    EXPECT_EQ(Garage_controller::moneys, c.pays ? 40 : 0);
    EXPECT_EQ(w.exists("coin"), !c.pays);
    EXPECT_EQ(effect_copies(w.h.scene()), c.pays ? 1 : 0);
  }
}

TEST(Coin, AWalletAtTheTopStaysThere) {
  constexpr auto kTop = std::numeric_limits<std::int32_t>::max();
  for (int draw : {50, 98}) {
    SCOPED_TRACE(draw);
    CoinWorld w(draw);
    // Adding 54 to a wallet 10 below the limit would overflow 32 bits, so the sum has to stop at
    // the limit. With draw 98 the gold is already full and stays there, and the money keeps its
    // kTop - 10.
    Wallet::load(kTop - 10, kTop);
    w.h.random().script_int(54);
    w.enter(*w.find("coin"), "player");
    EXPECT_EQ(Garage_controller::moneys, draw == 50 ? kTop : kTop - 10);
    EXPECT_EQ(Garage_controller::gold_parts, kTop);
  }
}

TEST(Coin, ShowsItsKindOnlyBelowAHundredMetresFromTheCamera) {
  struct Case {
    int draw;
    const char* model;
    const char* light;
  };
  for (const Case c :
       {Case{50, "moneymodel", "moneyLight"}, Case{98, "goldpartmodel", "goldpartLight"}}) {
    SCOPED_TRACE(c.model);
    CoinWorld w(c.draw, {0, 0, 0});
    w.camera_at({99.9f, 0, 0});
    const Animator& anim = *w.find("coin")->get<Animator>();
    // 0.75 s falls just short of that check and the further 0.1 s passes it, which pins the delay
    // from both sides.
    w.h.seconds(0.75);  // the first check comes 0.8 s after the first frame
    EXPECT_FALSE(w.part_shown(c.model));
    w.h.seconds(0.1);
    for (const char* part : kParts)
      EXPECT_EQ(w.part_shown(part), part == std::string(c.model) || part == std::string(c.light))
          << part;
    EXPECT_TRUE(anim.enabled());

    // Exactly 100 m already hides the coin. Only its parts and animator go off; the object stays
    // active, so its checks go on and it can come back.
    w.camera_at({0, 0, 100});
    w.h.seconds(0.8);
    for (const char* part : kParts) EXPECT_FALSE(w.part_shown(part)) << part;
    EXPECT_FALSE(anim.enabled());
    EXPECT_TRUE(w.find("coin")->active_self());

    // A new camera under the same name is found at the next check.
    w.find("Main Camera")->destroy();
    // Gives the destroyed camera a frame to go before another takes its name.
    w.h.frames(1);
    w.h.scene().create("Main Camera").set_position({0, 50, 0});
    w.h.seconds(0.8);
    EXPECT_TRUE(w.part_shown(c.model));

    // A hidden coin still collects.
    w.camera_at({500, 0, 0});
    w.h.seconds(0.8);
    ASSERT_FALSE(w.part_shown(c.model));
    w.enter(*w.find("coin"), "player");
    // The sum covers both rows, as draw 50 pays money and draw 98 a gold part. The pay is not
    // scripted here, so only its sign is checked.
    EXPECT_GT(Garage_controller::moneys + Garage_controller::gold_parts, 0);
  }
}

TEST(Coin, TheEffectSoundsWhereTheCoinWasForASecond) {
  CoinWorld w(50, {7, 1, 2});
  w.enter(*w.find("coin"), "player");
  w.h.frames(1);
  Object* fx = nullptr;
  // The inactive template has the same name as its copy, so a search by name could return either;
  // the active one is the copy.
  for (Object* o : w.h.scene().objects())
    if (o->name() == "ring_sound_destroy" && o->active_self()) fx = o;
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->position(), (Vec3{7, 1, 2}));
  EXPECT_NEAR(fx->euler_angles().y, 30, 1e-3);
  EXPECT_EQ(w.played("money_ring"), 1);
  // A Ref can still be asked once the object is destroyed, which the bare pointer cannot. The two
  // waits fall either side of one second.
  const Ref<Object> copy = fx;
  w.h.seconds(0.95);
  EXPECT_FALSE(copy.gone());
  w.h.seconds(0.1);
  EXPECT_TRUE(copy.gone());
  EXPECT_NE(w.find("ring_sound_destroy"), nullptr);  // the template stays
}

// ---- Respawn points ---------------------------------------------------------------------

struct SpawnWorld : EconomyWorld {
  MoneySpawnPoint* point = nullptr;
  SpawnWorld() {
    build([&](Scene& s) {
      add_effect_template(s);
      // The prefab is inactive, so it does not run as a coin itself and use up a scripted draw.
      add_coin(s, "money_pref", {}, false);
      Object& p = s.create("MoneySpawnPoint");
      p.set_position({10, 0, 3});
      point = &p.add<MoneySpawnPoint>();
      point->money_pref = s.find("money_pref");
    });
  }
  // Runs frames until the point holds a coin again; the game time then.
  double time_of_next_coin() {
    // The limit of 12000 frames, about 200 s at 60 frames a second, ends the loop when no coin
    // comes; the time returned is then far from what the test expects.
    for (int i = 0; i < 60 * 200 && !point->this_money; ++i) h.frames(1);
    return h.rt.time();
  }
};

TEST(MoneySpawnPoint, ACoinGoneComesBackAboutTwoMinutesLater) {
  struct Case {
    const char* what;
    int first_wait, draw, head_start;
    double expected;  // the coin goes at about 1 s, or at once when empty
  };
  // The expected time is the moment the loss is noticed plus 120 s, less the head start: 6 + 120 -
  // 0 = 126 and 10 + 120 - 9 = 121.
  for (const Case c : {Case{"taken, noticed at 6 s, no head start", 6, 50, 0, 126},
                       Case{"empty, noticed at 10 s, 9 s head start", 10, 20, 9, 121}}) {
    SCOPED_TRACE(c.what);
    SpawnWorld w;
    // The values are used up in the order they are queued: the wait until the first check, the
    // coin's draw, the pay if it is taken, then the head start. An empty coin pays nothing, and a
    // pay queued for it would be read as the head start.
    w.h.random().script_int(c.first_wait);
    w.h.random().script_int(c.draw);
    const bool taken = c.draw > 20;
    if (taken) w.h.random().script_int(30);  // the pay
    w.h.random().script_int(c.head_start);
    w.h.frames(1);
    Object* first = w.point->this_money.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->position(), (Vec3{10, 0, 3}));
    w.h.frames(1);  // the coin's own first frame: an empty one goes
    if (taken) {
      w.h.seconds(1);
      w.enter(*first, "player");
      EXPECT_EQ(Garage_controller::moneys, 30);
    }
    // Runs to 0.1 s past the first check, allowing for the time already spent.
    w.h.seconds(c.first_wait - w.h.rt.time() + 0.1);
    EXPECT_TRUE(w.point->new_spawn);
    EXPECT_FALSE(w.point->this_money);
    // Later checks (every 6 to 10 s) while pending leave the timer running.
    const double t = w.time_of_next_coin();
    EXPECT_NEAR(t, c.expected, 0.1);
    EXPECT_FALSE(w.point->new_spawn);
    Object* next = w.point->this_money.get();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, first);
    EXPECT_EQ(next->position(), (Vec3{10, 0, 3}));
    EXPECT_TRUE(next->active_self());
    EXPECT_FALSE(w.find("money_pref")->active_self());  // the template stays as it is
  }
}

TEST(MoneySpawnPoint, ACopiedCoinShowsItsOwnModels) {
  SpawnWorld w;
  w.h.random().script_int(6);
  w.h.random().script_int(50);
  w.h.frames(2);
  // The camera is 3 m from the point, and 0.9 s is enough for the coin's first distance check.
  w.camera_at({10, 0, 0});
  w.h.seconds(0.9);
  Object& coin = *w.point->this_money;
  EXPECT_TRUE(coin.child("moneymodel")->active_self());
  // The copy's fields must lead to its own children. Were they still tied to the prefab's, the
  // check would switch the wrong models and this coin would stay invisible.
  EXPECT_EQ(coin.get<moneta>()->moneymodel.get(), coin.child("moneymodel"));
}

}  // namespace
}  // namespace dv::test
