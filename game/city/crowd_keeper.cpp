#include "game/city/crowd_keeper.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/city/ai_character_control.h"
#include "game/city/ai_characters_talk.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/scene_names.h"

namespace {

// A person's feet and head over the spot: seen when a camera sees either.
constexpr float kFeet = 0.3f, kHead = 1.7f;
// The widest screen the game is shown on (a phone held sideways), and a margin, so a spot just
// outside the frame never shows a figure's edge.
constexpr float kWidestAspect = 2.2f;
constexpr float kConeMargin = 5;    // degrees
constexpr float kCamerasEvery = 5;  // seconds between looks for the cameras

bool blocks_sight(const dv::RaycastHit& hit) {
  // Only what stands still hides a person: a car or a passer-by moves on.
  for (const dv::Object* o = hit.object.get(); o; o = o->parent())
    if (o->get<dv::Rigidbody>()) return false;
  return hit.object.get() != nullptr;
}

}  // namespace

void CrowdKeeper::fields(dv::FieldTable& t) {
  using dv::FieldFlag;
  DV_FIELD(t, CrowdKeeper, humansTemplates, FieldFlag::required | FieldFlag::pick_list);
  DV_FIELD(t, CrowdKeeper, pair_template, FieldFlag::required);
  DV_FIELD(t, CrowdKeeper, walkers_group, FieldFlag::required);
  DV_FIELD(t, CrowdKeeper, target_walkers);
  DV_FIELD(t, CrowdKeeper, target_pairs);
  DV_FIELD(t, CrowdKeeper, people_layer);
  DV_FIELD(t, CrowdKeeper, walkers);
  DV_FIELD(t, CrowdKeeper, pairs);
  // Private handles are listed too, so a copy's point into the copy.
  t.add("spawned_pairs", &CrowdKeeper::spawned_pairs_);
  t.add("cameras", &CrowdKeeper::cameras_);
}

void CrowdKeeper::bind(dv::BindingTable& b) { DV_ROUTINE(b, CrowdKeeper, Keep_crowd); }

void CrowdKeeper::on_start() { start_routine("Keep_crowd"); }

dv::Routine CrowdKeeper::Keep_crowd() {
  for (;;) {
    co_await dv::seconds(kCheckEvery);
    keep_once();
  }
}

CrowdKeeper::Count CrowdKeeper::count() const {
  Count n;
  for (dv::Object* o : scene().find_all_with_tag(dv::names::kHumanTag)) {
    if (!o->active_in_hierarchy() || o->in_removal()) continue;
    const auto* ai = o->get<AICharacterControl>();
    // The dead count until their body goes, ten seconds on: then they are replaced.
    if (ai && !ai->dead() && ai->talk_mode) {
      ++n.talking;
      continue;
    }
    ++n.walkers;
    if (ai && !ai->dead()) n.idle_walkers.push_back(o);
  }
  for (const dv::Ref<dv::Object>& s : spawned_pairs_)
    if (s && !s->in_removal()) ++n.pending_pairs;
  return n;
}

void CrowdKeeper::keep_once() {
  std::erase_if(spawned_pairs_, [](const dv::Ref<dv::Object>& s) { return !s || s->in_removal(); });
  Count n = count();
  // One of a pair who died leaves the other talking on: that is still the pair's spot taken.
  pairs = (n.talking + 1) / 2 + n.pending_pairs;
  walkers = n.walkers;
  // What this look made or took out is counted at once.
  for (int k = 0; k < kMostPerCheck && pairs < target_pairs; ++k)
    if (spawn_pair())
      ++pairs;
    else
      break;
  for (int k = 0; k < kMostPerCheck && walkers < target_walkers; ++k)
    if (spawn_walker())
      ++walkers;
    else
      break;
  for (int k = 0; k < kMostPerCheck && walkers > target_walkers; ++k)
    if (retire_walker(n.idle_walkers))
      --walkers;
    else
      break;
}

std::vector<dv::Camera*> CrowdKeeper::cameras() {
  const double now = runtime().time();
  if (cameras_at_ < 0 || now - cameras_at_ >= kCamerasEvery) {
    cameras_at_ = now;
    cameras_.clear();
    for (dv::Object* o : scene().find_all_with_tag(dv::names::kMainCameraTag))
      if (auto* c = o->get<dv::Camera>()) cameras_.push_back(c);
  }
  std::vector<dv::Camera*> out;
  for (const dv::Ref<dv::Camera>& c : cameras_)
    if (dv::Camera* cam = c.get(); cam && cam->enabled() && cam->object().active_in_hierarchy() &&
                                   (cam->culling_mask >> people_layer & 1u))
      out.push_back(cam);
  return out;
}

