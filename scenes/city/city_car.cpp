// The player's car in the city: the model, its body for physics, the trigger volumes at the
// boot, the bonnet, the three opening doors and the driver's handle, the point beside it where
// the player stands, the vehicle camera's views and its sounds.
#include "game/play/game_control.h"
#include "platform/physics.h"
#include "scenes/build_util.h"
#include "scenes/city/city_build.h"

namespace dv::city {

namespace {

// The part volumes by GameControl's part order, with their field names and config keys.
struct VolumePlace {
  const char* name;
  const char* key;
  bool end;  // at the boot or the bonnet: wider and deeper
};
constexpr VolumePlace kVolumes[5] = {
    {"open_baggage_trigger", "car.baggage_trigger", true},
    {"open_bonnet_trigger", "car.bonnet_trigger", true},
    {"open_FR_door_trigger", "car.FR_door_trigger", false},
    {"open_BR_door_trigger", "car.BR_door_trigger", false},
    {"open_BL_door_trigger", "car.BL_door_trigger", false},
};

Object& volume(Scene& s, const std::string& name, const std::string& tag, Object& car, Vec3 at,
               Vec3 size) {
  Object& v = s.create(name, &car);
  v.set_tag(tag);
  v.set_local_position(at);
  auto& box = v.add<BoxCollider>();
  box.size = size;
  box.set_trigger(true);
  return v;
}

}  // namespace

Car build_car(Scene& s, const Config& c) {
  Car car;
  car.model = build_car_model(s, "main_game_car", nullptr, c.get_vec3(kCityFile, "car.position"));
  Object& root = *car.model.root;
  root.set_tag("Vehicle");
  root.set_local_euler_angles({0, c.get_float(kCityFile, "car.heading"), 0});
  car.model.paint->color = c.get_color(kCityFile, "car.paint");
  car.model.glass->color = c.get_color(kCityFile, "car.glass");

  auto& body = root.add<Rigidbody>();
  body.mass = c.get_float(kCityFile, "car.mass");
  body.angular_drag = 0.5f;
  auto& shell = root.add<BoxCollider>();
  shell.center = {0, 0.85f, 0};
  shell.size = {1.78f, 0.9f, 4.2f};

  const Vec3 side_size = c.get_vec3(kCityFile, "car.trigger_size");
  const Vec3 end_size = c.get_vec3(kCityFile, "car.end_trigger_size");
  for (std::size_t i = 0; i < 5; ++i) {
    const auto& place = kVolumes[i];
    car.part_triggers[i] = &volume(s, place.name, GameControl::kParts[i].tag, root,
                                   c.get_vec3(kCityFile, place.key), place.end ? end_size : side_size);
  }
  car.handle_trigger = &volume(s, "handle_trigger", GameControl::kHandleTag, root,
                               c.get_vec3(kCityFile, "car.handle_trigger"), side_size);

  Object& spawn = s.create("carpoint_player_spawn", &root);
  spawn.set_local_position(c.get_vec3(kCityFile, "car.player_spawn"));
  car.spawn = &spawn;

  int n = 0;
  for (Vec3 at : c.get_vec3s(kCityFile, "car.views")) {
    Object& view = s.create("main_game_car_view" + std::to_string(++n), &root);
    view.set_local_position(at);
    car.views.push_back(&view);
  }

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
