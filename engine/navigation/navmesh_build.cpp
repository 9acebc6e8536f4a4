/*
 * Turns a scene into navigation mesh tiles and keeps them on disk. gather collects world-space
 * triangles and box volumes, key_of hashes them with the settings, and TiledBuild runs Recast tile
 * by tile, on threads or in time slices. The resulting Detour buffers pass from the build's State
 * to Tiles and from there to the dtNavMesh in make_mesh, with one owner at a time. write_kept and
 * read_kept store the same Tiles under the key, so a later run with equal input can skip the
 * build.
 */
#include "engine/navigation/navmesh_build.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <thread>
#include <utility>

#include "platform/frame.h"
#include "platform/physics.h"

namespace dv::nav {

// ---- Gathering ------------------------------------------------------------------------------

namespace {

struct Gatherer {
  Geometry walk, blocks;  // the obstacles are kept apart until the walkable bounds are known

  // Vertices are not shared: each triangle appends three of its own, so they lie side by side in
  // verts. gather relies on this when it reads an obstacle triangle as one run of nine floats.
  static void add_tri(Geometry& g, Vec3 a, Vec3 b, Vec3 c, unsigned char area) {
    const int base = static_cast<int>(g.verts.size() / 3);
    for (Vec3 v : {a, b, c}) g.verts.insert(g.verts.end(), {v.x, v.y, v.z});
    g.tris.insert(g.tris.end(), {base, base + 1, base + 2});
    g.areas.push_back(area);
  }

  // A box in the object's space, its faces wound counter-clockwise seen from outside.
  static void add_box(Geometry& g, const Object& o, Vec3 center, Vec3 size, unsigned char area) {
    Vec3 c[8];
    for (int i = 0; i < 8; ++i) {
      Vec3 local{center.x + size.x * ((i & 1) ? 0.5f : -0.5f),
                 center.y + size.y * ((i & 2) ? 0.5f : -0.5f),
                 center.z + size.z * ((i & 4) ? 0.5f : -0.5f)};
      c[i] = o.transform_point(local);
    }
    add_volume(g, c, area != RC_NULL_AREA);
    // Corner i has +x for bit 0, +y for bit 1, +z for bit 2.
    static constexpr int kFaces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {1, 3, 7, 5},
                                         {0, 4, 6, 2}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    // Each face is split along the diagonal from its first to its third corner. The winding
    // matters: the top face starts 2, 6, 7, whose normal points up, and the slope test in
    // TileBuilder keeps floor by that sign.
    for (const auto& f : kFaces) {
      add_tri(g, c[f[0]], c[f[1]], c[f[2]], area);
      add_tri(g, c[f[0]], c[f[2]], c[f[3]], area);
    }
  }

