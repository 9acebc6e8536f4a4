#pragma once
// OpenGL objects as RAII handles. Every call is in the OpenGL ES 3.0 subset, which OpenGL 3.3
// core also has, so one code path (and libGLESv2's entry points) serves both contexts.
#include <GLES3/gl3.h>

#include <cstddef>
#include <string>
#include <utility>

namespace dv::gl {

// One owned GL name, deleted with `Del` when the handle goes.
template <void (*Del)(GLuint)>
class Handle {
 public:
  Handle() = default;
  explicit Handle(GLuint id) : id_(id) {}
  ~Handle() { reset(); }
  Handle(Handle&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      reset();
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  GLuint id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void reset() {
    if (id_) Del(id_);
    id_ = 0;
  }

 private:
  GLuint id_ = 0;
};

inline void delete_buffer(GLuint id) { glDeleteBuffers(1, &id); }
inline void delete_vertex_array(GLuint id) { glDeleteVertexArrays(1, &id); }
inline void delete_texture(GLuint id) { glDeleteTextures(1, &id); }
inline void delete_framebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
inline void delete_renderbuffer(GLuint id) { glDeleteRenderbuffers(1, &id); }
inline void delete_program(GLuint id) { glDeleteProgram(id); }

using Buffer = Handle<delete_buffer>;
using VertexArray = Handle<delete_vertex_array>;
using Texture = Handle<delete_texture>;
using Framebuffer = Handle<delete_framebuffer>;
using Renderbuffer = Handle<delete_renderbuffer>;
using Program = Handle<delete_program>;

Buffer make_buffer();
VertexArray make_vertex_array();
Texture make_texture();
Framebuffer make_framebuffer();
Renderbuffer make_renderbuffer();

// Replaces the storage of the buffer bound to `target` (so the driver need not wait for the
// draws that read the old one) with `bytes` of `data`, handed over a few kilobytes at a time: a
// threaded GL dispatch copies a small upload into its queue, but waits for the drawing thread to
// catch up before a larger one.
void stream_upload(GLenum target, const void* data, std::size_t bytes);

// Puts `bytes` of `data` into the buffer bound to `target` through a mapping, with storage for
// at least *capacity bytes (grown, and *capacity with it, when short): a threaded GL dispatch
// waits for its drawing thread on a map, which costs little when nothing is queued, and the
// data then bypasses its queue. The old contents are given up, so the driver need not wait for
// the draws that read them.
void write_buffer(GLenum target, const void* data, std::size_t bytes, std::size_t* capacity);

// The first lines of every shader: the language version of the context, and precisions for ES.
std::string shader_prelude(bool gles, bool fragment);

// Compiles and links a program from the bodies of two shaders, each after the prelude and
// `defines` (lines of #define); empty with *error on failure.
Program make_program(bool gles, const char* vertex_body, const char* fragment_body,
                     std::string* error, const std::string& defines = {});

}  // namespace dv::gl
