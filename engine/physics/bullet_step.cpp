// One physics step: the scene's changes go in, Bullet steps, the results come back out.
#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_rays.h"
#include "engine/physics/bullet_world.h"

namespace dv::bullet {

namespace {

// A kinematic body that jumps this far in one step was put there, not moved there.
constexpr float kTeleportDistance = 2.0f;
// Tyre friction as Bullet's raycast vehicle understands it, before the wheel's grip.
constexpr float kTyreFriction = 2.5f;
constexpr float kPi = 3.14159265358979f;

btTransform to_bt(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

}  // namespace

void World::pull(bool for_query) {
  // The switches are a walk over every collider and body: once a frame for the queries, and
  // before every step.
  if (!for_query || polled_frame_ != runtime_.frame_count()) {
    poll();
    polled_frame_ = runtime_.frame_count();
  }
  // Still bodies whose objects moved or changed layer since the last pull; a new layer makes
  // the body again.
  runtime_.scene().take_moves(MoveWatcher::physics, moves_);
  for (Object* o : moves_) {
    auto [from, to] = still_by_object_.equal_range(o);
    for (auto at = from; at != to; ++at)
      if (o->layer() != at->second->layer) mark(*o);
  }
  if (!dirty_.empty()) rebuild();
  // Joints and vehicles act only in the step; queries do not see them.
  if (!for_query) {
    sync_joints();
    sync_vehicles();
  }
  for (Body* b : moving_) {
    Object& o = *b->obj;
    if (b->kind == Kind::dynamic) {
      if (o.local_position() != b->local_pos || o.local_rotation() != b->local_rot ||
          o.parent() != b->parent)
        teleport(*b, for_query);
      Rigidbody& rb = *b->rb;
      if (rb.take_velocity_set()) {
        b->body->setLinearVelocity(bt(rb.velocity()));
        b->body->activate(true);
      }
      if (rb.take_angular_set()) {
        b->body->setAngularVelocity(bt(rb.angular_velocity()));
        b->body->activate(true);
      }
      Vec3 f = rb.take_force();
      if (f != Vec3{}) {
        b->body->applyCentralForce(bt(f));
        b->body->activate(true);
      }
    } else {
      Pose p{o.position(), o.rotation()};
      if (p == b->pose) continue;
      b->pose = p;
      b->body->setWorldTransform(to_bt(p.p, p.q));
      dynamics_->updateSingleAabb(b->body);
    }
  }
  for (Object* o : moves_) {
    auto [from, to] = still_by_object_.equal_range(o);
    if (from == to) continue;
    for (auto at = from; at != to; ++at) place_still(*at->second);
    o->watch_move(MoveWatcher::physics);
  }
}

void World::place_still(Body& b) {
  Object& o = *b.obj;
  Pose p{o.transform_point(b.colliders.front()->center), o.rotation()};
  if (p == b.pose) return;
  b.pose = p;
  place_tiles(b, to_bt(p.p, p.q));
  if (b.body) b.body->setInterpolationWorldTransform(b.co->getWorldTransform());
  if (b.kind == Kind::trigger && b.co->getActivationState() != DISABLE_DEACTIVATION) {
    // A moving volume must see sleeping bodies it comes over.
    b.co->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                            btCollisionObject::CF_KINEMATIC_OBJECT);
    b.co->setActivationState(DISABLE_DEACTIVATION);
  }
  dynamics_->updateSingleAabb(b.co.get());
}

// Someone else moved the object: the body goes there, keeping its velocity. Its bounds are
// brought along for a query at once; before a step Bullet works them out itself (the body is
// awake), with nothing asking the broadphase in between: a walker carried by its agent is
// teleported every step.
void World::teleport(Body& b, bool bounds_now) {
  Object& o = *b.obj;
  btTransform t = to_bt(o.position(), o.rotation());
  b.body->setWorldTransform(t);
  b.body->setInterpolationWorldTransform(t);
  b.body->activate(true);
  if (bounds_now) dynamics_->updateSingleAabb(b.body);
  b.local_pos = o.local_position();
  b.local_rot = o.local_rotation();
  b.parent = o.parent();
}

void World::step(float dt) {
  pull();
  drive_vehicles(dt);
  for (Body* b : moving_) {
    if (b->kind == Kind::dynamic) {
      b->pre_velocity = dv_vec(b->body->getLinearVelocity());
      continue;
    }
    Vec3 moved = b->pose.p - b->step_pos;
    if (moved.length() > kTeleportDistance) {
      // Bullet takes a kinematic body's velocity from its last placement: a jump is no speed.
      b->body->setInterpolationWorldTransform(b->body->getWorldTransform());
      moved = {};
    }
    b->step_pos = b->pose.p;
    b->pre_velocity = dt > 0 ? moved / dt : Vec3{};
    b->rb->write_back(b->pre_velocity, {});
  }
  dynamics_->stepSimulation(dt, 0, dt);
  ++steps_;
  if (steps_ == rebalance_at_) broadphase_->optimize();
  finish_vehicles(dt);
  write_back();
  collect_contacts();
  for (Body* b : fresh_triggers_)
    if (b->co && b->co->getActivationState() == ACTIVE_TAG)
      b->co->setActivationState(ISLAND_SLEEPING);
  fresh_triggers_.clear();
  deliver();
}

void World::write_back() {
  for (Body* b : moving_) {
    if (b->kind != Kind::dynamic) continue;
    Rigidbody& rb = *b->rb;
    if (!b->body->isActive() && !b->under_body) {
      if (!b->asleep_written) rb.write_back({}, {});
      b->asleep_written = true;
      continue;
    }
    b->asleep_written = false;
    const btTransform& t = b->body->getWorldTransform();
    Object& o = *b->obj;
    o.set_position(dv_vec(t.getOrigin()));
    if (!rb.freeze_rotation) o.set_rotation(dv_quat(t.getRotation()));
    b->local_pos = o.local_position();
    b->local_rot = o.local_rotation();
    b->parent = o.parent();
    if (b->body->isActive())
      rb.write_back(dv_vec(b->body->getLinearVelocity()), dv_vec(b->body->getAngularVelocity()));
    else
      rb.write_back({}, {});
  }
}

// ---- Vehicles ---------------------------------------------------------------------------

namespace {

// What a wheel's ray may meet: not its own car nor what goes with it.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
  WheelRay(const btVector3& f, const btVector3& t, const World& w, const Body& self)
      : ClosestRayResultCallback(f, t), world(w), chassis(self) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const Body* b = body_of(co);
    if (!b || b == &chassis || b->group_key == chassis.group_key) return false;
    return co->hasContactResponse() && b->solid && world.layers_touch(chassis.layer, b->layer);
  }
  const World& world;
  const Body& chassis;
};

}  // namespace

