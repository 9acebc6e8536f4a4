/*
 * Builds simple shapes as positions, normals and triangle indices. Round ones come from a profile
 * curve that revolve_mesh() turns about the y axis; the box and the plane are made of flat quads.
 * The functions without arguments that return const data build their mesh on the first call, keep
 * it in a static and give every caller the same copy. The small and far variants have the same
 * size with fewer triangles.
 */
#include "platform/mesh.h"

#include <cmath>

namespace dv {

namespace {

constexpr float kPi = 3.14159265358979f;

// Corners go round the edge in order, since the quad is split along a-c. Vertices are not shared
// between quads, so each face keeps its own flat normal.
void add_quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  auto base = static_cast<std::uint32_t>(m.positions.size());
  for (Vec3 p : {a, b, c, d}) {
    m.positions.push_back(p);
    m.normals.push_back(n);
  }
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

std::shared_ptr<MeshData> make_box() {
  auto m = std::make_shared<MeshData>();
  m->name = "box";
  float h = 0.5f;
  add_quad(*m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
  add_quad(*m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
  add_quad(*m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
  add_quad(*m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
  add_quad(*m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
  add_quad(*m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
  return m;
}

}  // namespace

// Profile points are {radius, height} and run from bottom to top; the reverse order would turn the
// normals inward. seg must be at least 1.
std::shared_ptr<MeshData> revolve_mesh(const char* name, const std::vector<Vec2>& profile,
                                       int seg) {
  auto m = std::make_shared<MeshData>();
  m->name = name;
  int rows = static_cast<int>(profile.size());
  for (int r = 0; r < rows; ++r) {
    // Runs to seg inclusive: the last column repeats the first one's position, so the index sums
    // below need no wrap-round.
    for (int s = 0; s <= seg; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(seg);
      float cx = std::sin(a), cz = std::cos(a);
      m->positions.push_back({profile[r].x * cx, profile[r].y, profile[r].x * cz});
      // Normal from the profile's slope.
      Vec2 prev = profile[r > 0 ? r - 1 : r], next = profile[r + 1 < rows ? r + 1 : r];
      float dy = next.y - prev.y, dr = next.x - prev.x;
      // The slope turned by a right angle: a vertical wall has dr = 0 and a purely sideways
      // normal. End rows take the slope from their one neighbour.
      Vec3 n{dy * cx, -dr, dy * cz};
      m->normals.push_back(n.normalized());
    }
  }
  auto stride = static_cast<std::uint32_t>(seg + 1);
  for (int r = 0; r + 1 < rows; ++r)
    for (int s = 0; s < seg; ++s) {
      std::uint32_t i0 = r * stride + s, i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
      for (std::uint32_t i : {i0, i2, i1, i1, i2, i3}) m->indices.push_back(i);
    }
  return m;
}

namespace {

std::shared_ptr<MeshData> make_cylinder(const char* name, int segments) {
  auto m = revolve_mesh(name, {{0.5f, -1}, {0.5f, 1}}, segments);
  // Caps.
  for (int top = 0; top < 2; ++top) {
    float y = top ? 1.0f : -1.0f;
    Vec3 n{0, top ? 1.0f : -1.0f, 0};
    // Caps get vertices of their own because their normals point straight up or down, unlike the
    // rim's sideways ones. With 24 segments that is 50 for the side plus 26 per cap, 102 in all.
    auto centre = static_cast<std::uint32_t>(m->positions.size());
    m->positions.push_back({0, y, 0});
    m->normals.push_back(n);
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      m->positions.push_back({0.5f * std::sin(a), y, 0.5f * std::cos(a)});
      m->normals.push_back(n);
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      std::uint32_t a = centre + 1 + s, b = a + 1;
      if (top) {
        for (std::uint32_t i : {centre, a, b}) m->indices.push_back(i);
      } else {
        for (std::uint32_t i : {centre, b, a}) m->indices.push_back(i);
      }
    }
  }
  return m;
}

// Gives n + 1 points with both ends included; n must not be 0.
std::vector<Vec2> arc(float r, float y0, float from, float to, int n) {
  std::vector<Vec2> out;
  for (int i = 0; i <= n; ++i) {
    float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(n);
    out.push_back({r * std::cos(a), y0 + r * std::sin(a)});
  }
  return out;
}

}  // namespace

std::shared_ptr<const MeshData> box_mesh() {
  static auto m = make_box();
  return m;
}

std::shared_ptr<const MeshData> cylinder_mesh() {
  static auto m = make_cylinder("cylinder", 24);
  return m;
}

std::shared_ptr<const MeshData> small_cylinder_mesh() {
  static auto m = make_cylinder("small_cylinder", 8);
  return m;
}

namespace {

std::shared_ptr<MeshData> make_sphere(const char* name, int rows, int seg) {
  return revolve_mesh(name, arc(0.5f, 0, -kPi / 2, kPi / 2, rows), seg);
}

std::shared_ptr<MeshData> make_capsule(const char* name, int cap_rows, int seg) {
  // The lower arc ends at {0.5, -0.5} and the upper starts at {0.5, 0.5}; revolving the gap
  // between them makes the straight side. Total height is 2.
  auto p = arc(0.5f, -0.5f, -kPi / 2, 0, cap_rows);
  auto top = arc(0.5f, 0.5f, 0, kPi / 2, cap_rows);
  p.insert(p.end(), top.begin(), top.end());
  return revolve_mesh(name, p, seg);
}

}  // namespace

std::shared_ptr<const MeshData> sphere_mesh() {
  static auto m = make_sphere("sphere", 12, 24);
  return m;
}

std::shared_ptr<const MeshData> capsule_mesh() {
  static auto m = make_capsule("capsule", 6, 20);
  return m;
}

std::shared_ptr<const MeshData> small_sphere_mesh() {
  static auto m = make_sphere("small_sphere", 7, 12);
  return m;
}

std::shared_ptr<const MeshData> small_capsule_mesh() {
  static auto m = make_capsule("small_capsule", 3, 10);
  return m;
}

std::shared_ptr<const MeshData> far_sphere_mesh() {
  // 5 rows of 7 vertices, 35 in all, and 48 triangles.
  static auto m = make_sphere("far_sphere", 4, 6);
  return m;
}

std::shared_ptr<const MeshData> far_capsule_mesh() {
  static auto m = make_capsule("far_capsule", 2, 6);
  return m;
}

std::shared_ptr<const MeshData> plane_mesh() {
  static auto m = [] {
    auto p = std::make_shared<MeshData>();
    p->name = "plane";
    add_quad(*p, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
    return p;
  }();
  return m;
}

}  // namespace dv
