/*
 * Keeps the registered figures and turns those in view into Prepared entries, each naming a row of
 * bone and colour floats. In a frame prepare comes first and rebuilds the rows, upload copies them
 * into one of two textures in turn, and bind offers that texture to the programs. A row number
 * holds only until the next prepare, which starts again from row 0.
 */
#include "engine/window/skinned_figures.h"

#include <algorithm>

#include "engine/window/skinning.h"

namespace dv {

// Pins the row at 224 floats: 56 texels, three for each of 16 bones and one for each of 8 slots.
static_assert(kSkinRowFloats == 4 * (3 * 16 + 8));

void SkinnedFigures::init() {
  GLint most = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
  // Each figure takes one row of texture height, so the driver's limit also caps the figures in a
  // frame; a limit of 16384 gives 4096.
  max_rows_ = std::clamp(static_cast<int>(most), 64, 4096);
  for (auto& t : textures_) t = gl::make_texture();
  unpack_ = gl::make_buffer();
}

void SkinnedFigures::remove(const Component* c) {
  std::erase_if(figures_, [&](const Figure& f) { return f.renderer == c; });
}

// Looks the buffers up again only when a mesh, the cache's generation or a bone or slot count has
// changed, since skin_fits walks every vertex. False means the figure cannot be drawn.
bool SkinnedFigures::find_buffers(MeshCache& meshes, Figure& f) {
  const SkinnedMeshRenderer& r = *f.renderer;
  if (f.mesh != r.mesh.get() || f.far_mesh != r.far_mesh.get() ||
      f.distant_mesh != r.distant_mesh.get() || f.generation != meshes.generation() ||
      f.bones != r.bones.size() || f.slots != r.materials.size()) {
    const std::size_t bones = r.bones.size(), slots = r.materials.size();
    f.bones = bones;
    f.slots = slots;
    // A mesh whose skin names a bone or slot the figure lacks is not drawn: its vertices would
    // read another figure's row.
    f.gpu = skin_fits(*r.mesh, bones, slots) ? meshes.get(r.mesh) : nullptr;
    f.far_gpu = r.far_mesh && skin_fits(*r.far_mesh, bones, slots) ? meshes.get(r.far_mesh)
                                                                     : nullptr;
    f.distant_gpu = r.distant_mesh && skin_fits(*r.distant_mesh, bones, slots)
                        ? meshes.get(r.distant_mesh)
                        : nullptr;
    // A mesh drawn by the plain program would take the row number for part of its matrix, so an
    // unskinned far mesh is dropped.
    if (f.far_gpu && !f.far_gpu->skinned) f.far_gpu = nullptr;
    if (f.distant_gpu && !f.distant_gpu->skinned) f.distant_gpu = nullptr;
    f.mesh = r.mesh.get();
    f.far_mesh = r.far_mesh.get();
    f.distant_mesh = r.distant_mesh.get();
    f.generation = meshes.generation();
  }
  return f.gpu && f.gpu->skinned;
}

void SkinnedFigures::prepare(MeshCache& meshes, const Seen& seen, const std::vector<Eye>& eyes,
                             std::vector<Prepared>& out) {
  rows_.clear();
  ++frames_;
  for (std::size_t i = 0; i < figures_.size(); ++i) {
    Figure& f = figures_[i];
    const SkinnedMeshRenderer& r = *f.renderer;
    if (!r.active_and_enabled() || !skinned_ready(r)) continue;
    const Object& o = r.object();
    const std::uint32_t layers = 1u << (static_cast<unsigned>(o.layer()) & 31u);
    const Vec3 at = o.position();
    // A cheap test before the bones are measured: a reach of 2 is tested as a sphere of 2.9. A
    // negative reach means never measured and goes straight on; adding i spreads the remeasuring
    // over the frames.
    if (f.reach >= 0 && (frames_ + i) % kRemeasureEvery != 0 &&
        !seen(at, f.reach * 1.2f + 0.5f, layers))
      continue;
    Vec3 center;
    float radius;
    figure_bounds(r, &center, &radius);
    f.reach = distance(at, center) + radius;
    if (!seen(center, radius, layers)) continue;
    // Tested before a row is added, so a figure that cannot be drawn uses none; once the rows are
    // full, later figures are left out of this frame.
    if (static_cast<int>(rows()) >= max_rows_ || !find_buffers(meshes, f)) continue;
    const int row = static_cast<int>(rows());
    // The new floats are zero, which is what unused bones and slots keep. Growing may move the
    // storage, so the row's address is taken afterwards.
    rows_.resize(rows_.size() + kRowFloats);
    write_skin_row(r, rows_.data() + static_cast<std::size_t>(row) * kRowFloats);
    const GpuMesh* far = r.far_distance > 0 ? f.far_gpu : nullptr;
    // Every eye must be far enough: at a distant distance of 40 and detail 0.5, the sphere's near
    // side must be over 20 away. all_of is true for an empty list, hence the check on eyes.
    if (far && f.distant_gpu && r.distant_distance > 0 && !eyes.empty() &&
        std::all_of(eyes.begin(), eyes.end(), [&](const Eye& e) {
          return distance(e.at, center) - radius > r.distant_distance * e.detail;
        }))
      far = f.distant_gpu;
    Prepared p{nullptr, f.gpu, far, Mat4{}, center, radius, o.layer(), false, false};
    p.model.m[0] = static_cast<float>(row);
    p.material = r.materials[0].get();
    p.far_distance = r.far_distance;
    p.cast_shadows = r.cast_shadows;
    p.skin_row = row;
    out.push_back(p);
  }
}

void SkinnedFigures::upload() {
  if (rows_.empty()) return;
  current_ ^= 1;
  const int rows = static_cast<int>(this->rows());
  glBindTexture(GL_TEXTURE_2D, textures_[current_].id());
  // Each texture grows by itself and does not shrink: 150 rows take 64 to 256. The cap still fits,
  // as prepare stops at max_rows_.
  if (texture_rows_[current_] < rows) {
    int n = std::max(64, texture_rows_[current_]);
    while (n < rows) n *= 2;
    n = std::min(n, max_rows_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kSkinRowTexels, n, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    texture_rows_[current_] = n;
  }
  // Through a buffer written by a mapping, as the instances are: a threaded GL dispatch would
  // copy a plain upload into its queue, or wait for its drawing thread.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, unpack_.id());
  gl::write_buffer(GL_PIXEL_UNPACK_BUFFER, rows_.data(), rows_.size() * sizeof(float),
                   &unpack_bytes_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // With an unpack buffer bound, the null pointer means offset 0 in it. Unbinding afterwards
  // matters, or later uploads would take their pointers for offsets.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSkinRowTexels, rows, GL_RGBA, GL_FLOAT, nullptr);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void SkinnedFigures::bind() const {
  glActiveTexture(GL_TEXTURE0 + kUnit);
  glBindTexture(GL_TEXTURE_2D, textures_[current_].id());
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace dv
