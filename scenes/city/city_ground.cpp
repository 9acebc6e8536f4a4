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
#include "scenes/mesh_merge.h"
#include "scenes/placement.h"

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

// A static box: drawn and solid, with its top at `top`. The ground casts no shadow: it would
// only fall on what lies under it, and would fill the whole shadow map.
Object& slab(Scene& s, const std::string& name, Object* parent, const std::shared_ptr<Material>& m,
             Rect r, float top, float height) {
  Object& o = add_shape(s, name, parent, box_mesh(), m, {r.cx(), top - height / 2, r.cz()},
                        {r.w(), height, r.d()});
  o.add<BoxCollider>();
  o.get<MeshRenderer>()->cast_shadows = false;
  return o;
}

// A thin layer (paths, paving, markings, sills): lit, and casting nothing worth a texel.
Object& flat(Object& o) {
  o.get<MeshRenderer>()->cast_shadows = false;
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
    return near_crossing(along, crossing, road_width);
  }
  bool near_crossing(float along, const std::vector<float>& crossing, float within) const {
    for (float c : crossing)
      if (std::fabs(along - c) < within) return true;
    return false;
  }
};

void build_roads(Scene& s, const Config& c, const Layout& l, Object& root) {
  auto road = make_material("road", c.get_color(kCityFile, "roads.color"));
  road->surface = Surface::asphalt;
  const Color line = c.get_color(kCityFile, "roads.line_color");
  const float top = l.ground + kRoadThickness;
  int n = 0;
  for (float z : l.along_x)
    slab(s, numbered("road", ++n), &root, road,
         {l.city.x0, z - l.road_width / 2, l.city.x1, z + l.road_width / 2}, top,
         kRoadThickness + 0.2f)
        .add<NavMeshSource>()
        .area = kRoadArea;
  for (float x : l.along_z)
    slab(s, numbered("road", ++n), &root, road,
         {x - l.road_width / 2, l.city.z0, x + l.road_width / 2, l.city.z1}, top,
         kRoadThickness + 0.2f)
        .add<NavMeshSource>()
        .area = kRoadArea;

  // The markings of the roads: dashed centre lines that stop short of the crossings, and a zebra
  // crossing on each arm of every crossing. They are merged a square of the city at a time and
  // go with the facades' detail, so what lies behind the camera or far off is not drawn.
  constexpr float kTile = 40;
  const int tiles_x = static_cast<int>(std::ceil(l.city.w() / kTile));
  const int tiles_z = static_cast<int>(std::ceil(l.city.d() / kTile));
  std::vector<MeshMerge> marks(static_cast<std::size_t>(std::max(1, tiles_x * tiles_z)));
  auto tile = [&](float x, float z) -> MeshMerge& {
    const int i = std::clamp(static_cast<int>((x - l.city.x0) / kTile), 0, tiles_x - 1);
    const int j = std::clamp(static_cast<int>((z - l.city.z0) / kTile), 0, tiles_z - 1);
    return marks[static_cast<std::size_t>(j * tiles_x + i)];
  };
  const float y = top + 0.006f, h = l.road_width / 2;
  const Vec3 flat_x{0, 0, 1}, flat_z{1, 0, 0};  // quads lying on the road, facing up
  auto dash_x = [&](float x, float z, float len, float width) {
    tile(x, z).add_quad({x, y, z}, Vec3{len / 2, 0, 0}, flat_x * (width / 2), {0, 1, 0}, line);
  };
  auto dash_z = [&](float x, float z, float len, float width) {
    tile(x, z).add_quad({x, y, z}, flat_z * (width / 2), Vec3{0, 0, len / 2}, {0, 1, 0}, line);
  };
  for (float z : l.along_x)
    for (float x = l.city.x0 + 1.5f; x < l.city.x1; x += 6)
      if (!l.near_crossing(x, l.along_z, h + 6)) dash_x(x, z, 3, 0.15f);
  for (float x : l.along_z)
    for (float z = l.city.z0 + 1.5f; z < l.city.z1; z += 6)
      if (!l.near_crossing(z, l.along_x, h + 6)) dash_z(x, z, 3, 0.15f);
  for (float zc : l.along_x)
    for (float xc : l.along_z)
      for (float side : {-1.0f, 1.0f}) {
        // Stripes run with the road and repeat across it.
        for (float k = -h + 1; k <= h - 1; k += 1.1f) {
          dash_x(xc + side * (h + 2.2f), zc + k, 3, 0.55f);
          dash_z(xc + k, zc + side * (h + 2.2f), 3, 0.55f);
        }
      }
  auto white = make_material("road_markings", {1, 1, 1, 1});
  const int detail_layer = c.get_int(kCityFile, "buildings.detail_layer", kLayer);
  Object& markings = s.create("road_markings", &root);
  int tile_no = 0;
  for (MeshMerge& m : marks) {
    ++tile_no;
    if (m.empty()) continue;
    const std::string name = numbered("road_markings", tile_no);
    flat(add_shape(s, name, &markings, m.take(name), white, {})).set_layer(detail_layer);
  }
}

