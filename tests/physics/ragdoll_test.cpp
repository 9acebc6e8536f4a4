// Ragdoll bones: bodies below a root joined to their parents, switched on and off at run time.
#include "tests/physics/physics_world.h"

namespace dv::test {
namespace {

// A pedestrian's bones: hips, spine and head in a chain, each a body with a collider and a joint
// to the bone above. Off at first: kinematic bodies, colliders off.
Object& add_ragdoll(Scene& s) {
  Object& ped = s.create("ped");
  ped.set_position({0, 0, 0});
  Object* parent = &ped;
  Rigidbody* above = nullptr;
  struct Bone {
    const char* name;
    Vec3 local;
  } bones[] = {{"hips", {0, 1.0f, 0}}, {"spine", {0, 0.35f, 0}}, {"head", {0, 0.4f, 0}}};
  for (const Bone& b : bones) {
    Object& o = s.create(b.name, parent);
    o.set_local_position(b.local);
    auto& box = o.add<BoxCollider>();
    box.size = {0.3f, 0.3f, 0.2f};
    box.set_enabled(false);
    auto& rb = o.add<Rigidbody>();
    rb.mass = 10;
    rb.set_kinematic(true);
    if (above) {
      auto& j = o.add<Joint>();
      j.connected_body = Ref<Rigidbody>(above);
    }
    above = &rb;
    parent = &o;
  }
  return ped;
}

// What DisableRagdoll does.
void ragdoll_on(Object& root, bool on) {
  std::vector<Rigidbody*> bodies;
  root.get_all_in_children(bodies);
  for (auto* rb : bodies) rb->set_kinematic(!on);
  std::vector<Collider*> colliders;
  root.get_all_in_children(colliders);
  for (auto* c : colliders) c->set_enabled(on);
}

TEST(Ragdoll, SwitchedDynamicItFallsInOnePiece) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    add_ground(s);
    add_ragdoll(s);
  });
  Object& hips = w.find("hips");
  Object& spine = w.find("spine");
  Object& head = w.find("head");
  w.seconds(1);
  EXPECT_FLOAT_EQ(hips.position().y, 1.0f) << "held while off";
  EXPECT_EQ(w.phys.counts().kinematic, 3u);
  EXPECT_EQ(w.phys.counts().joints, 0u) << "between kinematic bodies a joint holds nothing";
  const std::size_t held_off = w.phys.counts().in_world;

  ragdoll_on(w.find("ped"), true);
  head.get<Rigidbody>()->set_velocity({3, 0, 0});  // knocked sideways
  w.seconds(3);
  EXPECT_EQ(w.phys.counts().dynamic, 3u);
  EXPECT_EQ(w.phys.counts().joints, 2u);
  EXPECT_EQ(w.phys.counts().in_world, held_off + 3) << "bones that touch nothing stay out of Bullet";
  EXPECT_LT(hips.position().y, 0.4f) << "fell to the ground";
  EXPECT_GT(hips.position().y, 0.05f) << "and lies on it";
  // The joints hold the chain together.
  EXPECT_NEAR(distance(hips.position(), spine.position()), 0.35f, 0.02f);
  EXPECT_NEAR(distance(spine.position(), head.position()), 0.4f, 0.02f);

  // A joint given another body, or none, in play holds to that from the next step.
  Joint& neck = *head.get<Joint>();
  neck.connected_body = {};
  w.steps(1);
  EXPECT_EQ(w.phys.counts().joints, 1u);
  neck.connected_body = Ref<Rigidbody>(hips.get<Rigidbody>());
  w.steps(1);
  EXPECT_EQ(w.phys.counts().joints, 2u);

  // Off again: the bones stop where they are.
  ragdoll_on(w.find("ped"), false);
  w.steps(1);
  Vec3 at = head.position();
  w.seconds(1);
  EXPECT_LT(distance(head.position(), at), 1e-4f);
}

}  // namespace
}  // namespace dv::test
