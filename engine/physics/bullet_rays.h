#pragma once
// Rays through a Bullet world, with boxes tested directly.
#include <btBulletCollisionCommon.h>

namespace dv::bullet {

// As `world.rayTest`: the same hits, the same filter, the closest kept by `result`.
void fast_ray_test(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                   btCollisionWorld::RayResultCallback& result);

}  // namespace dv::bullet
