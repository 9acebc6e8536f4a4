#pragma once
// The scene renderer: every enabled camera in depth order draws the active mesh renderers it
// sees, lit by the ambient colour, a directional sun and a few point lights, with fog and
// particle effects, into the frame that the UI is drawn over and that screenshots read: the
// window's back buffer, or a frame of its own when the scene is multisampled.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/window/gl.h"
#include "engine/window/mat4.h"
#include "engine/window/mesh_cache.h"
#include "engine/window/particles.h"
#include "engine/window/skinned_figures.h"
#include "engine/window/shadow_map.h"
#include "engine/window/view_plan.h"
#include "platform/render.h"

namespace dv {

class Log;

// Whether the GL_RENDERER string names a renderer that rasterises on the CPU (Mesa's llvmpipe,
// softpipe and swrast, SwiftShader). There every sample is filled and shaded by the CPU, so
// multisampling nearly doubles a frame; the scene is drawn single-sampled instead.
bool software_rasterizer(std::string_view renderer);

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
  bool fullscreen() const override { return fullscreen_get_ ? fullscreen_get_() : false; }
  void set_fullscreen(bool on) override {
    if (fullscreen_set_) fullscreen_set_(on);
  }
  // The window's full screen, which the window owns.
  void set_fullscreen_control(std::function<bool()> get, std::function<void(bool)> set) {
    fullscreen_get_ = std::move(get);
    fullscreen_set_ = std::move(set);
  }

  // System
  void component_added(Component& c) override;
  void component_removed(Component& c) override;
  void scene_unloading(Scene& s) override;
  void active_changed(Object& o) override { switched_.emplace_back(o); }
  void late_frame(float dt) override;
  void render() override;

  // The drawable's size in pixels, set by the window.
  void set_screen_size(int w, int h);
  // The finished frame (scene, then the UI drawn over it), and its copy to the window. Drawn
  // single-sampled, the frame is the window's back buffer (framebuffer 0) and needs no copy; it
  // holds the frame until the window shows it, as the next frame starts drawing.
  GLuint frame_framebuffer() const { return frame_fbo_.id(); }
  void blit_to_screen();
  // Called as each frame's drawing begins, once its views are worked out and its renderers
  // looked at and before anything is drawn into the frame: the window shows the frame before it
  // then, so that frame is rasterised while the game logic and that work run.
  void set_before_drawing(std::function<void()> f) { before_drawing_ = std::move(f); }
  // The last frame as RGBA rows from the top; false before the first frame.
  bool read_frame(std::vector<std::uint8_t>* rgba, int* w, int* h);

  struct Stats {
    int cameras = 0, drawn = 0, batches = 0, particles = 0;
    long long triangles = 0;  // of the meshes drawn, every instance counted
    int figures = 0;          // skinned, every view's
    long long figure_triangles = 0;
    // The shadow map's: casters drawn into it, in how many batches, of how many triangles.
    int casters = 0, shadow_batches = 0;
    long long shadow_triangles = 0;
  };
  const Stats& last_stats() const { return stats_; }
  // Multisamples on a software rasterizer too, as a GPU does at high quality (tests of that
  // path); and whether the last frame was multisampled.
  void multisample_in_software(bool on) { multisample_in_software_ = on; }
  bool multisampled() const { return target_samples_ > 0; }
  const MeshCache& meshes() const { return meshes_; }
  // The skinned figures prepared in the last frame.
  std::size_t figures_prepared() const { return figures_.rows(); }
  // Mesh renderers that kept their placement for this many frames wait in their cells, and how
  // many do.
  static constexpr std::uint32_t kStillFrames = 30;
  std::size_t waiting() const;
  // A tree of renderers that moves is measured again at least this often (frames).
  static constexpr std::uint64_t kRemeasureEvery = 8;
  // Lit per vertex (level 0) and per pixel (level 1), by 0 to kMaxPointLights point lights:
  // one program per count, since the software renderer runs a loop bounded by a uniform to its
  // full length for every vertex or pixel.
  static constexpr int kMaxPointLights = kMaxViewLights;
  // Receivers look up the shadow map this many texels off their surface, along its normal.
  static constexpr float kShadowNormalOffset = 1.5f;
  // The view given the sun's shadow map this frame (its index in the frame's views, or -1), its
  // map and casters.
  int shadowed_view() const { return shadowed_; }
  const ShadowView& shadow_view() const { return shadow_view_; }
  std::size_t casters() const { return casters_.size(); }
  // The program of the last mesh drawn: its lighting level and the point lights it looped over.
  struct ProgramChoice {
    int level = -1, lights = -1;
  };
  ProgramChoice last_program() const { return last_program_; }

