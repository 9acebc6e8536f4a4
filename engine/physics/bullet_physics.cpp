/*
 * Turns the engine's physics interface and scene callbacks into calls on one bullet::World, which
 * holds all the simulation state. Construction hands that world the components already in the
 * scene and only then registers for later ones, and destruction unregisters before the world goes.
 */
#include "engine/physics/bullet_physics.h"

#include "engine/physics/bullet_world.h"

namespace dv {

BulletPhysics::BulletPhysics(Runtime& runtime)
    : runtime_(runtime), world_(std::make_unique<bullet::World>(runtime)) {
  // A scene that is already there is followed from now on.
  for (Object* o : runtime.scene().objects())
    for (auto& c : o->components()) world_->added(*c);
  registration_ = runtime.add_system(*this, SystemPhase::simulation);
}

BulletPhysics::~BulletPhysics() {
  // The callbacks below go through world_ without a check, so they have to stop before it is
  // reset.
  registration_.reset();
  world_.reset();
}

bool BulletPhysics::raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit* hit,
                            std::uint32_t layer_mask, bool hit_triggers) {
  // The radius is not set here and keeps CastQuery's default; World::cast chooses between ray and
  // sphere sweep by it.
  CastQuery q;
  q.origin = origin;
  q.direction = direction;
  q.max_distance = max_distance;
  q.layer_mask = layer_mask;
  q.hit_triggers = hit_triggers;
  return world_->cast(q, hit);
}

bool BulletPhysics::cast(const CastQuery& q, RaycastHit* hit) { return world_->cast(q, hit); }
bool BulletPhysics::overlaps(const CastQuery& q) { return world_->overlaps(q); }

Vec3 BulletPhysics::gravity() const { return world_->gravity(); }

void BulletPhysics::ignore_layer_collision(int a, int b, bool ignore) {
  world_->ignore_layers(a, b, ignore);
}

void BulletPhysics::component_added(Component& c) { world_->added(c); }
void BulletPhysics::component_removed(Component& c) { world_->removed(c); }
void BulletPhysics::active_changed(Object& obj) { world_->activity(obj); }
void BulletPhysics::physics_step(float dt) { world_->step(dt); }
void BulletPhysics::scene_unloading(Scene&) { world_->unload(); }

BulletPhysics::Counts BulletPhysics::counts() const { return world_->counts(); }

void BulletPhysics::sync() { world_->pull(); }

}  // namespace dv
