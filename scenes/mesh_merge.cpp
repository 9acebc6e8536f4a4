#include "scenes/mesh_merge.h"

#include <cmath>
#include <utility>

namespace dv {

void MeshMerge::add(const MeshData& m, Vec3 position, Quat rotation, Vec3 scale, Color color) {
  const auto base = static_cast<std::uint32_t>(mesh_.positions.size());
  auto inv = [](float v) { return v != 0 ? 1 / v : 0.0f; };
  const Vec3 inv_scale{inv(scale.x), inv(scale.y), inv(scale.z)};
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    const Vec3 p = m.positions[i];
    mesh_.positions.push_back(position +
                              rotation * Vec3{p.x * scale.x, p.y * scale.y, p.z * scale.z});
    // Normals scale by the inverse, so a flattened box keeps square faces' normals.
    const Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3{0, 1, 0};
    mesh_.normals.push_back(
        (rotation * Vec3{n.x * inv_scale.x, n.y * inv_scale.y, n.z * inv_scale.z}).normalized());
    // A mesh with colours of its own keeps them, in the colour given.
    if (i < m.colors.size()) {
      const Color& c = m.colors[i];
      mesh_.colors.push_back({c.r * color.r, c.g * color.g, c.b * color.b, c.a * color.a});
    } else {
      mesh_.colors.push_back(color);
    }
  }
  for (std::uint32_t i : m.indices) mesh_.indices.push_back(base + i);
}

void MeshMerge::add_box(Vec3 center, Vec3 size, Color color, Quat rotation) {
  static const auto box = box_mesh();
  // Sizes made from turned axes may come out negative; a box is the same either way.
  add(*box, center, rotation, {std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)}, color);
}

// The renderer turns each triangle to agree with its normals, so the order here is free.
void MeshMerge::add_quad(Vec3 center, Vec3 half_a, Vec3 half_b, Vec3 normal, Color color) {
  const auto base = static_cast<std::uint32_t>(mesh_.positions.size());
  const Vec3 n = normal.normalized();
  // The corners go round the edge, so triangles 0-1-2 and 0-2-3 share a diagonal. add_window_row
  // relies on this order too.
  for (Vec3 corner : {center - half_a - half_b, center + half_a - half_b, center + half_a + half_b,
                      center - half_a + half_b}) {
    mesh_.positions.push_back(corner);
    mesh_.normals.push_back(n);
    mesh_.colors.push_back(color);
  }
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh_.indices.push_back(base + i);
}

void MeshMerge::add_triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 normal, Color color) {
  const auto base = static_cast<std::uint32_t>(mesh_.positions.size());
  const Vec3 n = normal.normalized();
  for (Vec3 p : {a, b, c}) {
    mesh_.positions.push_back(p);
    mesh_.normals.push_back(n);
    mesh_.colors.push_back(color);
  }
  for (std::uint32_t i : {0u, 1u, 2u}) mesh_.indices.push_back(base + i);
}

void MeshMerge::add_window_row(Vec3 center, Vec3 half_a, Vec3 half_b, Vec3 normal, Color color,
                               int first_cell, int cells, Vec3 lit) {
  // Pads for vertices added without window data, and must run before add_quad: with 8 vertices
  // stored, the new entries then land at 8 to 11, beside their corners.
  mesh_.windows.resize(mesh_.positions.size());
  add_quad(center, half_a, half_b, normal, color);
  const auto a = static_cast<float>(first_cell), b = static_cast<float>(first_cell + cells);
  // Matches add_quad's corners: the first and last lie on the -half_a side. A row of 5 from cell
  // 10 gets 10, 15, 15, 10.
  for (float cell : {a, b, b, a}) mesh_.windows.push_back({cell, lit});
}

std::shared_ptr<const MeshData> MeshMerge::take(std::string name) {
  if (!mesh_.windows.empty()) mesh_.windows.resize(mesh_.positions.size());
  // Grown by doubling, the city's merged meshes held a third more than they use for good.
  mesh_.positions.shrink_to_fit();
  mesh_.normals.shrink_to_fit();
  mesh_.indices.shrink_to_fit();
  mesh_.colors.shrink_to_fit();
  mesh_.windows.shrink_to_fit();
  auto out = std::make_shared<MeshData>(std::exchange(mesh_, MeshData{}));
  out->name = std::move(name);
  return out;
}

}  // namespace dv
