// The garage room: a lit box away from the city with the display car on a turntable-like floor
// mark, and the garage camera looking at it. Where each piece stands is the placement list
// "room.places" of garage.toml; the shapes, materials and the display car are made here.
#include <map>

#include "game/garage/upgrade_tuning_tables.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "scenes/build_util.h"
#include "scenes/city/garage_build.h"
#include "scenes/placement.h"

namespace dv::garage {

namespace {

using namespace ranges;

// Where the tuning puts the display car's body at the neutral suspension. The model's parts are
// moved the other way, so the body at this point shows the car as the model was built.
constexpr Vec3 kBodyPivot = tuning_tables::kSuspensions[0].body_position;

CarModel build_display_car(Scene& s, const Placement& p, Object& room) {
  CarModel car = build_car_model(s, p.name, &room, p.position);
  for (Object* part : car.body->children())
    part->set_local_position(part->local_position() - kBodyPivot);
  car.body->set_local_position(kBodyPivot);
  for (std::size_t k = 0; k < car.wheel_sets.size(); ++k)
    car.wheel_sets[k]->set_name("garage_group_wheels" + std::to_string(k + 1));
  return car;
}

std::shared_ptr<const MeshData> mesh_named(const Placement& p) {
  const std::string name = p.text("mesh");
  if (name == "box") return box_mesh();
  if (name == "cylinder") return cylinder_mesh();
  if (name == "sphere") return sphere_mesh();
  Config::fail(p.file(), p.key("mesh"), "\"" + name + "\" is not one of: box, cylinder, sphere");
}

}  // namespace

Room build_room(Scene& s, const Config& c) {
  Room room;
  std::map<std::string, std::shared_ptr<Material>, std::less<>> materials{
      {"garage_floor", make_material("garage_floor", {0.42f, 0.43f, 0.45f, 1})},
      {"garage_wall", make_material("garage_wall", {0.78f, 0.76f, 0.72f, 1})},
      {"garage_stripe", make_material("garage_stripe", {0.95f, 0.72f, 0.15f, 1})},
      {"garage_dark", make_material("garage_dark", {0.16f, 0.17f, 0.2f, 1})},
      {"garage_steel", make_material("garage_steel", {0.6f, 0.62f, 0.66f, 1})},
      {"garage_lamp", make_material("garage_lamp", {1, 1, 0.95f, 1})},
  };
  materials["garage_floor"]->surface = Surface::paving;
  materials["garage_wall"]->surface = Surface::wall;
  auto& lamp = materials["garage_lamp"];
  lamp->unlit = true;
  lamp->emission = {1, 1, 0.9f, 1};

  const PlaceKinds kinds{
      {"room",
       [&](Scene& sc, const Placement& p, Object* parent) -> Object& {
         room.root = &sc.create(p.name, parent);
         return *room.root;
       }},
      {"shape",
       [&](Scene& sc, const Placement& p, Object* parent) -> Object& {
         const std::string m = p.text("material");
         auto it = materials.find(m);
         if (it == materials.end())
           Config::fail(p.file(), p.key("material"), "\"" + m + "\" is not a material of the room");
         Object& o = add_shape(sc, p.name, parent, mesh_named(p), it->second, p.position, p.scale);
         // The ceiling lets the sun in: the room is lit as by a skylight, and the display car
         // casts its shadow on the floor.
         if (p.has("cast_shadows")) o.get<MeshRenderer>()->cast_shadows = p.flag("cast_shadows");
         return o;
       }},
      {"light",
       [&](Scene& sc, const Placement& p, Object* parent) -> Object& {
         Object& o = sc.create(p.name, parent);
         auto& light = o.add<Light>();
         light.kind = Light::Kind::point;
         light.color = p.color("color");
         light.intensity = p.number("intensity", {0, 100});
         light.range = p.number("range", {0.1, 1000});
         return o;
       }},
      {"collider",
       [&](Scene& sc, const Placement& p, Object* parent) -> Object& {
         Object& o = sc.create(p.name, parent);
         o.add<BoxCollider>().size = p.vec3("size", kSize);
         return o;
       }},
      // It hops on every change (the tuning lifts it) and falls back onto the floor.
      {"display_car",
       [&](Scene& sc, const Placement& p, Object* parent) -> Object& {
         if (!parent) Config::fail(p.file(), p.key("parent"), "the display car stands in the room");
         room.display_car = build_display_car(sc, p, *parent);
         auto& rb = room.display_car.root->add<Rigidbody>();
         rb.mass = 1200;
         rb.angular_drag = 5;
         auto& box = room.display_car.root->add<BoxCollider>();
         box.center = {0, 0.55f, 0};
         box.size = {1.8f, 1.1f, 4.2f};
         return *room.display_car.root;
       }},
      {"camera",
       [&](Scene& sc, const Placement& p, Object* parent) -> Object& {
         Object& cam = sc.create(p.name, parent);
         cam.set_local_position(p.position);
         const Vec3 target = p.vec3("look_at", kLocal);
         cam.look_at(parent ? parent->transform_point(target) : target);
         auto& camera = cam.add<Camera>();
         camera.field_of_view = 50;
         camera.near_clip = 0.1f;
         camera.far_clip = 60;
         camera.background = {0.08f, 0.09f, 0.11f, 1};
         // The game camera's listener is off while the garage is open.
         cam.add<AudioListener>();
         room.camera = &cam;
         return cam;
       }},
  };
  build_placements(s, c, "garage", "room.places", kWorld, {1, 1000}, kinds);
  if (!room.root || !room.display_car.root || !room.camera)
    Config::fail("garage", "room.places", "the room needs its room, display car and camera");
  return room;
}

}  // namespace dv::garage
