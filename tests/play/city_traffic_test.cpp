// The city's traffic: the cars, their colours and loops as built, and with real physics that
// they drive round their blocks and stay in the city.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "engine/physics/bullet_physics.h"
#include "engine/physics/vehicle_system.h"
#include "game/city/ai_car_randomcolor.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicle.h"
#include "scenes/city/city_parts.h"
#include "scenes/scenes.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

constexpr const char* kCity = "city";

// Loaded once, on the first call, and shared by the tests below. It is handed out const, so no
// test can change the values another one reads.
const Config& config() {
  static const Config c = Config::load(Config::default_dir());
  return c;
}

// Collects the cars by name, traffic_car_01, traffic_car_02 and so on, until a number is not
// found. The numbering must therefore have no gap, as cars after one are not returned. A name used
// twice or a car without its TrafficCar is reported, but the walk goes on, so one run shows every
// such car up to the end.
std::vector<TrafficCar*> traffic(Scene& s) {
  std::vector<TrafficCar*> out;
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "traffic_car_%02d", n);
    Object* car = s.find(name);
    if (!car) break;
    EXPECT_EQ(s.count_named(name), 1) << name;
    EXPECT_NE(car->get<TrafficCar>(), nullptr) << name;
    if (auto* tc = car->get<TrafficCar>()) out.push_back(tc);
  }
  return out;
}

