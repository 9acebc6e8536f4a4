#include "engine/physics/bullet_rays.h"

#include <algorithm>

namespace dv::bullet {

namespace {

enum class BoxRay { hit, miss, inside };

// The slab test in the box's own frame. A ray that starts inside or on the box is left to Bullet.
BoxRay ray_box(const btTransform& t, const btVector3& half, const btVector3& from,
               const btVector3& to, btScalar& fraction, btVector3& normal) {
  const btTransform inv = t.inverse();
  const btVector3 p = inv(from);
  const btVector3 d = inv(to) - p;
  btScalar enter = 0, leave = 1;
  int axis = -1;
  btScalar side = 0;
  for (int i = 0; i < 3; ++i) {
    if (btFabs(d[i]) < btScalar(1e-12)) {
      if (p[i] < -half[i] || p[i] > half[i]) return BoxRay::miss;
      continue;
    }
    btScalar near_t = (-half[i] - p[i]) / d[i], far_t = (half[i] - p[i]) / d[i];
    btScalar face = -1;  // going up the axis, it comes in through the face below
    if (near_t > far_t) {
      std::swap(near_t, far_t);
      face = 1;
    }
    if (near_t > enter) {
      enter = near_t;
      axis = i;
      side = face;
    }
    leave = std::min(leave, far_t);
    if (enter > leave) return BoxRay::miss;
  }
  if (axis < 0) return BoxRay::inside;
  btVector3 n(0, 0, 0);
  n[axis] = side;
  fraction = enter;
  normal = t.getBasis() * n;
  return BoxRay::hit;
}

// Bullet casts a ray at a box as a point swept against a convex shape, an iterative search that
// costs many times the slab test; the wheels and the probes cast thousands of rays a second,
// most of them at boxes. Other shapes go to Bullet's own test.
struct FastRay : btBroadphaseRayCallback {
  FastRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& r)
      : from_(from), to_(to), result_(r) {
    const btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (result_.m_closestHitFraction == 0) return false;
    auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result_.needsCollision(co->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = co->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      btScalar fraction = 1;
      btVector3 normal;
      const auto* box = static_cast<const btBoxShape*>(shape);
      switch (ray_box(co->getWorldTransform(), box->getHalfExtentsWithMargin(), from_, to_,
                      fraction, normal)) {
        case BoxRay::hit:
          if (fraction < result_.m_closestHitFraction) {
            btCollisionWorld::LocalRayResult hit(co, nullptr, normal, fraction);
            result_.addSingleResult(hit, true);
          }
          return true;
        case BoxRay::miss:
          return true;
        case BoxRay::inside:
          break;
      }
    }
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from_),
                                    btTransform(btQuaternion::getIdentity(), to_), co, shape,
                                    co->getWorldTransform(), result_);
    return true;
  }
  btVector3 from_, to_;
  btCollisionWorld::RayResultCallback& result_;
};

}  // namespace

void fast_ray_test(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                   btCollisionWorld::RayResultCallback& result) {
  FastRay ray(from, to, result);
  world.getBroadphase()->rayTest(from, to, ray);
}

}  // namespace dv::bullet
