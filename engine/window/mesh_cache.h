#pragma once
// GPU buffers for each MeshData, made on first use and kept while the mesh lives.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/window/gl.h"
#include "platform/mesh.h"

namespace dv {

struct GpuMesh {
  gl::Buffer vertices, indices;
  gl::VertexArray vao;
  GLsizei index_count = 0;
  // Bounding sphere in the mesh's own space.
  Vec3 center{};
  float radius = 0;
  bool windows = false;  // has rows of windows: drawn by the programs that draw them
  bool skinned = false;  // has bones and colour slots: drawn by the skinned programs
  // The renderer's instance attributes are switched on in the vertex array.
  mutable bool instanced = false;
};

// Triangles put in one winding: each turns so that its face normal agrees with its vertices'
// normals. Meshes made by code do not all agree, and culling needs them to.
std::vector<std::uint32_t> oriented_indices(const MeshData& mesh);
// A sphere around every vertex (centre of the bounding box).
void bounding_sphere(const MeshData& mesh, Vec3* center, float* radius);

class MeshCache {
 public:
  // The buffers of `mesh`; null for a mesh with nothing to draw.
  const GpuMesh* get(const std::shared_ptr<const MeshData>& mesh);
  // Frees the buffers of meshes that no longer exist.
  void collect();
  std::size_t size() const { return entries_.size(); }
  // Changes whenever buffers are freed: a GpuMesh pointer kept for a mesh that is still alive
  // stays good while it stands.
  std::uint64_t generation() const { return generation_; }
  // Each attribute location of a mesh vertex: 0 position, 1 normal, 11 colour (only when the
  // mesh has colours; otherwise the attribute's constant white, set by the renderer).
  // 12 the rows of windows (WindowCell), only when the mesh has them; otherwise a constant.
  // 13 a skinned mesh's bone and colour slot (SkinVertex), only when the mesh has them.
  static constexpr GLuint kPosition = 0, kNormal = 1, kColor = 11, kWindows = 12, kSkin = 13;

 private:
  struct Entry {
    // The key is an address, which a new mesh may reuse once the old one is gone.
    std::weak_ptr<const MeshData> owner;
    std::unique_ptr<GpuMesh> gpu;
  };
  std::unordered_map<const MeshData*, Entry> entries_;
  std::uint64_t generation_ = 0;
};

}  // namespace dv
