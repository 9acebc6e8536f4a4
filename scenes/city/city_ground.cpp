// The ground of the city: the base over the whole city box, the roads, the blocks between them
// with their pavements and buildings, the park where the player starts, the car's teleport
// points along the roads, and the map of the roads below the city.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/play/game_controller.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "scenes/build_util.h"
#include "scenes/city/city_build.h"

namespace dv::city {

namespace {

constexpr float kRoadThickness = 0.04f;  // roads stand this far proud of the ground
constexpr float kBlockHeight = 0.12f;    // pavements and lots: a kerb the character steps over
constexpr float kPointHeight = 0.35f;    // teleported cars land just above the road
// Pedestrians choose where to go on pavements and in the park (the first area) and cross the
// roads (the second, dearer to walk) on the way.
constexpr int kWalkArea = 0, kRoadArea = 1;

using namespace ranges;

Color color_of(Vec3 v) { return {v.x, v.y, v.z, 1}; }

constexpr Range kHeight{-1000, 1000};
constexpr Count kRoadCount{2, 100};

struct Rect {
  float x0, z0, x1, z1;
  float cx() const { return (x0 + x1) / 2; }
  float cz() const { return (z0 + z1) / 2; }
  float w() const { return x1 - x0; }
  float d() const { return z1 - z0; }
  bool contains(float x, float z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
};

// A static box: drawn and solid, with its top at `top`.
Object& slab(Scene& s, const std::string& name, Object* parent, const std::shared_ptr<Material>& m,
             Rect r, float top, float height) {
  Object& o = add_shape(s, name, parent, box_mesh(), m, {r.cx(), top - height / 2, r.cz()},
                        {r.w(), height, r.d()});
  o.add<BoxCollider>();
  return o;
}

std::string numbered(const char* stem, int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s_%03d", stem, n);
  return buf;
}

struct Layout {
  Rect city;
  float ground;
  float road_width, pavement;
  std::vector<float> along_x;  // z of each road running along x
  std::vector<float> along_z;  // x of each road running along z
  Rect park;

