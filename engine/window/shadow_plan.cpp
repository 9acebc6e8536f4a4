#include "engine/window/shadow_plan.h"

#include <algorithm>
#include <cmath>

namespace dv {

bool fit_shadow(const Camera& cam, const View& v, int width, int height, Vec3 sun_dir,
                const QualityLevel& q, ShadowView* s) {
  if (q.shadow_map_size <= 0 || q.shadow_distance <= 0 || cam.orthographic) return false;
  if (static_cast<float>(v.pw) * static_cast<float>(v.ph) <
      kMinShadowedShare * static_cast<float>(width) * static_cast<float>(height))
    return false;
  const Vec3 dir = sun_dir.normalized();
  if (dir.length() < 0.5f) return false;
  const float n = std::max(cam.near_clip, 0.01f);
  const float f = std::min(q.shadow_distance, v.far_clip);
  if (f <= n) return false;
  // The least sphere round the frustum from n to f: its centre on the axis, as far from the
  // near rectangle's corners as from the far one's (or at the far one when that is nearer).
  const float t = std::tan(0.5f * cam.field_of_view * kDegToRad);
  const float aspect = static_cast<float>(v.pw) / static_cast<float>(v.ph);
  const float k2 = t * t * (1 + aspect * aspect);  // a corner's squared offset per metre of depth
  const float z = std::min(0.5f * (f + n) * (1 + k2), f);
  float radius = std::sqrt((f - z) * (f - z) + f * f * k2);
  radius = std::ceil(radius / kShadowRadiusStep) * kShadowRadiusStep;
  const Vec3 center = v.eye + v.axis * z;

  // The map's axes: across the light, one of them level where the sun is not straight above.
  const Vec3 ref = std::fabs(dir.z) < 0.99f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
  const Vec3 right = cross(ref, dir).normalized();
  const Vec3 up = cross(dir, right);
  const int size = q.shadow_map_size;
  const float texel = 2 * radius / static_cast<float>(size);
  auto snap = [&](float x) { return std::floor(x / texel + 0.5f) * texel; };
  const float cx = snap(dot(center, right)), cy = snap(dot(center, up));
  const float near_side = snap(dot(center, dir)) - radius - kShadowCasterReach;
  Mat4 light;
  light.m = {right.x, up.x, dir.x, 0, right.y, up.y, dir.y, 0,
             right.z, up.z, dir.z, 0, -cx,     -cy,  -near_side, 1};
  const float depth = 2 * radius + kShadowCasterReach;
  s->dir = dir;
  s->right = right;
  s->up = up;
  s->view_proj = Mat4::orthographic(radius, 1, 0, depth) * light;
  Mat4 bias;
  bias.m = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
  s->texture = bias * s->view_proj;
  s->planes = frustum_planes(s->view_proj);
  s->center = center;
  s->radius = radius;
  s->texel = texel;
  s->distance = f;
  s->size = size;
  return true;
}

bool casts_shadow(const Prepared& p) {
  const Material& m = p.drawn_material();
  return p.casts_shadows() && !p.transparent && !m.unlit && !m.shadow_stand_in;
}

void choose_casters(const Camera& cam, const View& v, const ShadowView& s, const QualityLevel& q,
                    const std::vector<Prepared>& prepared, std::vector<Item>* casters,
                    std::vector<float>* models) {
  casters->clear();
  models->clear();
  const float least = kMinCasterTexels * s.texel;
  for (const Prepared& p : prepared) {
    if (!layer_visible(cam.culling_mask, p.layer) || !casts_shadow(p)) continue;
    if (p.radius < least) continue;
    const float d = distance(v.eye, p.center);
    const float limit = cam.layer_cull_distances[p.layer] * q.detail_distance;
    if (limit > 0 && d - p.radius > limit) continue;
    if (!sphere_in_frustum(s.planes, p.center, p.radius)) continue;
    // The coarser stand-in where there is one: a shadow at the map's texels shows no more, and
    // it lies within the detailed mesh, so it never shades that mesh's lit faces.
    casters->push_back({&p, p.far_gpu ? p.far_gpu : p.gpu, dot(p.center, s.dir) - p.radius});
  }
  // Runs of one mesh, each and then the runs nearest the sun first, so that what they hide
  // fails the depth test.
  std::sort(casters->begin(), casters->end(), [](const Item& a, const Item& b) {
    if (a.gpu != b.gpu) return a.gpu < b.gpu;
    if (a.p->mirrored != b.p->mirrored) return a.p->mirrored < b.p->mirrored;
    return a.dist < b.dist;
  });
  struct Run {
    std::size_t begin, end;
    float near;
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < casters->size();) {
    const std::size_t j = run_end(*casters, i);
    runs.push_back({i, j, (*casters)[i].dist});
    i = j;
  }
  std::stable_sort(runs.begin(), runs.end(),
                   [](const Run& a, const Run& b) { return a.near < b.near; });
  std::vector<Item> ordered;
  ordered.reserve(casters->size());
  for (const Run& r : runs)
    ordered.insert(ordered.end(), casters->begin() + static_cast<std::ptrdiff_t>(r.begin),
                   casters->begin() + static_cast<std::ptrdiff_t>(r.end));
  casters->swap(ordered);
  models->reserve(casters->size() * 16);
  // A skinned figure's instance names its row of bones in its first float.
  for (const Item& c : *casters) {
    models->insert(models->end(), c.p->model.m.begin(), c.p->model.m.end());
    if (c.p->skin_row >= 0) (*models)[models->size() - 16] = static_cast<float>(c.p->skin_row);
  }
}

}  // namespace dv