  // The footprint of the corners (their convex hull in x and z) and their height. The top of a
  // walkable box stays floor; an obstacle's top goes with its inside.
  static void add_volume(Geometry& g, const Vec3 (&c)[8], bool walkable) {
    std::vector<std::pair<float, float>> pts;
    float ymin = INFINITY, ymax = -INFINITY;
    for (const Vec3& v : c) {
      pts.emplace_back(v.x, v.z);
      ymin = std::min(ymin, v.y);
      ymax = std::max(ymax, v.y);
    }
    // The hull walk needs the points ordered by x, then z. Dropping equal points folds the top
    // corners of an upright box onto the bottom ones where they match exactly, leaving four of the
    // eight.
    std::sort(pts.begin(), pts.end());
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    // A box with no width seen from above encloses no floor, so it gets no volume; add_box still
    // adds its faces.
    if (pts.size() < 3) return;
    // Twice the signed area of the triangle o, a, b in x and z: positive for a left turn, 0 on a
    // straight line. (0,0), (1,0), (1,1) gives 1. Popping at 0 or below also drops points in the
    // middle of an edge.
    auto turn = [](std::pair<float, float> o, std::pair<float, float> a,
                   std::pair<float, float> b) {
      return (a.first - o.first) * (b.second - o.second) -
             (a.second - o.second) * (b.first - o.first);
    };
    std::vector<std::pair<float, float>> hull(pts.size() * 2);
    std::size_t k = 0;
    // First half of a monotone chain hull: left to right along one side, taking back points that
    // would bend it inwards.
    for (std::size_t i = 0; i < pts.size(); ++i) {
      while (k >= 2 && turn(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
      hull[k++] = pts[i];
    }
    // The other side, right to left. t keeps the pops from reaching into the finished first side.
    // For a unit square the first side is (0,0), (1,0), (1,1), and this one adds (0,1) and then
    // (0,0) again.
    for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
      while (k >= t && turn(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
      hull[k++] = pts[i - 1];
    }
    // The walk ends on the point it began with, so the last entry is a repeat. Points all on one
    // line leave two here and are turned away below.
    hull.resize(k - 1);
    if (hull.size() < 3) return;
    Volume v;
    for (auto [x, z] : hull) v.outline.insert(v.outline.end(), {x, ymin, z});
    v.ymin = ymin;
    v.ymax = ymax;
    v.keep_top = walkable;
    g.volumes.push_back(std::move(v));
  }

  static void add_mesh(Geometry& g, const Object& o, const MeshData& m, unsigned char area) {
    // Indices left over after the last whole triangle are ignored. Unlike a box, a mesh adds no
    // volume, so floor enclosed by it is not taken off.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      auto at = [&](std::size_t k) -> Vec3 {
        const std::uint32_t idx = m.indices[i + k];
        return idx < m.positions.size() ? o.transform_point(m.positions[idx]) : Vec3{};
      };
      add_tri(g, at(0), at(1), at(2), area);
    }
  }

  // The shape of a collider, as walkable floor of `area` or as an obstacle (area 0).
  static bool add_collider(Geometry& g, const Object& o, const Collider& c, unsigned char area) {
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
      add_box(g, o, box->center, box->size, area);
    } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
      if (!mesh->mesh) return false;
      add_mesh(g, o, *mesh->mesh, area);
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
      // Spheres and capsules are taken as the boxes around them, which gives them a volume too. A
      // radius of 0.5 makes a box of 1 by 1 by 1.
      const float d = sphere->radius * 2;
      add_box(g, o, sphere->center, {d, d, d}, area);
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
      const float d = capsule->radius * 2;
      // The height counts the round ends, so it is at least the diameter: height 1 with radius
      // 0.75 gives a box 1.5 high.
      add_box(g, o, capsule->center, {d, std::max(capsule->height, d), d}, area);
    } else {
      return false;
    }
    return true;
  }

  // Depth first through the children. An inactive object ends its branch here, so nothing below it
  // is gathered.
  void visit(Object& o) {
    if (!o.active_in_hierarchy()) return;
    const NavMeshSource* source = o.get<NavMeshSource>();
    // A disabled source counts as no source, and the object's colliders are then treated like
    // those of plain scenery.
    if (source && !source->enabled()) source = nullptr;
    for (auto& comp : o.components()) {
      auto* c = dynamic_cast<const Collider*>(comp.get());
      if (!c || !c->enabled()) continue;
      if (source) {
        // Clamped before recast_area adds 1, so a walkable source cannot come out as area 0, which
        // means not walkable. An area of -3 becomes 0 and then Recast area 1.
        const int area = std::clamp(source->area, 0, kNavAreaCount - 1);
        if (source->walkable)
          add_collider(walk, o, *c, recast_area(area));
        else
          add_collider(blocks, o, *c, RC_NULL_AREA);
        break;  // a source gives its first shape
      }
      // Triggers do not block, and a collider on a rigid body may move, so neither is built into
      // the mesh. Sources have left the loop by now and are taken without this test.
      if (!c->is_trigger() && !c->attached_rigidbody()) add_collider(blocks, o, *c, RC_NULL_AREA);
    }
    for (Object* ch : o.children()) visit(*ch);
  }
};

// Covers vertices from up to but not including to. An empty range leaves the minimum at infinity
// and the maximum at minus infinity.
void bounds(const float* v, int from, int to, float* mn, float* mx) {
  for (int k = 0; k < 3; ++k) mn[k] = INFINITY, mx[k] = -INFINITY;
  for (int i = from; i < to; ++i)
    for (int k = 0; k < 3; ++k) {
      mn[k] = std::min(mn[k], v[i * 3 + k]);
      mx[k] = std::max(mx[k], v[i * 3 + k]);
    }
}

}  // namespace

