#pragma once
// Rendering: meshes with shared materials, cameras with viewports and layer masks, lights,
// particle effects, ambient light and fog, and the graphics quality.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/mesh.h"

namespace dv {

// What a lit surface is made of, for the fine detail drawn on it at high quality.
enum class Surface { plain, asphalt, paving, grass, wall, bark, leaves };

// Shared by every renderer that uses it: changing the colour changes them all.
struct Material {
  std::string name;
  Color color{1, 1, 1, 1};
  bool transparent = false;  // blended (tinted glass)
  bool unlit = false;        // icons, markers, the minimap
  Color emission{0, 0, 0, 0};
  Surface surface = Surface::plain;
  // Stands in for a cast shadow (a soft blob under a body): drawn only where no shadow map is.
  bool shadow_stand_in = false;
};

class MeshRenderer : public Component {
  DV_COMPONENT(MeshRenderer)
 public:
  void fields(FieldTable& t) override;
  std::shared_ptr<const MeshData> mesh;
  std::shared_ptr<Material> material;
  bool cast_shadows = true;
  // A coarser stand-in drawn instead of `mesh` once the mesh's bounding sphere lies farther than
  // `far_distance` from the eye; none, or a distance of 0, keeps `mesh` at every distance.
  std::shared_ptr<const MeshData> far_mesh;
  float far_distance = 0;
};

// One mesh carried by a set of bones, drawn in one call: each vertex follows its own bone
// (MeshData::skin) and takes the colour of its slot's material. The mesh lies in this object's
// frame as it stood when the bones were at rest, each bone then at its `rest` placement in this
// object's frame. Culled by a sphere round the bones, grown by `margin` (how far the mesh
// reaches past them). A figure is one of these rather than a mesh per part: a software
// rasterizer pays per vertex, and one closed mesh needs fewer than many overlapping parts.
class SkinnedMeshRenderer : public Component {
  DV_COMPONENT(SkinnedMeshRenderer)
 public:
  void fields(FieldTable& t) override;
  static constexpr std::size_t kMaxBones = 16, kMaxSlots = 8;
  std::shared_ptr<const MeshData> mesh;
  // Drawn instead once the figure's sphere lies farther than `far_distance` from the eye.
  std::shared_ptr<const MeshData> far_mesh;
  float far_distance = 0;
  // Coarser still, drawn instead of the far mesh beyond `distant_distance` from the nearest eye.
  std::shared_ptr<const MeshData> distant_mesh;
  float distant_distance = 0;
  std::vector<Ref<Object>> bones;
  struct Rest {
    Vec3 position;
    Quat rotation;
  };
  std::vector<Rest> rest;  // one for each bone
  // By slot; shared like a mesh renderer's, so changing a colour changes every figure using it.
  std::vector<std::shared_ptr<Material>> materials;
  float margin = 0.3f;
  bool cast_shadows = true;
};

struct Viewport {
  float x = 0, y = 0, w = 1, h = 1;  // fractions of the screen, from the bottom left
};

class Camera : public Component {
  DV_COMPONENT(Camera)
 public:
  void fields(FieldTable& t) override;
  float field_of_view = 60;  // vertical, degrees
  float near_clip = 0.3f;
  float far_clip = 1000;
  bool orthographic = false;
  float orthographic_size = 5;  // half height
  Viewport viewport;
  int depth = 0;  // drawn in increasing depth
  std::uint32_t culling_mask = 0xffffffffu;
  // Per layer: objects farther than this are not drawn; 0 uses far_clip.
  std::array<float, 32> layer_cull_distances{};
  bool clear_color = true;
  Color background{0.5f, 0.7f, 0.9f, 1};
  // A perspective view that clears draws the sky (RenderSettings) where nothing else is drawn,
  // instead of its plain background.
  bool sky = false;
};

class Light : public Component {
  DV_COMPONENT(Light)
 public:
  void fields(FieldTable& t) override;
  enum class Kind { directional, point };
  Kind kind = Kind::point;
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;
};

class ParticleSystem : public Component {
  DV_COMPONENT(ParticleSystem)
 public:
  void fields(FieldTable& t) override;
  enum class Kind { fountain, smoke, sparks };
  Kind kind = Kind::smoke;
  Color color{1, 1, 1, 0.6f};
  float rate = 20;  // particles a second
  float speed = 2;
  float lifetime = 1.5f;
  bool play_on_awake = true;
  void play() { playing_ = true; }
  void stop() { playing_ = false; }
  bool is_playing() const { return playing_; }

 private:
  bool playing_ = false;
};

struct RenderSettings {
  // The ambient light from the sky above; from below it is the ambient times ground_bounce,
  // blended by the way a surface faces. A share of it (side_light) comes from the side, a
  // quarter turn round from the sun, so faces the sun misses still differ by where they look.
  Color ambient{0.5f, 0.5f, 0.5f, 1};
  Color ground_bounce{1, 1, 1, 1};
  float side_light = 0;
  Color sun_color{1, 0.96f, 0.9f, 1};
  Vec3 sun_direction{-0.4f, -1, -0.3f};
  bool fog = true;
  Color fog_color{0.7f, 0.8f, 0.9f, 1};
  float fog_start = 150, fog_end = 450;
  // The sky of the views that draw one: the fog's colour at the horizon, sky_top overhead, a
  // disc and glow round the sun, and clouds covering about `clouds` of it (0 none).
  Color sky_top{0.3f, 0.5f, 0.85f, 1};
  float clouds = 0.4f;
};

// Graphics quality as the renderer knows it: 1 high, 0 low.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual RenderSettings& settings() = 0;
  virtual void set_quality(int level) = 0;
  virtual int quality() const = 0;
  virtual int screen_width() const = 0;
  virtual int screen_height() const = 0;
  // Saves the last drawn frame as PNG; false when nothing can be drawn here.
  virtual bool screenshot(const std::string& path) = 0;
  // The window filling the screen, where there is a window to fill it.
  virtual bool fullscreen() const { return fullscreen_; }
  virtual void set_fullscreen(bool on) { fullscreen_ = on; }

 private:
  bool fullscreen_ = false;
};

}  // namespace dv
