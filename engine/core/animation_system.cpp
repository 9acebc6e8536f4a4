// Locomotion from speed underneath, one action at a time over it, each fading in and out.
#include "engine/core/animation_system.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/animation_clips.h"
#include "platform/fields.h"
#include "platform/physics.h"
#include "platform/scene_names.h"

namespace dv {

// Only the bone references go in the table; the size, the rest transforms and the running state
// that pose() uses are not listed here.
void Skeleton::fields(FieldTable& t) { DV_FIELD(t, Skeleton, bones); }

namespace {

using anim::Clip;
using anim::Key;
using anim::Play;

// The Animator parameter late_frame() writes from a Rigidbody and pose() reads back; without a
// body, whatever value the parameter holds is used.
constexpr std::string_view kSpeed = "speed";
// Time constant of an exponential approach: about 63% of a speed change is taken up after 0.15 s,
// whatever the frame rate.
constexpr float kSpeedSmoothing = 0.15f;  // seconds
// Metres a whole cycle (two steps) covers, for the standard figure.
constexpr float kWalkStride = 1.3f;
// At 2.4 m/s and size 1 this gives one cycle a second.
constexpr float kRunStride = 2.4f;
// Slow walkers still step at a pace that reads as walking.
constexpr float kMinCycleSpeed = 0.8f;

// Offsets from the rest pose, in degrees and metres: all zeros leaves the figure at rest, which is
// why blends can start from an empty Pose.
struct Pose {
  std::array<Vec3, kBoneCount> angles{};
  Vec3 hips{};
};

// Bones the key doesn't name stay at zero, their rest pose.
void expand(const Key& k, Pose& out) {
  out = {};
  out.hips = k.hips;
  for (const auto& j : k.joints)
    if (j.bone != anim::kNoBone) out.angles[static_cast<std::size_t>(bone_index(j.bone))] = j.euler;
}

// Gives p1 at u = 0 and p2 at u = 1; p0 and p3 only shape the slopes. It can overshoot: 0, 10, 10,
// 0 gives 11.25 halfway.
Vec3 catmull_rom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u) {
  const float u2 = u * u, u3 = u2 * u;
  return (p1 * 2 + (p2 - p0) * u + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * u2 +
          (p1 * 3 - p0 - p2 * 3 + p3) * u3) *
         0.5f;
}

// Brings an angle into [-180, 180): 190 becomes -170 and -190 becomes 170. Poses are blended as
// plain numbers, so 350 has to count as -10 or a small turn would swing the bone almost full
// circle.
float wrap180(float a) {
  if (a >= -180.0f && a < 180.0f) return a;
  a = std::fmod(a + 180.0f, 360.0f);
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}

// Each clip's keys with every bone's angles in place, made once: a figure samples a few clips
// every frame it is posed.
const std::vector<Pose>& expanded(const Clip& c) {
  // Built on the first call, with the same indices as anim::clips() and each clip's keys.
  static const std::vector<std::vector<Pose>> all = [] {
    std::vector<std::vector<Pose>> v;
    for (const Clip& clip : anim::clips()) {
      auto& keys = v.emplace_back();
      for (const Key& k : clip.keys) expand(k, keys.emplace_back());
    }
    return v;
  }();
  // The index is the clip's distance from the start of anim::clips(), so the argument must be an
  // element of that array and not a copy.
  return all[static_cast<std::size_t>(&c - anim::clips().data())];
}

// The clip's pose at time t: a smooth curve through the keys, looping or held at the ends.
Pose sample(const Clip& c, float t) {
  const auto& keys = c.keys;
  const std::vector<Pose>& poses = expanded(c);
  const int n = static_cast<int>(keys.size());
  if (n == 1) return poses[0];
  Pose out;
  const bool loops = c.play != Play::once;
  if (loops) {
    t = std::fmod(t, c.length);
    if (t < 0) t += c.length;
  } else {
    // A clip played once holds its last key however long its track goes on, which covers the time
    // it fades out.
    t = std::clamp(t, 0.0f, keys[static_cast<std::size_t>(n - 1)].time);
  }
  // Ends as the last key at or before t.
  int i = 0;
  while (i + 1 < n && keys[static_cast<std::size_t>(i + 1)].time <= t) ++i;
  if (!loops && i == n - 1) return poses[static_cast<std::size_t>(i)];
  // Neighbours wrap round in a loop, so the curve has no kink at the seam: with 4 keys, index -1
  // is key 3. Otherwise the end keys are repeated.
  auto at = [&](int k) -> const Pose& {
    if (loops) return poses[static_cast<std::size_t>(((k % n) + n) % n)];
    return poses[static_cast<std::size_t>(std::clamp(k, 0, n - 1))];
  };
  const float t0 = keys[static_cast<std::size_t>(i)].time;
  // After a loop's last key the curve heads back to key 0 and arrives at the clip's length. With
  // keys at 0 and 0.5 and length 1, t = 0.75 is halfway from key 1 to key 0.
  const float t1 = i + 1 < n ? keys[static_cast<std::size_t>(i + 1)].time : c.length;
  const float u = t1 > t0 ? (t - t0) / (t1 - t0) : 0.0f;
  const Pose& p0 = at(i - 1);
  const Pose& p1 = at(i);
  const Pose& p2 = at(i + 1);
  const Pose& p3 = at(i + 2);
  for (std::size_t b = 0; b < kBoneCount; ++b) {
    Vec3 e = catmull_rom(p0.angles[b], p1.angles[b], p2.angles[b], p3.angles[b], u);
    out.angles[b] = {wrap180(e.x), wrap180(e.y), wrap180(e.z)};
  }
  out.hips = catmull_rom(p0.hips, p1.hips, p2.hips, p3.hips, u);
  return out;
}

// Adds without normalising, so the weights given to one target should sum to 1.
void mix(Pose& into, const Pose& p, float w) {
  for (std::size_t b = 0; b < kBoneCount; ++b) into.angles[b] += p.angles[b] * w;
  into.hips += p.hips * w;
}

// Depends on the order of the Bone enum: every bone before upper_leg_left counts, except the hips.
// A new bone must be placed with that in mind.
bool upper_body_bone(std::size_t b) {
  auto bone = static_cast<Bone>(b);
  return bone != Bone::hips && bone < Bone::upper_leg_left;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

int once_bit(int clip) { return clip; }

// Sets every running track fading and starts the clip at weight 0. With no free slot it replaces
// the track with the least weight, whose loss shows least.
void start_track(PoseState& st, int clip) {
  for (auto& t : st.tracks)
    if (t.clip >= 0) t.leaving = true;
  PoseState::Track* slot = nullptr;
  for (auto& t : st.tracks)
    if (t.clip < 0) {
      slot = &t;
      break;
    }
  if (!slot)
    slot = &*std::min_element(st.tracks.begin(), st.tracks.end(),
                              [](const auto& a, const auto& b) { return a.weight < b.weight; });
  *slot = {clip, 0, 0, false};
}

// Parameters that turned true start their clip; a held one plays while it stays true and no
// clip that plays once is on.
void follow_parameters(PoseState& st, Animator& an, std::span<const Clip> all) {
  if (an.revision() != st.seen_revision) {
    st.seen_revision = an.revision();
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
      const Clip& c = all[static_cast<std::size_t>(i)];
      if (c.play != Play::once) continue;
      // The clip's index is its bit in raised, so clips played once need indices below 64.
      const std::uint64_t bit = std::uint64_t{1} << once_bit(i);
      const bool on = an.get_bool(c.parameter);
      // Only a change from false to true starts the clip; a parameter left true doesn't replay it
      // until it has been seen false.
      if (on && !(st.raised & bit)) start_track(st, i);
      st.raised = on ? st.raised | bit : st.raised & ~bit;
    }
  }
  bool acting = false;
  for (auto& t : st.tracks) {
    if (t.clip < 0 || t.leaving) continue;
    const Clip& c = all[static_cast<std::size_t>(t.clip)];
    if (c.play == Play::once) {
      // A finished clip no longer counts as acting, so a held clip can fade in while it fades out.
      if (t.time >= c.length)
        t.leaving = true;
      else
        acting = true;
    }
  }
  for (int i = 0; i < static_cast<int>(all.size()); ++i) {
    const Clip& c = all[static_cast<std::size_t>(i)];
    if (c.play != Play::held) continue;
    // A held track that is still fading out is turned round from its present weight and time
    // instead of started again.
    const bool want = !acting && an.get_bool(c.parameter);
    PoseState::Track* mine = nullptr;
    for (auto& t : st.tracks)
      if (t.clip == i) mine = &t;
    if (want && !mine)
      start_track(st, i);
    else if (mine)
      mine->leaving = !want;
  }
}

}  // namespace

