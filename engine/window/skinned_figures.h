#pragma once
// The skinned figures the renderer draws: kept from the runtime's notices, prepared each frame
// for the views that may see them, their rows of bone matrices and colours (skinning.h) handed
// to the GPU as a float texture that the skinned programs read. Nothing here runs without a
// window: headless, a figure is only its bones.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/window/gl.h"
#include "engine/window/mesh_cache.h"
#include "engine/window/view_plan.h"
#include "platform/render.h"

namespace dv {

class SkinnedFigures {
 public:
  // The texture unit the skinned programs read their rows from.
  static constexpr int kUnit = 1;
  // Needs the context current.
  void init();
  void add(SkinnedMeshRenderer* r) { figures_.push_back({r}); }
  void remove(const Component* c);
  void clear() { figures_.clear(); }
  // Whether some view may see a sphere with things of these layers in it.
  using Seen = std::function<bool(Vec3 center, float radius, std::uint32_t layers)>;
  // Appends each figure some view may see to `out`, with its row. A figure no view saw is
  // looked at again by the sphere round where it was, grown by its reach when last measured,
  // and measured anew every few frames (a ragdoll flung out of view).
  // A figure farther than its distant distance (scaled by the eye's detail) from every eye
  // draws its distant mesh where it would draw its far one.
  struct Eye {
    Vec3 at;
    float detail;
  };
  void prepare(MeshCache& meshes, const Seen& seen, const std::vector<Eye>& eyes,
               std::vector<Prepared>& out);
  // The rows, into the texture the next frame's draws do not read (the one before may still
  // be rasterising from the other); best called when the GL queue is empty.
  void upload();
  // Binds this frame's texture to kUnit.
  void bind() const;
  std::size_t rows() const { return rows_.size() / kRowFloats; }
  const std::vector<float>& row_data() const { return rows_; }

 private:
  static constexpr int kRowFloats = 4 * (3 * static_cast<int>(SkinnedMeshRenderer::kMaxBones) +
                                         static_cast<int>(SkinnedMeshRenderer::kMaxSlots));
  static constexpr std::uint64_t kRemeasureEvery = 8;
  struct Figure {
    SkinnedMeshRenderer* renderer = nullptr;
    float reach = -1;  // from its object, round its bones, when last measured
    const MeshData *mesh = nullptr, *far_mesh = nullptr, *distant_mesh = nullptr;
    const GpuMesh *gpu = nullptr, *far_gpu = nullptr, *distant_gpu = nullptr;
    std::uint64_t generation = ~std::uint64_t{0};
    std::size_t bones = 0, slots = 0;  // the skins were checked against so many
  };
  bool find_buffers(MeshCache& meshes, Figure& f);
  std::vector<Figure> figures_;
  std::vector<float> rows_;
  std::uint64_t frames_ = 0;
  int max_rows_ = 1024;
  gl::Texture textures_[2];
  int texture_rows_[2] = {0, 0};
  int current_ = 0;
  gl::Buffer unpack_;
  std::size_t unpack_bytes_ = 0;
};

}  // namespace dv
