#pragma once
// What each camera draws in a frame, worked out before anything is drawn and without GL: where
// its view lies, which meshes it sees and in what detail and order, which lights light it, and
// the instance and particle data its draws read. The GL renderer then only submits the plans.
#include <array>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/window/mat4.h"
#include "engine/window/particles.h"
#include "platform/render.h"

namespace dv {

struct GpuMesh;  // the GL side's buffers of a mesh; planning only tells them apart

// What a graphics quality level turns on. Level 1 (high) and 0 (low).
struct QualityLevel {
  int msaa_samples = 0;         // multisampling of the scene
  float max_far_clip = 0;       // cameras' far clip is cut to this; 0 keeps it
  bool pixel_lighting = false;  // lit per pixel with sun highlights; else per vertex
  int max_point_lights = 0;     // nearest point lights that light a camera's view
  // Scales the camera's per-layer cull distances and the distances at which far meshes stand
  // in: the low level draws the small things of the distance (walkers, props, facade detail)
  // less far and in less detail.
  float detail_distance = 1;
  ParticleBudget particles;
  // The sun's shadow map: texels a side (0: no map, the blob shadows stand in) and the view
  // depth it covers ahead of the camera.
  int shadow_map_size = 0;
  float shadow_distance = 0;
};
QualityLevel quality_level(int level);

// The most point lights a view is lit by.
inline constexpr int kMaxViewLights = 4;
// A mesh whose bounding sphere would show a smaller radius than this, in pixels, is not drawn.
inline constexpr float kMinDrawnRadius = 0.6f;
// Pixels of radius on screen under which a renderer with a far mesh draws it.
inline constexpr float kFarMeshRadius = 4.0f;
// The floats of one instance (model matrix, normal matrix, colour, emission) and of one
// particle (centre, size, colour) in the frame's data.
inline constexpr int kInstanceFloats = 33;
// The last float of an instance: 1 unlit, else minus the lit surface's kind (0 plain).
float emission_flag(const Material& m);
inline constexpr int kParticleFloats = 8;

bool layer_visible(std::uint32_t mask, int layer);

// Whether a bounding sphere `depth` ahead of a perspective camera would show a radius under
// `min_pixels`, where a metre at one metre's depth spans `focal_px` pixels. A sphere the camera
// stands in is never too small.
bool too_small_on_screen(float radius, float depth, float focal_px, float min_pixels);

// Whether a mesh renderer whose bounding sphere (of `radius`) has its centre `dist` from the eye
// draws its far mesh: only when it has one, a distance is set, and the whole sphere lies beyond it.
bool draws_far_mesh(bool has_far_mesh, float far_distance, float dist, float radius);

// The sun: the first active directional light, else the render settings' own.
void sun_of(const RenderSettings& settings, const std::vector<Light*>& lights, Vec3* dir,
            Color* color);

// A point light as a view chooses its lights: where it is and how far it reaches.
struct PointLightReach {
  Vec3 position;
  float range;
};
// The lights that light a view: those whose reach touches the frustum, the nearest to the eye
// first, at most `max`; indices into `lights`. A light whose reach lies wholly outside the view
// lights nothing in it, so it takes no place from one that does.
std::vector<std::size_t> lights_for_view(const std::vector<PointLightReach>& lights, Vec3 eye,
                                         const std::array<Plane, 6>& planes, int max);

// A mesh renderer ready to draw this frame: its buffers, world matrix and bounding sphere.
// A skinned figure has no mesh renderer: its material (the first slot's, for the light it takes)
// and far distance are its own, and its bones are in row `skin_row` of the frame's bone rows,
// which its instance's first float names (its model matrix is not used).
struct Prepared {
  const MeshRenderer* renderer;
  const GpuMesh* gpu;
  const GpuMesh* far_gpu;  // null without a far mesh
  Mat4 model;
  Vec3 center;
  float radius;
  int layer;  // read once, so that each camera's pass stays in the prepared list
  bool transparent, mirrored;
  const Material* material = nullptr;  // else the renderer's
  float far_distance = 0;              // without a renderer
  bool cast_shadows = true;            // without a renderer
  int skin_row = -1;
  const Material& drawn_material() const { return material ? *material : *renderer->material; }
  float drawn_far_distance() const { return renderer ? renderer->far_distance : far_distance; }
  bool casts_shadows() const { return renderer ? renderer->cast_shadows : cast_shadows; }
};

// Where a camera draws this frame and what it sees.
struct View {
  int px = 0, py = 0, pw = 0, ph = 0;
  Vec3 eye{};
  Quat rot{};
  Vec3 axis{};  // the way it looks
  float far_clip = 0;
  float detail = 1;  // the quality's scale of the layers' cull distances
  Mat4 view, proj, vp;
  std::array<Plane, 6> planes{};
};
// False when the camera's viewport covers no pixel of a frame of width by height.
bool view_of(const Camera& cam, int width, int height, const QualityLevel& q, View* v);

// One mesh as a view draws it.
struct Item {
  const Prepared* p;
  const GpuMesh* gpu;  // the mesh or, far enough away, its far mesh
  float dist;
};
// Where the run of one mesh (and one winding) that starts at i ends: one instanced draw.
std::size_t run_end(const std::vector<Item>& items, std::size_t i);
// The bits of `points` whose reach touches a mesh of items[from, to).
unsigned lights_reaching(const std::vector<const Light*>& points, const std::vector<Item>& items,
                         std::size_t from, std::size_t to);

// What one camera draws: its meshes in the order drawn (their instances at first_instance on,
// the opaque ones, then the blended), the point lights it may use, the sun and fog, and its
// particles (at first_quad on).
struct Pass {
  const Camera* cam = nullptr;
  const View* view = nullptr;
  std::vector<Item> opaque, blended;
  std::size_t first_instance = 0;
  std::vector<const Light*> points;
  Vec3 sun_dir{};
  Color sun{};
  float fog_on = 0, fog_start = 0, fog_end = 0;
  std::size_t first_quad = 0, quads = 0;
  // Set before planning: the view is shadowed by a map, so the blob shadows are left out.
  bool shadow_map = false;
};

// What the views of a frame are planned from.
struct PlanInputs {
  const RenderSettings& settings;
  const QualityLevel& quality;
  const std::vector<Light*>& lights;
  const std::vector<Prepared>& prepared;
  const std::vector<ParticleSystem*>& particle_order;
  const std::unordered_map<const ParticleSystem*, ParticleState>& particles;
};

// Every view's instance and particle data of a frame, uploaded once, and planning's scratch.
class FramePlan {
 public:
  void clear();
  // Plans one camera's pass, adding its instances and particles to the frame's.
  void plan_view(const Camera& cam, const View& v, const PlanInputs& in, Pass* pass);
  const std::vector<float>& instance_data() const { return instance_data_; }
  const std::vector<float>& particle_data() const { return particle_data_; }
  int drawn() const { return drawn_; }  // meshes, every view's

 private:
  void choose_lights(const Camera& cam, const View& v, const PlanInputs& in, Pass* pass);
  void choose_meshes(const Camera& cam, const View& v, const PlanInputs& in, Pass* pass);
  void order_opaque(std::vector<Item>& opaque);
  void write_instances(Pass* pass);
  void plan_particles(const Camera& cam, const View& v, const PlanInputs& in, Pass* pass);

  std::vector<float> instance_data_, particle_data_;
  int drawn_ = 0;
  struct Run {
    std::size_t begin, end;
    float near;
  };
  std::vector<Run> runs_;
};

}  // namespace dv
