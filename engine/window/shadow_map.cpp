/*
 * Renders a view's casters into a depth texture as seen along the sunlight, using a plain and a
 * skinned variant of one depth-only program. init builds both and a 1x1 map; draw resizes the map
 * if the view wants another size, uploads all the matrices at once and issues one instanced draw
 * for each run of casters. The matrices must lie in the casters' order, because a run finds its
 * own by its index. bind then offers the texture to the programs that compare against it.
 */
#include "engine/window/shadow_map.h"

namespace dv {

namespace {

// Depth only: the model matrix per instance, at the mesh renderer's instance locations.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_model0;
layout(location = 3) in vec4 a_model1;
layout(location = 4) in vec4 a_model2;
layout(location = 5) in vec4 a_model3;
uniform mat4 u_view_proj;
#ifdef SKINNED
// A figure's bones, as the lit programs read them (its row in its instance's first float).
layout(location = 13) in vec4 a_skin;
uniform highp sampler2D u_bones;
#endif
void main() {
#ifdef SKINNED
  int row = int(a_model0.x + 0.5);
  int b = 3 * int(a_skin.x + 0.5);
  highp vec4 p = vec4(a_position, 1.0);
  vec4 world = vec4(dot(texelFetch(u_bones, ivec2(b, row), 0), p),
                    dot(texelFetch(u_bones, ivec2(b + 1, row), 0), p),
                    dot(texelFetch(u_bones, ivec2(b + 2, row), 0), p), 1.0);
#else
  vec4 world = mat4(a_model0, a_model1, a_model2, a_model3) * vec4(a_position, 1.0);
#endif
  gl_Position = u_view_proj * world;
}
)";

// Empty because the framebuffer has no colour attachment; the depth test stores the rasterised
// depth by itself.
const char* kDepthFragment = R"(
void main() {}
)";

// Must equal a_model0's location in the vertex shader; the matrix's four columns take 2 to 5.
constexpr GLuint kFirstModelAttribute = 2;

}  // namespace

bool ShadowMap::init(bool gles, int bones_unit, std::string* error) {
  bones_unit_ = bones_unit;
  for (int skinned : {0, 1}) {
    programs_[skinned] = gl::make_program(gles, kDepthVertex, kDepthFragment, error,
                                          skinned ? "#define SKINNED\n" : "");
    if (!programs_[skinned]) return false;
    view_proj_[skinned] = glGetUniformLocation(programs_[skinned].id(), "u_view_proj");
  }
  // glUniform1i acts on the program in use, and the value stays with that program, so the sampler
  // is set once here.
  glUseProgram(programs_[1].id());
  glUniform1i(glGetUniformLocation(programs_[1].id(), "u_bones"), bones_unit_);
  glUseProgram(0);
  models_ = gl::make_buffer();
  depth_ = gl::make_texture();
  fbo_ = gl::make_framebuffer();
  ensure_size(1);
  return true;
}

void ShadowMap::ensure_size(int size) {
  // size_ starts at 0, so init's call with 1 gets through and allocates.
  if (size == size_) return;
  size_ = size;
  glActiveTexture(GL_TEXTURE0 + kUnit);
  glBindTexture(GL_TEXTURE_2D, depth_.id());
  // 16 bits over the light's box of a couple of hundred metres keep depth to a few millimetres,
  // and halve what a software rasterizer clears and tests against 24.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A lookup gives 1 (lit) where the reference depth is no greater than the stored one, and linear
  // filtering can blend neighbouring results.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_.id());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_.id(), 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (size == 1) {  // the stand-in before any map: all lit
    glViewport(0, 0, 1, 1);
    // glClear obeys the depth mask; with it off the texel would stay undefined.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ShadowMap::bind() const {
  glActiveTexture(GL_TEXTURE0 + kUnit);
  glBindTexture(GL_TEXTURE_2D, depth_.id());
  glActiveTexture(GL_TEXTURE0);
}

long long ShadowMap::draw(const ShadowView& s, const std::vector<Item>& casters,
                          const std::vector<float>& models, int* batches) {
  ensure_size(s.size);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_.id());
  glViewport(0, 0, size_, size_);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glClear(GL_DEPTH_BUFFER_BIT);
  long long triangles = 0;
  // With no casters the map is still cleared, so a shadow left from the previous draw does not
  // linger.
  if (!casters.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, models_.id());
    gl::write_buffer(GL_ARRAY_BUFFER, models.data(), models.size() * sizeof(float),
                     &models_bytes_);
    // Uniforms belong to a program, and the runs may switch between the two, so both get the
    // matrix first.
    for (int k : {0, 1}) {
      glUseProgram(programs_[k].id());
      glUniformMatrix4fv(view_proj_[k], 1, GL_FALSE, s.view_proj.m.data());
    }
    int current = -1;
    // The faces towards the sun, pushed back by their slope: with the receivers' offset along
    // their normals this keeps lit faces free of acne without lifting shadows off their feet.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Mirrors the GL winding state, so that glFrontFace is called only when a run differs from the
    // one before.
    GLenum front = GL_CW;
    glFrontFace(front);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    for (std::size_t i = 0; i < casters.size();) {
      const std::size_t j = run_end(casters, i);
      const GpuMesh& g = *casters[i].gpu;
      const int k = g.skinned ? 1 : 0;
      if (k != current) glUseProgram(programs_[current = k].id());
      // A mirroring matrix reverses the triangles' winding; without the switch, culling would drop
      // the faces towards the sun. The first caster's flag stands for the whole run.
      const GLenum want = casters[i].p->mirrored ? GL_CCW : GL_CW;
      if (want != front) glFrontFace(front = want);
      glBindVertexArray(g.vao.id());
      // The draw's instance 0 has to read matrix i, so the attribute offsets carry the start: a
      // run at i = 3 begins at byte 192, and its third column at 192 + 32 = 224.
      const std::size_t base = i * 16 * sizeof(float);
      for (GLuint c = 0; c < 4; ++c) {
        const GLuint loc = kFirstModelAttribute + c;
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
        // Reads from the buffer bound to GL_ARRAY_BUFFER, still models_: binding a vertex array
        // does not change that binding.
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float),
                              reinterpret_cast<const void*>(base + c * 4 * sizeof(float)));
      }
      glDrawElementsInstanced(GL_TRIANGLES, g.index_count, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(j - i));
      ++*batches;
      triangles += static_cast<long long>(g.index_count / 3) * static_cast<long long>(j - i);
      i = j;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glFrontFace(GL_CW);
  }
  // The colour mask is not part of the framebuffer; left off, the view drawn next would write no
  // colour.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  return triangles;
}

}  // namespace dv
