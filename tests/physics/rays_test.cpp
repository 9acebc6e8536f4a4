// The direct box tests against Bullet's own ray test and sphere sweep, on the same world.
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

// How far the point lies from the box as Bullet collides it, its core rounded by the margin
// (0 inside).
btScalar distance_to(const btCollisionObject& co, const btVector3& p) {
  const auto& box = static_cast<const btBoxShape&>(*co.getCollisionShape());
  const btVector3 local = co.getWorldTransform().inverse()(p);
  const btVector3 half = box.getHalfExtentsWithoutMargin();
  btVector3 on;
  for (int i = 0; i < 3; ++i) on[i] = std::clamp(local[i], -half[i], half[i]);
  return std::max((local - on).length() - box.getMargin(), btScalar(0));
}

// Checked against the boxes themselves: at the hit the sphere touches the hit box, faces, edges
// and corners alike, and nowhere before it (sampled every 2 cm) does it reach into any box; and
// the fraction is Bullet's within its own tolerance.
TEST(FastSweep, StopsTheSphereWhereItTouchesABox) {
  RayWorld w;
  for (int i = 0; i < 40; ++i)
    w.add(std::make_unique<btBoxShape>(btVector3(size(gen), size(gen), size(gen))), random_pose());
  w.world.updateAabbs();
  const btTransform still = btTransform::getIdentity();
  int hits = 0, compared = 0;
  for (int i = 0; i < 600; ++i) {
    const btSphereShape sphere(0.1f + (unit(gen) + 1) * 0.4f);
    const btScalar r = sphere.getRadius();
    const btVector3 from(pos(gen) * 1.5f, pos(gen) * 1.5f, pos(gen) * 1.5f);
    const btVector3 to(pos(gen) * 1.5f, pos(gen) * 1.5f, pos(gen) * 1.5f);
    // A sphere that starts touching a box is Bullet's to answer.
    if (std::any_of(w.objects.begin(), w.objects.end(),
                    [&](const auto& co) { return distance_to(*co, from) <= r; }))
      continue;
    btTransform a = still, b = still;
    a.setOrigin(from);
    b.setOrigin(to);
    btCollisionWorld::ClosestConvexResultCallback want(from, to), got(from, to);
    w.world.convexSweepTest(&sphere, a, b, want);
    fast_sphere_sweep(w.world, sphere, from, to, got);
    const btScalar length = (to - from).length();
    const btScalar reach = got.hasHit() ? got.m_closestHitFraction * length : length;
    for (btScalar d = 0; d < reach - 0.01f; d += 0.02f)
      for (const auto& co : w.objects)
        ASSERT_GT(distance_to(*co, from.lerp(to, d / length)), r - 0.002f) << i << " at " << d;
    ASSERT_EQ(got.hasHit(), want.hasHit()) << i;
    if (!got.hasHit()) continue;
    ++hits;
    const btVector3 centre = from.lerp(to, got.m_closestHitFraction);
    EXPECT_NEAR(distance_to(*got.m_hitCollisionObject, centre), r, 1e-3f) << i;
    EXPECT_NEAR(distance_to(*got.m_hitCollisionObject, got.m_hitPointWorld), 0, 1e-3f) << i;
    EXPECT_NEAR((centre - got.m_hitPointWorld).length(), r, 1e-3f) << i;
    EXPECT_LT(got.m_hitNormalWorld.dot(to - from), 0) << i;
    EXPECT_NEAR(got.m_hitNormalWorld.dot((centre - got.m_hitPointWorld).normalized()), 1, 1e-3f);
    if (got.m_hitCollisionObject == want.m_hitCollisionObject) {
      ++compared;
      EXPECT_NEAR(got.m_closestHitFraction * length, want.m_closestHitFraction * length, 0.02f)
          << i;
    }
  }
  EXPECT_GT(hits, 150);
  EXPECT_GT(compared, hits * 9 / 10);
}

// A sweep straight down onto the middle, an edge and a corner of a box, each by hand.
TEST(FastSweep, FaceEdgeAndCornerByHand) {
  RayWorld w;
  auto sharp = std::make_unique<btBoxShape>(btVector3(1, 1, 1));
  sharp->setMargin(0);
  w.add(std::move(sharp), btTransform::getIdentity());
  w.world.updateAabbs();
  const btScalar m = 1;
  const btSphereShape sphere(0.5f);
  struct Case {
    btVector3 from, to;
    btScalar distance;  // the centre's travel to the touch
    btVector3 normal;
  };
  const btScalar s = btSqrt(btScalar(0.5f) * 0.5f - btScalar(0.3f) * 0.3f);  // 0.3 m past an edge
  const Case cases[] = {
      {{0, 3, 0}, {0, -3, 0}, 3 - m - 0.5f, {0, 1, 0}},
      {{m + 0.3f, 3, 0}, {m + 0.3f, -3, 0}, 3 - m - s, btVector3(0.3f, s, 0).normalized()},
      {{m + 0.3f, 3, m}, {m + 0.3f, -3, m}, 3 - m - s, btVector3(0.3f, s, 0).normalized()},
      {{m + 0.2f, 3, m + 0.2f}, {m + 0.2f, -3, m + 0.2f},
       3 - m - btSqrt(btScalar(0.25f) - 0.08f),
       btVector3(0.2f, btSqrt(btScalar(0.25f) - 0.08f), 0.2f).normalized()},
  };
  for (const Case& c : cases) {
    btCollisionWorld::ClosestConvexResultCallback got(c.from, c.to);
    fast_sphere_sweep(w.world, sphere, c.from, c.to, got);
    ASSERT_TRUE(got.hasHit());
    EXPECT_NEAR(got.m_closestHitFraction * 6, c.distance, 1e-4f);
    EXPECT_NEAR(got.m_hitNormalWorld.dot(c.normal), 1, 1e-4f);
  }
  // Beside the box, farther than the radius: nothing.
  btCollisionWorld::ClosestConvexResultCallback miss({0, 0, 0}, {0, 0, 0});
  fast_sphere_sweep(w.world, sphere, {m + 0.36f, 3, m + 0.36f}, {m + 0.36f, -3, m + 0.36f}, miss);
  EXPECT_FALSE(miss.hasHit());
}

}  // namespace
}  // namespace dv::bullet
