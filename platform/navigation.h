#pragma once
// Navigation: agents that walk the city's navigation mesh, and queries on the mesh.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/frame.h"

namespace dv {

class NavAgent : public Component {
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

 private:
  Vec3 destination_{};
  bool destination_changed_ = false;
  bool stopped_ = false;
  bool path_pending_ = false;
  bool has_path_ = false;
  float remaining_ = 0;
  Vec3 desired_velocity_{};
  Vec3 velocity_{};
};

struct NavTriangulation {
  std::vector<Vec3> vertices;
  std::vector<int> indices;
};

class Navigation {
 public:
  virtual ~Navigation() = default;
  // The nearest point of the mesh within max_distance.
  virtual bool sample_position(Vec3 p, float max_distance, Vec3* out) const = 0;
  // The same on the areas of the mask only (bit 0 the first area). A mesh of one area kind
  // answers as sample_position does.
  virtual bool sample_position_in_areas(Vec3 p, float max_distance, std::uint32_t area_mask,
                                        Vec3* out) const {
    (void)area_mask;
    return sample_position(p, max_distance, out);
  }
  virtual NavTriangulation triangulation() const = 0;
  virtual bool destination_reachable(NavAgent& agent, Vec3 p) = 0;
};

}  // namespace dv