// Height plays no part: points 3 apart in x and 4 in z are 5 apart, whatever their y.
float flat_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// How far a point lies from the closed lane, across the ground.
float off_lane(const std::vector<Vec3>& lane, Vec3 p) {
  // Larger than any distance in the city, so the first segment replaces it. A lane without points
  // returns it unchanged and fails the upper limits the tests set.
  float best = 1e9f;
  for (std::size_t i = 0; i < lane.size(); ++i) {
    // The index wraps round, so the last point is joined to the first and the closing segment
    // counts too.
    Vec3 a = lane[i], b = lane[(i + 1) % lane.size()];
    a.y = b.y = p.y = 0;
    const Vec3 ab = b - a;
    // The share of the way from a to b at which p is nearest, held to the segment's ends. With a
    // at x 0, b at x 10 and p at x 12, z 3, it is 120 / 100, cut to 1, and the distance is taken
    // to b: about 3.6. The small floor avoids a division by zero when two points coincide; t is
    // then 0 and the distance is to a.
    const float t = std::clamp(dot(p - a, ab) / std::max(dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    best = std::min(best, distance(p, a + ab * t));
  }
  return best;
}

// The edges themselves count as inside, and height is not looked at.
bool in_city(Vec3 p) {
  const Vec3 mn = config().get_vec3(kCity, "world.min", ranges::kWorld);
  const Vec3 mx = config().get_vec3(kCity, "world.max", ranges::kWorld);
  return p.x >= mn.x && p.x <= mx.x && p.z >= mn.z && p.z <= mx.z;
}

TEST(CityTraffic, EachConfiguredCarIsARiggedVehicleWithItsOwnPaintFromTheList) {
  Harness h;
  h.build([](Scene& s) { build_city(s, config()); }, kCityScene);
  ASSERT_TRUE(h.errors().empty()) << h.errors().front();
  h.frames(1);  // the paint is drawn at the first frame
  const auto cars = traffic(h.scene());
  ASSERT_EQ(static_cast<int>(cars.size()), config().get_int(kCity, "traffic.count", {0, 100}));
  // Tuples, because a set needs an order. They compare exactly, so a paint must hold the very
  // floats of a listed colour; a shade rounded on the way would not be found.
  std::set<std::tuple<float, float, float>> listed;
  for (Vec3 v : config().get_vec3s(kCity, "traffic.colors", ranges::kUnit, {1, 1000}))
    listed.insert({v.x, v.y, v.z});
  std::set<const Material*> materials;
  for (TrafficCar* tc : cars) {
    Object& car = tc->object();
    SCOPED_TRACE(car.name());
    EXPECT_EQ(car.tag(), "Vehicle");
    auto* vc = car.get<VehicleController>();
    ASSERT_NE(vc, nullptr);
    EXPECT_FALSE(vc->player_controlled);
    EXPECT_EQ(vc->wheels().size(), 4u);
    EXPECT_NE(car.get<Rigidbody>(), nullptr);
    EXPECT_NE(car.get<BoxCollider>(), nullptr);
    auto* paint = h.scene().find(car.name() + "_body")->get<AIcar_randomcolor>();
    ASSERT_NE(paint, nullptr);
    const auto& material = paint->material();
    ASSERT_TRUE(material);
    // Kept by address, so two cars with one material between them leave the set smaller than the
    // number of cars, even though equal colours on separate materials are fine.
    materials.insert(material.get());
    const Color col = material->color;
    EXPECT_TRUE(listed.contains({col.r, col.g, col.b})) << col.r << " " << col.g << " " << col.b;
    // What shows is the car's own paint, on the shell and the opening parts alike.
    for (const char* part : {"_roof", "_car_bonnet_panel", "_car_FR_door_panel"})
      EXPECT_EQ(h.scene().find(car.name() + part)->get<MeshRenderer>()->material, material) << part;
  }
  EXPECT_EQ(materials.size(), cars.size()) << "a material of its own per car";
}

// The traffic comes in three bodies, each style's meshes shared by its cars so they draw
// instanced, with a coarse stand-in far off on everything but the glass; no spoilers or spare
// wheel sets, which only the tuned cars switch.
TEST(CityTraffic, CarsComeInThreeBodiesThatShareTheirMeshesAndDrawCoarseFarOff) {
  Harness h;
  h.build([](Scene& s) { build_city(s, config()); }, kCityScene);
  const auto cars = traffic(h.scene());
  // With fewer cars there could not be three different shells below.
  ASSERT_GE(cars.size(), 3u);
  std::set<const MeshData*> shells;
  for (TrafficCar* tc : cars) {
    Object& car = tc->object();
    SCOPED_TRACE(car.name());
    // The mesh's address is kept, not its content. Cars of one style must point to the same mesh,
    // or the set grows past three.
    shells.insert(h.scene().find(car.name() + "_shell")->get<MeshRenderer>()->mesh.get());
    EXPECT_EQ(h.scene().find(car.name() + "_spoiler1"), nullptr);
    EXPECT_EQ(h.scene().find(car.name() + "_wheels2"), nullptr);
    ASSERT_NE(h.scene().find(car.name() + "_wheels1"), nullptr);
    std::vector<MeshRenderer*> renderers;
    car.get_all_in_children(renderers);
    for (MeshRenderer* r : renderers) {
      const std::string& n = r->object().name();
      if (n.find("glass") != std::string::npos) continue;
      EXPECT_TRUE(r->far_mesh) << n;
    }
  }
  EXPECT_EQ(shells.size(), 3u);
}

TEST(CityTraffic, LoopsRunOnRoadsAndKeepClearOfWhereThePlayerIsSent) {
  Harness h;
  h.build([](Scene& s) { build_city(s, config()); }, kCityScene);
  const auto& c = config();
  const float half_road = c.get_float(kCity, "roads.width", {0, 100}) / 2;
  // A road along x is given by its z, and one along z by its x, which is why on_road compares the
  // other axis.
  const auto along_x = c.get_floats(kCity, "roads.along_x", ranges::kWorld, {0, 100});
  const auto along_z = c.get_floats(kCity, "roads.along_z", ranges::kWorld, {0, 100});
  // Roads are taken as endless strips, half the width to either side of the centre line. Being
  // within one strip is enough, and in_city sets the limit at the far ends.
  auto on_road = [&](Vec3 p) {
    return std::any_of(along_x.begin(), along_x.end(),
                       [&](float z) { return std::fabs(p.z - z) <= half_road; }) ||
           std::any_of(along_z.begin(), along_z.end(),
                       [&](float x) { return std::fabs(p.x - x) <= half_road; });
  };
  // The start, the parking place, the cafe and its no-exit volume, and the spots the game's
  // scripts put the player: the road west of the car, the lost-car walk, the quit on foot.
  auto at = [&](const char* name) { return h.scene().find(name)->position(); };
  std::vector<Vec3> keep_clear = {at("main_character_man"),
                                  at("main_character_woman"),
                                  at("main_game_car"),
                                  at("Cafe_front"),
                                  at("Car_noexit_collider_1"),
                                  {1095, 20, 926},
                                  {1300, 20, 1090},
                                  {1030, 20, 1000}};

  const auto cars = traffic(h.scene());
  ASSERT_FALSE(cars.empty());
  for (TrafficCar* tc : cars) {
    SCOPED_TRACE(tc->object().name());
    const auto& lane = tc->lane;
    ASSERT_GE(lane.size(), 4u);
    EXPECT_LT(off_lane(lane, tc->object().position()), 0.01f) << "starts on its loop";
    // Every metre of the loop, corners included.
    for (std::size_t i = 0; i < lane.size(); ++i) {
      const Vec3 a = lane[i], b = lane[(i + 1) % lane.size()];
      // About one sample a metre, and at least one for a very short side. A side of 12.7 gives 12
      // steps of about 1.06. The end point is left out here because it is the first sample of the
      // next side.
      const int steps = std::max(1, static_cast<int>(distance(a, b)));
      for (int k = 0; k < steps; ++k) {
        const Vec3 p = a + (b - a) * (static_cast<float>(k) / steps);
        ASSERT_TRUE(in_city(p)) << p.x << " " << p.z;
        ASSERT_TRUE(on_road(p)) << p.x << " " << p.z;
        for (Vec3 q : keep_clear)
          ASSERT_GE(flat_distance(p, q), 40) << p.x << " " << p.z << " near " << q.x << " " << q.z;
      }
    }
  }
}

TEST(CityTraffic, WithRealPhysicsTheCarsDriveRoundAndStayInTheCity) {
  Harness h;
  // The vehicle system and the physics are declared after the harness, so they are destroyed
  // before it, while the runtime they were given still exists. The physics is put in place before
  // the city is built.
  VehicleSystem vehicles(h.rt);
  BulletPhysics physics(h.rt);
  h.rt.use({.physics = &physics});
  h.build([](Scene& s) { build_city(s, config()); }, kCityScene);
  const auto cars = traffic(h.scene());
  ASSERT_FALSE(cars.empty());
  std::vector<Vec3> start;
  std::vector<std::set<int>> reached(cars.size());
  for (TrafficCar* tc : cars) start.push_back(tc->object().position());
  float worst_off = 0;
  for (int f = 0; f < 20 * 60; ++f) {
    h.frames(1);
    for (std::size_t i = 0; i < cars.size(); ++i) {
      // Sampled every frame, so that no point a car heads for is missed between looks.
      reached[i].insert(cars[i]->next_point);
      // One maximum over all cars and all frames: a single car that swings wide once is enough to
      // fail the limit at the end.
      worst_off = std::max(worst_off, off_lane(cars[i]->lane, cars[i]->object().position()));
    }
  }
  for (std::size_t i = 0; i < cars.size(); ++i) {
    const Object& car = cars[i]->object();
    SCOPED_TRACE(car.name());
    const Vec3 p = car.position();
    EXPECT_TRUE(in_city(p)) << p.x << " " << p.z;
    EXPECT_GT(p.y, 15);
    // Measured straight from the start to where the car is on the last frame, not along the way
    // driven. A change of run length, speed or loop that brings a car back near its start by then
    // fails here.
    EXPECT_GT(flat_distance(p, start[i]), 30) << "it drove";
    // Five different values mean the car's target moved on at least four times, so a lane needs
    // five points or more to pass.
    EXPECT_GE(reached[i].size(), 5u) << "along its loop, round a corner";
    // The y of the car's up direction is the cosine of its tilt: 1 when level, and 0.9 at about 26
    // degrees.
    EXPECT_GT(car.up().y, 0.9f) << "on its wheels";
  }
  EXPECT_LT(worst_off, 3) << "kept to the lane";
}

}  // namespace
}  // namespace dv::test
