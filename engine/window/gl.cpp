/*
 * Creates the GL objects that the header's handles own, fills buffers that change often, and
 * builds shader programs. Both upload functions act on whatever buffer is bound to `target`, so
 * the caller binds first. A program is built by putting the prelude and the defines before each
 * body, compiling both stages, then linking; a failure at any step gives an empty handle and the
 * driver's log in *error.
 */
#include "engine/window/gl.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace dv::gl {

Buffer make_buffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return Buffer(id);
}

VertexArray make_vertex_array() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return VertexArray(id);
}

Texture make_texture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return Texture(id);
}

Framebuffer make_framebuffer() {
  GLuint id = 0;
  glGenFramebuffers(1, &id);
  return Framebuffer(id);
}

Renderbuffer make_renderbuffer() {
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  return Renderbuffer(id);
}

void stream_upload(GLenum target, const void* data, std::size_t bytes) {
  constexpr std::size_t kPiece = 4096;
  glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
  const auto* p = static_cast<const unsigned char*>(data);
  // The last piece is whatever remains: 10000 bytes go over as 4096, 4096 and 1808.
  for (std::size_t at = 0; at < bytes; at += kPiece)
    glBufferSubData(target, static_cast<GLintptr>(at),
                    static_cast<GLsizeiptr>(std::min(kPiece, bytes - at)), p + at);
}

void write_buffer(GLenum target, const void* data, std::size_t bytes, std::size_t* capacity) {
  // Mapping a zero-length range is a GL error, so empty input leaves the buffer and *capacity
  // untouched.
  if (bytes == 0) return;
  // *capacity must match the bound buffer's real storage, 0 for a new one. Doubling keeps
  // reallocations rare: from 1000, a need of 1200 gives 2000, while 5000 gives 5000.
  if (*capacity < bytes) {
    *capacity = std::max(bytes, *capacity * 2);
    glBufferData(target, static_cast<GLsizeiptr>(*capacity), nullptr, GL_STREAM_DRAW);
  }
  void* to = glMapBufferRange(target, 0, static_cast<GLsizeiptr>(bytes),
                              GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
  if (to) {
    std::memcpy(to, data, bytes);
    // False when the storage was lost while mapped (a display mode change): written again.
    if (glUnmapBuffer(target) == GL_TRUE) return;
  }
  // Reached when the map failed or its contents were lost; the storage is already large enough.
  glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

std::string shader_prelude(bool gles, bool fragment) {
  if (!gles) return "#version 330 core\n";
  // Full precision in both stages. Vertex positions span a city; ES 3.0 guarantees highp in
  // fragment shaders too, and a default of mediump there made Mesa's software renderer lower the
  // lighting to 16-bit floats and convert back and forth, which halved the frame rate at high
  // quality, where every sample is lit per pixel.
  (void)fragment;
  // GLSL wants #version ahead of everything else, so defines can only follow this text.
  return "#version 300 es\nprecision highp float;\n";
}

namespace {

struct Shader {
  GLuint id;
  ~Shader() { glDeleteShader(id); }
};

bool compile(GLuint shader, const std::string& source, std::string* error) {
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  GLint len = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
  // At least one zeroed char, so the log reads as an empty string when the driver has none.
  std::vector<char> log(static_cast<std::size_t>(len > 0 ? len : 1));
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  if (error) *error = std::string("shader: ") + log.data();
  return false;
}

}  // namespace

Program make_program(bool gles, const char* vertex_body, const char* fragment_body,
                     std::string* error, const std::string& defines) {
  Shader vs{glCreateShader(GL_VERTEX_SHADER)}, fs{glCreateShader(GL_FRAGMENT_SHADER)};
  // A vertex failure skips the fragment stage, so *error keeps the first failure.
  if (!compile(vs.id, shader_prelude(gles, false) + defines + vertex_body, error) ||
      !compile(fs.id, shader_prelude(gles, true) + defines + fragment_body, error))
    return Program();
  Program p(glCreateProgram());
  glAttachShader(p.id(), vs.id);
  glAttachShader(p.id(), fs.id);
  glLinkProgram(p.id());
  GLint ok = 0;
  glGetProgramiv(p.id(), GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p.id(), GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<std::size_t>(len > 0 ? len : 1));
    glGetProgramInfoLog(p.id(), static_cast<GLsizei>(log.size()), nullptr, log.data());
    if (error) *error = std::string("program: ") + log.data();
    return Program();
  }
  // A shader still attached is only marked for deletion; detached, both are freed when vs and fs
  // go out of scope.
  glDetachShader(p.id(), vs.id);
  glDetachShader(p.id(), fs.id);
  return p;
}

}  // namespace dv::gl
