// The player's car in the city: the model, its body for physics, the trigger volumes at the
// boot, the bonnet, the three opening doors and the driver's handle, the point beside it where
// the player stands, the vehicle camera's views and its sounds.
#include "game/play/game_control.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/scene_names.h"
#include "scenes/build_util.h"
#include "scenes/city/city_build.h"

namespace dv::city {

namespace {

using namespace ranges;

// The part volumes by GameControl's part order, with their names; where they stand is config.
constexpr const char* kVolumes[5] = {"open_baggage_trigger", "open_bonnet_trigger",
                                     "open_FR_door_trigger", "open_BR_door_trigger",
                                     "open_BL_door_trigger"};

Object& volume(Scene& s, const Placement& p, Object* parent, const std::string& tag) {
  Object& v = s.create(p.name, parent);
  v.set_tag(tag);
  auto& box = v.add<BoxCollider>();
  box.size = p.vec3("size", kSize);
  box.set_trigger(true);
  return v;
}

// A glow on the body at the handle, shown by the car-entry logic while getting in is offered
// there, so the player sees which handle the "drive" button means.
void handle_marker(Scene& s, Object& volume, Vec3 at) {
  constexpr float kBodySide = 0.93f;  // the body's side, from the car's middle
  // `at` is the volume's place on the car: the volume is placed only once it is made.
  const float inward = at.x > 0 ? at.x - kBodySide : at.x + kBodySide;
  static const auto glow = [] {
    auto m = make_material("handle_glow", {1, 0.85f, 0.3f, 0.45f}, true);
    m->unlit = true;
    return m;
  }();
  static const auto core = [] {
    auto m = make_material("handle_core", {1, 0.95f, 0.7f, 1});
    m->unlit = true;
    return m;
  }();
  Object& marker = s.create(std::string(names::kHandleMarker), &volume);
  marker.set_local_position({-inward, 0.1f, 0});
  add_shape(s, "handle_marker_glow", &marker, small_sphere_mesh(), glow, {}, {0.34f, 0.34f, 0.34f});
  add_shape(s, "handle_marker_core", &marker, small_sphere_mesh(), core, {}, {0.12f, 0.12f, 0.12f});
  marker.set_active(false);
}

}  // namespace

void add_car_shell(Object& car) {
  auto& shell = car.add<BoxCollider>();
  shell.center = {0, 0.85f, 0};
  shell.size = {1.78f, 0.9f, 4.2f};
  car.add<NavObstacle>().size = {shell.size.x + 0.1f, shell.size.y, shell.size.z + 0.2f};
}

Car build_car(Scene& s, const Config& c, const Placement& spot) {
  Car car;
  car.model = build_car_model(s, spot.name, nullptr, spot.position);
  Object& root = *car.model.root;
  root.set_tag(std::string(names::kVehicleTag));
  root.set_local_euler_angles(spot.rotation);
  car.model.paint->color = c.get_color(kCityFile, "car.paint");
  car.model.glass->color = c.get_color(kCityFile, "car.glass");

  auto& body = root.add<Rigidbody>();
  body.mass = c.get_float(kCityFile, "car.mass", {100, 100'000});
  body.angular_drag = 0.5f;
  add_car_shell(root);

  // The volumes at the parts, the handle, the point beside the car and the camera's views.
  const PlaceKinds kinds{
      {"part_volume",
       [](Scene& sc, const Placement& p, Object* parent) -> Object& {
         for (std::size_t i = 0; i < 5; ++i)
           if (p.name == kVolumes[i]) return volume(sc, p, parent, GameControl::kParts[i].tag);
         Config::fail(p.file(), p.key("name"),
                      "\"" + p.name + "\" is not a part volume of the car");
       }},
      {"handle_volume",
       [](Scene& sc, const Placement& p, Object* parent) -> Object& {
         Object& v = volume(sc, p, parent, GameControl::kHandleTag);
         handle_marker(sc, v, p.position);
         return v;
       }},
      {"point", make_point},
  };
  auto placed = build_placements(s, c, kCityFile, "car.places", kLocal, {1, 100}, kinds);
  auto need = [&](std::string_view name) {
    auto it = placed.find(std::string(name));
    if (it == placed.end())
      Config::fail(kCityFile, "car.places",
                   std::string("the list places no \"") + std::string(name) + "\"");
    if (it->second->parent() != &root)
      Config::fail(kCityFile, "car.places", std::string(name) + " must stand on main_game_car");
    return it->second;
  };
  for (std::size_t i = 0; i < 5; ++i) car.part_triggers[i] = need(kVolumes[i]);
  car.handle_trigger = need("handle_trigger");
  car.spawn = need(names::kPlayerSpawnNearCar);
  for (int n = 1; placed.count("main_game_car_view" + std::to_string(n)); ++n)
    car.views.push_back(placed["main_game_car_view" + std::to_string(n)]);

  // The horns carry across the city; the doors are heard close by.
  auto positional = [&](AudioSource& a, float max_distance) -> AudioSource& {
    a.spatial_blend = 0.8f;
    a.min_distance = 4;
    a.max_distance = max_distance;
    return a;
  };
  Object& sounds = s.create("main_game_car_sounds", &root);
  sounds.set_local_position({0, 0.8f, 0});
  car.horn = &positional(add_audio(sounds, horn_clip()), 250);
  car.horn_2 = &positional(add_audio(sounds, horn_clip(), true), 250);
  car.open_door = &positional(add_audio(sounds, door_open_clip()), 40);
  car.close_door = &positional(add_audio(sounds, door_close_clip()), 40);
  return car;
}

}  // namespace dv::city
