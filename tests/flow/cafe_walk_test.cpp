// The cafe with real physics: a walking character reaches the door from the street, arrives
// standing on the room's floor, and walks out again through the way out.
#include <gtest/gtest.h>

#include "engine/physics/bullet_physics.h"
#include "game/play/game_controller.h"
#include "game/play/world/int_teleport_point.h"
#include "platform/character.h"
#include "platform/render.h"
#include "scenes/city/city_parts.h"
#include "scenes/placement.h"
#include "tests/flow/flow_support.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

TEST(CafeWalk, InThroughTheDoorAndOutAgain) {
  Harness h;
  BulletPhysics physics(h.rt);
  h.rt.use({.physics = &physics});
  // Where the way out puts the player, as config places it.
  const Vec3 street =
      placement_named(read_placements(game_config(), "world", "places", ranges::kWorld, {0, 1000}),
                      "Int_arrival_city_cafe", "world", "places")
          .position;
  CharacterMotor* motor = nullptr;
  h.build([&](Scene& s) {
    Object& ground = s.create("ground");
    ground.set_position({street.x, 19.8f, street.z});  // top at 20.3
    ground.add<BoxCollider>().size = {200, 1, 200};
    Object& player = s.create("player");
    player.set_tag("Player");
    player.set_position(street + Vec3{0, -0.4f, 0});
    motor = &player.add<CharacterMotor>();
    CityParts parts;
    parts.garage = &add_fake_garage(s).object();
    parts.game_controller = &add_play_stand_in(s, player);
    build_city_small_world(s, game_config(), parts);
  });
  Object& player = motor->object();
  Object& lights = *h.scene().find("Int_lights_cafe");
  auto walk_until = [&](Vec3 velocity, auto done) {
    for (int i = 0; i < 60 * 6 && !done(); ++i) {
      motor->desired_velocity = velocity;
      h.frames(1);
    }
    motor->desired_velocity = {};
  };
  h.seconds(0.5);
  ASSERT_LT(player.position().y, 25);
  EXPECT_FALSE(lights.active_self());

  // Towards the door from where the player comes out of it.
  auto towards = [](Vec3 from, Vec3 to) {
    Vec3 d = to - from;
    d.y = 0;
    return d.normalized() * 2;
  };
  auto at = [&](const char* name) { return h.scene().find(name)->position(); };
  walk_until(towards(street, at("Int_door_in_cafe")), [&] { return player.position().y > 50; });
  ASSERT_GT(player.position().y, 50) << "the door was never reached";
  EXPECT_TRUE(lights.active_self());
  EXPECT_EQ(h.renderer().settings().ambient, Int_teleport_point::kInteriorAmbient);
  h.seconds(2);
  const float floor = h.scene().find("Interior_cafe")->position().y;
  EXPECT_NEAR(player.position().y, floor, 0.5f) << "the player does not stand on the floor";

  walk_until(towards(at("Int_arrival_cafe"), at("Int_door_out_cafe")),
             [&] { return player.position().y < 30; });
  ASSERT_LT(player.position().y, 30) << "the way out was never reached";
  EXPECT_FALSE(lights.active_self());
  EXPECT_EQ(h.renderer().settings().ambient, Int_teleport_point::kCityAmbient);
  h.seconds(2);
  EXPECT_LT(distance(player.position(), street), 1.5f);  // not sent back in
  EXPECT_NEAR(player.position().y, 20.3f, 0.5f);
}

}  // namespace
}  // namespace dv::test
