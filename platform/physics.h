#pragma once
// Physics: rigid bodies, colliders, trigger volumes, contacts, joints for ragdoll bones, raycasts.
// Components are data; the physics backend follows them and writes back what it simulates.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

#include "platform/frame.h"
#include "platform/mesh.h"

namespace dv {

class Rigidbody final : public Component {
  DV_COMPONENT(Rigidbody)
 public:
  void fields(FieldTable& t) override;
  float mass = 1;
  float drag = 0;
  float angular_drag = 0.05f;
  bool use_gravity = true;
  // Keeps the body upright whatever hits it (walking characters).
  bool freeze_rotation = false;

  bool is_kinematic() const { return kinematic_; }
  void set_kinematic(bool on) {
    kinematic_ = on;
    ++revision_;
    note_switch();
  }
  Vec3 velocity() const { return velocity_; }
  void set_velocity(Vec3 v) {
    velocity_ = v;
    velocity_set_ = true;
  }
  Vec3 angular_velocity() const { return angular_velocity_; }
  void set_angular_velocity(Vec3 v) {
    angular_velocity_ = v;
    angular_set_ = true;
  }
  // An impulse-free push applied over the next step (newtons).
  void add_force(Vec3 f) { pending_force_ += f; }

  // For the backend: what the game changed since the last sync.
  bool take_velocity_set() { return std::exchange(velocity_set_, false); }
  bool take_angular_set() { return std::exchange(angular_set_, false); }
  Vec3 take_force() { return std::exchange(pending_force_, Vec3{}); }
  void write_back(Vec3 v, Vec3 w) {
    velocity_ = v;
    angular_velocity_ = w;
  }
  std::uint32_t revision() const { return revision_; }

 private:
  bool kinematic_ = false;
  Vec3 velocity_{};
  Vec3 angular_velocity_{};
  bool velocity_set_ = false;
  bool angular_set_ = false;
  Vec3 pending_force_{};
  std::uint32_t revision_ = 0;
};

class Collider : public Component {
 public:
  void fields(FieldTable& t) override;
  Vec3 center{};
  float friction = 0.6f;
  float bounciness = 0;
  bool is_trigger() const { return trigger_; }
  void set_trigger(bool on) {
    trigger_ = on;
    ++revision_;
    note_switch();
  }
  // The body this collider moves with: on its object or the nearest parent.
  Rigidbody* attached_rigidbody() const;
  std::uint32_t revision() const { return revision_; }
  // Call after changing the shape's fields at run time, so the backend rebuilds it.
  void shape_changed() { touch(); }

 protected:
  void touch() {
    ++revision_;
    note_switch();
  }

 private:
  bool trigger_ = false;
  std::uint32_t revision_ = 0;
};

class BoxCollider : public Collider {
  DV_COMPONENT(BoxCollider)
 public:
  void fields(FieldTable& t) override;
  Vec3 size{1, 1, 1};
};

class SphereCollider : public Collider {
  DV_COMPONENT(SphereCollider)
 public:
  void fields(FieldTable& t) override;
  float radius = 0.5f;
};

class CapsuleCollider : public Collider {
  DV_COMPONENT(CapsuleCollider)
 public:
  void fields(FieldTable& t) override;
  float radius = 0.5f;
  float height = 2.0f;  // along y, ends included
};

// A static triangle mesh (the city's ground, roads and buildings).
class MeshCollider : public Collider {
  DV_COMPONENT(MeshCollider)
 public:
  std::shared_ptr<const MeshData> mesh;
};

// Joins a ragdoll bone to its parent bone's body.
class Joint final : public Component {
  DV_COMPONENT(Joint)
 public:
  void fields(FieldTable& t) override;
  Ref<Rigidbody> connected_body;
  Vec3 anchor{};           // in this object's local space
  float swing_limit = 40;  // degrees
  float twist_limit = 30;
};

// What a collision notice carries about the other side.
struct Collision {
  Ref<Object> other;
  Ref<Collider> collider;    // the other collider
  Ref<Rigidbody> rigidbody;  // the other body, if it has one
  Vec3 relative_velocity{};  // taken from the velocities before the step
  Vec3 other_velocity{};     // the other body's velocity before the step
  Vec3 point{};
};

struct RaycastHit {
  Ref<Object> object;
  Ref<Collider> collider;
  Vec3 point{};
  Vec3 normal{};
  float distance = 0;
};

constexpr std::uint32_t kAllLayers = 0xffffffffu;

// A ray (radius 0) or a swept sphere, for probes that must not see their own body.
// A ray or sphere cast (`radius` above 0) from `origin`; an overlap test uses the origin and the
// radius only.
struct CastQuery {
  Vec3 origin{};
  Vec3 direction{0, -1, 0};
  float max_distance = 1;
  float radius = 0;
  std::uint32_t layer_mask = kAllLayers;
  bool hit_triggers = false;
  const Object* ignore = nullptr;  // this object and its descendants are not hit
};

class Physics {
 public:
  virtual ~Physics() = default;
  virtual bool raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit* hit,
                       std::uint32_t layer_mask = kAllLayers, bool hit_triggers = false) = 0;
  // The first hit of a cast. A backend without sweeps answers rays only and ignores `ignore`.
  virtual bool cast(const CastQuery& q, RaycastHit* hit) {
    return q.radius <= 0 &&
           raycast(q.origin, q.direction, q.max_distance, hit, q.layer_mask, q.hit_triggers);
  }
  // Whether a sphere overlaps a solid collider (triggers never count); `ignore` and what is
  // under it are left out, as in a cast. A backend without the query finds nothing there.
  virtual bool overlaps(const CastQuery& q) { return (void)q, false; }
  virtual Vec3 gravity() const { return {0, -9.81f, 0}; }
  // Layers that never touch each other.
  virtual void ignore_layer_collision(int a, int b, bool ignore = true) = 0;
};

// Whether a body made of spheres of `radius` at these points would stand clear of every solid
// collider but `ignore` (and what is under it).
inline bool clear_at(Physics& physics, std::initializer_list<Vec3> points, float radius,
                     const Object* ignore) {
  for (Vec3 p : points)
    if (physics.overlaps({.origin = p, .radius = radius, .ignore = ignore})) return false;
  return true;
}

// The nearest place to `at` where `clear(place)` holds: `at` itself, else the first on rings
// around it, a step apart out to `reach`; nothing when none is clear.
template <class Clear>
std::optional<Vec3> nearest_clear_place(Vec3 at, float step, float reach, Clear clear) {
  if (clear(at)) return at;
  constexpr int kDirections = 16;
  for (float r = step; r <= reach + 1e-3f; r += step)
    for (int i = 0; i < kDirections; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kDirections;
      const Vec3 p{at.x + r * std::sin(a), at.y, at.z + r * std::cos(a)};
      if (clear(p)) return p;
    }
  return std::nullopt;
}

}  // namespace dv
