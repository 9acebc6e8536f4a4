/*
 * Turns a camera, a quality level and the prepared meshes, lights and particles into the lists one
 * pass draws. view_of comes first: it works out the pixel rectangle, matrices and frustum planes,
 * and the culling below relies on them. plan_view then picks the lights, culls and sorts the
 * meshes, and appends instance and particle floats to buffers that successive passes share. A pass
 * holds only its starting offsets into those buffers, so clear makes the offsets of passes planned
 * earlier meaningless.
 */
#include "engine/window/view_plan.h"

#include <algorithm>

namespace dv {

// Any level of 1 or more gets the high settings, and 0 or less the low ones. A max_far_clip of 0
// means no cap, as view_of applies it only when positive. detail_distance scales both the layer
// cull distances and the far mesh distances. The low branch leaves the shadow fields at their
// defaults.
QualityLevel quality_level(int level) {
  QualityLevel q;
  if (level >= 1) {
    q.msaa_samples = 4;
    q.max_far_clip = 0;
    q.pixel_lighting = true;
    q.max_point_lights = 4;
    q.particles = {1.0f, 512};
    q.detail_distance = 1;
    // 5 cm texels: filtered, edges a few metres off show no steps.
    q.shadow_map_size = 1536;
    q.shadow_distance = 35;
  } else {
    q.msaa_samples = 0;
    q.max_far_clip = 300;
    q.pixel_lighting = false;
    q.max_point_lights = 2;
    q.particles = {0.35f, 128};
    q.detail_distance = 0.6f;
  }
  return q;
}

// The range test must come before the shift, since shifting a 32-bit value by a negative amount or
// by 32 and more is undefined. A mask of 5 shows layers 0 and 2.
bool layer_visible(std::uint32_t mask, int layer) {
  return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

// Compares the projected radius, radius * focal_px / depth, with min_pixels, multiplied out to
// avoid the division. With radius 0.1, focal_px 1000 and depth 200 it is half a pixel, so a
// minimum of 1 rejects it. A sphere that reaches the eye's plane or lies behind it is never called
// small; the frustum test has to deal with that one.
bool too_small_on_screen(float radius, float depth, float focal_px, float min_pixels) {
  return depth > radius && radius * focal_px < min_pixels * depth;
}

// Measured to the nearest point of the sphere: with far_distance 50 and radius 5 the switch comes
// beyond 55. A far_distance of 0 or less turns it off.
bool draws_far_mesh(bool has_far_mesh, float far_distance, float dist, float radius) {
  return has_far_mesh && far_distance > 0 && dist - radius > far_distance;
}

// Returns indices into lights, nearest to the eye first, so the cut at max drops the farthest. The
// stable sort keeps lights at equal distances in input order. A negative max counts as 0; cast
// unclamped to size_t it would become huge and cut nothing.
std::vector<std::size_t> lights_for_view(const std::vector<PointLightReach>& lights, Vec3 eye,
                                         const std::array<Plane, 6>& planes, int max) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < lights.size(); ++i)
    if (sphere_in_frustum(planes, lights[i].position, std::max(lights[i].range, 0.0f)))
      out.push_back(i);
  std::stable_sort(out.begin(), out.end(), [&](std::size_t a, std::size_t b) {
    return distance(lights[a].position, eye) < distance(lights[b].position, eye);
  });
  if (out.size() > static_cast<std::size_t>(std::max(max, 0)))
    out.resize(static_cast<std::size_t>(std::max(max, 0)));
  return out;
}

