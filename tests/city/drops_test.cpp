// Part drops: handed to the garage by the player or the own car, once, and not placed again
// at later starts once found.
#include <gtest/gtest.h>

#include "game/city/drop_object.h"
#include "game/play/game_controller.h"
#include "tests/city/economy_world.h"

namespace dv::test {
namespace {

// Sends trigger notices to a drop by hand and checks what follows in the store, the garage flag,
// the effect copies and the played clips. DropWorld builds one drop with a chosen identifier,
// while the last test builds five and reloads the scene over the same store. The names here and
// the keys below share one order: entry i belongs to identifier i + 1.
constexpr const char* kDropNames[] = {"Drop_wheel03", "Drop_wheel04", "Drop_wheel05",
                                      "Drop_spoiler02", "Drop_spoiler03"};
constexpr const char* kUnlockKeys[] = {"unlock_wheel3_save", "unlock_wheel4_save",
                                       "unlock_wheel5_save", "unlock_spoiler2_save",
                                       "unlock_spoiler3_save"};

Object& add_drop(Scene& s, const std::string& name, int id) {
  Object& d = s.create(name);
  d.set_position({3, 0, 4});
  d.add<SphereCollider>().set_trigger(true);
  auto& drop = d.add<Drop_object>();
  drop.idetificator = id;
  // Looked up while the scene is being built, so add_effect_template has to run before this
  // helper.
  drop.ring_sound_destroy = s.find("ring_sound_destroy");
  return d;
}

struct DropWorld : EconomyWorld {
  explicit DropWorld(int id) {
    build([&](Scene& s) {
      add_effect_template(s);
      add_drop(s, "drop", id);
    });
    h.frames(1);
  }
  int keys_written() {
    int n = 0;
    // Counting all five keys, not just the expected one, also catches a drop that unlocks a second
    // item.
    for (const char* k : kUnlockKeys) n += h.store().has_key(k);
    return n;
  }
};

TEST(Drop, TheOwnersBodiesHandTheItemToTheGarage) {
  struct Case {
    int id;
    const char* who;
  };
  for (const Case c : {Case{1, "player"}, Case{2, "main_game_car"}, Case{3, "player"},
                       Case{4, "main_game_car"}, Case{5, "player"}}) {
    SCOPED_TRACE(c.id);
    DropWorld w(c.id);
    w.enter(*w.find("drop"), c.who);
    // The drop still exists until the frame ends, so this notice does reach it; the counts of one
    // below show that it is ignored.
    w.enter(*w.find("drop"), "player");  // a second body in the same frame
    EXPECT_EQ(w.h.store().get_int(kUnlockKeys[c.id - 1]), 1);
    EXPECT_EQ(w.keys_written(), 1);
    EXPECT_TRUE(w.garage->panelDropActive);
    EXPECT_EQ(effect_copies(w.h.scene()), 1);
    // Removal takes effect with the frame, and the effect copy plays its clip there too.
    w.h.frames(1);
    EXPECT_FALSE(w.exists("drop"));
    EXPECT_EQ(w.played("money_ring"), 1);
  }
}

TEST(Drop, OthersPassThrough) {
  for (const char* who : {"traffic_car", "pedestrian"}) {
    SCOPED_TRACE(who);
    DropWorld w(1);
    w.enter(*w.find("drop"), who);
    w.h.frames(1);
    EXPECT_TRUE(w.exists("drop"));
    EXPECT_EQ(w.keys_written(), 0);
    EXPECT_EQ(effect_copies(w.h.scene()), 0);
  }
}

TEST(Drop, AnUnknownIdentifierStillGoesButUnlocksNothing) {
  // The values just outside 1 to 5, and a negative one.
  for (int id : {0, 6, -1}) {
    SCOPED_TRACE(id);
    DropWorld w(id);
    w.enter(*w.find("drop"), "player");
    EXPECT_EQ(effect_copies(w.h.scene()), 1);
    w.h.frames(1);
    EXPECT_FALSE(w.exists("drop"));
    EXPECT_EQ(w.keys_written(), 0);
    EXPECT_FALSE(w.garage->panelDropActive);
  }
}

TEST(Drop, AFoundDropIsNotPlacedAgain) {
  EconomyWorld w;
  w.build([&](Scene& s) {
    add_effect_template(s);
    for (int i = 0; i < 5; ++i) add_drop(s, kDropNames[i], i + 1);
    // The play controller removes found drops at creation; the references it must have point
    // at its own object, which is all this test needs of them.
    Object& o = s.create("Game_controller");
    auto& gc = o.add<Game_controller>();
    for (auto* ref : {&gc.main_camera, &gc.main_game_car, &gc.main_game_player, &gc.minimap_car_icon,
                      &gc.minimap_car_backflash, &gc.button_find_teleport_car})
      *ref = &o;
    gc.teleport_points.push_back(&o);
  });
  w.h.frames(1);
  w.enter(*w.find("Drop_spoiler02"), "player");
  w.h.frames(1);
  // The scene is built anew while the store keeps its keys, which is how a later start looks to
  // the drops.
  w.h.rt.load_scene_now(0);
  w.h.frames(1);
  // Index 3 is Drop_spoiler02, the one picked up above; the other four must be back.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.exists(kDropNames[i]), i != 3) << kDropNames[i];
  EXPECT_TRUE(w.h.store().has_key("unlock_spoiler2_save"));
}

}  // namespace
}  // namespace dv::test
