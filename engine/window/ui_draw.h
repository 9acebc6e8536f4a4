#pragma once
// Draws Dear ImGui's draw lists with the engine's own GL objects. ImGui's stock OpenGL backend
// reads the GL state back before drawing and restores it after: with the driver's commands run
// on a thread of its own (Mesa's glthread), each such read waits for every draw queued before
// it, and the whole frame would be drawn before the game's next frame could start.
#include <string>

#include "engine/window/gl.h"

struct ImDrawData;

namespace dv {

class UiDraw {
 public:
  // Needs the GL context current and ImGui's font atlas built; false with *error on failure.
  bool init(bool gles, std::string* error);
  // Draws into the bound framebuffer over what is there, with blending and scissors. Leaves
  // blending and the scissor test off, the depth test on, and no program, vertex array or
  // texture bound.
  void render(const ImDrawData& data);

 private:
  gl::Program program_;
  gl::VertexArray vao_;
  gl::Buffer vertices_, indices_;
  gl::Texture font_;
  GLint u_proj_ = -1, u_tex_ = -1;
};

}  // namespace dv