 private:
  GlRenderer(Runtime& runtime, bool gles) : runtime_(runtime), gles_(gles) {}
  bool init(std::string* error);
  void scan(Scene& s);
  void ensure_targets();
  void prepare();
  void place_tops();
  void prepare_moving();
  void prepare_waiting();
  void upload_frame();
  // The GL submission of one camera's plan: its viewport cleared, its meshes in their runs, each
  // run with the program of the lights that reach it, then its particles.
  void draw_camera(const Pass& pass);
  struct ProgramState;
  // The programs of plain meshes, of rows of windows and of skinned figures.
  enum ProgramKind { kPlain, kWindows, kSkinned, kProgramKinds };
  void use_program(const Pass& pass, ProgramState& st, unsigned lights, int kind);
  void draw_items(const Pass& pass, ProgramState& st, const std::vector<Item>& items,
                  std::size_t first_instance);
  void draw_particles(const Pass& pass);

  Runtime& runtime_;
  bool gles_;
  RenderSettings settings_;
  int quality_ = 1;
  int width_ = 1280, height_ = 720;

  gl::Program particle_program_;
  gl::Buffer instances_, particle_instances_, quad_;
  gl::VertexArray particle_vao_;
  struct Uniforms {
    GLint view_proj, view, ambient, ground, side, sun_dir, sun_color, camera, fog_color, fog, specular, light_pos,
        light_color, shadow_matrix, shadow_fade;
  };
  struct MeshProgram {
    gl::Program program;
    Uniforms u{};
  } mesh_programs_[2][kMaxPointLights + 1][kProgramKinds];  // level, point lights, kind
  // The sky, in more detail at the high level.
  struct SkyProgram {
    gl::Program program;
    GLint forward, right, up, horizon, top, sun_dir, sun_color, clouds;
  } sky_programs_[2];
  gl::VertexArray empty_vao_;  // the sky's triangle is made from its vertex numbers
  void draw_sky(const Pass& pass, int level);
  struct ParticleUniforms {
    GLint view_proj, view, right, up, fog_color, fog;
  } pu_{};

  // Targets when the quality multisamples: the scene, and the frame it is resolved into (what
  // the UI and screenshots use). Single-sampled, both are the window's back buffer.
  gl::Framebuffer frame_fbo_, scene_fbo_;
  gl::Renderbuffer frame_color_, frame_depth_, scene_color_, scene_depth_;
  int target_w_ = 0, target_h_ = 0, target_samples_ = -1;
  bool targets_ready_ = false;
  int max_samples_ = 0;
  bool software_ = false;
  bool multisample_in_software_ = false;
  ProgramChoice last_program_;
  bool drawn_ = false;
  // One view a frame (the game camera, or the garage's) is shadowed by the map.
  ShadowMap shadow_;
  ShadowView shadow_view_;
  int shadowed_ = -1;
  std::vector<Item> casters_;
  std::vector<float> caster_models_;
  // Triangles drawn since the last flush; a software rasterizer is handed its work this often.
  static constexpr long long kFlushTriangles = 10000;
  long long unflushed_ = 0;

