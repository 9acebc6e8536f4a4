// The small world as the city builds it from config: the cafe's doors take the player in and
// out without loops, its room is out of sight from the street and near enough to the car, and
// the other pieces sit where they serve.
#include <gtest/gtest.h>

#include "game/play/game_controller.h"
#include "game/play/pref_keys.h"
#include "game/play/world/int_teleport_point.h"
#include "platform/render.h"
#include "scenes/city/city_parts.h"
#include "scenes/placement.h"
#include "tests/flow/flow_support.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

// Builds the small-world pieces of the city around bare bodies and checks where they stand and how
// they react. SetUp makes a garage, a camera, a player and a car, hands them over through
// CityParts and runs one frame before a test looks. Door crossings are sent by hand as trigger
// notices, with no physics engine, so their results are read straight after enter(). The player
// and the car start at kFreshPlayer and kFreshCar, and the distance checks measure from those same
// points.
constexpr Vec3 kFreshPlayer{1124.4f, 20.8f, 900.68f};
constexpr Vec3 kFreshCar{1131.1f, 20.35f, 925.98f};

class CityPieces : public ::testing::Test {
 protected:
  Harness h;
  FakeGarage* garage = nullptr;
  Object* player = nullptr;
  Object* car = nullptr;

  void SetUp() override {
    h.build([&](Scene& s) {
      CityParts parts;
      garage = &add_fake_garage(s);
      parts.garage = &garage->object();
      parts.main_camera = &s.create("Main Camera");
      parts.main_camera->add<Camera>();
      player = &add_body(s, "player", "Player", kFreshPlayer).object();
      car = &s.create("main_car");
      car->set_position(kFreshCar);
      parts.car.root = car;
      parts.game_controller = &add_play_stand_in(s, *player);  // only its player is read
      build_city_small_world(s, game_config(), parts);
    });
    h.frames(1);
  }
  // The name must exist, since the result of find is dereferenced unchecked. Checks that something
  // is gone call find themselves and compare with nullptr.
  Object& obj(const char* name) { return *h.scene().find(name); }
  void enter(const char* door) {
    h.rt.send_trigger(obj(door), Runtime::Notice::trigger_enter, *player->get<Collider>());
  }
};

TEST_F(CityPieces, TheCafeTakesThePlayerInAndOutWithoutBouncing) {
  Object& lights = obj("Int_lights_cafe");
  EXPECT_FALSE(lights.active_self());  // the player starts in the street
  EXPECT_EQ(lights.parent(), &obj("Interior_cafe"));

  enter("Int_door_in_cafe");
  const Vec3 inside = player->position();
  EXPECT_EQ(inside, obj("Int_arrival_cafe").position());
  EXPECT_TRUE(lights.active_self());
  EXPECT_EQ(h.renderer().settings().ambient, Int_teleport_point::kInteriorAmbient);
  EXPECT_EQ(garage->fades, 1);
  // A player put down inside either door's box would set that door off again and bounce between
  // street and room.
  EXPECT_FALSE(inside_box(obj("Int_door_out_cafe"), inside));
  EXPECT_FALSE(inside_box(obj("Int_door_in_cafe"), inside));
  // Within the room's walls and above its floor.
  const Vec3 room = obj("Interior_cafe").position();
  // The room's position is taken as its centre on x and z, so half the configured size is the
  // limit on each side. On y it is taken as the floor.
  const Vec3 size =
      placement_named(read_placements(game_config(), "world", "places", ranges::kWorld, {0, 1000}),
                      "Interior_cafe", "world", "places")
          .vec3("size", ranges::kSize);
  EXPECT_LT(std::abs(inside.x - room.x), size.x / 2);
  EXPECT_LT(std::abs(inside.z - room.z), size.z / 2);
  EXPECT_GT(inside.y, room.y);
  // The way out is inside the room too.
  const Vec3 out = obj("Int_door_out_cafe").position();
  EXPECT_LT(std::abs(out.x - room.x), size.x / 2);
  EXPECT_LT(std::abs(out.z - room.z), size.z / 2);

  enter("Int_door_out_cafe");
  const Vec3 back = player->position();
  EXPECT_EQ(back, obj("Int_arrival_city_cafe").position());
  EXPECT_FALSE(inside_box(obj("Int_door_in_cafe"), back));
  EXPECT_FALSE(lights.active_self());
  EXPECT_EQ(h.renderer().settings().ambient, Int_teleport_point::kCityAmbient);
  EXPECT_EQ(garage->fades, 2);
}

