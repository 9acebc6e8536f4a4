#pragma once
// Geometry made by code, shared by the renderer and by static colliders.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace dv {

// A vertex of a row of windows drawn as one quad: `cell` counts windows along the row (each
// window fills the middle kWindowShare of its cell, the wall shows between), and a window its
// cell's hash lights takes `lit` times the row's colour; the others a shade of it.
struct WindowCell {
  float cell = 0;
  Vec3 lit{-1, 0, 0};  // a negative red: not a row of windows
};
constexpr float kWindowShare = 1.4f / 3.4f;

// A vertex of a skinned mesh: the bone that carries it and the colour slot it takes
// (SkinnedMeshRenderer's bones and materials).
struct SkinVertex {
  std::uint8_t bone = 0, slot = 0;
};

struct MeshData {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<std::uint32_t> indices;  // triangles
  // Per vertex, multiplied with the material's colour; empty reads as white. Static scenery
  // merged into one mesh keeps its many colours this way and draws in one call.
  std::vector<Color> colors;
  // Per vertex, or empty: rows of windows drawn as one quad each (see WindowCell).
  std::vector<WindowCell> windows;
  // Per vertex, or empty: a skinned mesh's bones and colour slots (see SkinVertex).
  std::vector<SkinVertex> skin;
};

// Unit shapes centred on the origin: a 1 m box, a cylinder and capsule 2 m tall along y with
// radius 0.5, a sphere of radius 0.5, a 10 m plane facing +y.
std::shared_ptr<const MeshData> box_mesh();
std::shared_ptr<const MeshData> cylinder_mesh();
std::shared_ptr<const MeshData> sphere_mesh();
std::shared_ptr<const MeshData> capsule_mesh();
std::shared_ptr<const MeshData> plane_mesh();
// The same sphere and capsule with about a third of the triangles, for what never fills much of
// the screen: a figure's parts (dozens of figures walk the streets), tree crowns. A software
// renderer shades every vertex on one thread, so these add up.
std::shared_ptr<const MeshData> small_sphere_mesh();
std::shared_ptr<const MeshData> small_capsule_mesh();
// A cylinder of eight sides (32 triangles against 96) for thin posts and street furniture.
std::shared_ptr<const MeshData> small_cylinder_mesh();
// Six-sided stand-ins for the small sphere and capsule where a figure's part is a few pixels
// across: its far mesh (48 and 60 triangles against 168 and 140).
std::shared_ptr<const MeshData> far_sphere_mesh();
std::shared_ptr<const MeshData> far_capsule_mesh();

// A closed surface of revolution about y from (radius, height) points, bottom to top, in
// `segments` steps round; its normals follow the profile's slope.
std::shared_ptr<MeshData> revolve_mesh(const char* name, const std::vector<Vec2>& profile,
                                       int segments);

}  // namespace dv