bool CrowdKeeper::seen_or_near(dv::Vec3 p) {
  dv::Physics& physics = runtime().physics();
  for (dv::Camera* cam : cameras()) {
    const dv::Object& eye_object = cam->object();
    const dv::Vec3 eye = eye_object.position();
    if (dv::distance(eye, p) < kMinDistance) return true;
    if (cam->orthographic) {
      // A view from above: seen within its half width.
      const float half = cam->orthographic_size * kWidestAspect;
      if (std::fabs(p.x - eye.x) < half && std::fabs(p.z - eye.z) < half) return true;
      continue;
    }
    const float drawn_to = cam->layer_cull_distances[static_cast<std::size_t>(people_layer)] > 0
                               ? cam->layer_cull_distances[static_cast<std::size_t>(people_layer)]
                               : cam->far_clip;
    const float half_v = cam->field_of_view * 0.5f * 3.14159265f / 180;
    const float tan_v = std::tan(half_v);
    const float half_cone = std::atan(tan_v * std::sqrt(1 + kWidestAspect * kWidestAspect)) +
                            kConeMargin * 3.14159265f / 180;
    const float cos_cone = std::cos(half_cone);
    const dv::Vec3 forward = eye_object.forward();
    for (float h : {kFeet, kHead}) {
      const dv::Vec3 to = p + dv::Vec3{0, h, 0} - eye;
      const float d = to.length();
      if (d > drawn_to || d < 1e-3f) continue;
      if (dot(to, forward) / d < cos_cone) continue;
      dv::RaycastHit hit;
      if (physics.raycast(eye, to / d, d - 0.5f, &hit) && blocks_sight(hit)) continue;
      return true;
    }
  }
  return false;
}

std::optional<dv::Vec3> CrowdKeeper::free_spot(float clearance) {
  dv::Navigation& nav = runtime().navigation();
  if (!bounds_) {
    const dv::NavTriangulation mesh = nav.triangulation();
    if (mesh.vertices.empty()) return std::nullopt;
    constexpr float inf = std::numeric_limits<float>::infinity();
    min_ = {inf, inf, inf};
    max_ = {-inf, -inf, -inf};
    for (const dv::Vec3& v : mesh.vertices) {
      min_ = {std::min(min_.x, v.x), std::min(min_.y, v.y), std::min(min_.z, v.z)};
      max_ = {std::max(max_.x, v.x), std::max(max_.y, v.y), std::max(max_.z, v.z)};
    }
    sample_radius_ = std::max(1.0f, dv::distance(min_, max_) * 0.01f);
    bounds_ = true;
  }
  dv::Random& r = random();
  dv::Physics& physics = runtime().physics();
  for (int k = 0; k < kTriesPerCheck; ++k) {
    const dv::Vec3 probe{r.range_float(min_.x, max_.x), r.range_float(min_.y, max_.y),
                         r.range_float(min_.z, max_.z)};
    dv::Vec3 p;
    if (!nav.sample_position_in_areas(probe, sample_radius_, kWalkableAreas, &p)) continue;
    if (seen_or_near(p)) continue;
    // Room for a body, or two face to face: nobody and nothing solid there.
    bool clear = true;
    for (float dx : {-clearance, clearance})
      clear = clear && dv::clear_at(physics, {p + dv::Vec3{dx, 0.9f, 0}, p + dv::Vec3{dx, 1.5f, 0}},
                                    kClearRadius, nullptr);
    if (!clear) continue;
    return p;
  }
  return std::nullopt;
}

bool CrowdKeeper::spawn_walker() {
  const std::optional<dv::Vec3> at = free_spot(0);
  if (!at || humansTemplates.empty()) return false;
  dv::Random& r = random();
  const int pick = r.range_int(0, static_cast<int>(humansTemplates.size()));
  dv::Object* tmpl = humansTemplates[static_cast<std::size_t>(pick)].get();
  if (!tmpl) return false;
  const float heading = r.range_float(0, 360);
  dv::Object& o =
      scene().instantiate(*tmpl, *at, dv::Quat::euler(0, heading, 0), walkers_group.get());
  o.set_name("pedestrian_new_" + std::to_string(++made_));
  o.set_active(true);
  return true;
}

bool CrowdKeeper::spawn_pair() {
  dv::Object* tmpl = pair_template.get();
  if (!tmpl) return false;
  const auto* talk = tmpl->get<AICharacters_talk>();
  float half = 0.5f;
  if (talk && talk->AI_1_point && talk->AI_2_point)
    half =
        0.5f * dv::distance(talk->AI_1_point->local_position(), talk->AI_2_point->local_position());
  const std::optional<dv::Vec3> at = free_spot(half);
  if (!at) return false;
  // The spawner does the rest as at the start: two people, one talk time, and it goes.
  dv::Object& o = scene().instantiate(*tmpl, *at, dv::Quat::euler(0, 0, 0));
  o.set_name("pair_new_" + std::to_string(++made_));
  o.set_active(true);
  spawned_pairs_.push_back(&o);
  return true;
}

bool CrowdKeeper::retire_walker(std::vector<dv::Object*>& candidates) {
  // Those a finished talk left first (they are what is too many), then the last made; only
  // ones no camera sees.
  const dv::Object* group = walkers_group.get();
  for (bool from_talks : {true, false})
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
      dv::Object* o = *it;
      if ((o->parent() != group) != from_talks) continue;
      auto* ai = o->get<AICharacterControl>();
      // Someone in the middle of a stop holds a prop or a car's attention: leave them be.
      if (!ai || ai->action_timer > 0) continue;
      if (seen_or_near(o->position())) continue;
      o->destroy();
      candidates.erase(std::next(it).base());
      return true;
    }
  return false;
}