AnimationSystem::AnimationSystem(Runtime& runtime)
    : registration_(runtime.add_system(*this, SystemPhase::animation)) {}

void AnimationSystem::component_added(Component& c) {
  // The pointers are not owned: they must leave the list through component_removed() or
  // scene_unloading() before the skeletons die.
  if (auto* s = exactly<Skeleton>(c)) skeletons_.push_back(s);
}

void AnimationSystem::component_removed(Component& c) {
  if (auto* s = dynamic_cast<Skeleton*>(&c))
    skeletons_.erase(std::remove(skeletons_.begin(), skeletons_.end(), s), skeletons_.end());
}

const Object* AnimationSystem::viewer(Scene& scene) {
  if (const Object* eye = eye_.get(); eye && eye->active_in_hierarchy()) return eye;
  eye_ = nullptr;
  // The tag search runs on frames 1, 31, 61 and so on. While there is no viewer, late_frame()
  // poses every active figure each frame.
  if (frames_ % 30 != 1) return nullptr;
  for (Object* o : scene.find_all_with_tag(names::kMainCameraTag))
    if (o->active_in_hierarchy()) {
      eye_ = o;
      return o;
    }
  return nullptr;
}

void AnimationSystem::late_frame(float dt) {
  ++frames_;
  const Object* eye = skeletons_.empty() ? nullptr : viewer(skeletons_.front()->object().scene());
  const Vec3 at = eye ? eye->position() : Vec3{};
  std::uint64_t n = 0;
  for (Skeleton* s : skeletons_) {
    // Counted before the skips below, so a figure keeps its turn when others become inactive.
    ++n;
    if (!s->object().active_in_hierarchy()) continue;
    Animator* a = s->object().get<Animator>();
    if (!a || !a->enabled()) continue;
    PoseState& st = s->state;
    // Time gathers over skipped frames, and pose() then gets all of it at once.
    st.waited += dt;
    // A figure that was never posed is posed at once, whatever its distance.
    if (eye && st.posed) {
      const Vec3 off = s->object().position() - at;
      const float d2 = dot(off, off);
      // Squared distances, farthest first: at 70 m, 4900 is over 3600 but not 14400, so every
      // fourth frame.
      const std::uint64_t every = d2 > kUnseenFrom * kUnseenFrom             ? kUnseenEvery
                                  : d2 > kEighthRateFrom * kEighthRateFrom   ? 8
                                  : d2 > kQuarterRateFrom * kQuarterRateFrom ? 4
                                  : d2 > kHalfRateFrom * kHalfRateFrom       ? 2
                                                                             : 1;
      // Spread over the frames, so each frame poses about as many.
      if ((frames_ + n) % every != 0) continue;
    }
    // The body's own speed, when it has one, is what the feet should keep up with.
    if (auto* rb = s->object().get<Rigidbody>()) {
      // Vertical speed is left out, so falling doesn't make the legs run.
      Vec3 v = rb->velocity();
      a->set_float(kSpeed, std::sqrt(v.x * v.x + v.z * v.z));
    }
    pose(*s, *a, st.waited);
    st.waited = 0;
  }
}

