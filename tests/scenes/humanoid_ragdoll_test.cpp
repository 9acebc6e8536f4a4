// The humanoid's ragdoll: bodies and joints on the bones, off while it walks, falling when on.
#include "engine/core/animation_system.h"
#include "scenes/humanoid.h"
#include "tests/physics/physics_world.h"

namespace dv::test {
namespace {

struct Fallen {
  PhysicsWorld w;
  AnimationSystem anims{w.rt};
  Humanoid body;
  Fallen() {
    w.build([&](Scene& s) {
      add_ground(s);
      Object& root = s.create("person");
      body = build_humanoid(s, root, humanoid_looks()[1]);
      add_ragdoll(body);
    });
  }
};

TEST(HumanoidRagdoll, BodiesAndJointsOnEveryBoneOffUntilSwitchedOn) {
  Fallen f;
  f.w.seconds(0.5);
  EXPECT_EQ(f.w.phys.counts().kinematic, static_cast<unsigned>(kBoneCount));
  EXPECT_EQ(f.w.phys.counts().joints, 0u) << "made when the ragdoll is switched on";
  float mass = 0;
  for (Object* b : f.body.bones) {
    auto* rb = b->get<Rigidbody>();
    ASSERT_TRUE(rb) << b->name();
    mass += rb->mass;
    EXPECT_TRUE(rb->is_kinematic()) << b->name();
    auto* c = b->get<Collider>();
    ASSERT_TRUE(c) << b->name();
    EXPECT_FALSE(c->enabled()) << b->name();
    if (b != f.body.hips()) {
      auto* j = b->get<Joint>();
      ASSERT_TRUE(j) << b->name();
      EXPECT_EQ(j->connected_body.get(), b->parent()->get<Rigidbody>()) << b->name();
    }
  }
  EXPECT_NEAR(mass, 70, 1);
  // While off it is the animation that moves the bones: the walking figure's hips stay up.
  f.body.animator->set_float("speed", 1.3f);
  f.w.seconds(1);
  EXPECT_GT(f.body.hips()->position().y, 0.85f);
}

// Hit at 6 m/s the figure goes over in the way it was pushed, lies on the ground in one piece
// and comes to rest.
TEST(HumanoidRagdoll, SwitchedOnItFallsTheWayItWasPushedAndLiesInOnePiece) {
  Fallen f;
  f.w.seconds(0.5);
  std::array<float, kBoneCount> reach{};  // each bone's distance from its parent when standing
  for (std::size_t i = 1; i < kBoneCount; ++i)
    reach[i] = distance(f.body.bones[i]->position(), f.body.bones[i]->parent()->position());
  set_ragdoll(*f.body.hips(), true, {6, 0, 0});
  EXPECT_FALSE(f.body.animator->enabled());
  f.w.seconds(6);
  EXPECT_EQ(f.w.phys.counts().dynamic, static_cast<unsigned>(kBoneCount));
  EXPECT_EQ(f.w.phys.counts().joints, static_cast<unsigned>(kBoneCount - 1));
  const Vec3 hips = f.body.hips()->position();
  EXPECT_LT(hips.y, 0.35f) << "down";
  EXPECT_GT(hips.y, 0.02f) << "on the ground, not through it";
  EXPECT_GT(hips.x, 0.3f) << "pushed along +x";
  EXPECT_LT(hips.x, 6) << "and not flung away";
  EXPECT_LT(f.body.bone(Bone::head)->position().y, 0.45f);
  for (std::size_t i = 1; i < kBoneCount; ++i) {
    Object* b = f.body.bones[i];
    EXPECT_NEAR(distance(b->position(), b->parent()->position()), reach[i], 0.06f) << b->name();
  }
  for (Object* b : f.body.bones)
    EXPECT_LT(b->get<Rigidbody>()->velocity().length(), 0.5f) << b->name() << " at rest";
}

}  // namespace
}  // namespace dv::test
