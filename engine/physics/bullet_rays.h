#pragma once
// Rays and sphere sweeps through a Bullet world, with boxes tested directly.
#include <btBulletCollisionCommon.h>

namespace dv::bullet {

// As `world.rayTest`: the same hits, the same filter, the closest kept by `result`.
void fast_ray_test(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                   btCollisionWorld::RayResultCallback& result);

// As `world.convexSweepTest` with a sphere of `radius` moved from `from` to `to` (no turning):
// the same candidates and filter, the closest kept by `result`.
void fast_sphere_sweep(btCollisionWorld& world, const btSphereShape& sphere, const btVector3& from,
                       const btVector3& to, btCollisionWorld::ConvexResultCallback& result);

}  // namespace dv::bullet
