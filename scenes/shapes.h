#pragma once
// Shape builders for modelled things (cars, wheels, props, coins): flat-faced solids whose cut
// edges catch the light on their own, lofts whose rounded sides shade smoothly, tyres and spoked
// rims. They append to a MeshData with a colour per vertex (multiplied with the material's), so a
// model's static parts in several tones draw as one mesh.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/mesh.h"

namespace dv::shapes {

constexpr Color kWhite{1, 1, 1, 1};
// A tone of white: what a vertex colour does to a material's colour.
constexpr Color tone(float v, float a = 1) { return {v, v, v, a}; }

// A flat convex polygon (corners in order round it) facing away from `inside`.
void add_face(MeshData& m, const std::vector<Vec3>& corners, Vec3 inside, Color color = kWhite);

// A box of `size` about `centre` with every edge cut at 45 degrees, `bevel` deep: 26 flat faces
// (44 triangles), so its edges read as edges under any light.
void add_bevel_box(MeshData& m, Vec3 centre, Vec3 size, float bevel, Color color = kWhite,
                   Quat rotation = {});

// A convex solid of eight corners: the bottom four in order round, then the top four above them.
void add_block(MeshData& m, const std::array<Vec3, 8>& corners, Color color = kWhite);

// A convex prism: the polygon (corners in order, in the plane x = 0 as (z, y) pairs) swept
// from x0 to x1.
void add_prism_x(MeshData& m, const std::vector<Vec2>& zy, float x0, float x1,
                 Color color = kWhite);

// A beam of `width` by `depth` from a to b, its width along `side` (made square to the beam).
void add_beam(MeshData& m, Vec3 a, Vec3 b, Vec3 side, float width, float depth,
              Color color = kWhite);

// A loft through closed rings of the same number of points, from one end to the other, each end
// closed by a flat face. Normals are smooth round a ring and along the loft; a point given twice
// in a row (or a ring given twice) makes a crease there. Rings must run the same way round.
void add_loft(MeshData& m, const std::vector<std::vector<Vec3>>& rings, Color color = kWhite,
              const std::vector<Color>* ring_colors = nullptr);

// A ring round z at `z`: a rounded rectangle from y0 to y1, `half_bottom` wide at the bottom and
// `half_top` at the top (leaning in), its top corners rounded by `r_top` in `steps` steps and
// its bottom corners cut by `r_bottom`; `bulge` swells the sides outwards a third of the way up,
// so they turn from the ground to the sky. Starts at the bottom middle, runs up the +x side.
std::vector<Vec3> rounded_ring(float z, float y0, float y1, float half_bottom, float half_top,
                               float r_top, float r_bottom, int steps, float bulge = 0);

// A panel of `thickness` under a crowned top: the ring across x at `z` whose top rises by
// `crown` at the middle over `half_width`, from y_top at its sides. Starts at the top left.
std::vector<Vec3> panel_ring(float z, float y_top, float half_width, float crown, float thickness,
                             int steps);

// A solid of revolution about the vertical through `base`: rings of `sides` points at each
// (radius, height) of the profile, bottom to top, smooth round and along; a profile point given
// twice is a crease, and the ends are closed flat.
void add_lathe(MeshData& m, Vec3 base, const std::vector<Vec2>& profile, int sides,
               Color color = kWhite);

// An upright cylinder standing on `base`, its top and bottom edges cut by `bevel`.
void add_bevel_cylinder(MeshData& m, Vec3 base, float radius, float height, float bevel, int sides,
                        Color color = kWhite);

std::shared_ptr<const MeshData> finish(MeshData m, std::string name);

// A tyre about the y axis: `radius` at the tread, `inner` where the rim sits, `width` across,
// with rounded shoulders; `segments` round.
std::shared_ptr<const MeshData> tyre_mesh(const char* name, float radius, float inner, float width,
                                          int segments);

// How a rim looks: its spokes (count, how much of the circle each fills at the hub and at the
// lip), split in pairs or not, the hub's share of the radius, how deep the face sits behind the
// lip, and the lip's share of the radius.
struct RimStyle {
  int spokes = 5;
  float fill_hub = 0.5f, fill_lip = 0.3f;
  bool pairs = false;
  float hub = 0.3f;
  float dish = 0.02f;
  float lip = 0.12f;
};
// A rim of `radius` in a tyre `width` wide about the y axis, its face on the side `out` (+1 or
// -1) points to: a dark well behind, the spokes, the hub and a polished lip.
std::shared_ptr<const MeshData> rim_mesh(const char* name, const RimStyle& style, float radius,
                                         float width, float out, int segments);

}  // namespace dv::shapes