Geometry gather(Scene& scene) {
  Gatherer g;
  for (Object* root : scene.roots()) g.visit(*root);
  Geometry out = std::move(g.walk);
  // Without walkable floor the obstacles are dropped as well, and callers see empty().
  if (out.empty()) return {};
  bounds(out.verts.data(), 0, static_cast<int>(out.verts.size() / 3), out.bmin, out.bmax);
  // Obstacles matter only where they stand over the walkable floor.
  const Geometry& b = g.blocks;
  // The walkable floor alone sets the x and z bounds, so the test gives the same answer in
  // whatever order obstacles come. Touching the edge counts as over the floor.
  for (std::size_t t = 0; t < b.areas.size(); ++t) {
    float mn[3], mx[3];
    const int v0 = b.tris[t * 3];
    bounds(b.verts.data(), v0, v0 + 3, mn, mx);
    if (mx[0] < out.bmin[0] || mn[0] > out.bmax[0] || mx[2] < out.bmin[2] || mn[2] > out.bmax[2])
      continue;
    const float* v = &b.verts[static_cast<std::size_t>(v0) * 3];
    Gatherer::add_tri(out, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]},
                      RC_NULL_AREA);
    // Height does grow with the obstacles kept, since the tiles take their vertical range from
    // these bounds.
    out.bmin[1] = std::min(out.bmin[1], mn[1]);
    out.bmax[1] = std::max(out.bmax[1], mx[1]);
  }
  // Volumes are copied without the bounds test; each tile passes over those outside its own area.
  out.volumes.insert(out.volumes.end(), b.volumes.begin(), b.volumes.end());
  return out;
}

namespace {

constexpr std::uint64_t kFnvOffset = 1469598103934665603ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// Mixes the bytes into h one by one, so several calls in a row hash the same as one call over the
// joined bytes, and their order matters.
void fnv(std::uint64_t& h, const void* data, std::size_t n) {
  auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
}

// Bump when the build itself changes, so meshes kept by an older build are rebuilt.
constexpr std::uint32_t kBuildVersion = 1;

}  // namespace

std::uint64_t key_of(const Geometry& g, const BuildSettings& s) {
  std::uint64_t h = kFnvOffset;
  fnv(h, &kBuildVersion, sizeof kBuildVersion);
  // Every field of BuildSettings goes into fs or is. A new setting has to be added here too, or a
  // mesh kept under its old value would still match.
  const float fs[] = {
      s.cell_size,       s.cell_height,    s.agent_height,           s.agent_radius,
      s.agent_climb,     s.max_slope,      s.region_min_size,        s.region_merge_size,
      s.edge_max_length, s.edge_max_error, s.detail_sample_distance, s.detail_max_error};
  fnv(h, fs, sizeof fs);
  const int is[] = {s.tile_size, s.verts_per_poly};
  fnv(h, is, sizeof is);
  fnv(h, g.verts.data(), g.verts.size() * sizeof(float));
  fnv(h, g.tris.data(), g.tris.size() * sizeof(int));
  fnv(h, g.areas.data(), g.areas.size());
  // Hashed field by field: the raw bytes of a Volume would include the vector's pointers, which
  // differ from run to run.
  for (const Volume& v : g.volumes) {
    fnv(h, v.outline.data(), v.outline.size() * sizeof(float));
    const float y[2] = {v.ymin, v.ymax};
    fnv(h, y, sizeof y);
    fnv(h, &v.keep_top, sizeof v.keep_top);
  }
  return h;
}

// ---- Building -------------------------------------------------------------------------------

Tiles::~Tiles() {
  // Frees the buffers not handed on. make_mesh sets the pointers it gives away to null, and dtFree
  // ignores null.
  for (auto& t : tiles) dtFree(t.data);
}

namespace {

// Holds what all tiles share, worked out once in the constructor. tile is const and only reads it,
// which lets several threads call it at once. g and s are references and must outlive the builder.
struct TileBuilder {
  const Geometry& g;
  const BuildSettings& s;
  rcConfig base{};
  std::vector<float> tri_min, tri_max;  // x and z bounds of each triangle
  std::vector<unsigned char> areas;     // after the slope test