TEST_F(CityPieces, TheRoomCountsAsNearTheCarAndInsideTheCity) {
  const Vec3 inside = obj("Int_arrival_cafe").position();
  EXPECT_LT(distance(inside, kFreshCar), 80);  // no lost-car prompt
  EXPECT_LT(distance(inside, kFreshPlayer), 80);
  EXPECT_GT(inside.y, Game_controller::kLowestHeight);
  // The city box as the city sets it.
  Game_controller box;
  // A bare controller is enough here: only the two corners of the box are filled in before
  // outside_city is asked.
  box.city_min = game_config().get_vec3("city", "world.min", ranges::kWorld);
  box.city_max = game_config().get_vec3("city", "world.max", ranges::kWorld);
  EXPECT_FALSE(box.outside_city(inside));
  EXPECT_FALSE(box.outside_city(obj("Int_arrival_city_cafe").position()));
}

TEST_F(CityPieces, TheRoomIsCulledFromTheStreetButDrawnInside) {
  const int layer = obj("Interior_cafe").layer();
  const float cull = obj("Main Camera").get<Camera>()->layer_cull_distances[layer];
  // With a cull distance of 0 the street checks below would pass for anything more than 5 away, so
  // the loop is not worth running.
  ASSERT_GT(cull, 0);
  for (Object* o : h.scene().objects()) {
    if (!o->is_descendant_of(obj("Interior_cafe")) || !o->get<MeshRenderer>()) continue;
    SCOPED_TRACE(o->name());
    EXPECT_EQ(o->layer(), layer);
    // The margin of 5 is asked from both places where the player stands in the street, the fresh
    // start and the way back out.
    EXPECT_GT(distance(o->position(), kFreshPlayer), cull + 5);
    EXPECT_GT(distance(o->position(), obj("Int_arrival_city_cafe").position()), cull + 5);
    EXPECT_LT(distance(o->position(), obj("Int_arrival_cafe").position()), cull);
  }
}

TEST_F(CityPieces, NoGettingOutOfTheCarIntoTheCafeDoor) {
  Object& volume = obj("Car_noexit_collider_1");
  EXPECT_TRUE(inside_box(volume, obj("Int_door_in_cafe").position()));
  // Nothing has entered the volume in this test, so this is the flag's value at rest.
  EXPECT_TRUE(Car_noexit_collider_controll_shared::outcat_possible);
}

TEST_F(CityPieces, TheCarMarkerRidesTheCarForItsTime) {
  Object& marker = obj("car_marker");
  EXPECT_EQ(marker.parent(), car);
  car->set_position({900, 30, 700});
  h.frames(1);
  EXPECT_LT(std::abs(marker.position().x - 900), 1e-3f);
  // The marker is a child of the car, so both are looked up afresh: the child has to go without
  // taking its parent along. The reference above must not be used after this step.
  h.seconds(game_config().get_float("world", "car_marker.seconds", ranges::kSeconds) + 0.1f);
  EXPECT_EQ(h.scene().find("car_marker"), nullptr);
  EXPECT_NE(h.scene().find("main_car"), nullptr);
}

TEST_F(CityPieces, TheCityOpensFromBlack) {
  ASSERT_NE(h.scene().find("blackout_display"), nullptr);
  h.seconds(2.1);
  EXPECT_EQ(h.scene().find("blackout_display"), nullptr);
}

}  // namespace
}  // namespace dv::test
