// The car model: a hatchback of boxes and cylinders with five wheel sets, three spoilers and five
// opening parts, each part on a pivot at its hinge. Space of the car: x right, y up, z forward,
// the origin on the ground between the axles.
//
// A pivot's closed pose is (-90, 0, 0): its local y then points backwards along the car and its
// local z up, so a lid lies along local y from its hinge and a door hangs along local y behind
// its front hinge. The open poses the game turns them to swing them the right way.
#include <string>

#include "scenes/build_util.h"
#include "scenes/city/city_parts.h"

namespace dv {

namespace {

constexpr Vec3 kClosed{-90, 0, 0};

struct WheelLook {
  Color tyre, rim;
  float rim_size;  // of the tyre's diameter
  float width;
};
// Sets 1 to 5: stock steel, sport silver, black, gold, wide chrome.
constexpr WheelLook kWheelLooks[5] = {
    {{0.08f, 0.08f, 0.08f, 1}, {0.55f, 0.55f, 0.58f, 1}, 0.55f, 0.22f},
    {{0.08f, 0.08f, 0.08f, 1}, {0.85f, 0.86f, 0.9f, 1}, 0.7f, 0.24f},
    {{0.06f, 0.06f, 0.06f, 1}, {0.12f, 0.12f, 0.14f, 1}, 0.72f, 0.25f},
    {{0.08f, 0.08f, 0.08f, 1}, {0.9f, 0.72f, 0.2f, 1}, 0.68f, 0.24f},
    {{0.07f, 0.07f, 0.07f, 1}, {0.95f, 0.95f, 1.0f, 1}, 0.78f, 0.3f},
};

struct WheelPlace {
  const char* suffix;
  Vec3 at;
};
constexpr WheelPlace kWheelPlaces[4] = {{"FL", {-0.8f, 0.34f, 1.35f}},
                                        {"FR", {0.8f, 0.34f, 1.35f}},
                                        {"BL", {-0.8f, 0.34f, -1.3f}},
                                        {"BR", {0.8f, 0.34f, -1.3f}}};

constexpr float kWheelDiameter = 0.68f;

// The player's car names its parts as the game's fields do; any other model (the garage's display
// car) prefixes them with its own name, so both can stand in one scene.
constexpr std::string_view kPlayerCar = "main_game_car";
std::string part_name(const std::string& car, const char* part) {
  return car == kPlayerCar ? std::string(part) : car + "_" + part;
}

// A pivot at a hinge with its panel laid along local y (or -y) from it.
Object& hinged(Scene& s, const std::string& name, Object& body, Vec3 hinge,
               const std::shared_ptr<Material>& m, Vec3 panel_centre, Vec3 panel_size) {
  Object& pivot = s.create(name, &body);
  pivot.set_local_position(hinge);
  pivot.set_local_euler_angles(kClosed);
  add_shape(s, name + "_panel", &pivot, box_mesh(), m, panel_centre, panel_size);
  return pivot;
}

}  // namespace

CarModel build_car_model(Scene& s, std::string name, Object* parent, Vec3 local_position) {
  CarModel car;
  car.paint = make_material(name + "_paint", {0.8f, 0.1f, 0.1f, 1});
  car.glass = make_material(name + "_glass", {0.15f, 0.2f, 0.25f, 0.55f}, true);
  auto trim = make_material(name + "_trim", {0.1f, 0.1f, 0.11f, 1});
  auto lamp = make_material(name + "_lamp", {1, 0.97f, 0.85f, 1});
  auto tail = make_material(name + "_taillamp", {0.8f, 0.05f, 0.05f, 1});
  lamp->emission = {0.6f, 0.6f, 0.5f, 1};

  Object& root = s.create(name, parent);
  root.set_local_position(local_position);
  car.root = &root;
  Object& body = s.create(name + "_body", &root);
  car.body = &body;

  // The shell: sills and sides, the cabin, the roof; the lids and doors are separate parts.
  add_shape(s, name + "_floor", &body, box_mesh(), car.paint, {0, 0.42f, 0}, {1.76f, 0.16f, 4.1f});
  add_shape(s, name + "_front", &body, box_mesh(), car.paint, {0, 0.66f, 1.55f}, {1.76f, 0.5f, 1.0f});
  add_shape(s, name + "_rear", &body, box_mesh(), car.paint, {0, 0.66f, -1.62f}, {1.76f, 0.5f, 0.86f});
  add_shape(s, name + "_FL_door", &body, box_mesh(), car.paint, {-0.89f, 0.68f, 0.45f},
            {0.06f, 0.55f, 1.0f});
  add_shape(s, name + "_pillar_front_left", &body, box_mesh(), car.paint, {-0.82f, 1.2f, 0.9f},
            {0.08f, 0.5f, 0.08f});
  add_shape(s, name + "_pillar_front_right", &body, box_mesh(), car.paint, {0.82f, 1.2f, 0.9f},
            {0.08f, 0.5f, 0.08f});
  add_shape(s, name + "_pillar_rear_left", &body, box_mesh(), car.paint, {-0.82f, 1.2f, -1.15f},
            {0.08f, 0.5f, 0.08f});
  add_shape(s, name + "_pillar_rear_right", &body, box_mesh(), car.paint, {0.82f, 1.2f, -1.15f},
            {0.08f, 0.5f, 0.08f});
  add_shape(s, name + "_roof", &body, box_mesh(), car.paint, {0, 1.46f, -0.12f}, {1.66f, 0.06f, 2.1f});
  add_shape(s, name + "_seats", &body, box_mesh(), trim, {0, 0.75f, -0.2f}, {1.5f, 0.4f, 1.6f});
  add_shape(s, name + "_side_glass_left", &body, box_mesh(), car.glass, {-0.84f, 1.2f, -0.12f},
            {0.03f, 0.46f, 1.96f});
  add_shape(s, name + "_side_glass_right", &body, box_mesh(), car.glass, {0.84f, 1.2f, -0.12f},
            {0.03f, 0.46f, 1.96f});
  add_shape(s, name + "_rear_glass", &body, box_mesh(), car.glass, {0, 1.2f, -1.17f},
            {1.62f, 0.46f, 0.03f});
  Object& front_glass = add_shape(s, name + "_front_glass", &body, box_mesh(), car.glass,
                                  {0, 1.17f, 0.98f}, {1.62f, 0.03f, 0.56f});
  // Leaning back from the bonnet's rear edge to the roof's front edge, inside the pillars.
  front_glass.set_local_euler_angles({72, 0, 0});
  car.front_glass = &front_glass;
  for (float x : {-0.62f, 0.62f}) {
    add_shape(s, name + (x < 0 ? "_headlamp_left" : "_headlamp_right"), &body, box_mesh(), lamp,
              {x, 0.72f, 2.06f}, {0.34f, 0.12f, 0.04f});
    add_shape(s, name + (x < 0 ? "_taillamp_left" : "_taillamp_right"), &body, box_mesh(), tail,
              {x, 0.78f, -2.06f}, {0.3f, 0.1f, 0.04f});
  }
  add_shape(s, name + "_bumper_front", &body, box_mesh(), trim, {0, 0.42f, 2.08f}, {1.8f, 0.16f, 0.1f});
  add_shape(s, name + "_bumper_rear", &body, box_mesh(), trim, {0, 0.42f, -2.08f}, {1.8f, 0.16f, 0.1f});

  // Opening parts. Lids: the boot hinges at the rear window, the bonnet at the windscreen.
  car.car_baggage = &hinged(s, part_name(name, "car_baggage"), body, {0, 0.93f, -1.19f}, car.paint,
                            {0, 0.43f, 0}, {1.7f, 0.86f, 0.05f});
  car.car_bonnet = &hinged(s, part_name(name, "car_bonnet"), body, {0, 0.93f, 0.88f}, car.paint,
                           {0, -0.6f, 0}, {1.7f, 1.2f, 0.05f});
  // Doors hang behind their front hinges; the front-left one is the driver's and stays shut.
  car.car_FR_door = &hinged(s, part_name(name, "car_FR_door"), body, {0.89f, 0.42f, 0.95f}, car.paint,
                            {0, 0.5f, 0.27f}, {0.06f, 1.0f, 0.55f});
  car.car_BR_door = &hinged(s, part_name(name, "car_BR_door"), body, {0.89f, 0.42f, -0.1f}, car.paint,
                            {0, 0.5f, 0.27f}, {0.06f, 1.0f, 0.55f});
  car.car_BL_door = &hinged(s, part_name(name, "car_BL_door"), body, {-0.89f, 0.42f, -0.1f}, car.paint,
                            {0, 0.5f, 0.27f}, {0.06f, 1.0f, 0.55f});

  // Spoilers on the boot lid's rear edge, none fitted at first.
  const Vec3 spoiler_at{0, 1.02f, -1.95f};
  for (int i = 0; i < 3; ++i) {
    Object& sp = s.create(name + "_spoiler" + std::to_string(i + 1), &body);
    sp.set_local_position(spoiler_at);
    const float h = 0.1f + 0.1f * static_cast<float>(i);
    add_shape(s, sp.name() + "_wing", &sp, box_mesh(), i == 2 ? trim : car.paint, {0, h, 0},
              {1.3f + 0.15f * static_cast<float>(i), 0.04f, 0.3f + 0.05f * static_cast<float>(i)});
    for (float x : {-0.45f, 0.45f})
      add_shape(s, sp.name() + (x < 0 ? "_leg_left" : "_leg_right"), &sp, box_mesh(), trim,
                {x, h / 2, 0}, {0.05f, h, 0.12f});
    sp.set_active(false);
    car.spoilers[static_cast<std::size_t>(i)] = &sp;
  }

  // Wheel sets: groups of four, set 1 fitted at first.
  for (int set = 0; set < 5; ++set) {
    const WheelLook& look = kWheelLooks[set];
    auto tyre = make_material(name + "_tyre" + std::to_string(set + 1), look.tyre);
    auto rim = make_material(name + "_rim" + std::to_string(set + 1), look.rim);
    Object& group = s.create(name + "_wheels" + std::to_string(set + 1), &root);
    for (const auto& place : kWheelPlaces) {
      Object& wheel = s.create(group.name() + "_" + place.suffix, &group);
      wheel.set_local_position(place.at);
      wheel.set_local_euler_angles({0, 0, 90});  // the cylinder's axis across the car
      // Beyond 20 m a wheel is a few pixels across: eight sides do.
      far_mesh(add_shape(s, wheel.name() + "_tyre", &wheel, cylinder_mesh(), tyre, {},
                         {kWheelDiameter, look.width / 2, kWheelDiameter}),
               small_cylinder_mesh(), 20);
      const float r = kWheelDiameter * look.rim_size;
      const float side = place.at.x < 0 ? -1.0f : 1.0f;
      // The rim shows on the outer face (the cylinder's y is the car's x after the turn).
      far_mesh(add_shape(s, wheel.name() + "_rim", &wheel, cylinder_mesh(), rim,
                         {0, side * -(look.width / 4 + 0.005f), 0}, {r, 0.01f, r}),
               small_cylinder_mesh(), 20);
    }
    group.set_active(set == 0);
    car.wheel_sets[static_cast<std::size_t>(set)] = &group;
  }
  add_blob_shadow(s, root, {1.4f, 2.75f});
  return car;
}

}  // namespace dv