  TileBuilder(const Geometry& geo, const BuildSettings& set) : g(geo), s(set) {
    base.cs = s.cell_size;
    base.ch = s.cell_height;
    base.walkableSlopeAngle = s.max_slope;
    // Metres to cells, rounded to the strict side: height and radius up, climb down. The defaults
    // give 1.8 / 0.2 = 9 cells of height, 0.4 / 0.2 = 2 of climb and 0.3 / 0.3 = 1 of radius.
    base.walkableHeight = static_cast<int>(std::ceil(s.agent_height / s.cell_height));
    base.walkableClimb = static_cast<int>(std::floor(s.agent_climb / s.cell_height));
    base.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / s.cell_size));
    base.maxEdgeLen = static_cast<int>(s.edge_max_length / s.cell_size);
    base.maxSimplificationError = s.edge_max_error;
    // The settings give the side of a square and Recast wants its area in cells: 8 becomes 64, 20
    // becomes 400.
    base.minRegionArea = static_cast<int>(s.region_min_size * s.region_min_size);
    base.mergeRegionArea = static_cast<int>(s.region_merge_size * s.region_merge_size);
    base.maxVertsPerPoly = s.verts_per_poly;
    base.tileSize = s.tile_size;
    // Each tile is built with a rim of its neighbours' ground, so erosion and regions at its edge
    // see what lies beyond and adjoining tiles fit. By default the rim is 1 + 3 = 4 cells, and the
    // grid 128 + 8 = 136 wide.
    base.borderSize = base.walkableRadius + 3;
    base.width = base.tileSize + base.borderSize * 2;
    base.height = base.width;
    // Under 0.9 cells, 0 switches the height sampling off. Otherwise cells become metres: 6 * 0.3
    // = 1.8.
    base.detailSampleDist =
        s.detail_sample_distance < 0.9f ? 0 : s.cell_size * s.detail_sample_distance;
    base.detailSampleMaxError = s.cell_height * s.detail_max_error;

