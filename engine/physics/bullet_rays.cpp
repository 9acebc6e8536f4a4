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

// A ray at a segment's capsule: the first fraction in [0, 1] where the ray comes within `r` of
// the segment a-b, from outside.
bool ray_capsule(const btVector3& p, const btVector3& d, const btVector3& a, const btVector3& b,
                 btScalar r, btScalar& t) {
  auto sphere = [&](const btVector3& c, btScalar& out) {
    const btVector3 m = p - c;
    const btScalar bq = m.dot(d), cq = m.length2() - r * r, aq = d.length2();
    const btScalar disc = bq * bq - aq * cq;
    if (aq <= 0 || disc < 0) return false;
    out = (-bq - btSqrt(disc)) / aq;
    return out >= 0 && out <= 1;
  };
  const btVector3 axis = b - a;
  const btScalar len = axis.length();
  const btVector3 e = axis / len;
  const btVector3 w = p - a;
  const btVector3 dp = d - e * d.dot(e), wp = w - e * w.dot(e);
  const btScalar aq = dp.length2();
  bool hit = false;
  t = 2;
  if (aq > btScalar(1e-12)) {
    const btScalar bq = dp.dot(wp), cq = wp.length2() - r * r;
    const btScalar disc = bq * bq - aq * cq;
    if (disc >= 0) {
      const btScalar tc = (-bq - btSqrt(disc)) / aq;
      const btScalar s = (w + d * tc).dot(e);
      if (tc >= 0 && tc <= 1 && s >= 0 && s <= len) {
        t = tc;
        hit = true;
      }
    }
  }
  btScalar ts;
  if (sphere(a, ts) && ts < t) t = ts, hit = true;
  if (sphere(b, ts) && ts < t) t = ts, hit = true;
  return hit;
}

// A sphere of radius r moved along a segment against a box: the segment against the box grown
// by r, with rounded edges and corners (the two shapes' Minkowski sum), in the box's own frame.
// `inside` when the sphere may already touch the box at the start, which is left to Bullet.
BoxRay sphere_box(const btTransform& t, const btVector3& half, btScalar r, const btVector3& from,
                  const btVector3& to, btScalar& fraction, btVector3& normal,
                  btVector3& point) {
  const btTransform inv = t.inverse();
  const btVector3 p = inv(from);
  const btVector3 d = inv(to) - p;
  const btVector3 grown = half + btVector3(r, r, r);
  btScalar enter = 0, leave = 1;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (btFabs(d[i]) < btScalar(1e-12)) {
      if (p[i] < -grown[i] || p[i] > grown[i]) return BoxRay::miss;
      continue;
    }
    btScalar near_t = (-grown[i] - p[i]) / d[i], far_t = (grown[i] - p[i]) / d[i];
    if (near_t > far_t) std::swap(near_t, far_t);
    if (near_t > enter) {
      enter = near_t;
      axis = i;
    }
    leave = std::min(leave, far_t);
    if (enter > leave) return BoxRay::miss;
  }
  if (axis < 0) return BoxRay::inside;
  btScalar at = enter;
  btVector3 q = p + d * at;
  int out = 0;  // axes along which the centre lies beyond the box itself
  btVector3 corner;
  for (int i = 0; i < 3; ++i) {
    const bool beyond = i == axis ? true : btFabs(q[i]) > half[i];
    out += beyond;
    corner[i] = q[i] < 0 ? -half[i] : half[i];
  }
  if (out >= 2) {
    // Past an edge or a corner: the rounded part there, the capsules of the edges that meet it.
    bool hit = false;
    btScalar best = 2;
    for (int i = 0; i < 3; ++i) {
      const bool beyond = i == axis || btFabs(q[i]) > half[i];
      // Along an axis the centre lies within, only that axis's edge; at a corner, all three.
      if (out == 2 && beyond) continue;
      btVector3 other = corner;
      other[i] = -corner[i];
      btScalar tc;
      if (ray_capsule(p, d, corner, other, r, tc) && tc < best) best = tc, hit = true;
    }
    if (!hit) return BoxRay::miss;
    at = best;
    q = p + d * at;
  }
  // The nearest point of the box to the centre gives the contact and the normal alike.
  btVector3 on;
  for (int i = 0; i < 3; ++i) on[i] = std::clamp(q[i], -half[i], half[i]);
  btVector3 n = q - on;
  if (n.length2() < btScalar(1e-12)) return BoxRay::inside;
  n.normalize();
  fraction = at;
  normal = t.getBasis() * n;
  point = t(on);
  return BoxRay::hit;
}

// What Bullet's broadphase walk wants of a ray or a sweep along from-to.
void aim(btBroadphaseRayCallback& cb, const btVector3& from, const btVector3& to) {
  const btVector3 dir = (to - from).normalized();
  for (int i = 0; i < 3; ++i) {
    cb.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
    cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
  }
  cb.m_lambda_max = dir.dot(to - from);
}

