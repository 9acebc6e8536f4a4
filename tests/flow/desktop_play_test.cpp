// The real city with real physics, played as on a desktop through injected input: the keys walk
// and drive in the touch mode the city ships in, E gets in and out, C changes the view; a car
// with its driver's side against a wall is still got into and left; bodies restored inside
// walls start outside them; the camera stays in front of a wall behind the player.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/animation_system.h"
#include "engine/physics/bullet_physics.h"
#include "engine/physics/vehicle_system.h"
#include "game/play/game_control.h"
#include "game/play/pref_keys.h"
#include "platform/animation.h"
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
  AnimationSystem animation{h.rt};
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

// Every street stops at the city's edge: driven flat out, fully upgraded, at either end of each
// road, the car stays on the ground inside the city and is never put back by the rescue.
TEST(DesktopPlay, DrivenFlatOutToTheEdgeOfEveryStreetTheCarStaysOnTheGround) {
  const Config& config = game_config();
  City c([](Harness& h) {
    h.store().set_int(keys::power_engine_lvl_save.name, 5);
    h.store().set_int(keys::maxspeed_lvl_save.name, 5);
  });
  // The saved levels reach the city's car once the garage has been open.
  c.find("button_garage_enter").get<Button>()->click();
  c.h.seconds(1);
  c.find("button_garage_exit").get<Button>()->click();
  c.h.seconds(1);
  ASSERT_GT(c.car().get<VehicleController>()->max_forward_speed, 180);
  c.stand_at("handle_trigger");
  c.tap(Key::e);
  c.h.seconds(3.2);
  ASSERT_TRUE(c.seated());
  const Vec3 mn = config.get_vec3("city", "world.min", Range3(Range{-1e4, 1e4}));
  const Vec3 mx = config.get_vec3("city", "world.max", Range3(Range{-1e4, 1e4}));
  const float ground = config.get_float("city", "world.ground_height", {-1e4, 1e4});
  struct End {
    Vec3 from;
    float heading;  // 0 drives towards +z, 90 towards +x
  };
  std::vector<End> ends;
  constexpr float kRunUp = 330;
  for (float z : config.get_floats("city", "roads.along_x", {-1e4, 1e4}, {1, 100})) {
    ends.push_back({{mn.x + kRunUp, ground + 0.5f, z + 3}, -90});
    ends.push_back({{mx.x - kRunUp, ground + 0.5f, z - 3}, 90});
  }
  for (float x : config.get_floats("city", "roads.along_z", {-1e4, 1e4}, {1, 100})) {
    ends.push_back({{x - 3, ground + 0.5f, mn.z + kRunUp}, 180});
    ends.push_back({{x + 3, ground + 0.5f, mx.z - kRunUp}, 0});
  }
  Object& car = c.car();
  for (const End& e : ends) {
    SCOPED_TRACE(::testing::Message()
                 << "from " << e.from.x << ", " << e.from.z << " heading " << e.heading);
    car.set_position(e.from);
    car.set_local_euler_angles({0, e.heading, 0});
    c.h.seconds(0.3);
    float top_speed = 0, lowest = 1e9f;
    c.frame({{Key::w, true}});
    for (int i = 0; i < 16 * 60; ++i) {
      c.frame();
      top_speed = std::max(top_speed, car.get<VehicleController>()->speed_kmh());
      lowest = std::min(lowest, car.position().y);
    }
    c.frame({{Key::w, false}});
    const Vec3 at = car.position();
    EXPECT_GT(top_speed, 100) << "driven flat out (traffic may cost a little)";
    EXPECT_GT(lowest, ground - 0.5f) << "never below the ground";
    EXPECT_TRUE(at.x > mn.x && at.x < mx.x && at.z > mn.z && at.z < mx.z)
        << "inside the city at " << at.x << ", " << at.z;
    EXPECT_LT(flat_distance(at, e.from), kRunUp + 5) << "not put back by the rescue";
  }
}

// Crouching shows: the figure's head comes down with the capsule and goes back up after.
TEST(DesktopPlay, CrouchingLowersTheFigure) {
  City c;
  Object* head =
      c.player().get<Skeleton>() ? c.player().get<Skeleton>()->bone(Bone::head) : nullptr;
  ASSERT_NE(head, nullptr);
  const float standing = head->position().y - c.player().position().y;
  c.frame({{Key::left_ctrl, true}});
  c.h.seconds(1);
  const float crouched = head->position().y - c.player().position().y;
  EXPECT_LT(crouched, standing - 0.3f);
  c.frame({{Key::left_ctrl, false}});
  c.h.seconds(1);
  EXPECT_NEAR(head->position().y - c.player().position().y, standing, 0.05f);
}

// The free place counts the street's props, and nothing that is on its way out: the woman
// starts exactly at the fresh game's spot although the man, removed that frame, stood there.
TEST(DesktopPlay, ARestoredPlayerStartsClearOfPropsAndExactlyWhereNothingIsInTheWay) {
  struct Case {
    int character;
    const char* bench;  // saved on this bench, or at the fresh game's spot
  };
  for (const Case k : {Case{2, nullptr}, Case{1, nullptr}, Case{1, "bench_west_003"},
                       Case{2, "square_bench_n_001"}}) {
    SCOPED_TRACE(::testing::Message() << k.character << " " << (k.bench ? k.bench : "spot"));
    Vec3 bench{};
    if (k.bench) {
      // Where the bench stands, from a city built once for it.
      Harness probe;
      probe.build([](Scene& s) { build_city(s, game_config()); }, kCityScene);
      bench = probe.scene().find(k.bench)->position();
    }
    City c([&](Harness& h) {
      h.store().set_int(keys::sexual_character.name, k.character);
      if (!k.bench) return;
      h.store().set_float(keys::player_posX.name, bench.x);
      h.store().set_float(keys::player_posY.name, bench.y);
      h.store().set_float(keys::player_posZ.name, bench.z);
      h.store().set_int(keys::player_incar.name, 0);
    });
    Object& player = c.find(k.character == 2 ? "main_character_woman" : "main_character_man");
    if (!k.bench) {
      const Vec3 spot{1124.4f, 0, 900.68f};
      EXPECT_LT(flat_distance(player.position(), spot), 0.01f);
    } else {
      const float d = flat_distance(player.position(), bench);
      EXPECT_GT(d, 0.7f) << "off the bench (half its depth and the body's radius)";
      EXPECT_LT(d, 4) << "and beside it";
    }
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
