// Small pieces of the platform components that need the runtime.
#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace dv {

// The nearest body wins: the collider's own object is looked at before its parents.
Rigidbody* Collider::attached_rigidbody() const {
  for (const Object* o = &object(); o; o = o->parent())
    if (auto* rb = o->get<Rigidbody>()) return rb;
  return nullptr;
}

void AudioSource::play() { runtime().audio().play(*this, nullptr); }
void AudioSource::stop() { runtime().audio().stop(*this); }
bool AudioSource::is_playing() const { return runtime().audio().is_playing(*this); }
// A null clip is dropped here, since passing null on means the source's own clip, which is what
// play() asks for.
void AudioSource::play_one_shot(std::shared_ptr<const AudioClip> c) {
  if (c) runtime().audio().play(*this, c.get());
}

float rolloff_gain(const AudioSource& s, float d) {
  // Keeps the divisor above zero and the bounds of std::clamp in order.
  float mn = std::max(s.min_distance, 1e-3f), mx = std::max(s.max_distance, mn);
  switch (s.rolloff) {
    case Rolloff::logarithmic:
      // With min 1 and max 10, distance 4 gives 0.25, and beyond 10 the gain stays at 0.1 instead
      // of reaching 0.
      return std::clamp(mn / std::clamp(d, mn, mx), 0.0f, 1.0f);
    case Rolloff::linear:
      return std::clamp((mx - std::clamp(d, mn, mx)) / std::max(mx - mn, 1e-3f), 0.0f, 1.0f);
    case Rolloff::custom: {
      auto& c = s.custom_curve;
      if (c.empty()) return 1;
      // Curve x is a fraction of the max distance. The points must be in rising x, as the first
      // one at or past t ends the search.
      float t = std::clamp(d / mx, 0.0f, 1.0f);
      if (t <= c.front().x) return c.front().y;
      for (std::size_t i = 1; i < c.size(); ++i)
        if (t <= c[i].x) {
          float span = std::max(c[i].x - c[i - 1].x, 1e-6f);
          return c[i - 1].y + (c[i].y - c[i - 1].y) * (t - c[i - 1].x) / span;
        }
      return c.back().y;
    }
  }
  return 1;
}

bool NavAgent::set_destination(Vec3 p) {
  Vec3 on_mesh;
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  if (!runtime().navigation().sample_position(p, 5.0f, &on_mesh)) return false;
  // The agent heads for the point found on the mesh, not p itself; a refusal above leaves the
  // earlier destination in force.
  destination_ = on_mesh;
  destination_changed_ = true;
  path_pending_ = true;
  // A new destination leaves a stop as it is: only resume() ends it.
  return true;
}

void NavAgent::warp(Vec3 p) {
  object().set_position(p);
  destination_ = p;
  destination_changed_ = true;
  warped_ = true;
  has_path_ = false;
  remaining_ = 0;
}

}  // namespace dv