void build_park(Scene& s, const Config& c, const Rect& block, float top, Object& root) {
  Object& park = s.create("park", &root);
  auto lawn = make_material("park_lawn", c.get_color(kCityFile, "park.lawn_color"));
  lawn->surface = Surface::grass;
  auto path = make_material("park_path", c.get_color(kCityFile, "park.path_color"));
  path->surface = Surface::paving;
  auto trunk = make_material("park_trunk", c.get_color(kCityFile, "park.trunk_color"));
  auto bark = make_material("park_bark", c.get_color(kCityFile, "park.trunk_color"));
  bark->surface = Surface::bark;
  auto leaves = make_material("park_leaves", c.get_color(kCityFile, "park.leaves_color"));
  leaves->surface = Surface::leaves;
  slab(s, "park_lawn", &park, lawn, block, top, kBlockHeight + 0.2f).add<NavMeshSource>().area =
      kWalkArea;
  // Two paths cross the park; the trees keep off them.
  const float pw = 3;
  flat(add_shape(s, "park_path_x", &park, box_mesh(), path, {block.cx(), top + 0.005f, block.cz()},
            {block.w(), 0.01f, pw}));
  flat(add_shape(s, "park_path_z", &park, box_mesh(), path, {block.cx(), top + 0.005f, block.cz()},
            {pw, 0.01f, block.d()}));
  const float spacing = c.get_float(kCityFile, "park.tree_spacing", {1, 1000});
  int n = 0;
  for (float x = block.x0 + spacing / 2; x < block.x1; x += spacing)
    for (float z = block.z0 + spacing / 2; z < block.z1; z += spacing) {
      if (std::fabs(x - block.cx()) < 4 || std::fabs(z - block.cz()) < 4) continue;
      Object& tree = s.create(numbered("park_tree", ++n), &park);
      tree.set_position({x, top, z});
      add_shape(s, tree.name() + "_trunk", &tree, small_cylinder_mesh(), bark, {0, 1.5f, 0},
                {0.35f, 1.5f, 0.35f});
      add_shape(s, tree.name() + "_leaves", &tree, small_sphere_mesh(), leaves, {0, 4, 0},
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

// A low sphere of radius 0.5 for the street trees' leaves: hundreds of them stand in view, so
// they take a fraction of the round sphere's vertices (and fewer still far away).
std::shared_ptr<const MeshData> blob_mesh(int rings, int segments) {
  auto m = std::make_shared<MeshData>();
  constexpr float kPi = 3.14159265f;
  for (int r = 0; r <= rings; ++r) {
    const float lat = kPi * (static_cast<float>(r) / static_cast<float>(rings) - 0.5f);
    for (int k = 0; k <= segments; ++k) {
      const float lon = 2 * kPi * static_cast<float>(k) / static_cast<float>(segments);
      const Vec3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
      m->positions.push_back(n * 0.5f);
      m->normals.push_back(n);
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int k = 0; k < segments; ++k) {
      const auto a = static_cast<std::uint32_t>(r * (segments + 1) + k), b = a + segments + 1;
      m->indices.insert(m->indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  return m;
}

// What a building is dressed with, from config.
struct Dress {
  std::vector<Color> walls, roofs, awnings;
  Color glass, lit_glass, trim, door, kerb, trunk;
  std::vector<Color> leaves;
};

std::uint32_t hash(std::uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352du;
  v ^= v >> 15;
  v *= 0x846ca68bu;
  return v ^ (v >> 16);
}

Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// One facade of a building: its outward normal, its centre line and its half length.
struct Facade {
  Vec3 normal, along;  // outward, and to the right seen from outside
  Vec3 center;         // at the foot of the wall
  float half;
};

// A building on its lot, into the block's merged mesh: the walls, windows floor by floor on
// the street sides, a door, shopfronts on some, and a roof by its height (a pitched roof on low
// houses, a crown on towers, a parapet and a roof unit on the others).
void dress_building(MeshMerge& m, MeshMerge& detail, MeshMerge& fine, MeshMerge& coarse,
                    const Dress& d, const Rect& lot, float base, float h, int lot_no,
                    bool street[4]) {
  const std::uint32_t seed = hash(static_cast<std::uint32_t>(lot_no) * 7919u + 17u);
  const Color wall = d.walls[seed % d.walls.size()];
  for (MeshMerge* out : {&m, &coarse})
    out->add_box({lot.cx(), base + h / 2, lot.cz()}, {lot.w(), h, lot.d()}, wall);

  const Facade facades[4] = {
      {{-1, 0, 0}, {0, 0, -1}, {lot.x0, base, lot.cz()}, lot.d() / 2},
      {{1, 0, 0}, {0, 0, 1}, {lot.x1, base, lot.cz()}, lot.d() / 2},
      {{0, 0, -1}, {1, 0, 0}, {lot.cx(), base, lot.z0}, lot.w() / 2},
      {{0, 0, 1}, {-1, 0, 0}, {lot.cx(), base, lot.z1}, lot.w() / 2},
  };
  const bool shops = seed % 3 == 0 && h > 8;
  const float ground_floor = 4, floor_h = 3.4f, pitch = 3.4f;
  const Vec3 up{0, 1, 0};
  bool door_done = false;
  for (int f = 0; f < 4; ++f) {
    if (!street[f]) continue;
    const Facade& fa = facades[f];
    const Vec3 out = fa.normal * 0.04f;
    const int across = std::max(1, static_cast<int>((2 * fa.half - 2) / pitch));
    const float first = -(across - 1) * pitch / 2;
    // Floor lines, a shade darker, so the storeys read from afar.
    for (float y = ground_floor; y + 1 < h; y += floor_h)
      fine.add_quad(fa.center + out * 0.5f + up * y, fa.along * fa.half, up * 0.12f, fa.normal,
                    shade(wall, 0.8f));
    // The upper floors' windows, a row a storey as one quad whose cells the renderer draws
    // as windows (a pitch wide, kWindowShare of it glass), the odd one lit.
    const Vec3 row_middle = fa.center + out + fa.along * (first + (across - 1) * pitch / 2);
    const Vec3 lit{d.lit_glass.r / std::max(d.glass.r, 0.01f),
                   d.lit_glass.g / std::max(d.glass.g, 0.01f),
                   d.lit_glass.b / std::max(d.glass.b, 0.01f)};
    int storey = 0;
    for (float y = ground_floor + 1.0f; y + 2.2f < h; y += floor_h, ++storey) {
      const int first_cell =
          static_cast<int>(hash(seed + static_cast<std::uint32_t>(f * 1000 + storey * 37)) % 4096u);
      detail.add_window_row(row_middle + up * (y + 0.85f), fa.along * (across * pitch / 2),
                            up * 0.85f, fa.normal, d.glass, first_cell, across, lit);
    }
    for (int k = 0; k < across; ++k) {
      const Vec3 at = fa.center + out + fa.along * (first + k * pitch);
      for (float y = ground_floor + 1.0f; y + 2.2f < h; y += floor_h)
        fine.add_quad(at + up * y - out * 0.3f, fa.along * 0.8f, up * 0.08f, fa.normal,
                      d.trim);  // sill
      if (shops) continue;
      if (!door_done && k == across / 2) continue;  // the door goes here
      detail.add_quad(at + up * 1.9f, fa.along * 0.7f, up * 0.9f, fa.normal, shade(d.glass, 0.9f));
    }
    if (shops) {
      // A shopfront along the whole ground floor under a coloured awning.
      detail.add_quad(fa.center + out + up * 1.8f, fa.along * (fa.half - 1.5f), up * 1.3f,
                      fa.normal, shade(d.glass, 1.15f));
      const Color awning = d.awnings[seed % d.awnings.size()];
      detail.add_box(fa.center + fa.normal * 0.8f + up * 3.4f,
                     fa.along * (2 * fa.half - 2) + fa.normal * 1.6f + up * 0.15f, awning);
    }
    if (!door_done) {
      door_done = true;
      const Vec3 at =
          fa.center + out * 1.5f + fa.along * (shops ? 0.0f : first + (across / 2) * pitch);
      detail.add_quad(at + up * 1.35f - out * 0.5f, fa.along * 1.05f, up * 1.45f, fa.normal,
                      d.trim);
      detail.add_quad(at + up * 1.3f, fa.along * 0.85f, up * 1.3f, fa.normal, d.door);
    }
  }

  const Vec3 top{lot.cx(), base + h, lot.cz()};
  const Color roof = d.roofs[seed % d.roofs.size()];
  if (h <= 14) {
    // A pitched roof along the lot's longer side.
    const bool along_x = lot.w() >= lot.d();
    const float len = (along_x ? lot.w() : lot.d()) / 2 + 0.3f;
    const float span = (along_x ? lot.d() : lot.w()) / 2 + 0.3f;
    const Vec3 a = along_x ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
    const Vec3 b = along_x ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    const float rise = std::min(span * 0.6f, 5.0f);
    const Vec3 ridge = top + up * rise;
    // Six triangles that make the low houses' outline: the far mesh keeps them.
    for (MeshMerge* out : {&m, &coarse}) {
      for (float side : {-1.0f, 1.0f}) {
        const Vec3 eave = top + b * (side * span);
        const Vec3 slope = (ridge - eave) * 0.5f;
        Vec3 n = cross(a, slope).normalized();
        if (n.y < 0) n = n * -1.0f;
        out->add_quad((eave + ridge) * 0.5f, a * len, slope, n, roof);
      }
      // The gables close the roof's ends in the wall's colour.
      for (float end : {-1.0f, 1.0f}) {
        const Vec3 at = top + a * (end * (len - 0.3f));
        out->add_triangle(at + b * (span - 0.3f), at - b * (span - 0.3f), at + up * (rise - 0.2f),
                          a * end, wall);
      }
    }
  } else if (h >= 30) {
    // A tower: a crown set back, a band at its foot and a mast.
    m.add_box(top + up * 2.5f, {lot.w() * 0.65f, 5, lot.d() * 0.65f}, shade(wall, 0.9f));
    m.add_box(top + up * 0.3f, {lot.w() + 0.3f, 0.6f, lot.d() + 0.3f}, d.trim);
    m.add_box(top + up * 5.05f, {lot.w() * 0.66f, 0.1f, lot.d() * 0.66f}, roof);
    m.add_box(top + up * 9, {0.25f, 8, 0.25f}, d.trim);
    // Far away the crown alone, its top in the roof's colour.
    coarse.add_box(top + up * 2.5f, {lot.w() * 0.65f, 5, lot.d() * 0.65f}, shade(wall, 0.9f));
    coarse.add_quad(top + up * 5.01f, {lot.w() * 0.325f, 0, 0}, {0, 0, lot.d() * 0.325f}, up, roof);
  } else {
    // A flat roof behind a parapet, with a roof unit.
    m.add_box(top + up * 0.01f, {lot.w() - 0.2f, 0.04f, lot.d() - 0.2f}, roof);
    for (int side = 0; side < 4; ++side) {
      const bool x = side < 2;
      const float sgn = side % 2 ? 1.0f : -1.0f;
      const Vec3 at = top + (x ? Vec3{sgn * (lot.w() / 2 - 0.15f), 0.4f, 0}
                               : Vec3{0, 0.4f, sgn * (lot.d() / 2 - 0.15f)});
      m.add_box(at, x ? Vec3{0.3f, 0.8f, lot.d()} : Vec3{lot.w(), 0.8f, 0.3f}, d.trim);
    }
    m.add_box(top + Vec3{lot.w() * 0.15f, 1.3f, -lot.d() * 0.1f}, {4, 2.6f, 3.5f}, d.trim);
    // Far away the parapet is one band round the top.
    coarse.add_box(top + up * 0.4f, {lot.w(), 0.8f, lot.d()}, d.trim);
  }
}

void build_blocks(Scene& s, const Config& c, const Layout& l, Object& root) {
  auto pavement = make_material("pavement", c.get_color(kCityFile, "roads.pavement_color"));
  pavement->surface = Surface::paving;
  const auto heights = c.get_floats(kCityFile, "buildings.heights", {1, 500}, {1, 1000});
  Dress d;
  auto colors = [&](const char* key) {
    std::vector<Color> out;
    for (Vec3 v : c.get_vec3s(kCityFile, key, kUnit, {1, 1000})) out.push_back(color_of(v));
    return out;
  };
  d.walls = colors("buildings.colors");
  d.roofs = colors("buildings.roof_colors");
  d.awnings = colors("buildings.awning_colors");
  d.leaves = colors("streets.leaves_colors");
  d.glass = c.get_color(kCityFile, "buildings.window_color");
  d.lit_glass = c.get_color(kCityFile, "buildings.lit_window_color");
  d.trim = c.get_color(kCityFile, "buildings.trim_color");
  d.door = c.get_color(kCityFile, "buildings.door_color");
  d.kerb = c.get_color(kCityFile, "roads.kerb_color");
  d.trunk = c.get_color(kCityFile, "park.trunk_color");
  const float tree_spacing = c.get_float(kCityFile, "streets.tree_spacing", {4, 1000});
  const float gap = c.get_float(kCityFile, "buildings.lot_gap", {0, 100});
  const float top = l.ground + kBlockHeight;
  const auto squares = c.get_vec3s(kCityFile, "buildings.squares", city_space(c), {0, 100});
  // The lots whose building the economy's homes replace (config/economy.toml).
  std::vector<Vec3> homes;
  if (c.has("economy", "places"))
    for (const auto& p : read_placements(c, "economy", "places", city_space(c), {0, 100}))
      if (p.kind == "apartment" || p.kind == "dorm") homes.push_back(p.position);
  auto square_paving =
      make_material("square_paving", c.get_color(kCityFile, "buildings.square_color"));
  square_paving->surface = Surface::paving;
  const int detail_layer = c.get_int(kCityFile, "buildings.detail_layer", kLayer);
  const int fine_layer = c.get_int(kCityFile, "buildings.fine_layer", kLayer);
  // Merged scenery takes its colours from its vertices.
  auto scenery = make_material("city_scenery", {1, 1, 1, 1});
  scenery->surface = Surface::wall;
  // The street trees are merged apart from the walls, for the detail of their own surfaces.
  auto bark = make_material("street_tree_bark", {1, 1, 1, 1});
  bark->surface = Surface::bark;
  auto crowns = make_material("street_tree_leaves", {1, 1, 1, 1});
  crowns->surface = Surface::leaves;
  static const auto canopy = blob_mesh(4, 7);
  static const auto far_canopy = blob_mesh(3, 5);
  static const auto trunk_box = box_mesh();
  const float far_distance = c.get_float(kCityFile, "buildings.far_distance", {0, 10000});

  int block_no = 0, lot_no = 0, tree_no = 0;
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
    // The block's bulk (walls, roofs, kerbs, trees), its detail (windows, doors, shopfronts),
    // which a camera drops sooner, and the finest lines (sills, floor bands), which a camera
    // drops once they would be thinner than a pixel.
    // The far mesh stands in for the bulk beyond far_distance: walls, roofs' outlines and
    // coarser trees, without kerbs, masts or roof units.
    MeshMerge m, detail, fine, coarse, trunks, leaves, far_leaves;
    // Kerb stones round the pavement, a little proud of it.
    for (int side = 0; side < 4; ++side) {
      const bool x = side < 2;
      const float at = side == 0 ? b.x0 : side == 1 ? b.x1 : side == 2 ? b.z0 : b.z1;
      const float in = side % 2 ? -0.15f : 0.15f;
      m.add_box(x ? Vec3{at + in, top - 0.03f, b.cz()} : Vec3{b.cx(), top - 0.03f, at + in},
                x ? Vec3{0.3f, 0.14f, b.d()} : Vec3{b.w(), 0.14f, 0.3f}, d.kerb);
    }
    // Trees along the pavement of the long sides, clear of the lamps at the middle.
    for (float zs : {b.z0 + 1.6f, b.z1 - 1.6f})
      for (float x = b.x0 + tree_spacing / 2; x < b.x1 - 2; x += tree_spacing) {
        if (std::fabs(x - b.cx()) < 3 || x - b.x0 < 6) continue;
        const Color colour =
            d.leaves[hash(static_cast<std::uint32_t>(++tree_no)) % d.leaves.size()];
        const float size = 2.6f + 0.6f * static_cast<float>(hash(tree_no * 3u) % 5) / 4;
        trunks.add(*trunk_box, {x, top + 1.3f, zs}, {}, {0.28f, 2.6f, 0.28f}, d.trunk);
        leaves.add(*canopy, {x, top + 3.4f, zs}, {}, {size, size * 0.9f, size}, colour);
        far_leaves.add(*far_canopy, {x, top + 3.4f, zs}, {}, {size, size * 0.9f, size}, colour);
        Object& trunk = s.create(numbered("street_tree", tree_no), &block);
        trunk.set_position({x, top, zs});
        auto& solid = trunk.add<BoxCollider>();
        solid.center = {0, 1.3f, 0};
        solid.size = {0.3f, 2.6f, 0.3f};
      }
    bool square = false;
    for (Vec3 p : squares) square = square || b.contains(p.x, p.z);
    const auto claimed = [&](const Rect& lot) {
      for (Vec3 p : homes)
        if (lot.contains(p.x, p.z)) return true;
      return false;
    };
    if (square) {
      // An open square: paving inside the pavement ring, no buildings. Its lots keep their
      // numbers, so the buildings elsewhere keep their names.
      flat(add_shape(s, block.name() + "_square", &block, box_mesh(), square_paving,
                {b.cx(), top + 0.005f, b.cz()},
                {b.w() - 2 * l.pavement, 0.01f, b.d() - 2 * l.pavement}));
      lot_no += 4;
    } else {
      // Two by two lots inside the pavement ring; each lot's two outer sides face streets.
      const Rect inner{b.x0 + l.pavement, b.z0 + l.pavement, b.x1 - l.pavement, b.z1 - l.pavement};
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
          const float lw = (inner.w() - gap) / 2, ld = (inner.d() - gap) / 2;
          const Rect lot{inner.x0 + i * (lw + gap), inner.z0 + j * (ld + gap),
                         inner.x0 + i * (lw + gap) + lw, inner.z0 + j * (ld + gap) + ld};
          const float h = heights[static_cast<std::size_t>(lot_no) % heights.size()];
          ++lot_no;
          // The building's solid body, drawn through the block's merged mesh.
          Object& house = s.create(numbered("building", lot_no), &block);
          house.set_position({lot.cx(), top + h / 2, lot.cz()});
          house.set_local_scale({lot.w(), h, lot.d()});
          house.add<BoxCollider>();
          bool street[4] = {i == 0, i == 1, j == 0, j == 1};
          // A home of the economy takes a lot's place: it builds its own house there.
          if (!claimed(lot))
            dress_building(m, detail, fine, coarse, d, lot, top, h, lot_no, street);
        }
    }
    Object& bulk = add_shape(s, block.name() + "_scenery", &block,
                             m.take(block.name() + "_scenery"), scenery, {});
    if (!coarse.empty() && far_distance > 0)
      far_mesh(bulk, coarse.take(block.name() + "_scenery_far"), far_distance);
    if (!trunks.empty()) {
      add_shape(s, block.name() + "_tree_trunks", &block, trunks.take(block.name() + "_tree_trunks"),
                bark, {});
      Object& crown = add_shape(s, block.name() + "_tree_leaves", &block,
                                leaves.take(block.name() + "_tree_leaves"), crowns, {});
      if (far_distance > 0)
        far_mesh(crown, far_leaves.take(block.name() + "_tree_leaves_far"), far_distance);
    }
    if (!detail.empty())
      add_shape(s, block.name() + "_facades", &block, detail.take(block.name() + "_facades"),
                scenery, {})
          .set_layer(detail_layer);
    if (!fine.empty())
      flat(add_shape(s, block.name() + "_lines", &block, fine.take(block.name() + "_lines"),
                     scenery, {}))
          .set_layer(fine_layer);
  }
}

// The city's edge: a wall round the city box, just outside it, so no road or pavement leads
// past the ground and everything placed in the box stays reachable; where a street meets it, a
// striped barrier marks its end.
void build_edge(Scene& s, const Config& c, const Layout& l, Object& root) {
  const float h = c.get_float(kCityFile, "edge.wall_height", {1, 50});
  const float t = c.get_float(kCityFile, "edge.wall_thickness", {0.5f, 20});
  auto wall = make_material("city_edge_wall", c.get_color(kCityFile, "edge.wall_color"));
  wall->surface = Surface::wall;
  const float top = l.ground + h;
  const Rect& b = l.city;
  slab(s, "city_edge_west", &root, wall, {b.x0 - t, b.z0 - t, b.x0, b.z1 + t}, top, h + 1);
  slab(s, "city_edge_east", &root, wall, {b.x1, b.z0 - t, b.x1 + t, b.z1 + t}, top, h + 1);
  slab(s, "city_edge_south", &root, wall, {b.x0, b.z0 - t, b.x1, b.z0}, top, h + 1);
  slab(s, "city_edge_north", &root, wall, {b.x0, b.z1, b.x1, b.z1 + t}, top, h + 1);

  std::vector<Color> stripes;
  for (Vec3 v : c.get_vec3s(kCityFile, "edge.barrier_colors", kUnit, {2, 8}))
    stripes.push_back(color_of(v));
  MeshMerge m;
  const float span = l.road_width + 2 * l.pavement, board = std::min(1.4f, h * 0.6f);
  constexpr int kStripes = 10;
  const float stripe = span / kStripes;
  // A board across the street's end, on the wall's face, `inward` pointing into the city.
  auto barrier = [&](Vec3 centre, Vec3 across, Vec3 inward) {
    for (int i = 0; i < kStripes; ++i) {
      const Vec3 at = centre + across * ((i + 0.5f) * stripe - span / 2) + inward * 0.1f;
      m.add_quad(at, across * (stripe / 2), Vec3{0, board / 2, 0}, inward,
                 stripes[static_cast<std::size_t>(i) % stripes.size()]);
    }
  };
  const float y = l.ground + kBlockHeight + 0.2f + board / 2;
  for (float z : l.along_x) {
    barrier({b.x0, y, z}, {0, 0, 1}, {1, 0, 0});
    barrier({b.x1, y, z}, {0, 0, 1}, {-1, 0, 0});
  }
  for (float x : l.along_z) {
    barrier({x, y, b.z0}, {1, 0, 0}, {0, 0, 1});
    barrier({x, y, b.z1}, {1, 0, 0}, {0, 0, -1});
  }
  auto& barriers = s.create("city_edge_barriers", &root).add<MeshRenderer>();
  barriers.mesh = m.take("city_edge_barriers");
  barriers.material = make_material("city_edge_barriers", {1, 1, 1, 1});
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
  ground->surface = Surface::grass;
  slab(s, "ground", &root, ground, l.city, l.ground, 2).add<NavMeshSource>().area = kWalkArea;
  build_roads(s, c, l, root);
  build_edge(s, c, l, root);
  build_blocks(s, c, l, root);
  build_teleport_points(s, c, l, root, out);

  Object& sun = s.create("sun", &root);
  sun.look_at(sun.position() + Vec3{-0.4f, -1, -0.3f});
  auto& light = sun.add<Light>();
  light.kind = Light::Kind::directional;
  light.intensity = 1;
  light.color = c.get_color(kCityFile, "world.sun_color");
  auto& settings = s.runtime().renderer().settings();
  settings.ambient = c.get_color(kCityFile, "world.ambient");
  settings.sun_color = light.color;
  settings.fog_color = c.get_color(kCityFile, "world.sky_color");
  settings.ground_bounce = c.get_color(kCityFile, "world.ground_bounce");
  settings.side_light = c.get_float(kCityFile, "world.side_light", {0, 1});
  settings.sky_top = c.get_color(kCityFile, "world.sky_top");
  settings.clouds = c.get_float(kCityFile, "world.clouds", {0, 1});
  settings.fog_start = c.get_float(kCityFile, "world.fog_start", {1, 10'000});
  settings.fog_end = c.get_float(kCityFile, "world.fog_end", {1, 10'000});
  if (settings.fog_end <= settings.fog_start)
    Config::fail(kCityFile, "world.fog_end", "the fog must end beyond where it starts");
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
  auto block = make_material("minimap_block", c.get_color(kCityFile, "minimap.block_color"));
  auto icon_m = make_material("minimap_icon", c.get_color(kCityFile, "minimap.icon_color"));
  auto player_m = make_material("minimap_player", c.get_color(kCityFile, "minimap.player_color"));
  auto flash_m =
      make_material("minimap_backflash", c.get_color(kCityFile, "minimap.backflash_color"), true);
  for (auto* m : {&ground, &road, &park, &block, &icon_m, &player_m, &flash_m}) (*m)->unlit = true;

  Object& map = s.create("minimap");
  auto on_layer = [layer](Object& o) -> Object& {
    o.set_layer(layer);
    return o;
  };
  on_layer(add_shape(s, "minimap_ground", &map, box_mesh(), ground,
                     {l.city.cx(), map_y - 0.5f, l.city.cz()}, {l.city.w(), 1, l.city.d()}));
  // The blocks as they stand (their pavements' edges), then the park over its block.
  int n = 0;
  for (const Rect& b : l.blocks())
    on_layer(add_shape(s, numbered("minimap_block", ++n), &map, box_mesh(), block,
                       {b.cx(), map_y + 0.02f, b.cz()}, {b.w(), 0.1f, b.d()}));
  on_layer(add_shape(s, "minimap_park", &map, box_mesh(), park,
                     {l.park.cx(), map_y + 0.05f, l.park.cz()}, {l.park.w(), 0.1f, l.park.d()}));
  n = 0;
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

  // The player's mark, over the car's icon: a disc with a nose the way the player faces. The
  // map follows it (Minimap_follow).
  const float mark_y = Game_controller::kMinimapIconHeight + 0.3f;
  Object& player = on_layer(s.create("minimap_player_icon", &map));
  player.set_position({l.park.cx(), mark_y, l.park.cz()});
  on_layer(add_shape(s, "minimap_player_icon_disc", &player, cylinder_mesh(), player_m, {},
                     {icon_size * 0.55f, 0.1f, icon_size * 0.55f}));
  Object& nose =
      on_layer(add_shape(s, "minimap_player_icon_nose", &player, box_mesh(), player_m,
                         {0, 0, icon_size * 0.3f}, {icon_size * 0.28f, 0.1f, icon_size * 0.28f}));
  nose.set_local_euler_angles({0, 45, 0});
  out.player_icon = &player;
  out.player_icon_height = mark_y;

  // The camera: straight down from above the map over the player, turned with the main camera.
  Object& cam = s.create("minimap_camera");
  out.camera = &cam;
  out.camera_height = c.get_float(kCityFile, "minimap.camera_height", kHeight);
  if (out.camera_height <= map_y + 5)
    Config::fail(kCityFile, "minimap.camera_height", "the camera must stand above the map");
  cam.set_position({l.park.cx(), out.camera_height, l.park.cz()});
  cam.look_at({l.park.cx(), map_y, l.park.cz()}, {0, 0, 1});
  auto& camera = cam.add<Camera>();
  camera.orthographic = true;
  const std::vector<float> vp = c.get_floats(kCityFile, "minimap.viewport", kUnit, {4, 4});
  if (vp[2] <= 0 || vp[3] <= 0)
    Config::fail(kCityFile, "minimap.viewport", "the map's width and height must be above 0");
  camera.viewport = {vp[0], vp[1], vp[2], vp[3]};
  const float aspect = (vp[2] * kUiWidth) / (vp[3] * kUiHeight);
  camera.orthographic_size = c.get_float(kCityFile, "minimap.view_half_height", {10, 2000});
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
