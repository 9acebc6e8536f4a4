#pragma once
// What the renderer reads of a skinned figure each frame, without GL: the sphere round its
// bones, and its row of the frame's bone data (a matrix for each bone, a colour for each slot),
// which the skinned programs read by the figure's row and the vertex's bone and slot.
#include "engine/window/mat4.h"
#include "platform/render.h"

namespace dv {

// Texels (four floats each) of one figure's row: three for each bone (the rows of the matrix
// that takes the mesh's rest frame to the world), then one colour for each slot.
inline constexpr int kSkinRowTexels =
    static_cast<int>(3 * SkinnedMeshRenderer::kMaxBones + SkinnedMeshRenderer::kMaxSlots);
inline constexpr int kSkinRowFloats = 4 * kSkinRowTexels;
inline constexpr int kSkinSlotTexel = static_cast<int>(3 * SkinnedMeshRenderer::kMaxBones);

// The object's world placement, which the runtime keeps and refreshes only after a move.
Mat4 world_matrix(const Object& o);

// Whether the renderer can be drawn: a mesh with a bone and a slot for each vertex in range,
// a rest placement for each bone, every bone there and a material in every slot.
bool skinned_ready(const SkinnedMeshRenderer& r);

// Whether every vertex of the mesh has a bone and a slot among so many.
bool skin_fits(const MeshData& mesh, std::size_t bones, std::size_t slots);

// The sphere round the bones' joints, grown by the margin (scaled like the first bone).
void figure_bounds(const SkinnedMeshRenderer& r, Vec3* center, float* radius);

// Fills `row` (kSkinRowFloats) for a ready renderer.
void write_skin_row(const SkinnedMeshRenderer& r, float* row);

}  // namespace dv
