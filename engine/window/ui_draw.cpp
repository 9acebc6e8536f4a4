/*
 * Turns the triangles ImGui has gathered into GL draws. init builds the program, the vertex layout
 * for ImDrawVert and the font texture, and must succeed before render is called. render sets the
 * GL state it needs, then takes the draw lists one by one: it uploads vertices and indices, then
 * draws the visible commands under their scissor rectangles. Textures travel through ImGui as GL
 * names packed into ImTextureID, the font atlas included.
 */
#include "engine/window/ui_draw.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>

namespace dv {

namespace {

const char* kVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_proj;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_proj * vec4(a_position, 0.0, 1.0);
}
)";

const char* kFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = v_color * texture(u_tex, v_uv); }
)";

}  // namespace

bool UiDraw::init(bool gles, std::string* error) {
  program_ = gl::make_program(gles, kVertex, kFragment, error);
  if (!program_) return false;
  u_proj_ = glGetUniformLocation(program_.id(), "u_proj");
  u_tex_ = glGetUniformLocation(program_.id(), "u_tex");
  vao_ = gl::make_vertex_array();
  vertices_ = gl::make_buffer();
  indices_ = gl::make_buffer();
  glBindVertexArray(vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.id());
  // The vertex array remembers this binding, so render gets the index buffer back with the array.
  // The GL_ARRAY_BUFFER binding is not part of it and has to be made again there.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.id());
  const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  // Colours are four bytes, normalised so that 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);

  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  if (!pixels || w <= 0 || h <= 0) {
    if (error) *error = "ui: the font atlas has no pixels";
    return false;
  }
  font_ = gl::make_texture();
  glBindTexture(GL_TEXTURE_2D, font_.id());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Commands that draw text carry this id, and render turns it back into the GL name.
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(font_.id())));
  io.BackendRendererName = "drivolta";
  return true;
}

void UiDraw::render(const ImDrawData& data) {
  const float fb_w = data.DisplaySize.x * data.FramebufferScale.x;
  const float fb_h = data.DisplaySize.y * data.FramebufferScale.y;
  // Leaving on an empty display also keeps the divisions by r - l and t - b below away from zero.
  if (fb_w <= 0 || fb_h <= 0 || data.CmdListsCount == 0) return;
  glViewport(0, 0, static_cast<GLsizei>(fb_w), static_cast<GLsizei>(fb_h));
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0 stores 0.5, where the
  // colour factors would store 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glUseProgram(program_.id());
  // Display space (y down) to clip space (y up), column by column.
  const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
  const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
  // For a 1280x720 display at the origin, sx is 1/640 and ox is -1, so x = 1280 lands on 1; sy is
  // -1/360 and oy is 1, so y = 720 lands on -1.
  const float sx = 2 / (r - l), sy = 2 / (t - b), ox = (r + l) / (l - r), oy = (t + b) / (b - t);
  const float proj[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, -1, 0, ox, oy, 0, 1};
  glUniformMatrix4fv(u_proj_, 1, GL_FALSE, proj);
  glUniform1i(u_tex_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.id());
  const ImVec2 clip_off = data.DisplayPos, scale = data.FramebufferScale;
  constexpr GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  GLuint bound = 0;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    // The same two buffers serve every list, so a list's draws are issued before the next list is
    // uploaded.
    gl::stream_upload(GL_ARRAY_BUFFER, list.VtxBuffer.Data,
                      static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
    gl::stream_upload(GL_ELEMENT_ARRAY_BUFFER, list.IdxBuffer.Data,
                      static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) {
        // The reset value is a marker and not a function, so it must not be called.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(&list, &cmd);
        continue;
      }
      // Clip rectangles are in display space: subtract the display's origin, then scale to
      // framebuffer pixels.
      const float x0 = (cmd.ClipRect.x - clip_off.x) * scale.x;
      const float y0 = (cmd.ClipRect.y - clip_off.y) * scale.y;
      const float x1 = (cmd.ClipRect.z - clip_off.x) * scale.x;
      const float y1 = (cmd.ClipRect.w - clip_off.y) * scale.y;
      if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
      // GL measures the scissor box from the bottom left. In a framebuffer 720 high, y from 100 to
      // 300 becomes a box that starts at 420 and is 200 high.
      glScissor(static_cast<GLint>(x0), static_cast<GLint>(fb_h - y1),
                static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
      const auto tex = static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.GetTexID()));
      if (tex != bound) {
        glBindTexture(GL_TEXTURE_2D, tex);
        bound = tex;
      }
      // The lists are split so that 16-bit indices reach every vertex (no vertex offsets).
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), kIndexType,
                     reinterpret_cast<const void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace dv
