// The economy's models, made by code: the agent and the dealers, the three homes with the
// dressing they get once bought, the coin, the drops, the pickup effect and its ring.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>

#include "game/city/drop_object.h"
#include "game/city/moneta.h"
#include "game/city/money_ring_destroy.h"
#include "game/play/world/spin_and_timers.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "scenes/build_util.h"
#include "scenes/city/economy_build.h"
#include "scenes/shapes.h"

namespace dv::economy_scene {

namespace {

using namespace ranges;

constexpr Color kDark{0.12f, 0.12f, 0.14f, 1};
constexpr Color kGlass{0.2f, 0.3f, 0.42f, 1};
constexpr Color kDoor{0.3f, 0.2f, 0.13f, 1};

Color rgb(Vec3 v) { return {v.x, v.y, v.z, 1}; }
// The field is read as three parts within kUnit and gets alpha 1, so colours from a placement come
// out opaque.
Color color_at(const Placement& p, std::string_view field) {
  return rgb(p.vec3(field, Range3(kUnit)));
}

// The position is the box's centre and the size its full extents, both in the parent's frame: a
// wall 6.2 high is placed at y = 3.1 to stand on the ground. Nothing made here has a collider; use
// solid() for what must stop the player.
Object& box(Scene& s, const std::string& name, Object* parent, const std::shared_ptr<Material>& m,
            Vec3 at, Vec3 size) {
  return add_shape(s, name, parent, box_mesh(), m, at, size);
}

// A solid box, stood on or bumped into.
Object& solid(Scene& s, const std::string& name, Object* parent, const std::shared_ptr<Material>& m,
              Vec3 at, Vec3 size) {
  Object& o = box(s, name, parent, m, at, size);
  // The collider keeps its default shape and takes its extents from the object's scale, so it fits
  // as long as the mesh is the plain box.
  o.add<BoxCollider>();
  return o;
}

// A point light under a parent.
Object& lamp(Scene& s, const std::string& name, Object* parent, Vec3 at, Color color, float range,
             float intensity = 1) {
  Object& o = s.create(name, parent);
  o.set_local_position(at);
  auto& light = o.add<Light>();
  light.color = color;
  light.range = range;
  light.intensity = intensity;
  return o;
}

// ---- Homes ---------------------------------------------------------------------------------

// The placement's heading must be a quarter turn, so the home's front lines up with the street.
int quarter_turns(const Placement& p) {
  // The heading may be off by up to 0.01 degrees to absorb rounding in the config; x and z tilts
  // have the same tolerance.
  const float heading = p.rotation.y;
  const float q = std::round(heading / 90);
  if (std::fabs(heading - q * 90) > 0.01f || std::fabs(p.rotation.x) > 0.01f ||
      std::fabs(p.rotation.z) > 0.01f)
    Config::fail(p.file(), p.key("rotation"), "a home faces its street: [0, a multiple of 90, 0]");
  // The remainder of a negative number is negative in C++, so 4 is added before the second
  // remainder. A heading of -90 gives q = -1, then -1 + 4 = 3, and 450 gives q = 5, then 1.
  return ((static_cast<int>(q) % 4) + 4) % 4;
}

// The root has to be placed and turned before the builders call transform_point for the door. The
// ground height comes from the caller, because a lot home stands on its lot's ground and not at
// the placement's height.
Object& home_root(Scene& s, const Placement& p, Vec3 ground) {
  Object& root = s.create(p.name);
  root.set_position(ground);
  root.set_local_euler_angles({0, p.rotation.y, 0});
  return root;
}

// What is put under this object stays hidden with it, so the builders can add the dressing freely
// and a single switch shows the lot of it. The number ends up in the object's name, so two homes
// need different numbers.
Object& bought_dressing(Scene& s, Object& root, int number) {
  Object& bought = s.create("purchased_house" + std::to_string(number), &root);
  bought.set_active(false);
  return bought;
}

// Panes that glow warm in the windows of a bought home.
std::shared_ptr<Material> lit_window(const Config& c) {
  return paint("owned_window", rgb(c.get_vec3(kFile, "houses.owned_window_color", Range3(kUnit))),
               true);
}

}  // namespace

// Looks the name up in a table that lives as long as the program and makes the material on first
// use or when the colour has changed. Objects built earlier keep the old material in that case.
// The glow flag is no part of the comparison: a name asked for again in the same colour returns
// the material as first made, so use one glow setting per name.
std::shared_ptr<Material> paint(const std::string& name, Color color, bool glow) {
  static std::map<std::string, std::shared_ptr<Material>> made;
  auto& m = made[name];
  if (!m || !(m->color == color)) {
    m = make_material(name, color);
    // The glow is emission in the material's own colour; without the flag the emission stays as
    // make_material left it.
    if (glow) m->emission = {color.r, color.g, color.b, 1};
  }
  return m;
}

// Builds in the root's frame with the ground at y = 0 and the front towards +z, so the numbers
// below do not depend on the heading. The walls and fences are solid; the roof, door, windows and
// dressing are just shapes.
Home build_country_house(Scene& s, const Config& c, const Placement& p, int number) {
  // Called for its check alone; the turn count is not needed because the size is already given in
  // the house's own frame.
  quarter_turns(p);
  const Vec2 size = p.vec2("size", {4, 40});
  const float w = size.x, d = size.y, wall_h = 6.2f;
  const std::string n = p.name;
  Home home;
  Object& root = home_root(s, p, p.position);
  home.root = &root;
  auto wall = paint(n + "_wall", color_at(p, "wall"));
  auto roof = paint(n + "_roof", color_at(p, "roof"));
  auto fence = paint(n + "_fence", color_at(p, "fence"));
  auto lawn = paint(n + "_lawn", color_at(p, "lawn"));
  auto glass = paint("home_glass", kGlass);
  auto door = paint("home_door", kDoor);
  auto trim = paint("home_trim", {0.95f, 0.95f, 0.93f, 1});

  solid(s, n + "_walls", &root, wall, {0, wall_h / 2, 0}, {w, wall_h, d});
  box(s, n + "_floor_band", &root, trim, {0, 3.1f, 0}, {w + 0.1f, 0.2f, d + 0.1f});
  // A gable roof, its ridge along the front.
  constexpr float kPitch = 32, kRad = 3.14159265f / 180;
  // The eaves hang 0.4 m past the walls, and run is the slope's length along the slab. With d =
  // 10, half is 5.4, run is 5.4 / cos 32 = 6.37 and rise is 5.4 * tan 32 = 3.37.
  const float half = d / 2 + 0.4f, run = half / std::cos(kPitch * kRad);
  const float rise = half * std::tan(kPitch * kRad);
  for (float side : {1.0f, -1.0f}) {
    Object& slab = box(s, n + (side > 0 ? "_roof_front" : "_roof_back"), &root, roof,
                       {0, wall_h + rise / 2, side * half / 2}, {w + 0.8f, 0.22f, run + 0.1f});
    // Opposite tilts make the two slabs lean together at the ridge. Each slab is centred halfway
    // out and halfway up its slope, and the extra 0.1 of length closes the joint.
    slab.set_local_euler_angles({side * kPitch, 0, 0});
  }
  // The gable ends under the roof, stepped.
  for (int k = 0; k < 3; ++k) {
    const float f = 1 - static_cast<float>(k) / 3;
    box(s, n + "_gable_" + std::to_string(k), &root, wall,
        {0, wall_h + rise * (static_cast<float>(k) + 0.5f) / 3, 0},
        {w - 0.05f, rise / 3, d * f * 0.98f});
  }
  box(s, n + "_chimney", &root, paint("home_brick", {0.55f, 0.3f, 0.22f, 1}),
      {w * 0.3f, wall_h + rise + 0.3f, -d * 0.18f}, {0.7f, 2.2f, 0.7f});
  // The front: a door, two floors of windows, a path through the garden.
  const float front = d / 2 + 0.03f;
  // The centre lies 0.03 outside the wall and the door is 0.08 thick, so it reaches from 0.01
  // inside the wall to 0.07 outside. No face is level with the wall's, which would flicker; the
  // windows work the same way.
  box(s, n + "_door", &root, door, {0, 1.1f, front}, {1.2f, 2.2f, 0.08f});
  int k = 0;
  for (float y : {1.7f, 4.6f})
    for (float x : {-w * 0.32f, w * 0.32f}) {
      // The count goes up here and is reused for the back window, so a front pane and the one
      // behind it share a number from 1 to 4.
      box(s, n + "_window_" + std::to_string(++k), &root, glass, {x, y, front},
          {1.5f, 1.3f, 0.08f});
      box(s, n + "_window_back_" + std::to_string(k), &root, glass, {x, y, -front},
          {1.5f, 1.3f, 0.08f});
    }
  box(s, n + "_window_up", &root, glass, {0, 4.6f, front}, {1.1f, 1.3f, 0.08f});
  // The garden: a lawn and a low fence with a gate gap at the path.
  const float gx = w / 2 + 2.5f, gback = d / 2 + 2.5f, gfront = d / 2 + 3.5f;
  // The garden is deeper in front than behind, so its centre is off the house's. With d = 10 it
  // runs from -7.5 to 8.5: centre 0.5, depth 16. The side fences use the same two expressions and
  // must change with it.
  box(s, n + "_lawn", &root, lawn, {0, 0.03f, (gfront - gback) / 2},
      {2 * gx, 0.06f, gfront + gback});
  // The centre works out as the midpoint between the front wall and the fence line: with d = 10, 5
  // + 4.25 - 2.5 = 6.75, halfway from 5 to 8.5. The path's top is at 0.09, above the lawn's 0.06,
  // so the grass does not cover it.
  box(s, n + "_path", &root, paint("home_path", {0.72f, 0.66f, 0.52f, 1}),
      {0, 0.07f, d / 2 + gfront / 2 - d / 4}, {1.4f, 0.04f, gfront - d / 2 + 0.2f});
  const float fh = 0.9f;
  solid(s, n + "_fence_back", &root, fence, {0, fh / 2, -gback}, {2 * gx, fh, 0.08f});
  solid(s, n + "_fence_left", &root, fence, {-gx, fh / 2, (gfront - gback) / 2},
        {0.08f, fh, gfront + gback});
  solid(s, n + "_fence_right", &root, fence, {gx, fh / 2, (gfront - gback) / 2},
        {0.08f, fh, gfront + gback});
  // Leaves a gate 2 m wide. With gx = 7.5 a piece is 6.5 wide and centred at 4.25, so it spans 1
  // to 7.5 on its side. These are solid, so closing the gap would shut the player out of the
  // garden.
  for (float side : {-1.0f, 1.0f})
    solid(s, n + (side < 0 ? "_fence_front_left" : "_fence_front_right"), &root, fence,
          {side * (gx + 1) / 2, fh / 2, gfront}, {gx - 1, fh, 0.08f});
  // The point is in world space, 1 m outside the gate and not at the house's door itself, clear of
  // the solid fence.
  home.door = root.transform_point({0, 0, gfront + 1});

  // Owned: lit windows, a lamp by the door, a flag in the garden and flowers under the windows.
  Object& bought = bought_dressing(s, root, number);
  home.bought = &bought;
  auto lit = lit_window(c);
  k = 0;
  for (float y : {1.7f, 4.6f})
    for (float x : {-w * 0.32f, w * 0.32f})
      box(s, n + "_lit_" + std::to_string(++k), &bought, lit, {x, y, front + 0.02f},
          {1.3f, 1.1f, 0.04f});
  lamp(s, n + "_porch_lamp", &bought, {0, 2.6f, front + 0.6f},
       rgb(c.get_vec3(kFile, "houses.owned_light_color", Range3(kUnit))), 8);
  box(s, n + "_flag_pole", &bought, trim, {gx - 1.2f, 2.5f, gfront - 1.2f}, {0.08f, 5, 0.08f});
  // The shift of 0.6 is half the flag's width, so one edge is at the pole and the other ends above
  // the right fence.
  box(s, n + "_flag", &bought, paint("home_flag", {0.2f, 0.45f, 0.95f, 1}),
      {gx - 1.2f + 0.6f, 4.5f, gfront - 1.2f}, {1.2f, 0.8f, 0.03f});
  auto flowers = paint("home_flowers", {0.95f, 0.35f, 0.55f, 1});
  // The comparison turns into 0 or 1 in the name, giving _flowers_0 on the left and _flowers_1 on
  // the right.
  for (float x : {-w * 0.32f, w * 0.32f})
    box(s, n + "_flowers_" + std::to_string(x > 0), &bought, flowers, {x, 0.3f, front + 0.4f},
        {1.6f, 0.4f, 0.5f});
  return home;
}

// The placement's position just picks the lot; the home is then centred on that lot and takes its
// ground and footprint from it. Unlike the country house it reads no "size". The body is its one
// solid part, so balconies, canopy and porch do not block anyone.
Home build_lot_home(Scene& s, const Config& c, const Placement& p, int number) {
  const int turns = quarter_turns(p);
  // A kind other than "apartment" is built as the low block.
  const bool tower = p.kind == "apartment";
  // The city's building whose footprint holds the placement's point.
  Object* lot = nullptr;
  for (Object* o : s.objects()) {
    // rfind with position 0 tests whether the name starts with the prefix. The collider test skips
    // objects that share the prefix but are not solid buildings.
    if (o->name().rfind("building_", 0) != 0 || !o->get<BoxCollider>()) continue;
    const Vec3 at = o->position(), sz = o->local_scale();
    // The scale is taken as the building's size along the world's x and z, so this fits buildings
    // that are not turned. Height is ignored, points on the edge count, and the first match wins.
    if (std::fabs(p.position.x - at.x) <= sz.x / 2 && std::fabs(p.position.z - at.z) <= sz.z / 2) {
      lot = o;
      break;
    }
  }
  // The code below uses the lot at once, so it relies on this failure not returning.
  if (!lot) Config::fail(p.file(), p.key("position"), "no building of the city stands there");
  const Vec3 centre = lot->position(), footprint = lot->local_scale();
  // The building is a box centred on its position, so its foot is half its height lower: 20 high
  // and centred at y = 10 gives 0.
  const float ground = centre.y - footprint.y / 2;
  // The old building has to go out of sight and out of the way, since the new body fills the same
  // footprint. It is switched off, not removed.
  lot->set_active(false);

  // In the home's own frame the front is +z.
  const bool across = turns % 2 == 1;
  // The footprint is measured along world axes, and a home turned by an odd number of quarters has
  // its width along world z. A lot of 20 by 12 with heading 90 gives w = 12 and d = 20; without
  // the swap the home would stick out of its lot.
  const float w = across ? footprint.z : footprint.x, d = across ? footprint.x : footprint.z;
  const int floors = p.whole("floors", {1, 60});
  // The last 0.6 is wall above the top floor. Ten tower floors give 10 * 3.2 + 0.6 = 32.6, and
  // three dorm floors 3 * 3.4 + 0.6 = 10.8.
  const float floor_h = tower ? 3.2f : 3.4f, h = static_cast<float>(floors) * floor_h + 0.6f;
  const std::string n = p.name;
  Home home;
  Object& root = home_root(s, p, {centre.x, ground, centre.z});
  home.root = &root;
  auto wall = paint(n + "_wall", color_at(p, "wall"));
  auto window = paint(n + "_window", color_at(p, "window"));
  auto trim = paint(n + "_trim", color_at(p, "trim"));
  auto door = paint("home_door", kDoor);
  solid(s, n + "_body", &root, wall, {0, h / 2, 0}, {w, h, d});
  const float front = d / 2 + 0.03f;

  if (tower) {
    // Bands of glass on every floor, balconies up the front, a lobby canopy and a roof plant.
    for (int f = 0; f < floors; ++f) {
      const float y = static_cast<float>(f) * floor_h + 1.8f;
      // One box per floor goes right through the body and stands 0.03 proud on the four sides, so
      // it shows as a band of glass all round without separate panes.
      box(s, n + "_glass_" + std::to_string(f), &root, window, {0, y, 0},
          {w + 0.06f, 1.5f, d + 0.06f});
      // The ground floor keeps its glass but gets no balconies, leaving the front free for the
      // lobby door and canopy.
      if (f == 0) continue;
      for (float x : {-w * 0.25f, w * 0.25f}) {
        const std::string b = n + "_balcony_" + std::to_string(f) + (x < 0 ? "_l" : "_r");
        box(s, b, &root, trim, {x, y - 1.0f, front + 0.6f}, {3.2f, 0.16f, 1.2f});
        // The rail starts at y - 0.95, just under the slab's top at y - 0.92, so no gap shows
        // between them. Its heights hang on y and move with the glass.
        box(s, b + "_rail", &root, trim, {x, y - 0.55f, front + 1.18f}, {3.2f, 0.8f, 0.05f});
      }
    }
    box(s, n + "_canopy", &root, trim, {0, 3.0f, front + 1.2f}, {5, 0.2f, 2.4f});
    // The door's face stands 0.04 in front of the ground floor's glass band, which would otherwise
    // show through it.
    box(s, n + "_door", &root, paint("home_lobby", {0.55f, 0.7f, 0.8f, 1}), {0, 1.3f, front},
        {2.6f, 2.6f, 0.08f});
    // Raised by half its own height to stand on the roof at h; the antenna does the same with 4 of
    // its 8.
    box(s, n + "_roof_plant", &root, trim, {w * 0.15f, h + 1.2f, -d * 0.1f},
        {w * 0.35f, 2.4f, d * 0.35f});
    box(s, n + "_antenna", &root, paint("home_antenna", kDark), {-w * 0.2f, h + 4, d * 0.1f},
        {0.15f, 8, 0.15f});
  } else {
    // Rows of small room windows front and back, a porch, a parapet and a bike rack.
    const int across_n = std::max(2, static_cast<int>(w / 2.8f));
    // The window count is one per 2.8 m of width, rounded down, with a minimum of two. A front of
    // 15 m gets 15 / 2.8 = 5 windows.
    for (int f = 0; f < floors; ++f) {
      const float y = static_cast<float>(f) * floor_h + 1.9f;
      for (int i = 0; i < across_n; ++i) {
        // The front is cut into equal bays with a window in the middle of each. For 15 m and five
        // bays the centres are -6, -3, 0, 3 and 6.
        const float x = -w / 2 + (static_cast<float>(i) + 0.5f) * w / static_cast<float>(across_n);
        // The limit is half the porch's width of 3.2. In a row of five the middle one drops out;
        // with 12 m and four, both at -1.5 and 1.5 do. The skip comes before the back window too,
        // so the back wall has the same gap.
        if (f == 0 && std::fabs(x) < 1.6f) continue;  // the entrance
        const std::string k = std::to_string(f) + "_" + std::to_string(i);
        box(s, n + "_window_" + k, &root, window, {x, y, front}, {1.0f, 1.3f, 0.08f});
        box(s, n + "_window_back_" + k, &root, window, {x, y, -front}, {1.0f, 1.3f, 0.08f});
      }
      box(s, n + "_ledge_" + std::to_string(f), &root, trim,
          {0, static_cast<float>(f) * floor_h + 1.15f, front + 0.05f}, {w, 0.12f, 0.12f});
    }
    // A closed slab on top of the body, 0.1 wider on each side, not a hollow rim.
    box(s, n + "_parapet", &root, trim, {0, h + 0.3f, 0}, {w + 0.2f, 0.6f, d + 0.2f});
    box(s, n + "_porch", &root, trim, {0, 2.9f, front + 0.9f}, {3.2f, 0.18f, 1.8f});
    box(s, n + "_door", &root, door, {0, 1.2f, front}, {1.6f, 2.4f, 0.08f});
    box(s, n + "_sign", &root, paint("dorm_sign", {0.95f, 0.8f, 0.2f, 1}, true),
        {0, 3.5f, front + 0.05f}, {3.0f, 0.6f, 0.06f});
    auto rack = paint("home_antenna", kDark);
    // The bars go inwards from the right corner, 0.7 apart. The second is at w / 2 - 3.2, the x
    // the owned bike uses below, so move them together.
    for (int i = 0; i < 4; ++i)
      box(s, n + "_bike_rack_" + std::to_string(i), &root, rack,
          {w / 2 - 2.5f - static_cast<float>(i) * 0.7f, 0.4f, front + 1.0f}, {0.06f, 0.8f, 0.9f});
  }
  home.door = root.transform_point({0, 0, front + 1.5f});

  // Owned: the home's own window lit and a lamp at the door; the apartment gets flowers on its
  // balcony, the room a bike in the rack.
  Object& bought = bought_dressing(s, root, number);
  home.bought = &bought;
  auto lit = lit_window(c);
  // A tower lights the middle floor and the low block its second one, held to the top floor that
  // exists: ten tower floors give floor 5, and a one-floor block gives min(0, 1) = 0.
  const int at_floor = std::min(floors - 1, tower ? floors / 2 : 1);
  // Repeats the window heights of the loops above, 1.8 for the tower and 1.9 for the block; a
  // change there must be made here as well.
  const float y = static_cast<float>(at_floor) * floor_h + (tower ? 1.8f : 1.9f);
  box(s, n + "_lit_window", &bought, lit, {w * 0.25f, y, front + 0.05f},
      {tower ? 2.8f : 1.0f, tower ? 1.4f : 1.2f, 0.04f});
  lamp(s, n + "_door_lamp", &bought, {0, 2.6f, front + 0.7f},
       rgb(c.get_vec3(kFile, "houses.owned_light_color", Range3(kUnit))), 8);
  if (tower) {
    // The x and the heights match the right-hand balcony: the box rests on its slab and stands
    // behind the rail.
    box(s, n + "_balcony_flowers", &bought, paint("home_flowers", {0.95f, 0.35f, 0.55f, 1}),
        {w * 0.25f, y - 0.75f, front + 1.05f}, {3.0f, 0.35f, 0.25f});
  } else {
    auto bike = paint("home_bike", {0.1f, 0.55f, 0.85f, 1});
    box(s, n + "_bike_frame", &bought, bike, {w / 2 - 3.2f, 0.6f, front + 1.0f},
        {0.06f, 0.35f, 1.1f});
    for (float z : {-0.5f, 0.5f}) {
      Object& wheel = add_shape(s, n + "_bike_wheel_" + std::to_string(z > 0), &bought,
                                cylinder_mesh(), paint("home_antenna", kDark),
                                {w / 2 - 3.2f, 0.35f, front + 1.0f + z}, {0.7f, 0.02f, 0.7f});
      // The cylinder's axis is y, so a quarter turn about z lays it across the bike and lets the
      // wheel stand. At 0.7 across and centred 0.35 up, it touches the ground.
      wheel.set_local_euler_angles({0, 0, 90});
    }
  }
  return home;
}

// ---- People ----------------------------------------------------------------------------------

void build_person(Scene& s, const Config& c, const Placement& p, Object& root) {
  // Names of parts and of the person's own paints start with the placement's name, so two people
  // can wear different colours. Skin and shoes use common names and are shared.
  const std::string n = p.name;
  auto skin = paint("person_skin", rgb(c.get_vec3(kFile, "people.skin", Range3(kUnit))));
  auto top = paint(n + "_top", color_at(p, "top"));
  auto legs = paint(n + "_legs", color_at(p, "legs"));
  auto hair = paint(n + "_hair", color_at(p, "hair"));
  auto shoes = paint("person_shoes", kDark);
  for (float x : {-0.11f, 0.11f}) {
    const std::string side = x < 0 ? "_left" : "_right";
    box(s, n + "_leg" + side, &root, legs, {x, 0.47f, 0}, {0.17f, 0.86f, 0.2f});
    box(s, n + "_shoe" + side, &root, shoes, {x, 0.05f, 0.04f}, {0.18f, 0.1f, 0.3f});
  }
  // The parts stack up from the ground: legs to 0.90, torso from there to 1.54, head from about
  // 1.56. Changing one height means moving what is above it.
  box(s, n + "_torso", &root, top, {0, 1.22f, 0}, {0.5f, 0.64f, 0.28f});
  add_shape(s, n + "_head", &root, small_sphere_mesh(), skin, {0, 1.7f, 0}, {0.26f, 0.29f, 0.26f});
  // Slightly wider than the head, higher and set back by 0.02, so it covers the top and back while
  // the face stays in front of it.
  add_shape(s, n + "_hair_cap", &root, small_sphere_mesh(), hair, {0, 1.75f, -0.02f},
            {0.27f, 0.22f, 0.27f});
  const std::string carry = p.text("carry");
  for (float x : {-0.31f, 0.31f}) {
    Object& arm = box(s, n + (x < 0 ? "_arm_left" : "_arm_right"), &root, top, {x, 1.2f, 0},
                      {0.12f, 0.6f, 0.13f});
    // The right arm holds what they carry in front of them.
    if (x > 0 && carry != "none") {
      arm.set_local_position({x, 1.25f, 0.14f});
      arm.set_local_euler_angles({-50, 0, 0});
    }
  }
  // The tie and hat colours are read just when the field is there. The tie's centre is 0.005 in
  // front of the torso's face at 0.14, so it lies on the shirt and not inside it.
  if (p.has("tie"))
    box(s, n + "_tie", &root, paint(n + "_tie", color_at(p, "tie")), {0, 1.28f, 0.145f},
        {0.07f, 0.42f, 0.02f});
  if (p.has("hat")) {
    auto hat = paint(n + "_hat", color_at(p, "hat"));
    add_shape(s, n + "_hat_brim", &root, cylinder_mesh(), hat, {0, 1.85f, 0}, {0.5f, 0.015f, 0.5f});
    add_shape(s, n + "_hat_crown", &root, cylinder_mesh(), hat, {0, 1.93f, 0},
              {0.28f, 0.08f, 0.28f});
  }
  if (carry == "clipboard") {
    Object& board = box(s, n + "_clipboard", &root, paint("person_board", {0.75f, 0.6f, 0.4f, 1}),
                        {0.2f, 1.2f, 0.33f}, {0.3f, 0.4f, 0.03f});
    board.set_local_euler_angles({-30, 0, 0});
    // A child of the board, so these numbers are fractions of the board's own scale: 0.85 * 0.3 =
    // 0.255 wide, 0.8 * 0.4 = 0.32 high and 0.5 * 0.03 = 0.015 thick, lying on the board's +z face
    // and tilting with it.
    box(s, n + "_clipboard_paper", &board, paint("person_paper", {0.97f, 0.97f, 0.95f, 1}),
        {0, -0.03f, 0.6f}, {0.85f, 0.8f, 0.5f});
  } else if (carry == "briefcase") {
    box(s, n + "_briefcase", &root, paint("person_case", {0.35f, 0.2f, 0.1f, 1}),
        {0.33f, 0.72f, 0.28f}, {0.12f, 0.34f, 0.46f});
  } else if (carry == "keys") {
    box(s, n + "_keys", &root, paint("person_keys", {1, 0.85f, 0.3f, 1}, true),
        {0.33f, 1.02f, 0.42f}, {0.1f, 0.14f, 0.03f});
  } else if (carry != "none") {
    Config::fail(p.file(), p.key("carry"),
                 "\"" + carry + "\" is not one of: none, clipboard, briefcase, keys");
  }
  // The visible parts have no colliders; this one capsule stands for the person, from the feet at
  // 0 to 1.9. It is solid, not a trigger, and narrower than the arms' spread.
  Object& body = s.create(n + "_body", &root);
  auto& capsule = body.add<CapsuleCollider>();
  capsule.radius = 0.3f;
  capsule.height = 1.9f;
  capsule.center = {0, 0.95f, 0};
}

// ---- Coins, drops, the effect ----------------------------------------------------------------

namespace {

// An object that turns about y with a shape inside it.
Object& spinner(Scene& s, const std::string& name, Object& parent, float spin, Vec3 at) {
  // The empty parent does the turning, so a shape inside can keep a fixed tilt of its own. Turning
  // the shape itself would mix the spin with that tilt.
  Object& o = s.create(name, &parent);
  o.set_local_position(at);
  o.add<Miss_check_rotate>().spin_speed = spin;
  return o;
}

Color config_color(const Config& c, const std::string& key) {
  return rgb(c.get_vec3(kFile, key, Range3(kUnit)));
}

}  // namespace

Object& build_coin_template(Scene& s, const Config& c, Object& effect) {
  const float size = c.get_float(kFile, "coins.size", {0.1f, 5});
  const float spin = c.get_float(kFile, "coins.spin", {-3600, 3600});
  const float range = c.get_float(kFile, "coins.light_range", {0.1f, 100});
  const Color money = config_color(c, "coins.money_color");
  const Color gold = config_color(c, "coins.gold_part_color");

  Object& coin = s.create("money_coin");
  coin.set_active(false);  // copies are switched on where they are spawned
  // The trigger sits on the coin's root, not on a model, so it works the same whichever model is
  // showing and does not follow coins.size.
  auto& volume = coin.add<SphereCollider>();
  volume.radius = c.get_float(kFile, "coins.radius", {0.1f, 10});
  volume.center = {0, c.get_float(kFile, "coins.volume_lift", {0, 10}), 0};
  volume.set_trigger(true);
  coin.add<Animator>();
  auto& m = coin.add<moneta>();

  // The money coin: an upright disc with a bevelled rim round a sunk field on either side and a
  // raised face in it. Both meshes are made once, to the configured size.
  static std::map<float, std::array<std::shared_ptr<const MeshData>, 4>> coin_meshes;
  // Meshes are kept per size for the whole run. The order is disc, far disc, face, far face; the
  // first entry being empty means the four have yet to be made.
  auto& cm = coin_meshes[size];
  if (!cm[0]) {
    const float r = size / 2;
    // Far off, the disc and the face without their bevels, inside the near ones' bounds.
    auto disc = [r](int sides, bool coarse) {
      // The profile lists radius and height pairs swept round the y axis. With r = 0.5 the field
      // is flat to 0.38, the rim peaks at 0.41 and slopes off to 0.5. Just the radii grow with the
      // size; the thickness is fixed.
      MeshData m;
      if (coarse)
        shapes::add_lathe(m, {}, {{0, -0.035f}, {r, -0.035f}, {r, 0.035f}, {0, 0.035f}}, sides);
      else
        shapes::add_lathe(m, {},
                          {{0, -0.035f},
                           {0.76f * r, -0.035f},
                           {0.82f * r, -0.05f},
                           {r, -0.035f},
                           {r, 0.035f},
                           {0.82f * r, 0.05f},
                           {0.76f * r, 0.035f},
                           {0, 0.035f}},
                          sides);
      return m;
    };
    // One body runs through the disc and shows on both sides: its 0.06 half thickness tops the
    // rim's 0.05, and its radius of at most 0.56 r stays within the sunk field's 0.76 r.
    auto face = [r](int sides, bool coarse) {
      MeshData m;
      if (coarse)
        shapes::add_lathe(m, {}, {{0, -0.06f}, {0.5f * r, -0.06f}, {0.5f * r, 0.06f}, {0, 0.06f}},
                          sides);
      else
        shapes::add_lathe(m, {},
                          {{0, -0.06f},
                           {0.5f * r, -0.06f},
                           {0.56f * r, -0.045f},
                           {0.56f * r, 0.045f},
                           {0.5f * r, 0.06f},
                           {0, 0.06f}},
                          sides);
      return m;
    };
    cm = {shapes::finish(disc(16, false), "coin"), shapes::finish(disc(8, true), "coin_far"),
          shapes::finish(face(12, false), "coin_face"),
          shapes::finish(face(6, true), "coin_face_far")};
  }
  Object& money_model = spinner(s, "moneymodel", coin, spin, {});
  // Beyond 20 m a coin is a few pixels across: eight sides do.
  Object& disc = far_mesh(
      add_shape(s, "money_disc", &money_model, cm[0], paint("coin_money", money, true), {}), cm[1],
      20);
  // The lathe's axis is y, so the quarter turn stands the disc on edge, and the spinner then turns
  // it about the upright. The face needs the same turn to stay in the disc.
  disc.set_local_euler_angles({90, 0, 0});
  Object& face =
      far_mesh(add_shape(s, "money_face", &money_model, cm[2],
                         paint("coin_money_face", {money.r * 0.8f, money.g * 0.7f, 0.05f, 1}), {}),
               cm[3], 20);
  face.set_local_euler_angles({90, 0, 0});
  // Hung on the coin and not on the turning model, so the light is switched separately from its
  // model.
  Object& money_light = lamp(s, "moneyLight", &coin, {0, 0.4f, 0}, money, range, 1.2f);

  // The gold part: a cut crystal standing on its point, its girdle banded in gold.
  static const auto gem_meshes = [] {
    // Built once with fixed dimensions: coins.size changes the money coin and leaves the crystal
    // as it is.
    MeshData gem, band;
    constexpr int kFacets = 8;
    const float girdle = 0.3f, table = 0.17f, crown = 0.13f, pavilion = -0.34f;
    // Corner k stands at k * 45 degrees. The loop also asks for corner 8, which comes round to
    // corner 0 and closes the ring.
    auto at = [](float r, float y, int k) {
      const float a = 6.2831853f * static_cast<float>(k) / kFacets;
      return Vec3{r * std::sin(a), y, r * std::cos(a)};
    };
    const Vec3 inside{0, -0.05f, 0};
    std::vector<Vec3> top;
    // Each pass adds a sloping face from the girdle up to the flat top and a triangle down to the
    // tip. The faces leave the strip from -0.03 to 0.03 open; the gold band covers it, so the two
    // heights belong together.
    for (int k = 0; k < kFacets; ++k) {
      top.push_back(at(table, crown, k));
      shapes::add_face(gem,
                       {at(girdle, 0.03f, k), at(girdle, 0.03f, k + 1), at(table, crown, k + 1),
                        at(table, crown, k)},
                       inside);
      shapes::add_face(gem, {at(girdle, -0.03f, k), at(girdle, -0.03f, k + 1), {0, pavilion, 0}},
                       inside);
    }
    shapes::add_face(gem, top, inside);
    shapes::add_lathe(band, {0, -0.03f, 0},
                      {{0.305f, 0}, {0.305f, 0}, {0.305f, 0.06f}, {0.305f, 0.06f}}, kFacets);
    return std::pair{shapes::finish(std::move(gem), "gold_part_crystal"),
                     shapes::finish(std::move(band), "gold_part_band")};
  }();
  Object& gold_model = spinner(s, "goldpartmodel", coin, spin * 0.6f, {});
  auto crystal = paint("coin_gold_part", gold, true);
  add_shape(s, "gold_part_crystal", &gold_model, gem_meshes.first, crystal, {});
  add_shape(s, "gold_part_band", &gold_model, gem_meshes.second,
            paint("coin_gold_band", {1, 0.8f, 0.2f, 1}, true), {});
  Object& gold_light = lamp(s, "goldpartLight", &coin, {0, 0.4f, 0}, gold, range * 1.5f, 1.5f);

  // With both models and both lights off, a copy that is switched on shows nothing until one of
  // the pairs is turned on through the references set below.
  for (Object* o : {&money_model, &money_light, &gold_model, &gold_light}) o->set_active(false);
  m.moneymodel = &money_model;
  m.moneyLight = &money_light;
  m.goldpartmodel = &gold_model;
  m.goldpartLight = &gold_light;
  m.ring_sound_destroy = &effect;
  return coin;
}

Object& build_drop(Scene& s, const Config& c, const Placement& p, Object& effect) {
  // Checked before anything is created, so a wrong item leaves no half-built drop in the scene.
  const std::string item = p.text("item");
  if (item != "wheel" && item != "spoiler")
    Config::fail(p.file(), p.key("item"), "\"" + item + "\" is not one of: wheel, spoiler");
  const Color glow = config_color(c, "drops.glow_color");
  // The placement gives the name here; its position and rotation are not applied, so placing the
  // drop is up to the caller. Unlike the two templates it stays active.
  Object& drop = s.create(p.name);
  auto& volume = drop.add<SphereCollider>();
  volume.radius = c.get_float(kFile, "drops.radius", {0.1f, 10});
  volume.center = {0, 0.9f, 0};
  volume.set_trigger(true);
  auto& d = drop.add<Drop_object>();
  d.idetificator = p.whole("idetificator", {1, 5});
  d.ring_sound_destroy = &effect;

  // A glowing ring on the ground, a beam of light, and the part turning over it: a tyre on a
  // five-spoke rim seen from both sides, or a wing on two posts.
  static const auto meshes = [] {
    const shapes::RimStyle five{5, 0.55f, 0.25f, false, 0.26f, 0.02f, 0.09f};
    MeshData pedestal, wing, posts;
    shapes::add_bevel_cylinder(pedestal, {}, 0.8f, 0.08f, 0.03f, 24);
    shapes::add_bevel_box(wing, {0, 0.2f, 0}, {1.3f, 0.07f, 0.4f}, 0.025f);
    // End plates centred at 0.66 close the wing, whose ends are at 0.65.
    for (float x : {-0.66f, 0.66f})
      shapes::add_bevel_box(wing, {x, 0.22f, -0.02f}, {0.03f, 0.2f, 0.46f}, 0.01f);
    // The posts reach up to 0.175, a little into the wing's underside at 0.165, so the two meshes
    // meet without a gap.
    for (float x : {-0.4f, 0.4f})
      shapes::add_bevel_box(posts, {x, -0.05f, 0}, {0.06f, 0.45f, 0.14f}, 0.015f);
    // The code below picks meshes by index: 0 pedestal, 1 tyre, 2 and 3 the rim's two sides, 4
    // wing, 5 posts. Keep the order when adding one.
    return std::array<std::shared_ptr<const MeshData>, 6>{
        shapes::finish(std::move(pedestal), "drop_pedestal"),
        shapes::tyre_mesh("drop_tyre", 0.4f, 0.25f, 0.28f, 18),
        shapes::rim_mesh("drop_rim", five, 0.26f, 0.28f, 1, 18),
        shapes::rim_mesh("drop_rim_back", five, 0.26f, 0.28f, -1, 18),
        shapes::finish(std::move(wing), "drop_wing"),
        shapes::finish(std::move(posts), "drop_posts")};
  }();
  add_shape(s, p.name + "_pedestal", &drop, meshes[0], paint("drop_glow", glow, true), {});
  Object& turn = spinner(s, p.name + "_model", drop,
                         c.get_float(kFile, "drops.spin", {-3600, 3600}), {0, 1.0f, 0});
  if (item == "wheel") {
    Object& tyre = add_shape(s, p.name + "_tyre", &turn, meshes[1], paint("drop_tyre", kDark), {});
    // Stands the tyre up so it turns about its upright like a coin; both rims need the same turn
    // to sit in it.
    tyre.set_local_euler_angles({90, 0, 0});
    auto rim_paint = paint("drop_rim", {0.85f, 0.87f, 0.9f, 1}, true);
    for (int side = 0; side < 2; ++side) {
      Object& rim = add_shape(s, p.name + (side == 0 ? "_rim" : "_rim_back"), &turn,
                              meshes[static_cast<std::size_t>(2 + side)], rim_paint, {});
      rim.set_local_euler_angles({90, 0, 0});
    }
  } else {
    add_shape(s, p.name + "_wing", &turn, meshes[4],
              paint("drop_wing", {0.9f, 0.15f, 0.12f, 1}, true), {});
    add_shape(s, p.name + "_posts", &turn, meshes[5], paint("drop_post", kDark), {});
  }
  lamp(s, p.name + "_light", &drop, {0, 1.6f, 0}, glow,
       c.get_float(kFile, "drops.light_range", {0.1f, 100}), 1.6f);
  return drop;
}

Object& build_effect_template(Scene& s, const Config& c) {
  Object& fx = s.create("ring_sound_destroy");
  fx.set_active(false);
  // The player gets no clip here; the ring is handed to money_ring_destroy on the next line.
  add_audio(fx, nullptr, false, 0.5f);
  fx.add<money_ring_destroy>().money_ring = money_ring_clip();
  auto& sparks = fx.add<ParticleSystem>();
  sparks.kind = ParticleSystem::Kind::sparks;
  sparks.color = c.get_color(kFile, "effect.sparks_color");
  // A rate of 60 with a lifetime of 0.6 keeps about 36 sparks alive at once, and at speed 3 they
  // get about 1.8 from the centre.
  sparks.rate = 60;
  sparks.speed = 3;
  sparks.lifetime = 0.6f;
  return fx;
}

// ---- Sounds ----------------------------------------------------------------------------------

std::shared_ptr<const AudioClip> money_ring_clip() {
  // Two bell strikes a fifth apart, each with an inharmonic partial, ringing out.
  static const auto clip = [] {
    constexpr int kRate = 22050;
    constexpr float kTwoPi = 6.2831853f, kSeconds = 0.7f;
    auto out = std::make_shared<AudioClip>();
    out->name = "money_ring";
    out->sample_rate = kRate;
    const int n = static_cast<int>(kSeconds * kRate);
    // The new samples start at zero, which the += below needs to mix the strikes.
    out->samples.resize(static_cast<std::size_t>(n));
    struct Strike {
      float at, hz;
    };
    for (const Strike strike : {Strike{0, 1568}, Strike{0.08f, 2349}}) {
      // A strike starts at its own offset and rings to the end of the clip: the second begins near
      // sample 0.08 * 22050 = 1764, over the first one's tail.
      for (int i = static_cast<int>(strike.at * kRate); i < n; ++i) {
        const float t = static_cast<float>(i) / kRate - strike.at;
        // The level climbs to full in 1/600 s, about 37 samples, so the strike does not start with
        // a click, then decays by a factor of e per 0.16 s.
        const float env = std::min(1.0f, t * 600) * std::exp(-t / 0.16f);
        // The partial dies away in 0.05 s, faster than the main tone, which gives a bright strike
        // and a purer tail. The highest, 2349 * 2.76 = 6483 Hz, is below half the sample rate, so
        // it does not alias.
        const float v = std::sin(kTwoPi * strike.hz * t) +
                        0.35f * std::sin(kTwoPi * strike.hz * 2.76f * t) * std::exp(-t / 0.05f);
        // A strike peaks at no more than 0.3 * 1.35 = 0.405, so two together stay under 0.81 and
        // do not clip.
        out->samples[static_cast<std::size_t>(i)] += 0.3f * env * v;
      }
    }
    // At the end the first strike is still at about 1 percent, and cutting it there could tick.
    // The last 128 samples ramp down, counted from the end: i = 0 silences the final sample and i
    // = 64 halves its own.
    const std::size_t fade = 128;
    for (std::size_t i = 0; i < fade; ++i)
      out->samples[out->samples.size() - 1 - i] *= static_cast<float>(i) / fade;
    return out;
  }();
  // The clip is made on the first call and shared by later ones; it is const because its users
  // hold the same samples.
  return clip;
}

}  // namespace dv::economy_scene
