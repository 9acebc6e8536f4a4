#pragma once
// The scene renderer: every enabled camera in depth order draws the active mesh renderers it
// sees, lit by the ambient colour, a directional sun and a few point lights, with fog and
// particle effects, into an off-screen frame that the UI is drawn over and that screenshots read.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/window/gl.h"
#include "engine/window/mat4.h"
#include "engine/window/mesh_cache.h"
#include "engine/window/particles.h"
#include "platform/render.h"

namespace dv {

class Log;

// What a graphics quality level turns on. Level 1 (high) and 0 (low).
struct QualityLevel {
  int msaa_samples = 0;         // multisampling of the scene
  float max_far_clip = 0;       // cameras' far clip is cut to this; 0 keeps it
  bool pixel_lighting = false;  // lit per pixel with sun highlights; else per vertex
  int max_point_lights = 0;     // nearest point lights that light a camera's view
  ParticleBudget particles;
};
QualityLevel quality_level(int level);

class GlRenderer : public Renderer, public System {
 public:
  // Needs the context current. Null with *error when the shaders do not build.
  static std::unique_ptr<GlRenderer> create(Runtime& runtime, bool gles, std::string* error);
  ~GlRenderer() override;

  // Renderer
  RenderSettings& settings() override { return settings_; }
  void set_quality(int level) override;
  int quality() const override { return quality_; }
  int screen_width() const override { return width_; }
  int screen_height() const override { return height_; }
  bool screenshot(const std::string& path) override;

  // System
  void component_added(Component& c) override;
  void component_removed(Component& c) override;
  void scene_unloading(Scene& s) override;
  void late_frame(float dt) override;
  void render() override;

  // The drawable's size in pixels, set by the window.
  void set_screen_size(int w, int h);
  // The finished frame (scene, then the UI drawn over it), and its copy to the window.
  GLuint frame_framebuffer() const { return frame_fbo_.id(); }
  void blit_to_screen();
  // The last frame as RGBA rows from the top; false before the first frame.
  bool read_frame(std::vector<std::uint8_t>* rgba, int* w, int* h);

  struct Stats {
    int cameras = 0, drawn = 0, batches = 0, particles = 0;
  };
  const Stats& last_stats() const { return stats_; }
  const MeshCache& meshes() const { return meshes_; }

 private:
  GlRenderer(Runtime& runtime, bool gles) : runtime_(runtime), gles_(gles) {}
  bool init(std::string* error);
  void scan(Scene& s);
  void ensure_targets();
  // A mesh renderer ready to draw this frame: its buffers, world matrix and bounding sphere.
  struct Prepared {
    const MeshRenderer* renderer;
    const GpuMesh* gpu;
    const Mat4* model;
    Vec3 center;
    float radius;
    bool transparent, mirrored;
  };
  void prepare();
  void draw_camera(const Camera& cam);
  const Mat4& world_matrix(const Object& o);

  Runtime& runtime_;
  bool gles_;
  RenderSettings settings_;
  int quality_ = 1;
  int width_ = 1280, height_ = 720;

  gl::Program particle_program_;
  gl::Buffer instances_, particle_instances_, quad_;
  gl::VertexArray particle_vao_;
  struct Uniforms {
    GLint view_proj, view, ambient, sun_dir, sun_color, camera, fog_color, fog, specular,
        light_count, light_pos, light_color;
  };
  // Lit per vertex (level 0) and per pixel (level 1).
  struct MeshProgram {
    gl::Program program;
    Uniforms u{};
  } mesh_programs_[2];
  struct ParticleUniforms {
    GLint view_proj, view, right, up, fog_color, fog;
  } pu_{};

  // Targets: the frame (single-sampled, what the UI and screenshots use) and, when the
  // quality multisamples, the scene drawn before it is resolved into the frame.
  gl::Framebuffer frame_fbo_, scene_fbo_;
  gl::Renderbuffer frame_color_, frame_depth_, scene_color_, scene_depth_;
  int target_w_ = 0, target_h_ = 0, target_samples_ = -1;
  int max_samples_ = 0;
  bool drawn_ = false;

  MeshCache meshes_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::unordered_map<const ParticleSystem*, ParticleState> particles_;
  std::vector<ParticleSystem*> particle_order_;
  std::vector<Ref<ParticleSystem>> awaiting_awake_;
  std::unordered_map<const Object*, Mat4> world_cache_;
  std::vector<Prepared> prepared_;
  std::vector<float> instance_data_;
  Stats stats_;
};

}  // namespace dv