// Within a step nothing moves between the wheels' rays (the cars' actions run after the
// integration, on the broadphase bounds the next step renews), so the bodies near all four
// rays, gathered once, hold every candidate any of them would meet.
bool WheelCaster::gather(const btVector3& from, const btVector3& to) {
  if (!vehicle_) return false;
  if (gathered_step_ != world_.steps()) {
    gathered_step_ = world_.steps();
    lo_ = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    hi_ = -lo_;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
      const btWheelInfo& w = vehicle_->getWheelInfo(i);
      const btVector3& a = w.m_raycastInfo.m_hardPointWS;
      const btVector3 b = a + w.m_raycastInfo.m_wheelDirectionWS *
                                  (w.getSuspensionRestLength() + w.m_wheelsRadius);
      lo_.setMin(a), lo_.setMin(b), hi_.setMax(a), hi_.setMax(b);
    }
    const btVector3 pad(0.05f, 0.05f, 0.05f);  // a ray worked out a little differently fits too
    lo_ -= pad;
    hi_ += pad;
    WheelRay filter(lo_, hi_, world_, chassis_);
    objects_in_box(world_.dynamics(), lo_, hi_, filter, near_);
  }
  auto within = [&](const btVector3& p) {
    return p.x() >= lo_.x() && p.y() >= lo_.y() && p.z() >= lo_.z() && p.x() <= hi_.x() &&
           p.y() <= hi_.y() && p.z() <= hi_.z();
  };
  return within(from) && within(to);
}

void* WheelCaster::castRay(const btVector3& from, const btVector3& to,
                           btVehicleRaycasterResult& result) {
  WheelRay cb(from, to, world_, chassis_);
  if (gather(from, to))
    ray_test_among(near_, from, to, cb);
  else
    world_.ray_test(from, to, cb);
  if (!cb.hasHit()) return nullptr;
  const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
  if (!body) return nullptr;
  result.m_hitPointInWorld = cb.m_hitPointWorld;
  result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
  result.m_distFraction = cb.m_closestHitFraction;
  return const_cast<btRigidBody*>(body);
}

