// Small world pieces of the city: a cafe with a door in and a door out, the no-exit volumes,
// the main camera's culling distances, a marker over the car and the fade from black at start.
#include <cmath>
#include <string>

#include "game/play/shared_state.h"
#include "game/play/world/car_noexit_collider_controll.h"
#include "game/play/world/int_teleport_point.h"
#include "game/play/world/layer_distance.h"
#include "game/play/world/spin_and_timers.h"
#include "platform/physics.h"
#include "scenes/build_util.h"
#include "scenes/city/city_parts.h"

namespace dv {

namespace {

constexpr const char* kFile = "world";

Vec3 v3(const Config& c, const std::string& key) { return c.get_vec3(kFile, key); }

// A solid block: drawn, and stood on or bumped into.
Object& block(Scene& s, const std::string& name, Object* parent, Vec3 world_center, Vec3 size,
              const std::shared_ptr<Material>& m, int layer) {
  Object& o = add_shape(s, name, parent, box_mesh(), m, {}, size);
  o.set_position(world_center);
  o.set_layer(layer);
  o.add<BoxCollider>();
  return o;
}

Object& trigger_box(Scene& s, const std::string& name, Vec3 center, Vec3 size) {
  Object& o = s.create(name);
  o.set_position(center);
  auto& box = o.add<BoxCollider>();
  box.size = size;
  box.set_trigger(true);
  return o;
}

Object& arrival_point(Scene& s, const std::string& name, Vec3 position, float heading) {
  Object& o = s.create(name);
  o.set_position(position);
  o.set_euler_angles({0, heading, 0});
  return o;
}

// The cafe's front in the park: a solid block with a door and a sign on the wall that faces
// the door's trigger.
void cafe_front(Scene& s, const Config& c) {
  const Vec3 ground = v3(c, "cafe.front_center"), size = v3(c, "cafe.front_size");
  block(s, "Cafe_front", nullptr, ground + Vec3{0, size.y / 2, 0}, size,
        make_material("cafe_front", c.get_color(kFile, "cafe.front_color")), 0);
  const Vec3 door = v3(c, "cafe.door_in_center"), door_size = v3(c, "cafe.door_size");
  const float dx = door.x - ground.x, dz = door.z - ground.z;
  const bool x_face = std::abs(dx) / size.x > std::abs(dz) / size.z;
  // Just proud of the wall, in the door's plane.
  auto on_wall = [&](float out, float y) {
    return x_face ? Vec3{ground.x + std::copysign(size.x / 2 + out, dx), y, door.z}
                  : Vec3{door.x, y, ground.z + std::copysign(size.z / 2 + out, dz)};
  };
  auto flat = [&](float width, float height) {
    return x_face ? Vec3{0.06f, height, width} : Vec3{width, height, 0.06f};
  };
  const float door_width = x_face ? door_size.z : door_size.x;
  add_shape(s, "Cafe_front_door", nullptr, box_mesh(),
            make_material("cafe_door", {0.18f, 0.12f, 0.1f, 1}),
            on_wall(0.03f, ground.y + door_size.y / 2), flat(door_width, door_size.y));
  auto sign = make_material("cafe_sign", c.get_color(kFile, "cafe.sign_color"));
  sign->unlit = true;
  add_shape(s, "Cafe_front_sign", nullptr, box_mesh(), sign,
            on_wall(0.08f, ground.y + size.y - 0.7f), flat(door_width * 2.5f, 0.6f));
}

// The room high above the park, on the interior layer.
Object& cafe_room(Scene& s, const Config& c) {
  const int layer = c.get_int(kFile, "cafe.layer");
  const Vec3 floor = v3(c, "cafe.room_center"), size = v3(c, "cafe.room_size");
  Object& room = s.create("Interior_cafe");
  room.set_position(floor);
  room.set_layer(layer);
  auto floor_m = make_material("cafe_floor", c.get_color(kFile, "cafe.room_floor_color"));
  auto wall_m = make_material("cafe_wall", c.get_color(kFile, "cafe.room_wall_color"));
  auto wood = make_material("cafe_furniture", c.get_color(kFile, "cafe.furniture_color"));
  const float t = 0.3f, hx = size.x / 2, hz = size.z / 2;
  struct Piece {
    const char* name;
    Vec3 offset, size;
    const std::shared_ptr<Material>* m;
  };
  const Piece pieces[] = {
      {"cafe_floor", {0, -t / 2, 0}, {size.x, t, size.z}, &floor_m},
      {"cafe_ceiling", {0, size.y + t / 2, 0}, {size.x, t, size.z}, &wall_m},
      {"cafe_wall_north", {0, size.y / 2, hz + t / 2}, {size.x, size.y, t}, &wall_m},
      {"cafe_wall_south", {0, size.y / 2, -hz - t / 2}, {size.x, size.y, t}, &wall_m},
      {"cafe_wall_west", {-hx - t / 2, size.y / 2, 0}, {t, size.y, size.z}, &wall_m},
      {"cafe_wall_east", {hx + t / 2, size.y / 2, 0}, {t, size.y, size.z}, &wall_m},
      {"cafe_counter", {-hx + 1.5f, 0.55f, 0}, {1.0f, 1.1f, size.z * 0.6f}, &wood},
      {"cafe_table_1", {-1.5f, 0.4f, -hz + 2.5f}, {1.2f, 0.8f, 1.2f}, &wood},
      {"cafe_table_2", {1.5f, 0.4f, -hz + 2.5f}, {1.2f, 0.8f, 1.2f}, &wood},
      {"cafe_table_3", {0, 0.4f, hz - 2.5f}, {1.2f, 0.8f, 1.2f}, &wood},
  };
  for (const auto& p : pieces) block(s, p.name, &room, floor + p.offset, p.size, *p.m, layer);
  const Vec3 door = v3(c, "cafe.door_out_center"), door_size = v3(c, "cafe.door_out_size");
  Object& exit_door = add_shape(s, "cafe_exit_door", &room, box_mesh(),
                                make_material("cafe_exit", {0.2f, 0.5f, 0.3f, 1}), {},
                                {0.06f, door_size.y, door_size.z});
  exit_door.set_position({floor.x + hx - 0.04f, floor.y + door_size.y / 2, door.z});
  exit_door.set_layer(layer);
  return room;
}

// The room's lights: built in world space, then made part of the room at the first frame.
Object& cafe_lights(Scene& s, const Config& c) {
  Object& lights = s.create("Int_lights_cafe");
  lights.set_position(v3(c, "cafe.room_center") + Vec3{0, v3(c, "cafe.room_size").y - 1, 0});
  int n = 0;
  for (const Vec3& p : c.get_vec3s(kFile, "cafe.lights")) {
    Object& bulb = s.create("Int_light_cafe_" + std::to_string(++n), &lights);
    bulb.set_position(p);
    auto& light = bulb.add<Light>();
    light.color = c.get_color(kFile, "cafe.light_color");
    light.range = c.get_float(kFile, "cafe.light_range");
  }
  lights.add<Parent_to_SceneObject>().Parent_name = "Interior_cafe";
  return lights;
}

Object& spinning_marker(Scene& s, const std::string& name, Object* parent, Vec3 local_position,
                        float spin, Color color, std::shared_ptr<const MeshData> mesh, Vec3 size) {
  Object& marker = s.create(name, parent);
  marker.set_local_position(local_position);
  marker.add<Miss_check_rotate>().spin_speed = spin;
  auto m = make_material(name, color);
  m->unlit = true;
  // Tilted inside the spinning object, which keeps only its turn about y.
  Object& shape = add_shape(s, name + "_shape", &marker, mesh, m, {}, size);
  shape.set_local_euler_angles({0, 0, 45});
  return marker;
}

void cafe(Scene& s, const Config& c, CityParts& parts) {
  cafe_front(s, c);
  cafe_room(s, c);
  Object& lights = cafe_lights(s, c);
  Object* garage = parts.garage ? parts.garage : s.find(kGarageObjectName);

  Object& inside = arrival_point(s, "Int_arrival_cafe", v3(c, "cafe.arrival_room"),
                                 c.get_float(kFile, "cafe.arrival_room_heading"));
  Object& outside = arrival_point(s, "Int_arrival_city_cafe", v3(c, "cafe.arrival_city"),
                                  c.get_float(kFile, "cafe.arrival_city_heading"));
  struct Door {
    const char* name;
    const char* center_key;
    const char* size_key;
    bool to_int;
    Object* arrival;
  };
  const Door doors[] = {
      {"Int_door_in_cafe", "cafe.door_in_center", "cafe.door_size", true, &inside},
      {"Int_door_out_cafe", "cafe.door_out_center", "cafe.door_out_size", false, &outside}};
  for (const auto& d : doors) {
    Object& o = trigger_box(s, d.name, v3(c, d.center_key), v3(c, d.size_key));
    auto& door = o.add<Int_teleport_point>();
    door.teleport_to_int = d.to_int;
    door.teleport_to_city = !d.to_int;
    door.game_controller_object = parts.game_controller;
    door.garage_controller_object = garage;
    door.int_lights = &lights;
    door.teleport_point = d.arrival;
  }
  spinning_marker(
      s, "Int_marker_cafe", nullptr,
      v3(c, "cafe.door_in_center") + Vec3{0, c.get_float(kFile, "cafe.marker_height"), 0},
      c.get_float(kFile, "cafe.marker_spin"), c.get_color(kFile, "cafe.sign_color"), box_mesh(),
      {0.45f, 0.45f, 0.12f});
}

void no_exit_volumes(Scene& s, const Config& c) {
  const auto centers = c.get_vec3s(kFile, "noexit.centers");
  const auto sizes = c.get_vec3s(kFile, "noexit.sizes");
  if (centers.size() != sizes.size())
    throw ConfigError("world.toml: noexit.centers and noexit.sizes differ in length");
  for (std::size_t i = 0; i < centers.size(); ++i)
    trigger_box(s, "Car_noexit_collider_" + std::to_string(i + 1), centers[i], sizes[i])
        .add<Car_noexit_collider_controll>();
}

void camera_distances(const Config& c, CityParts& parts) {
  if (!parts.main_camera) return;
  const auto d = c.get_floats(kFile, "camera.layer_distances");
  auto& layers = parts.main_camera->add<Layer_Distance>();
  if (d.size() != layers.distances.size())
    throw ConfigError(
        "world.toml: camera.layer_distances needs one distance for each of the 32 layers");
  std::copy(d.begin(), d.end(), layers.distances.begin());
}

void car_marker(Scene& s, const Config& c, CityParts& parts) {
  if (!parts.car.root) return;
  Object& marker = spinning_marker(
      s, "car_marker", parts.car.root, {0, c.get_float(kFile, "car_marker.height"), 0},
      c.get_float(kFile, "car_marker.spin"), c.get_color(kFile, "car_marker.color"), box_mesh(),
      {0.5f, 0.5f, 0.12f});
  marker.add<DestroyTimeObject>().destroy_time = c.get_float(kFile, "car_marker.seconds");
}

void fade_from_black(Scene& s) {
  Object& canvas = add_canvas(s, "UI_blackout", 100);
  Image& black =
      add_image(s, "blackout_display", &canvas, {0, 0}, {kUiWidth, kUiHeight}, {0, 0, 0, 1});
  black.object().add<blackout_display>();
}

}  // namespace

void build_city_small_world(Scene& s, const Config& c, CityParts& parts) {
  cafe(s, c, parts);
  no_exit_volumes(s, c);
  camera_distances(c, parts);
  car_marker(s, c, parts);
  fade_from_black(s);
}

}  // namespace dv
