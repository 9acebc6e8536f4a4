#pragma once
// Navigation: agents that walk the city's navigation mesh, and queries on the mesh.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/frame.h"

namespace dv {

// Areas of the mesh, 0 to 15; a mask has bit n for area n. Area 0 is the first area: pavements,
// squares and the park, where pedestrians choose where to go.
constexpr int kNavAreaCount = 16;
constexpr std::uint32_t kAllNavAreas = 0xFFFFFFFFu;

// What the navigation mesh is built from. On an object with a BoxCollider or a MeshCollider, it
// gives that shape, where it stands in the world, to the mesh: with `walkable` its upward faces
// (no steeper than the build's slope) are floor of `area`; without, the shape is an obstacle that
// nothing stands on, whatever else it is. Any other static collider (solid, not a trigger, with no
// rigid body), a building or a tree say, is an obstacle by itself: its roof and inside are never
// floor. The mesh is built once per scene load, from what the scene holds at its first frame.
class NavMeshSource final : public Component {
  DV_COMPONENT(NavMeshSource)
 public:
  void fields(FieldTable& t) override;
  int area = 0;
  bool walkable = true;
};

class NavAgent final : public Component {
  DV_COMPONENT(NavAgent)
 public:
  void fields(FieldTable& t) override;
  float speed = 1.5f;
  float angular_speed = 120;  // degrees a second
  float acceleration = 8;
  float stopping_distance = 0;
  float radius = 0.3f;
  bool update_position = true;
  bool update_rotation = true;

  // False when no point of the mesh is near the destination.
  bool set_destination(Vec3 p);
  Vec3 destination() const { return destination_; }
  void stop() { stopped_ = true; }
  void resume() { stopped_ = false; }
  bool is_stopped() const { return stopped_; }
  bool path_pending() const { return path_pending_; }
  bool has_path() const { return has_path_; }
  float remaining_distance() const { return remaining_; }
  Vec3 desired_velocity() const { return desired_velocity_; }
  Vec3 velocity() const { return velocity_; }
  // Moves the agent to a point without walking.
  void warp(Vec3 p);

  // For the backend.
  void set_state(bool pending, bool has_path, float remaining, Vec3 desired, Vec3 velocity) {
    path_pending_ = pending;
    has_path_ = has_path;
    remaining_ = remaining;
    desired_velocity_ = desired;
    velocity_ = velocity;
  }
  bool take_destination_changed() { return std::exchange(destination_changed_, false); }
  bool destination_changed() const { return destination_changed_; }
  // True once after warp().
  bool take_warped() { return std::exchange(warped_, false); }
  bool warped() const { return warped_; }
  // Far from where the player looks from, stepped at a lower rate: what moves its body may
  // follow the ground more coarsely too.
  bool out_of_sight() const { return out_of_sight_; }
  void set_out_of_sight(bool on) { out_of_sight_ = on; }

 private:
  Vec3 destination_{};
  bool destination_changed_ = false;
  bool warped_ = false;
  bool stopped_ = false;
  bool out_of_sight_ = false;
  bool path_pending_ = false;
  bool has_path_ = false;
  float remaining_ = 0;
  Vec3 desired_velocity_{};
  Vec3 velocity_{};
};

// Something agents steer round without it being part of the mesh: a car, parked or driven. Its
// footprint is the box of `size` (across x, along z; y is not read) at `center`, turning and
// moving with the object; the crowd sees it where it is each step, with its body's velocity,
// while that is below 2 m/s: a car at speed hits what is in its way.
class NavObstacle final : public Component {
  DV_COMPONENT(NavObstacle)
 public:
  void fields(FieldTable& t) override;
  Vec3 center{};
  Vec3 size{1, 1, 1};
};

struct NavTriangulation {
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  std::vector<int> areas;  // one a triangle
};

class Navigation {
 public:
  virtual ~Navigation() = default;
  // The nearest point of the mesh within max_distance.
  virtual bool sample_position(Vec3 p, float max_distance, Vec3* out) const = 0;
  // The same, on the areas of `area_mask` only.
  virtual bool sample_position_in_areas(Vec3 p, float max_distance, std::uint32_t area_mask,
                                        Vec3* out) const {
    return area_mask != 0 && sample_position(p, max_distance, out);
  }
  virtual NavTriangulation triangulation() const = 0;
  virtual bool destination_reachable(NavAgent& agent, Vec3 p) = 0;
};

}  // namespace dv