    const std::size_t n = g.areas.size();
    tri_min.resize(n * 2);
    tri_max.resize(n * 2);
    areas = g.areas;
    const float cos_slope = std::cos(s.max_slope / 180.0f * std::numbers::pi_v<float>);
    for (std::size_t t = 0; t < n; ++t) {
      const float* a = &g.verts[static_cast<std::size_t>(g.tris[t * 3]) * 3];
      const float* b = &g.verts[static_cast<std::size_t>(g.tris[t * 3 + 1]) * 3];
      const float* c = &g.verts[static_cast<std::size_t>(g.tris[t * 3 + 2]) * 3];
      tri_min[t * 2] = std::min({a[0], b[0], c[0]});
      tri_max[t * 2] = std::max({a[0], b[0], c[0]});
      tri_min[t * 2 + 1] = std::min({a[2], b[2], c[2]});
      tri_max[t * 2 + 1] = std::max({a[2], b[2], c[2]});
      if (areas[t] == RC_NULL_AREA) continue;
      // Upward faces no steeper than the slope are floor; sides and undersides are not.
      const float e0[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const float e1[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const float nx = e0[1] * e1[2] - e0[2] * e1[1];
      const float ny = e0[2] * e1[0] - e0[0] * e1[2];
      const float nz = e0[0] * e1[1] - e0[1] * e1[0];
      const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
      // ny / len is the cosine of the tilt. With a limit of 45 degrees (0.707), flat ground at 1
      // passes, while a wall at 0 and an underside at -1 fail. The negated test also catches
      // triangles without area and NaN. A failed triangle is still rasterised, so it can block.
      if (!(len > 0) || ny / len <= cos_slope) areas[t] = RC_NULL_AREA;
    }
  }

  // One tile's Detour data, or null when it holds no floor.
  bool tile(rcContext& ctx, int tx, int ty, Tiles::Tile* out) const {
    rcConfig cfg = base;
    const float tw = cfg.tileSize * cfg.cs;
    cfg.bmin[0] = g.bmin[0] + tx * tw;
    cfg.bmin[1] = g.bmin[1];
    cfg.bmin[2] = g.bmin[2] + ty * tw;
    cfg.bmax[0] = cfg.bmin[0] + tw;
    cfg.bmax[1] = g.bmax[1];
    cfg.bmax[2] = cfg.bmin[2] + tw;
    // The rim widens the tile in x and z, matching the width and height already set in the config;
    // y keeps the full range of the geometry.
    const float border = cfg.borderSize * cfg.cs;
    cfg.bmin[0] -= border;
    cfg.bmin[2] -= border;
    cfg.bmax[0] += border;
    cfg.bmax[2] += border;

    std::vector<int> tris;
    std::vector<unsigned char> tri_areas;
    for (std::size_t t = 0; t < areas.size(); ++t) {
      if (tri_max[t * 2] < cfg.bmin[0] || tri_min[t * 2] > cfg.bmax[0] ||
          tri_max[t * 2 + 1] < cfg.bmin[2] || tri_min[t * 2 + 1] > cfg.bmax[2])
        continue;
      tris.insert(tris.end(), {g.tris[t * 3], g.tris[t * 3 + 1], g.tris[t * 3 + 2]});
      tri_areas.push_back(areas[t]);
    }
    *out = {tx, ty, nullptr, 0};
    // A tile with nothing walkable is a success with null data, so it is not counted as failed.
    if (tri_areas.empty() ||
        std::none_of(tri_areas.begin(), tri_areas.end(), [](unsigned char a) { return a; }))
      return true;

    // Owns the Recast stages, so each early return below frees them all.
    struct Parts {
      rcHeightfield* hf = rcAllocHeightfield();
      rcCompactHeightfield* chf = rcAllocCompactHeightfield();
      rcContourSet* cset = rcAllocContourSet();
      rcPolyMesh* pmesh = rcAllocPolyMesh();
      rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
      ~Parts() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
      }
    } p;
    if (!p.hf || !p.chf || !p.cset || !p.pmesh || !p.dmesh) return false;
    const int nverts = static_cast<int>(g.verts.size() / 3);
    if (!rcCreateHeightfield(&ctx, *p.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                             cfg.ch))
      return false;
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), nverts, tris.data(), tri_areas.data(),
                              static_cast<int>(tri_areas.size()), *p.hf, cfg.walkableClimb))
      return false;
    // The order matters: the first filter can make low spans walkable again, and the two after it
    // then take off ledges and places too low to stand in.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *p.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *p.hf);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf, *p.chf))
      return false;
    // Floors inside solid boxes, and on obstacles' roofs, are no floor. A floor within a step
    // under a box counts as inside it.
    for (const Volume& v : g.volumes) {
      float vmin[3], vmax[3];
      const int n = static_cast<int>(v.outline.size() / 3);
      bounds(v.outline.data(), 0, n, vmin, vmax);
      if (vmax[0] < cfg.bmin[0] || vmin[0] > cfg.bmax[0] || vmax[2] < cfg.bmin[2] ||
          vmin[2] > cfg.bmax[2])
        continue;
      const float hmin = v.ymin - s.agent_climb;
      // A walkable box is cleared to one cell below its top, so the top survives; an obstacle to
      // one cell above, so its roof goes. With the defaults, a box from 0 to 3 is cleared from
      // -0.4 to 2.8 or to 3.2.
      const float hmax = v.keep_top ? v.ymax - cfg.ch : v.ymax + cfg.ch;
      if (hmax > hmin)
        rcMarkConvexPolyArea(&ctx, v.outline.data(), n, hmin, hmax, RC_NULL_AREA, *p.chf);
    }
    // Comes after the volumes are marked, so the agent's radius is kept clear of them as well as
    // of walls and edges.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *p.chf)) return false;
    if (!rcBuildDistanceField(&ctx, *p.chf)) return false;
    if (!rcBuildRegions(&ctx, *p.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
      return false;
    if (!rcBuildContours(&ctx, *p.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *p.cset))
      return false;
    // All floor may be gone after the filters and erosion; that too is an empty tile, not a
    // failure.
    if (p.cset->nconts == 0) return true;
    if (!rcBuildPolyMesh(&ctx, *p.cset, cfg.maxVertsPerPoly, *p.pmesh)) return false;
    if (!rcBuildPolyMeshDetail(&ctx, *p.pmesh, *p.chf, cfg.detailSampleDist,
                               cfg.detailSampleMaxError, *p.dmesh))
      return false;
    // Detour refuses data without polygons, which would make an empty tile look failed.
    if (p.pmesh->npolys == 0) return true;
    // Poly flags carry the area as a bit, which is what the area masks of queries test.
    for (int i = 0; i < p.pmesh->npolys; ++i) {
      const int area = p.pmesh->areas[i];
      // Navigation area 0 is Recast area 1 and gets bit 0; Recast area 3 gets 1 << 2 = 4.
      p.pmesh->flags[i] =
          area >= 1 && area <= kNavAreaCount ? static_cast<unsigned short>(1u << (area - 1)) : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = p.pmesh->verts;
    params.vertCount = p.pmesh->nverts;
    params.polys = p.pmesh->polys;
    params.polyAreas = p.pmesh->areas;
    params.polyFlags = p.pmesh->flags;
    params.polyCount = p.pmesh->npolys;
    params.nvp = p.pmesh->nvp;
    params.detailMeshes = p.dmesh->meshes;
    params.detailVerts = p.dmesh->verts;
    params.detailVertsCount = p.dmesh->nverts;
    params.detailTris = p.dmesh->tris;
    params.detailTriCount = p.dmesh->ntris;
    // Detour takes these in metres, not in the cells of cfg.
    params.walkableHeight = s.agent_height;
    params.walkableRadius = s.agent_radius;
    params.walkableClimb = s.agent_climb;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    // The polygon mesh's own bounds, from which Recast has removed the rim; those in cfg still
    // include it and would put the tile out of place.
    rcVcopy(params.bmin, p.pmesh->bmin);
    rcVcopy(params.bmax, p.pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return false;
    *out = {tx, ty, data, size};
    return true;
  }
};

// The smallest b for which 2^b is at least n: 1 gives 0, 5 and 8 both give 3.
int bits_for(int n) {
  int b = 0;
  while ((1 << b) < n) ++b;
  return b;
}

}  // namespace

// g and s are declared before tb because tb refers to them. The State stays behind a pointer, so
// those references hold when the work is shared out.
struct TiledBuild::State {
  Geometry g;
  BuildSettings s;
  TileBuilder tb;
  std::unique_ptr<Tiles> out = std::make_unique<Tiles>();
  int tw = 1, count = 0;
  std::vector<Tiles::Tile> made;
  // One slot per tile, so workers write results without a lock. It holds char because vector<bool>
  // packs neighbours into one word, and writes from two threads would collide.
  std::vector<char> ok;
  std::atomic<int> next{0};
  State(Geometry geo, const BuildSettings& set) : g(std::move(geo)), s(set), tb(g, s) {}
  ~State() {
    for (auto& t : made) dtFree(t.data);  // the tiles of a build given up
  }
  // Builds the next tile; false when none is left.
  bool one(rcContext& ctx) {
    // The atomic counter gives each tile to one caller. Tiles run row by row: with tw = 3, tile 7
    // is x 1, y 2.
    const int i = next.fetch_add(1);
    if (i >= count) return false;
    ok[static_cast<std::size_t>(i)] = tb.tile(ctx, i % tw, i / tw, &made[static_cast<std::size_t>(i)]);
    return true;
  }
};

TiledBuild::TiledBuild(Geometry g, const BuildSettings& s)
    : st_(std::make_unique<State>(std::move(g), s)) {
  State& m = *st_;
  // count stays 0, so run and slice end at once and take returns no tiles.
  if (m.g.empty()) return;
  int gw = 0, gh = 0;
  rcCalcGridSize(m.g.bmin, m.g.bmax, s.cell_size, &gw, &gh);
  // Rounded up to whole tiles: 300 cells at 128 a tile make (300 + 127) / 128 = 3.
  m.tw = std::max(1, (gw + s.tile_size - 1) / s.tile_size);
  const int th = std::max(1, (gh + s.tile_size - 1) / s.tile_size);
  // A polygon reference holds the tile and the polygon in 22 bits.
  const int tile_bits = std::min(bits_for(m.tw * th), 14);
  // Tiles take what they need and polygons the rest: 12 tiles need 4 bits, leaving 18, so params
  // allow 16 tiles of 262144 polygons. At the cap of 14 bits, a tile has 256.
  const int poly_bits = 22 - tile_bits;
  rcVcopy(m.out->params.orig, m.g.bmin);
  m.out->params.tileWidth = s.tile_size * s.cell_size;
  m.out->params.tileHeight = s.tile_size * s.cell_size;
  m.out->params.maxTiles = 1 << tile_bits;
  m.out->params.maxPolys = 1 << poly_bits;
  // A grid of more than 16384 tiles is cut off there, in row order.
  m.count = std::min(m.tw * th, 1 << tile_bits);
  m.made.resize(static_cast<std::size_t>(m.count));
  m.ok.resize(static_cast<std::size_t>(m.count), 0);
}

TiledBuild::~TiledBuild() = default;

// Counts tiles handed out, not finished: while run is working, the last ones may still be under
// way.
bool TiledBuild::done() const { return st_->next.load() >= st_->count; }

// The caller works beside n - 1 threads. Cancel is read between tiles, so a cancelled run returns
// once the tiles in hand are finished, and those stay in State.
bool TiledBuild::run(int threads, const std::atomic<bool>* cancel) {
  State& m = *st_;
  auto work = [&] {
    // One context for each thread, with Recast's logging and timers off.
    rcContext ctx(false);
    while (!(cancel && cancel->load()) && m.one(ctx)) {
    }
  };
  const int n = std::clamp(threads, 1, std::max(1, m.count));
  std::vector<std::thread> pool;
  for (int i = 1; i < n; ++i) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  return !(cancel && cancel->load());
}

bool TiledBuild::slice(double seconds) {
  using clock = std::chrono::steady_clock;
  const auto until = clock::now() + std::chrono::duration<double>(seconds);
  rcContext ctx(false);
  // At least one tile a slice, so a slow machine still gets there.
  while (st_->one(ctx))
    if (clock::now() >= until) break;
  return done();
}

// To be called once, after done: it gives the Tiles away, and a tile not yet built would count as
// failed. Exchanging the slots leaves no pointer behind for State to free again.
std::unique_ptr<Tiles> TiledBuild::take(int* failed) {
  State& m = *st_;
  if (failed) *failed = 0;
  for (std::size_t i = 0; i < m.made.size(); ++i) {
    if (m.made[i].data) m.out->tiles.push_back(std::exchange(m.made[i], {}));
    if (!m.ok[i] && failed) ++*failed;
  }
  m.made.clear();
  m.ok.clear();
  return std::move(m.out);
}

std::unique_ptr<Tiles> build(const Geometry& g, const BuildSettings& s, int threads,
                             const std::atomic<bool>* cancel, int* failed) {
  // Works on a copy of the geometry. When cancelled, the destructor of b frees the tiles already
  // made.
  TiledBuild b(g, s);
  if (!b.run(threads, cancel)) return nullptr;
  return b.take(failed);
}

// ---- The kept file ----------------------------------------------------------------------------

namespace {

constexpr char kMagic[4] = {'D', 'V', 'N', 'M'};
constexpr std::uint32_t kFileVersion = 1;

// Written to disk as raw bytes, so the order and types of these fields are the file format. A
// change to them needs a new kFileVersion. TileHeader is stored the same way.
struct FileHeader {
  char magic[4];
  std::uint32_t version;
  std::uint64_t key;
  float orig[3];
  float tile_width, tile_height;
  std::int32_t max_tiles, max_polys;
  std::uint32_t tile_count;
};

struct TileHeader {
  std::int32_t x, y;
  std::uint32_t size;
};

template <class T>
void put(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace

bool write_kept(const std::filesystem::path& file, std::uint64_t key, const Tiles& t,
                std::string* error) {
  std::string bytes;
  FileHeader h{};
  std::memcpy(h.magic, kMagic, 4);
  h.version = kFileVersion;
  h.key = key;
  std::memcpy(h.orig, t.params.orig, sizeof h.orig);
  h.tile_width = t.params.tileWidth;
  h.tile_height = t.params.tileHeight;
  h.max_tiles = t.params.maxTiles;
  h.max_polys = t.params.maxPolys;
  h.tile_count = static_cast<std::uint32_t>(t.tiles.size());
  put(bytes, h);
  for (const auto& tile : t.tiles) {
    put(bytes, TileHeader{tile.x, tile.y, static_cast<std::uint32_t>(tile.size)});
    bytes.append(reinterpret_cast<const char*>(tile.data), static_cast<std::size_t>(tile.size));
  }
  // The checksum covers everything before it, headers included, and is the last 8 bytes of the
  // file.
  std::uint64_t sum = kFnvOffset;
  fnv(sum, bytes.data(), bytes.size());
  put(bytes, sum);

  // Written aside and moved into place, so a reader never sees half a file.
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path tmp = file.string() + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the check, so an error in the buffered part, such as a full disk, is seen
    // before the old file is replaced.
    f.flush();
    if (!f) {
      if (error) *error = "cannot write " + tmp.string();
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    if (error) *error = "cannot replace " + file.string() + ": " + ec.message();
    // Comes after the message is made, because it overwrites ec.
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

std::unique_ptr<Tiles> read_kept(const std::filesystem::path& file, std::uint64_t key,
                                 std::string* why) {
  auto fail = [&](const char* reason) -> std::unique_ptr<Tiles> {
    if (why) *why = reason;
    return nullptr;
  };
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return fail("no kept mesh");
  // Checked before the buffer is allocated: there must be room for the header and checksum, and at
  // most 1 GiB. That also keeps later tile sizes within an int.
  if (size < sizeof(FileHeader) + sizeof(std::uint64_t) || size > (1u << 30))
    return fail("the kept mesh is damaged");
  std::string bytes(static_cast<std::size_t>(size), '\0');
  {
    std::ifstream f(file, std::ios::binary);
    if (!f.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
      return fail("the kept mesh cannot be read");
  }
  FileHeader h;
  std::memcpy(&h, bytes.data(), sizeof h);
  if (std::memcmp(h.magic, kMagic, 4) != 0 || h.version != kFileVersion)
    return fail("the kept mesh is damaged");
  // Tested before the checksum, so a mesh of other geometry gets its own reason and is not hashed
  // in full.
  if (h.key != key) return fail("the kept mesh was built from other geometry");
  const std::size_t body = bytes.size() - sizeof(std::uint64_t);
  std::uint64_t sum = kFnvOffset, stored;
  fnv(sum, bytes.data(), body);
  std::memcpy(&stored, bytes.data() + body, sizeof stored);
  if (sum != stored) return fail("the kept mesh is damaged");
  if (h.max_tiles <= 0 || h.max_polys <= 0 ||
      h.tile_count > static_cast<std::uint32_t>(h.max_tiles))
    return fail("the kept mesh is damaged");

  auto t = std::make_unique<Tiles>();
  std::memcpy(t->params.orig, h.orig, sizeof h.orig);
  t->params.tileWidth = h.tile_width;
  t->params.tileHeight = h.tile_height;
  t->params.maxTiles = h.max_tiles;
  t->params.maxPolys = h.max_polys;
  std::size_t at = sizeof h;
  for (std::uint32_t i = 0; i < h.tile_count; ++i) {
    TileHeader th;
    // at never passes body, so the subtraction cannot wrap, whereas adding a size read from the
    // file to at might.
    if (body - at < sizeof th) return fail("the kept mesh is damaged");
    std::memcpy(&th, bytes.data() + at, sizeof th);
    at += sizeof th;
    if (th.size < sizeof(dtMeshHeader) || body - at < th.size)
      return fail("the kept mesh is damaged");
    // Must come from dtAlloc, since Tiles or the dtNavMesh frees it with dtFree. If a later tile
    // fails, t frees those already read.
    auto* data = static_cast<unsigned char*>(dtAlloc(th.size, DT_ALLOC_PERM));
    if (!data) return fail("no memory for the kept mesh");
    std::memcpy(data, bytes.data() + at, th.size);
    at += th.size;
    t->tiles.push_back({th.x, th.y, data, static_cast<int>(th.size)});
  }
  if (at != body) return fail("the kept mesh is damaged");
  return t;
}

std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> make_mesh(Tiles& t) {
  std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh(dtAllocNavMesh(), dtFreeNavMesh);
  if (!mesh || dtStatusFailed(mesh->init(&t.params))) return {nullptr, dtFreeNavMesh};
  for (auto& tile : t.tiles) {
    // With DT_TILE_FREE_DATA the mesh frees the buffer, but only once addTile succeeds. On a
    // failure the tiles added so far go with the mesh, and the rest stay with t.
    if (dtStatusFailed(mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr)))
      return {nullptr, dtFreeNavMesh};
    tile.data = nullptr;  // the mesh owns it now
  }
  t.tiles.clear();
  return mesh;
}

}  // namespace dv::nav
