/*
 * Reduces a skinned renderer to a bounding sphere and a row of floats. skinned_ready has to pass
 * before figure_bounds or write_skin_row, which use the bones, rest placements and materials
 * unchecked. skin_fits separately tests a mesh's vertices against the bone and slot counts.
 */
#include "engine/window/skinning.h"

#include <algorithm>

namespace dv {

// The transformed unit axes fill the first three columns and the position the fourth, so rotation
// and scale both carry over.
Mat4 world_matrix(const Object& o) {
  const Vec3 x = o.transform_vector({1, 0, 0}), y = o.transform_vector({0, 1, 0}),
             z = o.transform_vector({0, 0, 1}), t = o.position();
  Mat4 r;
  r.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1};
  return r;
}

bool skinned_ready(const SkinnedMeshRenderer& r) {
  if (!r.mesh || r.bones.empty() || r.bones.size() > SkinnedMeshRenderer::kMaxBones ||
      r.rest.size() != r.bones.size() || r.materials.empty() ||
      r.materials.size() > SkinnedMeshRenderer::kMaxSlots)
    return false;
  for (const auto& b : r.bones)
    if (!b.get()) return false;
  for (const auto& m : r.materials)
    if (!m) return false;
  // The meshes are checked once for the buffers they get (their skin against the bones).
  return true;
}

bool skin_fits(const MeshData& mesh, std::size_t bones, std::size_t slots) {
  if (mesh.skin.size() != mesh.positions.size()) return false;
  return std::all_of(mesh.skin.begin(), mesh.skin.end(),
                     [&](SkinVertex v) { return v.bone < bones && v.slot < slots; });
}

void figure_bounds(const SkinnedMeshRenderer& r, Vec3* center, float* radius) {
  Vec3 lo = r.bones[0]->position(), hi = lo;
  for (const auto& b : r.bones) {
    const Vec3 p = b->position();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  const Vec3 s = r.bones[0]->lossy_scale();
  // The largest axis counts: scales of (1, -3, 2) turn a margin of 0.2 into 0.6.
  const float scale = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
  *center = (lo + hi) * 0.5f;
  *radius = distance(lo, hi) * 0.5f + std::max(r.margin, 0.0f) * scale;
}

void write_skin_row(const SkinnedMeshRenderer& r, float* row) {
  for (std::size_t i = 0; i < r.bones.size(); ++i) {
    const SkinnedMeshRenderer::Rest& rest = r.rest[i];
    const Quat back = rest.rotation.inverse();
    // The inverse of the rest placement: a point x goes to back * (x - rest.position), the bone's
    // own frame, from which the bone's world matrix takes it to its present place.
    const Mat4 unbind = Mat4::trs(back * (rest.position * -1.0f), back, {1, 1, 1});
    const Mat4 m = world_matrix(*r.bones[i]) * unbind;
    float* t = row + 12 * i;
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 4; ++c) t[4 * k + c] = m.at(k, c);
  }
  // The colours start at a fixed texel, past room for the most bones, however few this figure has.
  float* slots = row + 4 * kSkinSlotTexel;
  for (std::size_t i = 0; i < r.materials.size(); ++i) {
    const Color& c = r.materials[i]->color;
    slots[4 * i] = c.r;
    slots[4 * i + 1] = c.g;
    slots[4 * i + 2] = c.b;
    slots[4 * i + 3] = c.a;
  }
}

}  // namespace dv
