#pragma once
// The physics backend on Bullet. It follows the scene's physics components (rigid bodies,
// colliders, joints, vehicle controllers), steps the world at the runtime's physics rate and
// delivers trigger and collision notices after each step.
//
//   BulletPhysics phys(runtime);       // follows the scene from now on, as a system
//   runtime.use({.physics = &phys});
//
// It takes itself off the runtime's systems when it goes, whichever goes first.
#include <cstddef>
#include <memory>

#include "platform/physics.h"

namespace dv {

namespace bullet {
class World;
}

class BulletPhysics : public Physics, public System {
 public:
  explicit BulletPhysics(Runtime& runtime);
  ~BulletPhysics() override;
  BulletPhysics(const BulletPhysics&) = delete;
  BulletPhysics& operator=(const BulletPhysics&) = delete;

  // Physics
  bool raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit* hit,
               std::uint32_t layer_mask = kAllLayers, bool hit_triggers = false) override;
  bool cast(const CastQuery& q, RaycastHit* hit) override;
  bool overlaps(const CastQuery& q) override;
  Vec3 gravity() const override;
  void ignore_layer_collision(int a, int b, bool ignore = true) override;

  // System
  void component_added(Component& c) override;
  void component_removed(Component& c) override;
  void active_changed(Object& obj) override;
  void physics_step(float dt) override;
  void scene_unloading(Scene& scene) override;

  // Brings the physics world up to date with the scene now. Queries do it themselves once per
  // step and per frame; code that moves objects and queries again in between calls this.
  void sync();

  // For tests and benchmarks.
  struct Counts {
    std::size_t dynamic = 0, kinematic = 0, fixed = 0, triggers = 0, joints = 0, vehicles = 0;
    std::size_t overlaps = 0;  // trigger overlaps in force
    std::size_t in_world = 0;  // objects Bullet itself holds (bodies that touch nothing are left out)
  };
  Counts counts() const;

 private:
  Runtime& runtime_;
  std::unique_ptr<bullet::World> world_;
  SystemRegistration registration_;  // last, so it ends first
};

}  // namespace dv