bool view_of(const Camera& cam, int width, int height, const QualityLevel& q, View* v) {
  auto fx = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
  float x0 = fx(cam.viewport.x), y0 = fx(cam.viewport.y);
  float x1 = fx(cam.viewport.x + cam.viewport.w), y1 = fx(cam.viewport.y + cam.viewport.h);
  // The edges are rounded, not the sizes, so viewports that share an edge neither overlap nor
  // leave a gap. Two halves of a 101 pixel width become 0 to 51 and 51 to 101.
  v->px = static_cast<int>(x0 * width + 0.5f);
  v->py = static_cast<int>(y0 * height + 0.5f);
  v->pw = static_cast<int>(x1 * width + 0.5f) - v->px;
  v->ph = static_cast<int>(y1 * height + 0.5f) - v->py;
  // Nothing but the pixel rectangle has been written at this point, so the rest of the view must
  // not be used after false. It also keeps a zero height out of the aspect division.
  if (v->pw <= 0 || v->ph <= 0) return false;
  const Object& co = cam.object();
  v->eye = co.position();
  v->rot = co.rotation();
  float near_clip = std::max(cam.near_clip, 0.01f);
  float far_clip = std::max(cam.far_clip, near_clip + 0.01f);
  // The inner max keeps the far plane beyond the near one even when the near clip exceeds the cap:
  // near 400 with a cap of 300 gives 400.01.
  if (q.max_far_clip > 0)
    far_clip = std::min(far_clip, std::max(q.max_far_clip, near_clip + 0.01f));
  v->far_clip = far_clip;
  v->axis = v->rot * Vec3{0, 0, 1};
  v->detail = q.detail_distance;
  float aspect = static_cast<float>(v->pw) / static_cast<float>(v->ph);
  v->view = Mat4::view(v->eye, v->rot);
  v->proj = cam.orthographic
                ? Mat4::orthographic(cam.orthographic_size, aspect, near_clip, far_clip)
                : Mat4::perspective(cam.field_of_view, aspect, near_clip, far_clip);
  v->vp = v->proj * v->view;
  v->planes = frustum_planes(v->vp);
  return true;
}

// Only neighbours are compared, so items must already be grouped by mesh and mirroring, as
// order_opaque leaves them. Meshes A, A, B from index 0 give 2.
std::size_t run_end(const std::vector<Item>& items, std::size_t i) {
  std::size_t j = i + 1;
  while (j < items.size() && items[j].gpu == items[i].gpu &&
         items[j].p->mirrored == items[i].p->mirrored)
    ++j;
  return j;
}

// Bit k stands for points[k], so the list must not be longer than the bits of an unsigned. One
// item within reach sets the bit for the whole range from..to, which therefore shares a single
// mask.
unsigned lights_reaching(const std::vector<const Light*>& points, const std::vector<Item>& items,
                         std::size_t from, std::size_t to) {
  unsigned mask = 0;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Vec3 at = points[k]->object().position();
    const float range = std::max(points[k]->range, 0.0f);
    for (std::size_t i = from; i < to; ++i)
      if (distance(items[i].p->center, at) < items[i].p->radius + range) {
        mask |= 1u << k;
        break;
      }
  }
  return mask;
}

void FramePlan::clear() {
  instance_data_.clear();
  particle_data_.clear();
  drawn_ = 0;
}

// The pass keeps pointers to cam and v, so both must outlive it. Meshes have to be chosen before
// write_instances, which stores them in their final order.
void FramePlan::plan_view(const Camera& cam, const View& v, const PlanInputs& in, Pass* pass) {
  pass->cam = &cam;
  pass->view = &v;
  // Fog: the low level's shorter view is hidden by pulling the fog in to end at it.
  pass->fog_on = in.settings.fog ? 1.0f : 0.0f;
  pass->fog_end = std::min(in.settings.fog_end, v.far_clip);
  // Keeps a ramp when the end was pulled in: fog from 250 to 1000 with a far clip of 300 becomes
  // 210 to 300.
  pass->fog_start = std::min(in.settings.fog_start, pass->fog_end * 0.7f);
  choose_lights(cam, v, in, pass);
  choose_meshes(cam, v, in, pass);
  write_instances(pass);
  plan_particles(cam, v, in, pass);
}

void sun_of(const RenderSettings& settings, const std::vector<Light*>& lights, Vec3* dir,
            Color* color) {
  *dir = settings.sun_direction.normalized();
  *color = settings.sun_color;
  // The first enabled directional light in the list replaces the sun from the settings; later ones
  // are ignored here and are skipped by choose_lights too.
  for (auto* l : lights)
    if (l->active_and_enabled() && l->kind == Light::Kind::directional) {
      *dir = l->object().forward().normalized();
      *color = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity,
                1};
      return;
    }
}

