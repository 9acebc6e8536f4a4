#pragma once
// The sun's shadow map of a view, worked out without GL: the light's box round the near part of
// the view (a sphere round that part of the frustum, so its size does not change as the camera
// turns, its place snapped to whole texels, so edges stay put as the camera moves), and the
// mesh renderers that cast into it.
#include <array>
#include <vector>

#include "engine/window/view_plan.h"

namespace dv {

// How far the box reaches towards the sun past the sphere, for casters that stand outside the
// view's part but shade it (a tower behind the camera).
inline constexpr float kShadowCasterReach = 120;  // metres
// Casters whose sphere is under this many texels of radius leave no shadow worth a draw.
inline constexpr float kMinCasterTexels = 1.5f;
// The sphere's radius is rounded up to this, so that a texel is exactly the same size from frame
// to frame.
inline constexpr float kShadowRadiusStep = 0.5f;  // metres
// A view's share of the screen under which it gets no map (the minimap, an inset).
inline constexpr float kMinShadowedShare = 0.25f;

struct ShadowView {
  Vec3 dir{};                // the way the sunlight goes
  Vec3 right{}, up{};        // the map's axes in the world
  Mat4 view_proj;            // world to the map's clip space
  Mat4 texture;              // world to the map's [0, 1] texture place and depth
  std::array<Plane, 6> planes{};
  Vec3 center{};             // of the sphere the map covers
  float radius = 0;
  float texel = 0;           // metres a texel
  float distance = 0;        // the view depth covered; the shadows fade out before it
  int size = 0;              // texels a side
};

// The map of a view: a perspective camera's, drawing a good share of a frame of width by height,
// at a quality that draws one. False when it gets none.
bool fit_shadow(const Camera& cam, const View& v, int width, int height, Vec3 sun_dir,
                const QualityLevel& q, ShadowView* out);

// Whether a prepared renderer casts into maps at all: it asks to, is opaque, lit, and no blob.
bool casts_shadow(const Prepared& p);

// The casters of a map: renderers that cast, of layers the camera draws and within their
// layer's cull distance, reaching into the light's box and not too small in it; in runs of one
// mesh (the far mesh where there is one), the runs nearest the sun first. `models`
// gets each caster's model matrix (16 floats) in that order.
void choose_casters(const Camera& cam, const View& v, const ShadowView& s, const QualityLevel& q,
                    const std::vector<Prepared>& prepared, std::vector<Item>* casters,
                    std::vector<float>* models);

}  // namespace dv
