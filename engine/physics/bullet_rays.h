#pragma once
// Rays and sphere sweeps through a Bullet world, with boxes tested directly.
#include <btBulletCollisionCommon.h>

#include <vector>

namespace dv::bullet {

// As `world.rayTest`: the same hits, the same filter, the closest kept by `result`.
void fast_ray_test(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                   btCollisionWorld::RayResultCallback& result);

// As `world.convexSweepTest` with a sphere of `radius` moved from `from` to `to` (no turning):
// the same candidates and filter, the closest kept by `result`.
void fast_sphere_sweep(btCollisionWorld& world, const btSphereShape& sphere, const btVector3& from,
                       const btVector3& to, btCollisionWorld::ConvexResultCallback& result);

// The objects whose broadphase bounds meet the box `lo`-`hi` and that `filter` lets through, in
// the broadphase's order: the candidates of every ray that stays within the box.
void objects_in_box(btCollisionWorld& world, const btVector3& lo, const btVector3& hi,
                    const btCollisionWorld::RayResultCallback& filter,
                    std::vector<const btCollisionObject*>& out);

// As `fast_ray_test` for a ray within the box `candidates` were gathered over: the same hits.
void ray_test_among(const std::vector<const btCollisionObject*>& candidates, const btVector3& from,
                    const btVector3& to, btCollisionWorld::RayResultCallback& result);

}  // namespace dv::bullet