void AnimationSystem::pose(Skeleton& sk, Animator& an, float dt) {
  const auto all = anim::clips();
  PoseState& st = sk.state;
  // The share of a full fade this step covers: 0.05 s gives 0.2, so five such steps.
  const float fade = dt / kBlendSeconds;
  dt = std::max(dt, 0.0f);

  // Speed and the locomotion clocks.
  const float speed = std::max(an.get_float(kSpeed), 0.0f);
  st.speed += (speed - st.speed) * (1 - std::exp(-dt / kSpeedSmoothing));
  const float size = sk.size > 0 ? sk.size : 1.0f;
  // 2.0 m/s gives 0.5, an even mix of walk and run, and a stride of 1.85 m.
  const float run = clamp01((st.speed - kRunFrom) / (kRunning - kRunFrom));
  const float stride = (kWalkStride + (kRunStride - kWalkStride) * run) * size;
  const float moving = clamp01((st.speed - kStill) / (kWalking - kStill));
  // Walk and run share one phase, so their steps stay together as they mix. It stands still while
  // the figure does.
  if (moving > 0)
    st.phase = std::fmod(st.phase + dt * std::max(st.speed, kMinCycleSpeed) / stride, 1.0f);
  st.idle_time = std::fmod(st.idle_time + dt, all[anim::kIdle].length);

  // Comes before the fades, so tracks started or released here take their first step in this same
  // call.
  follow_parameters(st, an, all);

  // Weights and clocks of the actions.
  for (auto& t : st.tracks) {
    if (t.clip < 0) continue;
    t.weight = clamp01(t.weight + (t.leaving ? -fade : fade));
    t.time += dt;
    if (t.leaving && t.weight <= 0) t = {};
  }
  if (!st.posed) {
    // The first pose is taken as it is: there is nothing to blend from.
    for (auto& t : st.tracks)
      if (t.clip >= 0) t.weight = t.leaving ? 0 : 1;
    st.speed = speed;
  }

  // Locomotion underneath.
  Pose base;
  // The three weights sum to 1: moving 1 and run 0.25 give 0, 0.75 and 0.25.
  mix(base, sample(all[anim::kIdle], st.idle_time), 1 - moving);
  if (moving > 0) {
    mix(base, sample(all[anim::kWalk], st.phase), moving * (1 - run));
    if (run > 0) mix(base, sample(all[anim::kRun], st.phase), moving * run);
  }

  // The actions over it, bone by bone where their clip reaches.
  Pose over;
  std::array<float, kBoneCount> covered{};
  float hips_cover = 0;
  for (const auto& t : st.tracks) {
    if (t.clip < 0 || t.weight <= 0) continue;
    const Clip& c = all[static_cast<std::size_t>(t.clip)];
    const Pose p = sample(c, t.time);
    for (std::size_t b = 0; b < kBoneCount; ++b) {
      // Hips and legs stay with the locomotion, so an upper-body action can play while walking.
      if (c.upper_body && !upper_body_bone(b)) continue;
      over.angles[b] += p.angles[b] * t.weight;
      covered[b] += t.weight;
    }
    if (!c.upper_body) {
      over.hips += p.hips * t.weight;
      hips_cover += t.weight;
    }
  }
  Pose out;
  for (std::size_t b = 0; b < kBoneCount; ++b) {
    const float w = covered[b];
    // over is already weighted. A base of 10 under an action of 40 at 0.25 gives 17.5; when
    // weights sum past 1 the actions are averaged and the base drops out.
    out.angles[b] = w > 1 ? over.angles[b] / w : base.angles[b] * (1 - w) + over.angles[b];
  }
  out.hips = hips_cover > 1 ? over.hips / hips_cover : base.hips * (1 - hips_cover) + over.hips;

  for (std::size_t b = 0; b < kBoneCount; ++b) {
    Object* bone = sk.bones[b].get();
    if (!bone) continue;
    bone->set_local_rotation(Quat::euler(out.angles[b]) * sk.rest_rotations[b]);
  }
  // The offset scales with the figure, as its stride does.
  if (Object* hips = sk.bone(Bone::hips)) hips->set_local_position(sk.hips_rest + out.hips * size);
  st.posed = true;
}

}  // namespace dv