// The wheels take their tuning live each step, so the garage can change it while driving.
void World::drive_vehicles(float dt) {
  for (auto& [_, v] : vehicles_) {
    if (!v.rv) continue;
    VehicleController& vc = *v.vc;
    float mass = std::max(v.chassis->rb->mass, 1.0f);
    bool wake = false;
    for (int i = 0; i < v.rv->getNumWheels(); ++i) {
      WheelCollider* w = v.wheels[static_cast<std::size_t>(i)].get();
      if (!w) continue;
      btWheelInfo& wi = v.rv->getWheelInfo(i);
      float travel = std::max(w->suspension_distance, 0.01f);
      float radius = std::max(w->radius, 0.05f);
      btVector3 anchor = bt(vc.object().inverse_transform_point(w->object().position()));
      // A parked car asleep still settles to new tuning.
      if (wi.m_suspensionRestLength1 != travel || wi.m_wheelsRadius != radius ||
          wi.m_chassisConnectionPointCS != anchor || wi.m_suspensionStiffness != w->spring / mass ||
          wi.m_wheelsDampingCompression != w->damper / mass)
        wake = true;
      wi.m_chassisConnectionPointCS = anchor;
      wi.m_suspensionRestLength1 = travel;
      wi.m_maxSuspensionTravelCm = travel * 100;
      wi.m_wheelsRadius = radius;
      // Bullet's springs work per unit of the chassis' mass.
      wi.m_suspensionStiffness = w->spring / mass;
      wi.m_wheelsDampingCompression = w->damper / mass;
      wi.m_wheelsDampingRelaxation = w->damper / mass;
      wi.m_frictionSlip = kTyreFriction * std::max(w->grip, 0.0f);
      wi.m_maxSuspensionForce = mass * 9.81f * 4;
      wi.m_rollInfluence = 0.1f;
      wi.m_bIsFrontWheel = w->front;
      v.rv->applyEngineForce(w->motor_torque / radius, i);
      // The brake is an impulse cap per step in Bullet.
      v.rv->setBrake(std::max(w->brake_torque, 0.0f) / radius * dt, i);
      v.rv->setSteeringValue(w->steer_angle * kDegToRad, i);
      wake = wake || w->motor_torque != 0 || w->steer_angle != 0;
    }
    if (wake) v.chassis->body->activate(true);
  }
}

// The speed limit holds on the speed the panel shows, downhill too; then the readouts.
void World::finish_vehicles(float dt) {
  for (auto& [_, v] : vehicles_) {
    if (!v.rv) continue;
    VehicleController& vc = *v.vc;
    btRigidBody* chassis = v.chassis->body;
    const btMatrix3x3& basis = chassis->getWorldTransform().getBasis();
    Vec3 fwd = dv_vec(basis.getColumn(2));
    Vec3 up = dv_vec(basis.getColumn(1));
    Vec3 vel = dv_vec(chassis->getLinearVelocity());
    Vec3 planar = vel - up * dot(vel, up);
    float sign = dot(planar, fwd) < 0 ? -1.0f : 1.0f;
    float kmh = planar.length() * 3.6f;
    float limit = std::max(sign > 0 ? vc.max_forward_speed : vc.max_reverse_speed, 0.0f);
    if (kmh > limit) {
      Vec3 capped = kmh > 0 ? planar * (limit / kmh) : Vec3{};
      chassis->setLinearVelocity(bt(vel - planar + capped));
      kmh = limit;
    }
    vc.set_speed_kmh(sign * kmh);
    for (int i = 0; i < v.rv->getNumWheels(); ++i) {
      WheelCollider* w = v.wheels[static_cast<std::size_t>(i)].get();
      if (!w) continue;
      const btWheelInfo& wi = v.rv->getWheelInfo(i);
      w->grounded = wi.m_raycastInfo.m_isInContact;
      float rest = std::max(wi.getSuspensionRestLength(), 1e-3f);
      w->compression =
          w->grounded ? std::clamp(1.0f - wi.m_raycastInfo.m_suspensionLength / rest, 0.0f, 1.0f)
                      : 0.0f;
      w->rpm = dt > 0 ? wi.m_deltaRotation / dt * 60.0f / (2 * kPi) : 0.0f;
    }
  }
}

}  // namespace dv::bullet
