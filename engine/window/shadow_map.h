#pragma once
// The sun's shadow map on the GL side: a depth texture that the casters of one view are drawn
// into from the sun, depth only, and that the lit programs of that view compare against
// (sampler2DShadow, filtered). The planning is in shadow_plan.h.
#include <string>
#include <vector>

#include "engine/window/gl.h"
#include "engine/window/mesh_cache.h"
#include "engine/window/shadow_plan.h"

namespace dv {

class ShadowMap {
 public:
  // The texture unit the lit programs read the map from.
  static constexpr int kUnit = 2;
  // Needs the context current; false with *error when the program does not build.
  // Skinned figures read their bones from `bones_unit`.
  bool init(bool gles, int bones_unit, std::string* error);
  // Draws the casters (their model matrices in `models`, 16 floats each) into a map of s.size
  // texels a side. Leaves the map's framebuffer bound; the caller binds its own again.
  // Returns the triangles drawn.
  long long draw(const ShadowView& s, const std::vector<Item>& casters,
                 const std::vector<float>& models, int* batches);
  // Puts the map on its unit. Always a complete depth texture with comparison on, so that the
  // programs that read it are valid before the first map too.
  void bind() const;

 private:
  void ensure_size(int size);
  gl::Program programs_[2];  // plain, skinned
  GLint view_proj_[2] = {-1, -1};
  int bones_unit_ = 1;
  gl::Texture depth_;
  gl::Framebuffer fbo_;
  int size_ = 0;
  gl::Buffer models_;
  std::size_t models_bytes_ = 0;
};

}  // namespace dv