  MeshCache meshes_;
  SkinnedFigures figures_;
  std::vector<SkinnedFigures::Eye> eyes_;
  // A mesh renderer with its meshes' buffers and what its placement gives, kept while they
  // stay the same.
  struct Drawn {
    const MeshRenderer* renderer = nullptr;
    // The renderer's own object.
    Object* object = nullptr;
    const MeshData *mesh = nullptr, *far_mesh = nullptr;  // what gpu and far_gpu were found for
    const GpuMesh *gpu = nullptr, *far_gpu = nullptr;
    std::uint64_t generation = ~std::uint64_t{0};  // the mesh cache's, when they were found
    std::uint32_t placement = 0;  // the object's placement_count when these were worked out
    Mat4 model;
    float scale = 1;
    bool mirrored = false;
    std::uint32_t still_frames = 0;  // frames in a row with the same placement
    std::uint32_t top = kNoTop;      // in tops_, while it moves
  };
  // What most of the city is made of stands still: a renderer whose object kept its placement
  // for kStillFrames waits in a cell of a grid over the ground, and is looked at only in frames
  // when some camera's view reaches its cell. The scene reports when such an object moves or
  // changes layer (Object::watch_move), and its renderers go back to the list walked each frame.
  struct Cell {
    std::vector<Drawn> drawn;
    Vec3 lo{}, hi{};           // around the spheres of everything in it
    std::uint32_t layers = 0;  // of everything in it
  };
  // Whether some view may see something of a sphere with things of these layers in it.
  bool seen(Vec3 center, float radius, std::uint32_t layers) const;
  static constexpr float kCellSize = 48;  // metres
  void wait_in_cell(Drawn&& d);
  static void grow(Cell& cell, Vec3 center, float radius);  // round a sphere
  void leave_cells(const Object* o);
  bool find_buffers(Drawn& d);
  // Prepares a renderer whose buffers and placement are up to date, when it is to be drawn.
  void add_prepared(const Drawn& d);
  // Renderers that move are taken tree by tree: each under the object at the top of its tree (a
  // walker, a car), whose sphere round all of them is tested against the views first. What no
  // view sees is passed over without touching its renderers or working out their placements.
  // The sphere is measured again whenever its renderers are looked at, and every
  // kRemeasureEvery frames when they are not, so parts that wander from the top (a ragdoll)
  // are found again. A tree is measured again at once when something in it is switched on or
  // off, or is given another place in the tree; one with a renderer that is disabled or has no
  // mesh is looked at every frame.
  static constexpr std::uint32_t kNoTop = ~0u;
  struct Top {
    Ref<Object> object;           // gone once removed, with everything below it
    const Object* key = nullptr;  // its address, under which top_at_ finds it
    Vec3 at{};                    // where it is this frame
    // From `at`, round what was drawn below it when last measured; < 0 unknown.
    float reach = -1;
    std::uint32_t layers = 0;  // of what was drawn below it
    // Everything below it that is switched on was drawn when measured.
    bool whole = false;
    bool split = false;  // too wide: its renderers go to tops one step below it
    bool seen = true;    // this frame: its renderers are looked at and measured
    float measuring = 0;
    std::uint32_t measuring_layers = 0;
    bool measuring_whole = true;
  };
  std::uint32_t top_index(Object* top);
  void compact_tops();
  std::vector<Top> tops_;
  std::unordered_map<const Object*, std::uint32_t> top_at_;
  std::size_t tops_after_compacting_ = 0;
  // A top whose renderers lie farther apart than this is a container (all the walkers, say).
  static constexpr float kSplitReach = 30;  // metres
  std::vector<Object*> reparented_;
  std::vector<Ref<Object>> switched_;
  std::uint64_t frames_ = 0;
  std::vector<Drawn> renderers_;  // those that moved lately
  std::vector<Cell> cells_;
  std::unordered_map<std::uint64_t, std::uint32_t> cell_at_;  // grid square -> cells_ index
  std::unordered_map<const Object*, std::uint32_t> waiting_;  // object -> its cell
  std::vector<Object*> moves_;
  std::vector<std::pair<const Camera*, View>> views_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::unordered_map<const ParticleSystem*, ParticleState> particles_;
  std::vector<ParticleSystem*> particle_order_;
  std::vector<Ref<ParticleSystem>> awaiting_awake_;
  std::vector<Prepared> prepared_;
  std::vector<Pass> passes_;
  // The frame's instance data and particles, every camera's, and the sizes of their buffers.
  FramePlan plan_;
  std::size_t instances_bytes_ = 0, particle_bytes_ = 0;
  Stats stats_;
  std::function<void()> before_drawing_;
  std::function<bool()> fullscreen_get_;
  std::function<void(bool)> fullscreen_set_;
};

}  // namespace dv