void FramePlan::choose_lights(const Camera& cam, const View& v, const PlanInputs& in, Pass* pass) {
  sun_of(in.settings, in.lights, &pass->sun_dir, &pass->sun);
  // The two lists grow together, so an index that lights_for_view returns for reach also names the
  // light in candidates.
  std::vector<const Light*> candidates;
  std::vector<PointLightReach> reach;
  for (auto* l : in.lights) {
    if (!l->active_and_enabled() || l->kind == Light::Kind::directional) continue;
    if (layer_visible(cam.culling_mask, l->object().layer())) {
      candidates.push_back(l);
      reach.push_back({l->object().position(), l->range});
    }
  }
  pass->points.clear();
  for (std::size_t i : lights_for_view(reach, v.eye, v.planes,
                                       std::min(in.quality.max_point_lights, kMaxViewLights)))
    pass->points.push_back(candidates[i]);
}

void FramePlan::choose_meshes(const Camera& cam, const View& v, const PlanInputs& in, Pass* pass) {
  const QualityLevel& q = in.quality;
  const Vec3 eye = v.eye;
  // Visible meshes: mask by layer, the layer's cull distance, the frustum, and for a
  // perspective view what would cover less than a pixel or so on screen.
  std::vector<Item>& opaque = pass->opaque;
  std::vector<Item>& blended = pass->blended;
  opaque.clear();
  blended.clear();
  // Pixels across the view per metre of size at one metre of depth.
  const float focal_px = cam.orthographic ? 0.0f : v.proj.m[5] * static_cast<float>(v.ph) * 0.5f;
  for (auto& p : in.prepared) {
    const int layer = p.layer;
    if (!layer_visible(cam.culling_mask, layer)) continue;
    if (pass->shadow_map && p.drawn_material().shadow_stand_in) continue;
    float d = distance(eye, p.center);
    // A layer's cull distance is measured along the view, like the far clip, so a wide or
    // top-down view keeps what lies in its corners; the frustum holds the far clip itself.
    float limit = cam.layer_cull_distances[layer] * q.detail_distance;
    float depth = dot(p.center - eye, v.axis);
    // The layer was checked to be 0 to 31 before it indexed the cull distances. A distance of 100
    // at detail 0.6 becomes 60, so a mesh of radius 5 goes once its depth passes 65. A limit of 0
    // means none.
    if (limit > 0 && depth - p.radius > limit) continue;
    // focal_px is 0 for an orthographic camera, where size on screen does not depend on depth;
    // that switches off this test and the far mesh one below.
    if (focal_px > 0 && too_small_on_screen(p.radius, depth, focal_px, kMinDrawnRadius)) continue;
    if (!sphere_in_frustum(v.planes, p.center, p.radius)) continue;
    // A small part (an eye, a hand) takes its far mesh sooner than its whole: once it is
    // a few pixels across, the two look the same.
    const bool far = draws_far_mesh(p.far_gpu != nullptr,
                                    p.drawn_far_distance() * q.detail_distance, d, p.radius) ||
                     (p.far_gpu && focal_px > 0 &&
                      too_small_on_screen(p.radius, depth, focal_px, kFarMeshRadius));
    const GpuMesh* gpu = far ? p.far_gpu : p.gpu;
    (p.transparent ? blended : opaque).push_back({&p, gpu, d});
  }
  order_opaque(opaque);
  std::sort(blended.begin(), blended.end(),
            [](const Item& a, const Item& b) { return a.dist > b.dist; });
}

