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
#include "platform/scene_names.h"
#include "scenes/build_util.h"
#include "scenes/city/city_build.h"
#include "scenes/placement.h"

namespace dv {

namespace {

using namespace ranges;

// Builds the city's smaller set pieces from the "world" config. The four steps under
// build_city_small_world take nothing from one another; the camera and car steps do nothing when
// their part is null. The cafe step reads the whole placement list first, then builds each entry
// through the builder its kind selects. The cafe's front and room look up their doors in that
// list, so those doors may come later in it, while a door looks up its arrival point and lights in
// the scene, so both must be built before it.
constexpr const char* kFile = "world";

// A solid block: drawn, and stood on or bumped into.
Object& block(Scene& s, const std::string& name, Object* parent, Vec3 world_center, Vec3 size,
              const std::shared_ptr<Material>& m, int layer) {
  Object& o = add_shape(s, name, parent, box_mesh(), m, {}, size);
  // Set in world space after parenting, so callers pass a world centre even when the parent stands
  // elsewhere.
  o.set_position(world_center);
  o.set_layer(layer);
  o.add<BoxCollider>();
  return o;
}

// The size goes on the collider, not the object, and no shape is added, so the volume is
// invisible.
Object& trigger_box(Scene& s, const std::string& name, Object* parent, Vec3 size) {
  Object& o = s.create(name, parent);
  auto& box = o.add<BoxCollider>();
  box.size = size;
  box.set_trigger(true);
  return o;
}

// Returns the outer, spinning object, so a caller can move it or give it a lifetime without
// disturbing the tilt of the shape inside.
Object& spinning_marker(Scene& s, const std::string& name, Object* parent, float spin, Color color,
                        std::shared_ptr<const MeshData> mesh, Vec3 size) {
  Object& marker = s.create(name, parent);
  marker.add<Miss_check_rotate>().spin_speed = spin;
  auto m = make_material(name, color);
  m->unlit = true;
  // Tilted inside the spinning object, which keeps only its turn about y.
  Object& shape = add_shape(s, name + "_shape", &marker, mesh, m, {}, size);
  shape.set_local_euler_angles({0, 0, 45});
  return marker;
}

// The cafe's front in the park: a solid block, with a door and a sign on the wall that faces
// the door's trigger.
Object& cafe_front(Scene& s, const Config& c, const Placement& p, const Placement& door_in) {
  const Vec3 size = p.scale;
  // The placement gives the block's centre, while the door and sign are measured from its base: a
  // block 4 high centred at y 2 has its ground at y 0.
  const Vec3 ground = p.position - Vec3{0, size.y / 2, 0};
  Object& front =
      add_shape(s, p.name, nullptr, box_mesh(),
                make_material("cafe_front", c.get_color(kFile, "cafe.front_color")), {}, size);
  front.add<BoxCollider>();
  const Vec3 door = door_in.position, door_size = door_in.vec3("size", kSize);
  const float dx = door.x - ground.x, dz = door.z - ground.z;
  // Offsets are compared as shares of the block's size, so a long wall doesn't win just by being
  // long. With a front 10 by 4 and a door at dx 3, dz 2.5, the shares are 0.3 and 0.625, so the
  // door is on a z face although dx is larger. A tie also goes to the z face.
  const bool x_face = std::abs(dx) / size.x > std::abs(dz) / size.z;
  // Just proud of the wall, in the door's plane.
  auto on_wall = [&](float out, float y) {
    // copysign picks the wall on the door's side: with the centre at x 20, a width of 10, dx -6
    // and out 0.03, x becomes 20 - 5.03 = 14.97. Along the wall the door's own coordinate is kept.
    return x_face ? Vec3{ground.x + std::copysign(size.x / 2 + out, dx), y, door.z}
                  : Vec3{door.x, y, ground.z + std::copysign(size.z / 2 + out, dz)};
  };
  auto flat = [&](float width, float height) {
    return x_face ? Vec3{0.06f, height, width} : Vec3{width, height, 0.06f};
  };
  // The trigger's extent along the wall; its other horizontal size is depth and doesn't affect the
  // drawn door.
  const float door_width = x_face ? door_size.z : door_size.x;
  // Centred 0.03 out and 0.06 thick, the panel starts at the wall's surface and stands 0.06 proud.
  // It has no parent, like the sign, so moving the front later would leave both behind.
  add_shape(s, "Cafe_front_door", nullptr, box_mesh(),
            make_material("cafe_door", {0.18f, 0.12f, 0.1f, 1}),
            on_wall(0.03f, ground.y + door_size.y / 2), flat(door_width, door_size.y));
  auto sign = make_material("cafe_sign", c.get_color(kFile, "cafe.sign_color"));
  sign->unlit = true;
  // The centre is 0.7 below the top and the sign is 0.6 high, so its upper edge sits 0.4 below the
  // roof line.
  add_shape(s, "Cafe_front_sign", nullptr, box_mesh(), sign,
            on_wall(0.08f, ground.y + size.y - 0.7f), flat(door_width * 2.5f, 0.6f));
  return front;
}

// The room high above the park, on the interior layer: its floor, ceiling and walls round the
// centre of its floor, and the way out on the wall of its door out.
Object& cafe_room(Scene& s, const Config& c, const Placement& p, const Placement& door_out) {
  const int layer = c.get_int(kFile, "cafe.layer", kLayer);
  // The position is the centre of the floor's walking surface, and the size is the clear space
  // inside the walls.
  const Vec3 floor = p.position, size = p.vec3("size", kSize);
  Object& room = s.create(p.name);
  room.set_position(floor);
  room.set_layer(layer);
  auto floor_m = make_material("cafe_floor", c.get_color(kFile, "cafe.room_floor_color"));
  auto wall_m = make_material("cafe_wall", c.get_color(kFile, "cafe.room_wall_color"));
  const float t = 0.3f, hx = size.x / 2, hz = size.z / 2;
  struct Piece {
    const char* name;
    Vec3 offset, size;
    const std::shared_ptr<Material>* m;
  };
  // Each slab is pushed out by half its thickness, so the inner space keeps exactly the configured
  // size. In a room 8 wide, the east wall is centred at 4.15 and spans 4.0 to 4.3.
  const Piece pieces[] = {
      {"cafe_floor", {0, -t / 2, 0}, {size.x, t, size.z}, &floor_m},
      {"cafe_ceiling", {0, size.y + t / 2, 0}, {size.x, t, size.z}, &wall_m},
      {"cafe_wall_north", {0, size.y / 2, hz + t / 2}, {size.x, size.y, t}, &wall_m},
      {"cafe_wall_south", {0, size.y / 2, -hz - t / 2}, {size.x, size.y, t}, &wall_m},
      {"cafe_wall_west", {-hx - t / 2, size.y / 2, 0}, {t, size.y, size.z}, &wall_m},
      {"cafe_wall_east", {hx + t / 2, size.y / 2, 0}, {t, size.y, size.z}, &wall_m},
  };
  for (const auto& piece : pieces)
    block(s, piece.name, &room, floor + piece.offset, piece.size, *piece.m, layer);
  const Vec3 door = door_out.position, door_size = door_out.vec3("size", kSize);
  Object& exit_door = add_shape(s, "cafe_exit_door", &room, box_mesh(),
                                make_material("cafe_exit", {0.2f, 0.5f, 0.3f, 1}), {},
                                {0.06f, door_size.y, door_size.z});
  // The panel goes on the east wall whatever the door's x is; only its z and size are used, so the
  // door out must be placed by that wall. At 0.04 in and 0.06 thick, it leaves a 0.01 gap to the
  // wall, which keeps the two faces from coinciding and flickering.
  exit_door.set_position({floor.x + hx - 0.04f, floor.y + door_size.y / 2, door.z});
  exit_door.set_layer(layer);
  return room;
}

void cafe_and_world(Scene& s, const Config& c, CityParts& parts) {
  const auto places = read_placements(c, kFile, "places", city::city_space(c), {0, 1000});
  auto named = [&](const char* name) -> const Placement& {
    return placement_named(places, name, kFile, "places");
  };
  Object* garage = parts.garage ? parts.garage : s.find(names::kGarage);
  // The same key that cafe_room reads, so the furniture lands on the room's layer.
  const int layer = c.get_int(kFile, "cafe.layer", kLayer);
  auto wood = make_material("cafe_furniture", c.get_color(kFile, "cafe.furniture_color"));
  const Color light_color = c.get_color(kFile, "cafe.light_color");
  const float light_range = c.get_float(kFile, "cafe.light_range", {0.1, 1000});

  // The builders capture this function's locals by reference, so the table must not outlive the
  // call.
  const PlaceKinds kinds{
      {"point", make_point},
      {"cafe_front",
       [&](Scene& sc, const Placement& p, Object*) -> Object& {
         return cafe_front(sc, c, p, named("Int_door_in_cafe"));
       }},
      {"cafe_room",
       [&](Scene& sc, const Placement& p, Object*) -> Object& {
         return cafe_room(sc, c, p, named("Int_door_out_cafe"));
       }},
      // Tables and counters: solid, on the room's layer.
      {"furniture",
       [&](Scene& sc, const Placement& p, Object* parent) -> Object& {
         Object& o = add_shape(sc, p.name, parent, box_mesh(), wood, {}, p.scale);
         o.set_layer(layer);
         o.add<BoxCollider>();
         return o;
       }},
      // The room's lights: built beside it, then made part of it at the first frame.
      {"lights",
       [&](Scene& sc, const Placement& p, Object* parent) -> Object& {
         Object& o = sc.create(p.name, parent);
         // The room is stored by name and isn't looked up here, so a wrong name passes this point
         // unnoticed.
         o.add<Parent_to_SceneObject>().Parent_name = p.text("room");
         return o;
       }},
      {"light",
       [&](Scene& sc, const Placement& p, Object* parent) -> Object& {
         Object& o = sc.create(p.name, parent);
         auto& light = o.add<Light>();
         light.color = light_color;
         light.range = light_range;
         return o;
       }},
      // A door's trigger takes the player to its arrival point, into the interior or out of it.
      {"door",
       [&](Scene& sc, const Placement& p, Object* parent) -> Object& {
         Object& o = trigger_box(sc, p.name, parent, p.vec3("size", kSize));
         Object* arrival = sc.find(p.text("arrival"));
         if (!arrival) Config::fail(kFile, p.key("arrival"), "no such object is placed before it");
         Object* lights = sc.find(p.text("lights"));
         if (!lights) Config::fail(kFile, p.key("lights"), "no such object is placed before it");
         auto& door = o.add<Int_teleport_point>();
         // One config flag sets both directions, so a door is never both or neither.
         door.teleport_to_int = p.flag("into_interior");
         door.teleport_to_city = !door.teleport_to_int;
         door.game_controller_object = parts.game_controller;
         door.garage_controller_object = garage;
         door.int_lights = lights;
         door.teleport_point = arrival;
         return o;
       }},
      {"marker",
       [&](Scene& sc, const Placement& p, Object* parent) -> Object& {
         return spinning_marker(sc, p.name, parent, p.number("spin", {-3600, 3600}),
                                p.color("color"), box_mesh(), p.vec3("size", kSize));
       }},
      // Where the player may not get out of the car.
      {"noexit",
       [&](Scene& sc, const Placement& p, Object* parent) -> Object& {
         Object& o = trigger_box(sc, p.name, parent, p.vec3("size", kSize));
         o.add<Car_noexit_collider_controll>();
         return o;
       }},
  };
  // Runs in list order, which the doors' lookups in the scene depend on.
  for (const Placement& p : places) build_placement(s, p, kinds);
}

void camera_distances(const Config& c, CityParts& parts) {
  if (!parts.main_camera) return;
  auto& layers = parts.main_camera->add<Layer_Distance>();
  // The least and greatest counts are both the array's size, so the config must give one distance
  // per slot and the copy below fills the array exactly.
  const auto d = c.get_floats(kFile, "camera.layer_distances", {0, 100'000},
                              {layers.distances.size(), layers.distances.size()});
  std::copy(d.begin(), d.end(), layers.distances.begin());
}

void car_marker(Scene& s, const Config& c, CityParts& parts) {
  if (!parts.car.root) return;
  Object& marker = spinning_marker(
      s, "car_marker", parts.car.root, c.get_float(kFile, "car_marker.spin", {-3600, 3600}),
      c.get_color(kFile, "car_marker.color"), box_mesh(), {0.5f, 0.5f, 0.12f});
  // Local to the car, so the height is measured from the car's origin and the marker travels with
  // it.
  marker.set_local_position({0, c.get_float(kFile, "car_marker.height", {0, 100}), 0});
  marker.add<DestroyTimeObject>().destroy_time = c.get_float(kFile, "car_marker.seconds", kSeconds);
}

void fade_from_black(Scene& s) {
  Object& canvas = add_canvas(s, "UI_blackout", 100);
  // Starts opaque and covers the whole UI area; the fading is left to the behaviour added to the
  // image's own object.
  Image& black =
      add_image(s, "blackout_display", &canvas, {0, 0}, {kUiWidth, kUiHeight}, {0, 0, 0, 1});
  black.object().add<blackout_display>();
}

}  // namespace

void build_city_small_world(Scene& s, const Config& c, CityParts& parts) {
  cafe_and_world(s, c, parts);
  camera_distances(c, parts);
  car_marker(s, c, parts);
  fade_from_black(s);
}

}  // namespace dv
