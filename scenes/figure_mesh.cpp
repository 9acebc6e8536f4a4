/*
 * Builds one skinned mesh out of simple closed or open parts. The shape methods lay out rings of
 * points from the top down and pass them to grid, which welds them, works out smooth normals and
 * appends the result to the shared mesh; limb goes through lathe to get there. The bone, slot and
 * placement set by carry apply to the parts added after it, so it comes before them, and take ends
 * the building.
 */
#include "scenes/figure_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace dv {

namespace {
constexpr float kPi = 3.14159265358979f;
// sign(v) |v|^e, the superellipsoid's shaping of a sine or cosine.
float shaped(float v, float e) { return std::copysign(std::pow(std::fabs(v), e), v); }
}  // namespace

FigureMesh::FigureMesh(std::string name) : mesh_(std::make_shared<MeshData>()) {
  mesh_->name = std::move(name);
}

// Bone and slot are stored in eight bits, so they must lie within 0 to 255.
void FigureMesh::carry(int bone, int slot, Vec3 origin, Quat rotation) {
  bone_ = static_cast<std::uint8_t>(bone);
  slot_ = static_cast<std::uint8_t>(slot);
  origin_ = origin;
  rotation_ = rotation;
}

// Takes rows * cols points, row after row. Columns wrap round, while the first and last rows stay
// unjoined.
void FigureMesh::grid(const std::vector<Vec3>& points, int rows, int cols) {
  // Points that coincide (a pole, a closed end) are one vertex, so the normals round them are
  // smooth and no triangle of no area is kept.
  std::map<std::array<long, 3>, std::uint32_t> at;
  std::vector<std::uint32_t> index(points.size());
  std::vector<Vec3> local;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vec3 p = points[i];
    // Points are the same when their coordinates round to the same 0.00001; the first one's
    // position is kept.
    const std::array<long, 3> key{std::lround(p.x * 1e5f), std::lround(p.y * 1e5f),
                                  std::lround(p.z * 1e5f)};
    auto [it, made] = at.try_emplace(key, static_cast<std::uint32_t>(local.size()));
    if (made) local.push_back(p);
    index[i] = it->second;
  }
  std::vector<std::uint32_t> tris;
  // The modulo closes the ring: with 8 columns, column 8 is column 0 again.
  auto id = [&](int r, int c) { return index[static_cast<std::size_t>(r * cols + (c % cols))]; };
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const std::uint32_t a = id(r, c), b = id(r, c + 1), d = id(r + 1, c), e = id(r + 1, c + 1);
      // Where a ring has shrunk to one vertex, one triangle of each quad repeats a corner and is
      // dropped.
      for (auto t : {std::array<std::uint32_t, 3>{a, d, b}, std::array<std::uint32_t, 3>{b, d, e}})
        if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) tris.insert(tris.end(), t.begin(), t.end());
    }
  std::vector<Vec3> normals(local.size());
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    const Vec3 a = local[tris[i]], b = local[tris[i + 1]], c = local[tris[i + 2]];
    // Left unnormalised, so larger triangles weigh more in a vertex's normal.
    const Vec3 n = cross(b - a, c - a);
    for (int k = 0; k < 3; ++k) normals[tris[i + static_cast<std::size_t>(k)]] += n;
  }
  // Outwards: away from the middle of the part.
  Vec3 middle{};
  for (Vec3 p : local) middle += p;
  middle = middle * (1.0f / static_cast<float>(std::max<std::size_t>(local.size(), 1)));
  float out = 0;
  // One vote over all vertices picks the sign for the whole part, so a few inward dents do not
  // flip their own normals.
  for (std::size_t i = 0; i < local.size(); ++i) out += dot(normals[i], local[i] - middle);
  const float sign = out < 0 ? -1.0f : 1.0f;
  // Indices are local to the part; the base shifts them past the vertices already in the mesh.
  const auto base = static_cast<std::uint32_t>(mesh_->positions.size());
  for (std::size_t i = 0; i < local.size(); ++i) {
    const float len = normals[i].length();
    const Vec3 n = len > 1e-12f ? normals[i] * (sign / len) : Vec3{0, 1, 0};
    mesh_->positions.push_back(origin_ + rotation_ * local[i]);
    mesh_->normals.push_back(rotation_ * n);
    mesh_->skin.push_back({bone_, slot_});
  }
  for (std::uint32_t t : tris) mesh_->indices.push_back(base + t);
}

// A squareness of 2 gives e = 1, a plain ellipsoid; 4 gives e = 0.5, where a sine of 0.25 becomes
// 0.5 and the shape swells towards a box. `down` is the share of the way from top to bottom pole:
// 0.5 stops at the widest ring and leaves the underside open.
void FigureMesh::blob(Vec3 at, Vec3 radii, int rings, int round, float squareness, Quat turn,
                      float down) {
  rings = std::max(rings, 2);
  round = std::max(round, 3);
  const float e = 2.0f / std::max(squareness, 0.5f);
  std::vector<Vec3> points;
  const int rows = rings + 1;
  for (int r = 0; r < rows; ++r) {
    const float polar = kPi * down * static_cast<float>(r) / static_cast<float>(rings);
    const float y = shaped(std::cos(polar), e), ring = shaped(std::sin(polar), e);
    for (int c = 0; c < round; ++c) {
      const float a = 2 * kPi * static_cast<float>(c) / static_cast<float>(round);
      const Vec3 p{ring * shaped(std::sin(a), e) * radii.x, y * radii.y,
                   ring * shaped(std::cos(a), e) * radii.z};
      points.push_back(at + turn * p);
    }
  }
  grid(points, rows, round);
}

// The profile runs from the bottom up, x being the radius and y the height; depth flattens or
// stretches the section along z.
void FigureMesh::lathe(const std::vector<Vec2>& profile, int round, float depth, Vec3 at,
                       Quat turn) {
  round = std::max(round, 3);
  std::vector<Vec3> points;
  // Rows from the top down, as the grid takes them.
  for (auto it = profile.rbegin(); it != profile.rend(); ++it)
    for (int c = 0; c < round; ++c) {
      const float a = 2 * kPi * static_cast<float>(c) / static_cast<float>(round);
      points.push_back(at + turn * Vec3{it->x * std::sin(a), it->y, it->x * depth * std::cos(a)});
    }
  grid(points, static_cast<int>(profile.size()), round);
}

// Hangs from `top` down the local y axis. With length 0.4 and r_bottom 0.05 the lower tip lies at
// -0.4275, and the rounding ring at -0.42 with radius 0.04.
void FigureMesh::limb(Vec3 top, float length, float r_top, float r_bottom, int rings, int round,
                      bool rounded, float depth, Quat turn) {
  // At least two rings, or the division by rings - 1 below would be by zero.
  rings = std::max(rings, 2);
  std::vector<Vec2> profile;
  // The ends reach past the joints by half their radius, rounded in two steps or cut in one.
  profile.push_back({0, -length - 0.55f * r_bottom});
  if (rounded) profile.push_back({0.8f * r_bottom, -length - 0.4f * r_bottom});
  for (int i = 0; i < rings; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rings - 1);  // 0 at the bottom
    profile.push_back({r_bottom + (r_top - r_bottom) * t, -length * (1 - t)});
  }
  if (rounded) profile.push_back({0.8f * r_top, 0.4f * r_top});
  profile.push_back({0, 0.55f * r_top});
  lathe(profile, round, depth, top, turn);
}

// Hands the mesh over and leaves the builder without one, so no part may be added afterwards.
std::shared_ptr<MeshData> FigureMesh::take() { return std::move(mesh_); }

}  // namespace dv