// Opaque meshes in runs of one mesh (one instanced call each), the runs near first and each
// run near first, so that what lies behind fails the depth test before it is shaded.
void FramePlan::order_opaque(std::vector<Item>& opaque) {
  // Comparing mesh addresses serves only to bring equal meshes together. If A sorts before B, with
  // A at 8 and 9 and B at 3, this gives A8 A9 B3, and the sort of the runs then makes it B3 A8 A9.
  std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
    if (a.gpu != b.gpu) return a.gpu < b.gpu;
    if (a.p->mirrored != b.p->mirrored) return a.p->mirrored < b.p->mirrored;
    return a.dist < b.dist;
  });
  runs_.clear();
  for (std::size_t i = 0; i < opaque.size();) {
    const std::size_t j = run_end(opaque, i);
    // The first item of a run is its nearest, because distance was the last sort key.
    runs_.push_back({i, j, opaque[i].dist});
    i = j;
  }
  std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) { return a.near < b.near; });
  std::vector<Item> ordered;
  ordered.reserve(opaque.size());
  for (const Run& r : runs_)
    ordered.insert(ordered.end(), opaque.begin() + static_cast<std::ptrdiff_t>(r.begin),
                   opaque.begin() + static_cast<std::ptrdiff_t>(r.end));
  opaque.swap(ordered);
}

// Packs two facts into one float: 1 means unlit, and otherwise the surface number is negated, so
// surface 2 is written as -2. An unlit material's surface is not passed on.
float emission_flag(const Material& m) {
  return m.unlit ? 1.0f : -static_cast<float>(m.surface);
}

void FramePlan::write_instances(Pass* pass) {
  const auto& opaque = pass->opaque;
  const auto& blended = pass->blended;
  // Taken before anything is appended: if earlier passes wrote 30 instances, this one starts at
  // 30. Blended instances follow the opaque ones, so they begin at first_instance + opaque.size().
  pass->first_instance = instance_data_.size() / kInstanceFloats;
  instance_data_.reserve(instance_data_.size() +
                         (opaque.size() + blended.size()) * kInstanceFloats);
  // Each call must append exactly kInstanceFloats floats, or the offsets of later instances and
  // passes no longer match.
  auto push = [&](const Prepared& p) {
    const Mat4& m = p.model;
    instance_data_.insert(instance_data_.end(), m.m.begin(), m.m.end());
    auto n = m.normal_matrix();
    instance_data_.insert(instance_data_.end(), n.begin(), n.end());
    const Material& mat = p.drawn_material();
    instance_data_.insert(instance_data_.end(),
                          {mat.color.r, mat.color.g, mat.color.b, mat.color.a, mat.emission.r,
                           mat.emission.g, mat.emission.b, emission_flag(mat)});
  };
  for (auto& i : opaque) push(*i.p);
  for (auto& i : blended) push(*i.p);
  // Counts per pass, so a mesh drawn in two passes counts twice.
  drawn_ += static_cast<int>(opaque.size() + blended.size());
}

// Particles, back to front, drawn after everything solid and glassy.
void FramePlan::plan_particles(const Camera& cam, const View& v, const PlanInputs& in, Pass* pass) {
  struct Quad {
    Vec3 p;
    float size;
    Color c;
    float dist;
  };
  // Quads of all the systems go into one list, so that the sort below orders particles of
  // overlapping systems against each other.
  std::vector<Quad> quads;
  for (auto* ps : in.particle_order) {
    if (!ps->active_and_enabled() || !layer_visible(cam.culling_mask, ps->object().layer()))
      continue;
    for (auto& p : in.particles.at(ps).particles()) {
      float s = ParticleState::drawn_size(*ps, p);
      if (!sphere_in_frustum(v.planes, p.position, s)) continue;
      quads.push_back(
          {p.position, s, ParticleState::drawn_color(*ps, p), distance(v.eye, p.position)});
    }
  }
  std::sort(quads.begin(), quads.end(),
            [](const Quad& a, const Quad& b) { return a.dist > b.dist; });
  pass->first_quad = particle_data_.size() / kParticleFloats;
  pass->quads = quads.size();
  particle_data_.reserve(particle_data_.size() + quads.size() * kParticleFloats);
  for (auto& qd : quads)
    particle_data_.insert(particle_data_.end(),
                          {qd.p.x, qd.p.y, qd.p.z, qd.size, qd.c.r, qd.c.g, qd.c.b, qd.c.a});
}

}  // namespace dv