  static Layout read(const Config& c) {
    Layout l;
    const Range3 space = city_space(c);
    l.city = {static_cast<float>(space.x.min), static_cast<float>(space.z.min),
              static_cast<float>(space.x.max), static_cast<float>(space.z.max)};
    l.ground = c.get_float(kCityFile, "world.ground_height", kHeight);
    l.road_width = c.get_float(kCityFile, "roads.width", {1, 100});
    l.pavement = c.get_float(kCityFile, "roads.pavement", {0, 50});
    l.along_x = c.get_floats(kCityFile, "roads.along_x", space.z, kRoadCount);
    l.along_z = c.get_floats(kCityFile, "roads.along_z", space.x, kRoadCount);
    std::sort(l.along_x.begin(), l.along_x.end());
    std::sort(l.along_z.begin(), l.along_z.end());
    Vec3 pmn = c.get_vec3(kCityFile, "park.min", space),
         pmx = c.get_vec3(kCityFile, "park.max", space);
    if (pmn.x >= pmx.x || pmn.z >= pmx.z)
      Config::fail(kCityFile, "park.max", "the park's max must lie beyond its min in x and z");
    l.park = {pmn.x, pmn.z, pmx.x, pmx.z};
    return l;
  }
  // The blocks between neighbouring roads, from road edge to road edge.
  std::vector<Rect> blocks() const {
    std::vector<Rect> out;
    const float h = road_width / 2;
    for (std::size_t i = 0; i + 1 < along_z.size(); ++i)
      for (std::size_t j = 0; j + 1 < along_x.size(); ++j)
        out.push_back({along_z[i] + h, along_x[j] + h, along_z[i + 1] - h, along_x[j + 1] - h});
    return out;
  }
  bool near_crossing(float along, const std::vector<float>& crossing) const {
    for (float c : crossing)
      if (std::fabs(along - c) < road_width) return true;
    return false;
  }
};

void build_roads(Scene& s, const Config& c, const Layout& l, Object& root) {
  auto road = make_material("road", c.get_color(kCityFile, "roads.color"));
  auto line = make_material("road_line", c.get_color(kCityFile, "roads.line_color"));
  const float top = l.ground + kRoadThickness;
  int n = 0;
  for (float z : l.along_x) {
    slab(s, numbered("road", ++n), &root, road,
         {l.city.x0, z - l.road_width / 2, l.city.x1, z + l.road_width / 2}, top,
         kRoadThickness + 0.2f)
        .add<NavMeshSource>()
        .area = kRoadArea;
    add_shape(s, numbered("road_line", n), &root, box_mesh(), line, {l.city.cx(), top + 0.005f, z},
              {l.city.w(), 0.01f, 0.15f});
  }
  for (float x : l.along_z) {
    slab(s, numbered("road", ++n), &root, road,
         {x - l.road_width / 2, l.city.z0, x + l.road_width / 2, l.city.z1}, top,
         kRoadThickness + 0.2f)
        .add<NavMeshSource>()
        .area = kRoadArea;
    add_shape(s, numbered("road_line", n), &root, box_mesh(), line, {x, top + 0.005f, l.city.cz()},
              {0.15f, 0.01f, l.city.d()});
  }
}

void build_park(Scene& s, const Config& c, const Rect& block, float top, Object& root) {
  Object& park = s.create("park", &root);
  auto lawn = make_material("park_lawn", c.get_color(kCityFile, "park.lawn_color"));
  auto path = make_material("park_path", c.get_color(kCityFile, "park.path_color"));
  auto trunk = make_material("park_trunk", c.get_color(kCityFile, "park.trunk_color"));
  auto leaves = make_material("park_leaves", c.get_color(kCityFile, "park.leaves_color"));
  slab(s, "park_lawn", &park, lawn, block, top, kBlockHeight + 0.2f).add<NavMeshSource>().area =
      kWalkArea;
  // Two paths cross the park; the trees keep off them.
  const float pw = 3;
  add_shape(s, "park_path_x", &park, box_mesh(), path, {block.cx(), top + 0.005f, block.cz()},
            {block.w(), 0.01f, pw});
  add_shape(s, "park_path_z", &park, box_mesh(), path, {block.cx(), top + 0.005f, block.cz()},
            {pw, 0.01f, block.d()});
  const float spacing = c.get_float(kCityFile, "park.tree_spacing", {1, 1000});
  int n = 0;
  for (float x = block.x0 + spacing / 2; x < block.x1; x += spacing)
    for (float z = block.z0 + spacing / 2; z < block.z1; z += spacing) {
      if (std::fabs(x - block.cx()) < 4 || std::fabs(z - block.cz()) < 4) continue;
      Object& tree = s.create(numbered("park_tree", ++n), &park);
      tree.set_position({x, top, z});
      add_shape(s, tree.name() + "_trunk", &tree, cylinder_mesh(), trunk, {0, 1.5f, 0},
                {0.35f, 1.5f, 0.35f});
      add_shape(s, tree.name() + "_leaves", &tree, sphere_mesh(), leaves, {0, 4, 0},
                {3.6f, 3.2f, 3.6f});
      auto& solid = tree.add<BoxCollider>();
      solid.center = {0, 1.5f, 0};
      solid.size = {0.35f, 3, 0.35f};
    }
  // Benches by the crossing.
  for (int i = 0; i < 4; ++i) {
    const float sx = (i % 2 ? 1.0f : -1.0f), sz = (i / 2 ? 1.0f : -1.0f);
    Object& bench =
        add_shape(s, numbered("park_bench", i + 1), &park, box_mesh(), trunk,
                  {block.cx() + sx * 5, top + 0.45f, block.cz() + sz * 2.6f}, {2, 0.1f, 0.5f});
    bench.add<BoxCollider>();
  }
}

void build_blocks(Scene& s, const Config& c, const Layout& l, Object& root) {
  auto pavement = make_material("pavement", c.get_color(kCityFile, "roads.pavement_color"));
  auto window = make_material("building_windows", c.get_color(kCityFile, "buildings.window_color"));
  const auto heights = c.get_floats(kCityFile, "buildings.heights", {1, 500}, {1, 1000});
  std::vector<std::shared_ptr<Material>> walls;
  int k = 0;
  for (Vec3 v : c.get_vec3s(kCityFile, "buildings.colors", kUnit, {1, 1000}))
    walls.push_back(make_material("building_wall_" + std::to_string(++k), color_of(v)));
  const float gap = c.get_float(kCityFile, "buildings.lot_gap", {0, 100});
  const float top = l.ground + kBlockHeight;

  int block_no = 0, lot_no = 0;
  for (const Rect& b : l.blocks()) {
    ++block_no;
    if (b.contains(l.park.cx(), l.park.cz())) {
      build_park(s, c, b, top, root);
      continue;
    }
    Object& block = s.create(numbered("block", block_no), &root);
    slab(s, block.name() + "_pavement", &block, pavement, b, top, kBlockHeight + 0.2f)
        .add<NavMeshSource>()
        .area = kWalkArea;
    // Two by two lots inside the pavement ring.
    const Rect inner{b.x0 + l.pavement, b.z0 + l.pavement, b.x1 - l.pavement, b.z1 - l.pavement};
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        const float lw = (inner.w() - gap) / 2, ld = (inner.d() - gap) / 2;
        const Rect lot{inner.x0 + i * (lw + gap), inner.z0 + j * (ld + gap),
                       inner.x0 + i * (lw + gap) + lw, inner.z0 + j * (ld + gap) + ld};
        const float h = heights[static_cast<std::size_t>(lot_no) % heights.size()];
        const auto& wall = walls[static_cast<std::size_t>(lot_no * 3 + block_no) % walls.size()];
        ++lot_no;
        Object& house = slab(s, numbered("building", lot_no), &block, wall, lot, top + h, h);
        // Bands of windows on every floor, slightly proud of the walls.
        for (float y = 3; y + 1.5f < h; y += 3.5f)
          add_shape(s, house.name() + "_windows_" + std::to_string(static_cast<int>(y)), &house,
                    box_mesh(), window, {0, (top + y - (top + h / 2)) / h, 0},
                    {1.02f, 1.2f / h, 1.02f});
      }
  }
}

void build_teleport_points(Scene& s, const Config& c, const Layout& l, Object& root, Ground& out) {
  const float spacing = c.get_float(kCityFile, "roads.teleport_spacing", {1, 1000});
  const float lane = c.get_float(kCityFile, "roads.teleport_lane_offset", {0, 50});
  const float y = l.ground + kRoadThickness + kPointHeight;
  Object& group = s.create("teleport_points", &root);
  int n = 0;
  auto add = [&](Vec3 at, float heading) {
    Object& p = s.create(numbered("teleport_point", ++n), &group);
    p.set_position(at);
    p.set_local_euler_angles({0, heading, 0});
    out.teleport_points.push_back(&p);
  };
  // Along each road both ways in turn, each in its right-hand lane, clear of the crossings.
  for (float z : l.along_x) {
    int i = 0;
    for (float x = l.city.x0 + spacing / 2; x < l.city.x1; x += spacing) {
      if (l.near_crossing(x, l.along_z)) continue;
      const bool east = (i++ % 2) == 0;  // heading 90 drives towards +x, its right is -z
      add({x, y, east ? z - lane : z + lane}, east ? 90.0f : -90.0f);
    }
  }
  for (float x : l.along_z) {
    int i = 0;
    for (float z = l.city.z0 + spacing / 2; z < l.city.z1; z += spacing) {
      if (l.near_crossing(z, l.along_x)) continue;
      const bool north = (i++ % 2) == 0;  // heading 0 drives towards +z, its right is +x
      add({north ? x + lane : x - lane, y, z}, north ? 0.0f : 180.0f);
    }
  }
}

}  // namespace

Range3 city_space(const Config& c) {
  const Vec3 mn = c.get_vec3(kCityFile, "world.min", kWorld);
  const Vec3 mx = c.get_vec3(kCityFile, "world.max", kWorld);
  if (mn.x >= mx.x || mn.z >= mx.z)
    Config::fail(kCityFile, "world.max", "the city box's max must lie beyond its min in x and z");
  return Range3({mn.x, mx.x}, kHeight, {mn.z, mx.z});
}

Ground build_ground(Scene& s, const Config& c) {
  const Layout l = Layout::read(c);
  Ground out;
  Object& root = s.create("city");
  auto ground = make_material("ground", c.get_color(kCityFile, "world.ground_color"));
  slab(s, "ground", &root, ground, l.city, l.ground, 2).add<NavMeshSource>().area = kWalkArea;
  build_roads(s, c, l, root);
  build_blocks(s, c, l, root);
  build_teleport_points(s, c, l, root, out);

  Object& sun = s.create("sun", &root);
  sun.look_at(sun.position() + Vec3{-0.4f, -1, -0.3f});
  auto& light = sun.add<Light>();
  light.kind = Light::Kind::directional;
  light.intensity = 1;
  auto& settings = s.runtime().renderer().settings();
  settings.ambient = c.get_color(kCityFile, "world.ambient");
  settings.fog_color = c.get_color(kCityFile, "world.sky_color");
  return out;
}

Minimap build_minimap(Scene& s, const Config& c) {
  const Layout l = Layout::read(c);
  const int layer = c.get_int(kCityFile, "minimap.layer", kLayer);
  const float map_y = c.get_float(kCityFile, "minimap.map_height", kHeight);
  const float icon_size = c.get_float(kCityFile, "minimap.icon_size", {1, 500});
  auto ground = make_material("minimap_ground", c.get_color(kCityFile, "minimap.ground_color"));
  auto road = make_material("minimap_road", c.get_color(kCityFile, "minimap.road_color"));
  auto park = make_material("minimap_park", c.get_color(kCityFile, "minimap.park_color"));
  auto icon_m = make_material("minimap_icon", c.get_color(kCityFile, "minimap.icon_color"));
  auto flash_m =
      make_material("minimap_backflash", c.get_color(kCityFile, "minimap.backflash_color"), true);
  for (auto* m : {&ground, &road, &park, &icon_m, &flash_m}) (*m)->unlit = true;

  Object& map = s.create("minimap");
  auto on_layer = [layer](Object& o) -> Object& {
    o.set_layer(layer);
    return o;
  };
  on_layer(add_shape(s, "minimap_ground", &map, box_mesh(), ground,
                     {l.city.cx(), map_y - 0.5f, l.city.cz()}, {l.city.w(), 1, l.city.d()}));
  on_layer(add_shape(s, "minimap_park", &map, box_mesh(), park,
                     {l.park.cx(), map_y + 0.05f, l.park.cz()}, {l.park.w(), 0.1f, l.park.d()}));
  int n = 0;
  for (float z : l.along_x)
    on_layer(add_shape(s, numbered("minimap_road", ++n), &map, box_mesh(), road,
                       {l.city.cx(), map_y + 0.1f, z}, {l.city.w(), 0.1f, l.road_width}));
  for (float x : l.along_z)
    on_layer(add_shape(s, numbered("minimap_road", ++n), &map, box_mesh(), road,
                       {x, map_y + 0.1f, l.city.cz()}, {l.road_width, 0.1f, l.city.d()}));

  // The car's icon: an arrow pointing the way the main camera looks.
  Minimap out;
  Object& icon = on_layer(s.create("minimap_car_icon"));
  // Where the play controller keeps it every frame.
  icon.set_position({l.city.cx(), Game_controller::kMinimapIconHeight, l.city.cz()});
  on_layer(add_shape(s, "minimap_car_icon_shaft", &icon, box_mesh(), icon_m,
                     {0, 0, -icon_size * 0.1f}, {icon_size * 0.35f, 0.2f, icon_size * 0.8f}));
  for (float side : {-1.0f, 1.0f}) {
    Object& barb =
        on_layer(add_shape(s, side < 0 ? "minimap_car_icon_left" : "minimap_car_icon_right", &icon,
                           box_mesh(), icon_m, {side * icon_size * 0.2f, 0, icon_size * 0.2f},
                           {icon_size * 0.2f, 0.2f, icon_size * 0.6f}));
    barb.set_local_euler_angles({0, -side * 35, 0});
  }
  Object& flash = on_layer(add_shape(s, "minimap_car_backflash", &icon, cylinder_mesh(), flash_m,
                                     {0, -0.3f, 0}, {icon_size * 2, 0.05f, icon_size * 2}));
  flash.set_active(false);
  out.car_icon = &icon;
  out.backflash = &flash;

  // The camera: straight down from above the map, north up, over the whole city.
  Object& cam = s.create("minimap_camera");
  cam.set_position(
      {l.city.cx(), c.get_float(kCityFile, "minimap.camera_height", kHeight), l.city.cz()});
  cam.look_at({l.city.cx(), map_y, l.city.cz()}, {0, 0, 1});
  auto& camera = cam.add<Camera>();
  camera.orthographic = true;
  const std::vector<float> vp = c.get_floats(kCityFile, "minimap.viewport", kUnit, {4, 4});
  if (vp[2] <= 0 || vp[3] <= 0)
    Config::fail(kCityFile, "minimap.viewport", "the map's width and height must be above 0");
  camera.viewport = {vp[0], vp[1], vp[2], vp[3]};
  const float aspect = (vp[2] * kUiWidth) / (vp[3] * kUiHeight);
  camera.orthographic_size = std::max(l.city.d(), l.city.w() / aspect) / 2 + 10;
  camera.near_clip = 1;
  // The renderer drops what lies farther from the camera than the far clip, measured straight
  // and not along the view, so the clip must reach the corners of the view, not just the map.
  const float half_h = camera.orthographic_size, half_w = half_h * aspect;
  const float depth = cam.position().y - map_y + 5;
  camera.far_clip = std::sqrt(half_w * half_w + half_h * half_h + depth * depth);
  camera.depth = 1;
  camera.culling_mask = 1u << layer;
  camera.background = c.get_color(kCityFile, "minimap.ground_color");
  return out;
}

}  // namespace dv::city
