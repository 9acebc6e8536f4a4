// The direct box test against Bullet's own ray test, on the same world.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/bullet_rays.h"

namespace dv::bullet {
namespace {

struct RayWorld {
  RayWorld() : dispatcher(&config), world(&dispatcher, &broadphase, &config) {}
  btCollisionObject& add(std::unique_ptr<btCollisionShape> shape, const btTransform& t) {
    auto co = std::make_unique<btCollisionObject>();
    co->setCollisionShape(shape.get());
    co->setWorldTransform(t);
    world.addCollisionObject(co.get());
    shapes.push_back(std::move(shape));
    objects.push_back(std::move(co));
    return *objects.back();
  }
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btCollisionWorld world;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
};

std::mt19937 gen(7);
std::uniform_real_distribution<float> pos(-10, 10), size(0.05f, 3), unit(-1, 1);

btTransform random_pose() {
  btQuaternion q(btVector3(unit(gen), unit(gen), unit(gen)).normalized(), pos(gen));
  return btTransform(q, btVector3(pos(gen), pos(gen), pos(gen)));
}

// How far inside the box the point lies (negative: outside).
btScalar depth_in(const btCollisionObject& co, const btVector3& p) {
  const auto& box = static_cast<const btBoxShape&>(*co.getCollisionShape());
  const btVector3 local = co.getWorldTransform().inverse()(p);
  const btVector3 half = box.getHalfExtentsWithMargin();
  btScalar d = BT_LARGE_FLOAT;
  for (int i = 0; i < 3; ++i) d = std::min(d, half[i] - btFabs(local[i]));
  return d;
}

// Checked against the boxes themselves: the hit lies on the hit box's surface, and no point of
// the ray before it (sampled every 2 cm) lies inside any box.
TEST(FastRay, MeetsBoxesWhereTheyAre) {
  RayWorld w;
  for (int i = 0; i < 40; ++i)
    w.add(std::make_unique<btBoxShape>(btVector3(size(gen), size(gen), size(gen))), random_pose());
  w.world.updateAabbs();
  int hits = 0;
  for (int i = 0; i < 500; ++i) {
    const btVector3 from(pos(gen) * 1.5f, pos(gen) * 1.5f, pos(gen) * 1.5f);
    const btVector3 to(pos(gen) * 1.5f, pos(gen) * 1.5f, pos(gen) * 1.5f);
    // A ray from inside a box is Bullet's to answer.
    if (std::any_of(w.objects.begin(), w.objects.end(),
                    [&](const auto& co) { return depth_in(*co, from) >= 0; }))
      continue;
    btCollisionWorld::ClosestRayResultCallback got(from, to);
    fast_ray_test(w.world, from, to, got);
    const btScalar length = (to - from).length();
    const btScalar reach = got.hasHit() ? got.m_closestHitFraction * length : length;
    for (btScalar d = 0; d < reach - 0.01f; d += 0.02f)
      for (const auto& co : w.objects)
        ASSERT_LT(depth_in(*co, from.lerp(to, d / length)), 0.002f) << i << " at " << d;
    if (!got.hasHit()) continue;
    ++hits;
    EXPECT_NEAR(depth_in(*got.m_collisionObject, got.m_hitPointWorld), 0, 1e-4f) << i;
    EXPECT_LT(got.m_hitNormalWorld.dot(to - from), 0) << i;
  }
  EXPECT_GT(hits, 100);  // the rays must meet the boxes often enough to tell
}

// Other shapes go to Bullet's own test, hit for hit.
TEST(FastRay, OtherShapesAreBullets) {
  RayWorld w;
  for (int i = 0; i < 40; ++i) {
    if (i % 2)
      w.add(std::make_unique<btSphereShape>(size(gen)), random_pose());
    else
      w.add(std::make_unique<btCapsuleShape>(size(gen), size(gen)), random_pose());
  }
  w.world.updateAabbs();
  for (int i = 0; i < 2000; ++i) {
    const btVector3 from(pos(gen) * 1.5f, pos(gen) * 1.5f, pos(gen) * 1.5f);
    const btVector3 to(pos(gen) * 1.5f, pos(gen) * 1.5f, pos(gen) * 1.5f);
    btCollisionWorld::ClosestRayResultCallback want(from, to), got(from, to);
    w.world.rayTest(from, to, want);
    fast_ray_test(w.world, from, to, got);
    ASSERT_EQ(got.hasHit(), want.hasHit()) << i;
    EXPECT_EQ(got.m_closestHitFraction, want.m_closestHitFraction) << i;
    EXPECT_EQ(got.m_collisionObject, want.m_collisionObject) << i;
  }
}

TEST(FastRay, ARayFromInsideABoxIsBullets) {
  RayWorld w;
  w.add(std::make_unique<btBoxShape>(btVector3(1, 1, 1)), btTransform::getIdentity());
  w.world.updateAabbs();
  for (const auto& [from, to] : {std::pair{btVector3(0, 0, 0), btVector3(5, 0, 0)},
                                 std::pair{btVector3(1, 0, 0), btVector3(5, 0, 0)},
                                 std::pair{btVector3(3, 0, 0), btVector3(1, 0, 0)}}) {
    btCollisionWorld::ClosestRayResultCallback want(from, to), got(from, to);
    w.world.rayTest(from, to, want);
    fast_ray_test(w.world, from, to, got);
    EXPECT_EQ(got.hasHit(), want.hasHit());
    EXPECT_NEAR(got.m_closestHitFraction, want.m_closestHitFraction, 1e-3f);
  }
}

}  // namespace
}  // namespace dv::bullet
