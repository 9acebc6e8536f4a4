// The garage room: a lit box away from the city with the display car on a turntable-like floor
// mark, and the garage camera looking at it.
#include "platform/audio.h"
#include "platform/physics.h"
#include "scenes/build_util.h"
#include "scenes/city/garage_build.h"

namespace dv::garage {

namespace {

// The display car stands here in the room; Upgrade_tuning puts it back here at the first frame.
constexpr Vec3 kDisplaySpot{-6.35f, -1.5f, 0.3f};
constexpr float kFloorTop = kDisplaySpot.y;
// Where the tuning puts the display car's body at the neutral suspension. The model's parts are
// moved the other way, so the body at this point shows the car as the model was built.
constexpr Vec3 kBodyPivot{-0.15f, 0.78f, -0.27f};

CarModel build_display_car(Scene& s, Object& room) {
  CarModel car = build_car_model(s, "garage_car", &room, kDisplaySpot);
  for (Object* part : car.body->children())
    part->set_local_position(part->local_position() - kBodyPivot);
  car.body->set_local_position(kBodyPivot);
  for (std::size_t k = 0; k < car.wheel_sets.size(); ++k)
    car.wheel_sets[k]->set_name("garage_group_wheels" + std::to_string(k + 1));
  return car;
}

}  // namespace

Room build_room(Scene& s, const Config& c) {
  Room room;
  Object& root = s.create("Garage_room");
  root.set_position(c.get_vec3("garage", "room.position"));
  room.root = &root;

  auto concrete = make_material("garage_floor", {0.42f, 0.43f, 0.45f, 1});
  auto wall = make_material("garage_wall", {0.78f, 0.76f, 0.72f, 1});
  auto stripe = make_material("garage_stripe", {0.95f, 0.72f, 0.15f, 1});
  auto dark = make_material("garage_dark", {0.16f, 0.17f, 0.2f, 1});
  auto steel = make_material("garage_steel", {0.6f, 0.62f, 0.66f, 1});
  auto lamp = make_material("garage_lamp", {1, 1, 0.95f, 1});
  lamp->unlit = true;
  lamp->emission = {1, 1, 0.9f, 1};

  // Floor, walls and ceiling around the display spot.
  Vec3 o = kDisplaySpot;
  add_shape(s, "garage_floor", &root, box_mesh(), concrete, {o.x, kFloorTop - 0.1f, o.z},
            {16, 0.2f, 16});
  add_shape(s, "garage_floor_mark", &root, cylinder_mesh(), dark, {o.x, kFloorTop + 0.005f, o.z},
            {6, 0.005f, 6});
  add_shape(s, "garage_floor_ring", &root, cylinder_mesh(), stripe, {o.x, kFloorTop + 0.003f, o.z},
            {6.3f, 0.005f, 6.3f});
  add_shape(s, "garage_wall_back", &root, box_mesh(), wall, {o.x, kFloorTop + 3, o.z - 7},
            {16, 6, 0.2f});
  add_shape(s, "garage_wall_left", &root, box_mesh(), wall, {o.x - 8, kFloorTop + 3, o.z},
            {0.2f, 6, 16});
  add_shape(s, "garage_wall_right", &root, box_mesh(), wall, {o.x + 8, kFloorTop + 3, o.z},
            {0.2f, 6, 16});
  add_shape(s, "garage_wall_front", &root, box_mesh(), wall, {o.x, kFloorTop + 3, o.z + 8},
            {16, 6, 0.2f});
  add_shape(s, "garage_ceiling", &root, box_mesh(), dark, {o.x, kFloorTop + 6, o.z},
            {16, 0.2f, 16});
  add_shape(s, "garage_wall_stripe", &root, box_mesh(), stripe,
            {o.x, kFloorTop + 1.0f, o.z - 6.88f}, {16, 0.3f, 0.05f});
  // A roller door on the back wall and a tool board on the left.
  add_shape(s, "garage_door", &root, box_mesh(), steel, {o.x + 2.5f, kFloorTop + 1.8f, o.z - 6.85f},
            {4.5f, 3.6f, 0.08f});
  for (int i = 0; i < 6; ++i)
    add_shape(s, "garage_door_rib" + std::to_string(i), &root, box_mesh(), dark,
              {o.x + 2.5f, kFloorTop + 0.4f + 0.55f * static_cast<float>(i), o.z - 6.8f},
              {4.5f, 0.04f, 0.04f});
  add_shape(s, "garage_tool_board", &root, box_mesh(), dark,
            {o.x - 7.85f, kFloorTop + 2.2f, o.z - 2}, {0.06f, 1.6f, 3.2f});
  add_shape(s, "garage_shelf", &root, box_mesh(), steel, {o.x - 3.5f, kFloorTop + 1.2f, o.z - 6.6f},
            {3, 0.08f, 0.6f});
  for (int i = 0; i < 3; ++i)
    add_shape(s, "garage_tyre_stack" + std::to_string(i), &root, cylinder_mesh(), dark,
              {o.x + 6.5f, kFloorTop + 0.15f + 0.3f * static_cast<float>(i), o.z - 5.5f},
              {0.7f, 0.14f, 0.7f});

  // Lamps: glowing strips and point lights over the car.
  for (int i = 0; i < 3; ++i) {
    float z = o.z - 3 + 3 * static_cast<float>(i);
    add_shape(s, "garage_lamp" + std::to_string(i), &root, box_mesh(), lamp,
              {o.x, kFloorTop + 5.85f, z}, {3, 0.06f, 0.25f});
    Object& l = s.create("garage_light" + std::to_string(i), &root);
    l.set_local_position({o.x, kFloorTop + 5.2f, z});
    auto& light = l.add<Light>();
    light.kind = Light::Kind::point;
    light.color = {1, 0.97f, 0.9f, 1};
    light.intensity = 1.6f;
    light.range = 12;
  }

  // The floor under the display car holds it when it hops.
  Object& floor_body = s.create("garage_floor_collider", &root);
  floor_body.set_local_position({o.x, kFloorTop - 0.1f, o.z});
  floor_body.add<BoxCollider>().size = {16, 0.2f, 16};

  // The display car. It hops on every change (the tuning lifts it) and falls back onto the floor.
  room.display_car = build_display_car(s, root);
  auto& rb = room.display_car.root->add<Rigidbody>();
  rb.mass = 1200;
  rb.angular_drag = 5;
  auto& box = room.display_car.root->add<BoxCollider>();
  box.center = {0, 0.55f, 0};
  box.size = {1.8f, 1.1f, 4.2f};

  // The garage camera: a three-quarter view of the car, from the front right.
  Object& cam = s.create("garage_camera", &root);
  cam.set_local_position(o + Vec3{4.2f, 1.55f, 4.9f});
  cam.look_at(root.transform_point(o + Vec3{-0.6f, 0.55f, 0}));
  auto& camera = cam.add<Camera>();
  camera.field_of_view = 50;
  camera.near_clip = 0.1f;
  camera.far_clip = 60;
  camera.background = {0.08f, 0.09f, 0.11f, 1};
  // The game camera's listener is off while the garage is open.
  cam.add<AudioListener>();
  room.camera = &cam;
  return room;
}

}  // namespace dv::garage
