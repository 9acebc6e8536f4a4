// The city's traffic: cars that circle blocks of the outer city clockwise, in the right-hand lane
// of the roads the ground lays out, each painted at its first frame from the city's list.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/city/ai_car_randomcolor.h"
#include "platform/physics.h"
#include "platform/scene_names.h"
#include "platform/vehicle.h"
#include "scenes/city/city_build.h"

namespace dv::city {

namespace {

// The corners are arcs the car can follow: wider than its lock allows at speed, tighter than the
// kerb of the block's corner.
constexpr float kTurnRadius = 6;
constexpr int kArcSteps = 3;
// Every traffic car is a full vehicle with its own physics: a few dozen at most.
constexpr std::size_t kMaxTraffic = 64;
constexpr std::size_t kMaxColours = 256;

// The roads either side of `v` that bound a block, or false when v lies on a road or outside.
bool between(const std::vector<float>& roads, float half_width, float v, float& lo, float& hi) {
  for (std::size_t i = 0; i + 1 < roads.size(); ++i)
    if (v > roads[i] + half_width && v < roads[i + 1] - half_width) {
      lo = roads[i];
      hi = roads[i + 1];
      return true;
    }
  return false;
}

// The lane round a block, clockwise seen from above (a right turn at every corner): the middle of
// each side, then the arc round the corner it leads to.
std::vector<Vec3> block_loop(float x0, float z0, float x1, float z1, float y) {
  struct Corner {
    Vec3 at, in, out;
  };
  const Vec3 north{0, 0, 1}, east{1, 0, 0};
  const Corner corners[4] = {{{x0, y, z1}, north, east},
                             {{x1, y, z1}, east, -north},
                             {{x1, y, z0}, -north, -east},
                             {{x0, y, z0}, -east, north}};
  std::vector<Vec3> lane;
  Vec3 from = corners[3].at;
  for (const Corner& c : corners) {
    lane.push_back((from + c.at) * 0.5f);
    const Vec3 centre = c.at - c.in * kTurnRadius + c.out * kTurnRadius;
    for (int k = 0; k <= kArcSteps; ++k) {
      const float a = static_cast<float>(k) / kArcSteps * 90 * kDegToRad;
      lane.push_back(centre + (c.in * std::sin(a) - c.out * std::cos(a)) * kTurnRadius);
    }
    from = c.at;
  }
  return lane;
}

// The point `s` metres along the closed lane from its first point, and the index of the point
// after it.
Vec3 along(const std::vector<Vec3>& lane, float s, int& next) {
  const std::size_t n = lane.size();
  for (std::size_t i = 0;; i = (i + 1) % n) {
    const Vec3 a = lane[i], b = lane[(i + 1) % n];
    const float len = distance(a, b);
    if (s <= len) {
      next = static_cast<int>((i + 1) % n);
      return a + (b - a) * (len > 0 ? s / len : 0.0f);
    }
    s -= len;
  }
}

float loop_length(const std::vector<Vec3>& lane) {
  float total = 0;
  for (std::size_t i = 0; i < lane.size(); ++i)
    total += distance(lane[i], lane[(i + 1) % lane.size()]);
  return total;
}

std::string car_name(int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "traffic_car_%02d", n);
  return buf;
}

}  // namespace

std::vector<Object*> build_traffic(Scene& s, const Config& c) {
  using namespace ranges;
  const Range3 space = city_space(c);
  auto along_x = c.get_floats(kCityFile, "roads.along_x", space.z, {2, 100});
  auto along_z = c.get_floats(kCityFile, "roads.along_z", space.x, {2, 100});
  std::sort(along_x.begin(), along_x.end());
  std::sort(along_z.begin(), along_z.end());
  const float half_road = c.get_float(kCityFile, "roads.width", {1, 100}) / 2;
  const float lane_offset = c.get_float(kCityFile, "roads.teleport_lane_offset", {0, 50});
  // They stand on the road as the player's car does.
  const float y = placement_named(read_spots(c), "main_game_car", kCityFile, "spots").position.y;

  std::vector<std::vector<Vec3>> loops;
  for (Vec3 p : c.get_vec3s(kCityFile, "traffic.blocks", space, {0, kMaxTraffic})) {
    float xa, xb, za, zb;
    if (!between(along_z, half_road, p.x, xa, xb) || !between(along_x, half_road, p.z, za, zb))
      Config::fail(kCityFile, "traffic.blocks", "each point must lie inside a block");
    loops.push_back(
        block_loop(xa + lane_offset, za + lane_offset, xb - lane_offset, zb - lane_offset, y));
  }
  const int count = c.get_int(kCityFile, "traffic.count", {0, kMaxTraffic});
  // The colours a car's paint is drawn from: never empty.
  std::vector<Color> colours;
  for (Vec3 v : c.get_vec3s(kCityFile, "traffic.colors", kUnit, {1, kMaxColours}))
    colours.push_back({v.x, v.y, v.z, 1});
  if (count > 0 && loops.empty())
    Config::fail(kCityFile, "traffic.blocks", "cars need at least one block");
  const float cruise = c.get_float(kCityFile, "traffic.cruise_speed", {1, 200});
  const float mass = c.get_float(kCityFile, "car.mass", {100, 100'000});

  std::vector<Object*> cars;
  const int n_loops = static_cast<int>(loops.size());
  for (int k = 0; k < count; ++k) {
    // Round the loops in turn; cars sharing a loop are spread evenly along it.
    const auto& lane = loops[static_cast<std::size_t>(k % n_loops)];
    const int sharing = count / n_loops + (k % n_loops < count % n_loops ? 1 : 0);
    int next = 0;
    const Vec3 at =
        along(lane, loop_length(lane) * static_cast<float>(k / n_loops) / sharing, next);
    const Vec3 to = lane[static_cast<std::size_t>(next)] - at;

    // Three bodies in turn, on the first two wheel sets: a street of different cars, each
    // style's meshes shared, so they draw instanced.
    CarLook look;
    look.style = static_cast<CarStyle>((k + 1) % 3);
    look.tuning = false;
    look.wheels = (k / 3) % 2;
    CarModel model = build_car_model(s, car_name(k + 1), nullptr, at, look);
    // Darker glass than the player's: a street of cars, not of cabins one sees through.
    model.glass->color = {0.08f, 0.1f, 0.13f, 0.78f};
    Object& car = *model.root;
    car.set_tag(std::string(names::kVehicleTag));
    car.set_euler_angles({0, std::atan2(to.x, to.z) * kRadToDeg, 0});
    model.body->add<AIcar_randomcolor>().car_colors = colours;

    auto& body = car.add<Rigidbody>();
    body.mass = mass;
    body.angular_drag = 0.5f;
    add_car_shell(car);
    auto& controller = add_vehicle_controller(car);
    controller.player_controlled = false;
    give_wheel_models(controller, model);
    controller.mass = mass;
    auto& traffic = car.add<TrafficCar>();
    traffic.lane = lane;
    traffic.next_point = next;
    traffic.cruise_speed_kmh = cruise;
    traffic.body_material = model.paint;
    cars.push_back(&car);
  }
  return cars;
}

}  // namespace dv::city
