// Rays, sweeps and the layer matrix.
#include "engine/physics/bullet_rays.h"
#include "engine/physics/bullet_world.h"

namespace dv::bullet {

namespace {

// What a query may hit, by the body behind the broadphase proxy.
struct QueryFilter {
  // Held by reference: the query has to outlive the callback, as the caller's does in cast and
  // overlaps.
  const CastQuery& q;
  bool accepts(const btBroadphaseProxy* proxy) const {
    const Body* b = body_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!b || !b->solid) return false;
    // The layer is taken modulo 32, so a mask of 5 (bits 0 and 2) lets through layers 0 and 2, and
    // a layer of 34 would be read as 2.
    if (!(q.layer_mask >> (static_cast<unsigned>(b->layer) & 31u) & 1u)) return false;
    if (b->kind == Kind::trigger && !q.hit_triggers) return false;
    // Ignoring an object covers everything below it too, so a probe cast from a character does not
    // hit the character's own parts.
    if (q.ignore && (b->obj == q.ignore || b->obj->is_descendant_of(*q.ignore))) return false;
    // A body on its way out this frame (a character removed at the start) is no longer there.
    if (b->obj->in_removal()) return false;
    return true;
  }
};

// The closest hit of a ray or a sweep that the query lets through, and the triangle it fell on.
template <class Closest, class Result>
struct ClosestCallback : Closest {
  ClosestCallback(const btVector3& from, const btVector3& to, const CastQuery& q)
      : Closest(from, to), filter{q} {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return Closest::needsCollision(proxy) && filter.accepts(proxy);
  }
  // Runs for each hit nearer than the last, so the part kept stays that of the hit the base keeps.
  // For a compound, Bullet puts the child's index in the triangle field; the direct box test sends
  // no shape info, which gives -1.
  btScalar addSingleResult(Result& r, bool normal_in_world) override {
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return Closest::addSingleResult(r, normal_in_world);
  }
  QueryFilter filter;
  int part = -1;
};
using RayCallback =
    ClosestCallback<btCollisionWorld::ClosestRayResultCallback, btCollisionWorld::LocalRayResult>;
using SweepCallback = ClosestCallback<btCollisionWorld::ClosestConvexResultCallback,
                                      btCollisionWorld::LocalConvexResult>;

void fill(RaycastHit* hit, const btCollisionObject* co, int part, const btVector3& point,
          const btVector3& normal, float distance) {
  if (!hit) return;
  const Body* b = body_of(co);
  // With a single collider the part is not used: it may be a mesh's triangle number or -1. Only
  // with several does it pick one of them.
  Collider* c = b ? b->collider_at(b->colliders.size() > 1 ? part : 0) : nullptr;
  hit->collider = Ref<Collider>(c);
  // When no collider is found for the part, the hit still names the body's object.
  hit->object = c ? Ref<Object>(c->object()) : (b ? b->object : Ref<Object>());
  hit->point = dv_vec(point);
  hit->normal = dv_vec(normal.normalized());
  hit->distance = distance;
}

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  explicit OverlapCallback(const CastQuery& q) : filter{q} {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ContactResultCallback::needsCollision(proxy) && filter.accepts(proxy);
  }
  btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // Bullet's distance is negative when shapes overlap: -0.01 counts, exactly 0 does not.
    if (p.getDistance() < 0) hit = true;  // touching is not inside
    return 0;
  }
  QueryFilter filter;
  bool hit = false;
};

}  // namespace

void World::ray_test(const btVector3& from, const btVector3& to,
                     btCollisionWorld::RayResultCallback& result) const {
  fast_ray_test(*dynamics_, from, to, result);
}

bool World::overlaps(const CastQuery& q) {
  // Written as "not greater" so that a NaN radius is refused along with zero and negative ones.
  if (!(q.radius > 0)) return false;
  // The two stamps are shared with cast, so a cast earlier in the same step and frame spares the
  // pull here.
  if (pulled_step_ != steps_ || pulled_frame_ != runtime_.frame_count()) {
    pull(true);
    pulled_step_ = steps_;
    pulled_frame_ = runtime_.frame_count();
  }
  btSphereShape sphere(q.radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(q.origin)));
  OverlapCallback cb(q);
  dynamics_->contactTest(&probe, cb);
  return cb.hit;
}

bool World::cast(const CastQuery& q, RaycastHit* hit) {
  // Once per step and per frame, so many probes in one step cost one pull.
  if (pulled_step_ != steps_ || pulled_frame_ != runtime_.frame_count()) {
    pull(true);
    pulled_step_ = steps_;
    pulled_frame_ = runtime_.frame_count();
  }
  Vec3 dir = q.direction.normalized();
  // Without a direction or a length there is nothing to cast along, and `hit` is left as it was.
  if (dir == Vec3{} || !(q.max_distance > 0)) return false;
  btVector3 from = bt(q.origin);
  btVector3 to = bt(q.origin + dir * q.max_distance);
  if (q.radius <= 0) {
    RayCallback cb(from, to, q);
    ray_test(from, to, cb);
    if (!cb.hasHit()) return false;
    // The fraction runs from 0 to 1 along from-to, whose length is max_distance: 0.25 of a 40 long
    // ray is a distance of 10.
    fill(hit, cb.m_collisionObject, cb.part, cb.m_hitPointWorld, cb.m_hitNormalWorld,
         cb.m_closestHitFraction * q.max_distance);
    return true;
  }
  btSphereShape sphere(q.radius);
  SweepCallback cb(from, to, q);
  fast_sphere_sweep(*dynamics_, sphere, from, to, cb);
  if (!cb.hasHit()) return false;
  // For a sweep the distance is how far the sphere's centre travels, not how far off the contact
  // point is: a sphere of radius 1 sent straight at a wall 10 away reports 9.
  fill(hit, cb.m_hitCollisionObject, cb.part, cb.m_hitPointWorld, cb.m_hitNormalWorld,
       cb.m_closestHitFraction * q.max_distance);
  return true;
}

void World::ignore_layers(int a, int b, bool ignore) {
  unsigned la = static_cast<unsigned>(a) & 31u, lb = static_cast<unsigned>(b) & 31u;
  if (ignore) {
    // Both rows are written so the matrix stays symmetric: for layers 3 and 5, bit 5 of row 3 and
    // bit 3 of row 5.
    ignore_[la] |= 1u << lb;
    ignore_[lb] |= 1u << la;
  } else {
    ignore_[la] &= ~(1u << lb);
    ignore_[lb] &= ~(1u << la);
  }
  // Pairs already found were filtered by the old matrix: those layers' bodies go in again.
  for (Body* body : moving_)
    if (static_cast<unsigned>(body->layer) == la || static_cast<unsigned>(body->layer) == lb)
      mark(*body->obj);
  // A pair can join a moving body to a still one, so both lists are gone through.
  for (Body* body : still_)
    if (static_cast<unsigned>(body->layer) == la || static_cast<unsigned>(body->layer) == lb)
      mark(*body->obj);
}

}  // namespace dv::bullet
