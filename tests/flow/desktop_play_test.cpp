// The real city with real physics, played as on a desktop through injected input: the keys walk
// and drive in the touch mode the city ships in, E gets in and out, C changes the view; a car
// with its driver's side against a wall is still got into and left; bodies restored inside
// walls start outside them; the camera stays in front of a wall behind the player.
#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/bullet_physics.h"
#include "engine/physics/vehicle_system.h"
#include "game/play/game_control.h"
#include "game/play/pref_keys.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "scenes/scenes.h"
#include "tests/flow/flow_support.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

// A fixed box (a wall, a building) standing on the ground at `at`, turned by `heading`.
void add_block(Scene& s, const char* name, Vec3 at, float heading, Vec3 size) {
  Object& o = s.create(name);
  o.set_position(at + Vec3{0, size.y / 2 - 0.5f, 0});
  o.set_local_euler_angles({0, heading, 0});
  o.add<BoxCollider>().size = size;
}

struct City {
  explicit City(const std::function<void(Harness&)>& before = {},
                const std::function<void(Scene&)>& extra = {}) {
    h.rt.use({.physics = &physics});
    h.store().set_int(keys::sexual_character.name, 1);
    if (before) before(h);
    h.build(
        [&](Scene& s) {
          build_city(s, game_config());
          if (extra) extra(s);
        },
        kCityScene);
    h.seconds(0.5);
  }
  // One frame as the window makes it: the keys' changes first, the edges gone after.
  void frame(std::initializer_list<std::pair<Key, bool>> changes = {}) {
    for (auto [k, on] : changes) h.input().set_held(k, on);
    h.frames(1);
    h.input().new_frame();
  }
  void hold(Key k, double seconds) {
    frame({{k, true}});
    for (int i = 1; i < static_cast<int>(seconds * 60); ++i) frame();
    frame({{k, false}});
  }
  void tap(Key k) { frame({{k, true}, {k, false}}); }
  Object& find(const char* name) { return *h.scene().find(name); }
  Object& player() { return find("main_character_man"); }
  Object& car() { return find("main_game_car"); }
  // Stands the player where a volume of the car is, on the ground, and lets the triggers see it.
  void stand_at(const char* volume) {
    Vec3 p = find(volume).position();
    player().set_position({p.x, car().position().y + 0.1f, p.z});
    h.seconds(0.3);
  }
  bool seated() { return car().get<VehicleController>()->has_driver(); }

  Harness h;
  VehicleSystem vehicles{h.rt};
  BulletPhysics physics{h.rt};
};

float flat_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(DesktopPlay, TheKeysWalkGetInDriveAndGetOutInTheTouchMode) {
  City c;
  ASSERT_EQ(c.h.scene().find_component<GameControl>()->controlMode, ControlMode::touch);
  const Vec3 start = c.player().position();
  c.hold(Key::w, 3);
  EXPECT_GT(flat_distance(c.player().position(), start), 5) << "W walks";

  c.stand_at("handle_trigger");
  ASSERT_TRUE(c.find("getInVehicle").active_self());
  c.tap(Key::e);
  c.h.seconds(0.2);
  ASSERT_TRUE(c.seated()) << "E gets in";

  const Vec3 parked = c.car().position();
  c.hold(Key::w, 3);
  EXPECT_GT(flat_distance(c.car().position(), parked), 5) << "W drives";
  EXPECT_GT(c.car().get<VehicleController>()->speed_kmh(), 10);

  c.tap(Key::c);
  EXPECT_EQ(c.h.scene().find_component<VehicleCamera>()->view_index, 1) << "C changes the view";
  c.tap(Key::c);

  c.hold(Key::space, 3);  // the hand brake stops it, so the get-out button shows
  ASSERT_TRUE(c.find("getOutVehicle").active_in_hierarchy());
  c.tap(Key::e);
  c.h.seconds(0.2);
  EXPECT_FALSE(c.seated()) << "E gets out";
  EXPECT_FALSE(GameControl::driving);
}

TEST(DesktopPlay, ACarWithItsDriversSideAgainstAWallIsGotIntoAndLeftOnTheOtherSide) {
  City c({}, [](Scene& s) {
    Object& car = *s.find("main_game_car");
    // Thick enough that nobody stands at the driver's handle.
    add_block(s, "wall", car.position() - car.right() * 2.15f, car.heading(), {2.4f, 3, 8});
  });
  Object& car = c.car();
  c.stand_at("handle_trigger_right");
  ASSERT_TRUE(c.find("getInVehicle").active_self());
  c.tap(Key::e);
  c.h.seconds(3.2);  // and past the get-in lock
  ASSERT_TRUE(c.seated());
  c.tap(Key::e);
  c.h.seconds(0.5);
  ASSERT_FALSE(c.seated());
  const Vec3 off = c.player().position() - car.position();
  EXPECT_GT(dot(off, car.right()), 1) << "out on the right, clear of the wall";
}

TEST(DesktopPlay, BodiesSavedInsideBuildingsStartAtTheNearestFreePlace) {
  const Vec3 player_at{1110, 20.8f, 905}, car_at{1100, 20.35f, 930};
  City c(
      [&](Harness& h) {
        auto& st = h.store();
        st.set_float(keys::player_posX.name, player_at.x);
        st.set_float(keys::player_posY.name, player_at.y);
        st.set_float(keys::player_posZ.name, player_at.z);
        st.set_int(keys::player_incar.name, 0);
        st.set_float(keys::maincar_posX.name, car_at.x);
        st.set_float(keys::maincar_posY.name, car_at.y);
        st.set_float(keys::maincar_posZ.name, car_at.z);
      },
      [&](Scene& s) {
        add_block(s, "house_a", player_at, 0, {6, 8, 6});
        add_block(s, "house_b", car_at, 30, {8, 8, 8});
      });
  for (auto [body, at, half] :
       {std::tuple{&c.player(), player_at, 3.0f}, std::tuple{&c.car(), car_at, 4.0f}}) {
    SCOPED_TRACE(body->name());
    const float d = flat_distance(body->position(), at);
    EXPECT_GT(d, half) << "outside the building";
    EXPECT_LT(d, half + 4) << "and near where it was";
  }
}

TEST(DesktopPlay, AWallBehindThePlayerPullsTheCameraIn) {
  City c({}, [](Scene& s) {
    Object& man = *s.find("main_character_man");
    add_block(s, "wall", man.position() - man.forward() * 2.2f, man.heading(), {8, 6, 0.4f});
  });
  c.h.seconds(1);
  const Vec3 head = c.player().position() + Vec3{0, 1.4f, 0};
  EXPECT_LT(distance(c.find("Main Camera").position(), head), 2.1f);
}

}  // namespace
}  // namespace dv::test