// Bullet's broadphase walk handing each candidate to `test`: boxes to its direct test, other
// shapes (and a box it cannot tell from inside) to Bullet's own.
template <class Test>
struct BoxesFirst : btBroadphaseRayCallback {
  BoxesFirst(const btVector3& from, const btVector3& to, Test t) : test(t) { aim(*this, from, to); }
  bool process(const btBroadphaseProxy* proxy) override {
    if (test.result.m_closestHitFraction == 0) return false;
    auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!test.result.needsCollision(co->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = co->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE &&
        test.box(*co, static_cast<const btBoxShape&>(*shape)) != BoxRay::inside)
      return true;
    test.other(*co, *shape);
    return true;
  }
  Test test;
};

// Bullet casts a ray at a box as a point swept against a convex shape, an iterative search that
// costs many times the slab test; the wheels and the probes cast thousands of rays a second,
// most of them at boxes.
struct RayTest {
  btVector3 from, to;
  btCollisionWorld::RayResultCallback& result;
  BoxRay box(btCollisionObject& co, const btBoxShape& box) const {
    btScalar fraction = 1;
    btVector3 normal;
    const BoxRay r =
        ray_box(co.getWorldTransform(), box.getHalfExtentsWithMargin(), from, to, fraction, normal);
    if (r == BoxRay::hit && fraction < result.m_closestHitFraction) {
      btCollisionWorld::LocalRayResult hit(&co, nullptr, normal, fraction);
      result.addSingleResult(hit, true);
    }
    return r;
  }
  void other(btCollisionObject& co, const btCollisionShape& shape) const {
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), &co, &shape,
                                    co.getWorldTransform(), result);
  }
};

// Bullet sweeps a sphere at a box by conservative advancement, a loop of closest-point searches;
// the walkers' ground probes sweep a sphere a step each, nearly always onto boxes.
struct SphereSweep {
  const btSphereShape& sphere;
  btVector3 from, to;
  btCollisionWorld::ConvexResultCallback& result;
  BoxRay box(btCollisionObject& co, const btBoxShape& box) const {
    btScalar fraction = 1;
    btVector3 normal, point;
    // Bullet's box is its core rounded by the margin, so the sphere grows by the margin.
    const btScalar margin = box.getMargin();
    const BoxRay r = sphere_box(co.getWorldTransform(), box.getHalfExtentsWithoutMargin(),
                                sphere.getRadius() + margin, from, to, fraction, normal, point);
    if (r == BoxRay::hit && fraction < result.m_closestHitFraction) {
      btCollisionWorld::LocalConvexResult hit(&co, nullptr, normal, point + normal * margin,
                                              fraction);
      result.addSingleResult(hit, true);
    }
    return r;
  }
  void other(btCollisionObject& co, const btCollisionShape& shape) const {
    btCollisionWorld::objectQuerySingle(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to), &co, &shape,
                                        co.getWorldTransform(), result, 0);
  }
};

}  // namespace

void fast_sphere_sweep(btCollisionWorld& world, const btSphereShape& sphere, const btVector3& from,
                       const btVector3& to, btCollisionWorld::ConvexResultCallback& result) {
  BoxesFirst<SphereSweep> sweep(from, to, {sphere, from, to, result});
  const btScalar r = sphere.getRadius();
  world.getBroadphase()->rayTest(from, to, sweep, btVector3(-r, -r, -r), btVector3(r, r, r));
}

void fast_ray_test(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                   btCollisionWorld::RayResultCallback& result) {
  BoxesFirst<RayTest> ray(from, to, {from, to, result});
  world.getBroadphase()->rayTest(from, to, ray);
}

void objects_in_box(btCollisionWorld& world, const btVector3& lo, const btVector3& hi,
                    const btCollisionWorld::RayResultCallback& filter,
                    std::vector<const btCollisionObject*>& out) {
  struct Gather : btBroadphaseAabbCallback {
    Gather(const btCollisionWorld::RayResultCallback& f, std::vector<const btCollisionObject*>& o)
        : filter(f), out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
      if (filter.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
        out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      return true;
    }
    const btCollisionWorld::RayResultCallback& filter;
    std::vector<const btCollisionObject*>& out;
  };
  out.clear();
  Gather gather(filter, out);
  world.getBroadphase()->aabbTest(lo, hi, gather);
}

void ray_test_among(const std::vector<const btCollisionObject*>& candidates, const btVector3& from,
                    const btVector3& to, btCollisionWorld::RayResultCallback& result) {
  const RayTest test{from, to, result};
  for (const btCollisionObject* c : candidates) {
    if (result.m_closestHitFraction == 0) return;
    auto& co = const_cast<btCollisionObject&>(*c);
    if (!result.needsCollision(co.getBroadphaseHandle())) continue;
    const btCollisionShape* shape = co.getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE &&
        test.box(co, static_cast<const btBoxShape&>(*shape)) != BoxRay::inside)
      continue;
    test.other(co, *shape);
  }
}

}  // namespace dv::bullet
