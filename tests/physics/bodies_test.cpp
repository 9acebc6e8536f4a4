// Rigid bodies and colliders following the scene: shapes, teleports, switches, layers, queries.
#include <cmath>

#include "tests/physics/physics_world.h"

namespace dv::test {
namespace {

// The city's ground as a triangle mesh: two triangles, 200 m across.
std::shared_ptr<const MeshData> flat_mesh() {
  // At y = 0, the height the resting values below count from. Each triangle is wound so that the
  // cross product of its first two edges points to +y: for 0, 2, 1 that is (200, 0, 200) x (200,
  // 0, 0), which is (0, 40000, 0). Swapping two indices would turn its face down.
  auto m = std::make_shared<MeshData>();
  m->positions = {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}};
  m->indices = {0, 2, 1, 0, 3, 2};
  return m;
}

// rest_y is half the shape's height, since the ground's top is at 0: the box is 0.6 high and rests
// at 0.3, the capsule 2 high from end to end and rests at 1.
TEST(Rigidbody, FallsAndRestsOnBoxAndMeshGround) {
  struct Shape {
    const char* what;
    void (*add)(Object&);
    float rest_y;  // of the centre
  } shapes[] = {
      {"box",
       [](Object& o) {
         o.add<BoxCollider>().size = {1, 0.6f, 1};
       },
       0.3f},
      {"sphere", [](Object& o) { o.add<SphereCollider>().radius = 0.4f; }, 0.4f},
      {"capsule", [](Object& o) { o.add<CapsuleCollider>().height = 2; }, 1.0f},  // on end
      {"scaled box",
       [](Object& o) {
         // The collider's size is in the object's own units, so the scale doubles it: 0.6 * 2 is
         // 1.2 high, and the centre rests at 0.6.
         o.set_local_scale({2, 2, 2});
         o.add<BoxCollider>().size = {1, 0.6f, 1};
       },
       0.6f},
  };
  // Every pair of ground and shape gets a world of its own, so no body or contact is left over
  // from the pair before.
  for (bool mesh : {false, true}) {
    for (const Shape& sh : shapes) {
      SCOPED_TRACE(testing::Message() << sh.what << (mesh ? " on mesh" : " on box"));
      PhysicsWorld w;
      w.build([&](Scene& s) {
        if (mesh)
          s.create("ground").add<MeshCollider>().mesh = flat_mesh();
        else
          add_ground(s);
        Object& o = s.create("body");
        o.set_position({0, 3, 0});
        sh.add(o);
        o.add<Rigidbody>().mass = 5;
      });
      w.seconds(3);
      Object& o = w.find("body");
      EXPECT_NEAR(o.position().y, sh.rest_y, 0.03f);
      EXPECT_LT(o.get<Rigidbody>()->velocity().length(), 0.05f);
    }
  }
}

TEST(Rigidbody, FollowsObjectsMovedByOthers) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    add_ground(s);
    add_box(s, "crate", {0, 0.5f, 0}, {1, 1, 1}, 10);
    add_box(s, "post", {5, 1, 0}, {1, 2, 1});
    add_box(s, "pusher", {-3, 0.5f, 0}, {1, 1, 1}, 10).get<Rigidbody>()->set_kinematic(true);
  });
  w.seconds(3);  // asleep by now
  Object& crate = w.find("crate");
  // A sleeping body has to notice the move and wake, or it would hang at y = 3.
  crate.set_position({20, 3, 0});  // as the automation's `place` does
  w.seconds(2);
  EXPECT_NEAR(crate.position().x, 20, 0.01f);
  EXPECT_NEAR(crate.position().y, 0.5f, 0.03f) << "fell from where it was put";

  // A fixed collider moved by the game is found at its new place.
  Object& post = w.find("post");
  post.set_position({5, 1, 10});
  // The new place is looked for after a step, not straight after set_position.
  w.steps(1);
  RaycastHit hit;
  // At y = 1.5 the ray passes over the crate at x = 20, whose top is at 1, and the pusher is
  // behind its start. Only a post left at its old place could be hit. The name is read only on
  // failure, when there is a hit to name.
  EXPECT_FALSE(w.phys.raycast({0, 1.5f, 0}, {1, 0, 0}, 30, &hit)) << hit.object->name();
  EXPECT_TRUE(w.phys.raycast({0, 1.5f, 10}, {1, 0, 0}, 30, &hit));

  // A kinematic body moved step by step shoves a dynamic one aside.
  crate.set_position({0, 0.5f, 0});
  Object& pusher = w.find("pusher");
  // 100 steps of 0.04 m carry the pusher from x = -3 to 1, its front face to 1.5. It meets the
  // crate's face at -0.5 about halfway, and a crate 1 m wide must then end near x = 2. One that
  // was passed through would still be at 0.
  for (int i = 0; i < 100; ++i) {
    pusher.translate({0.04f, 0, 0});
    w.steps(1);
  }
  EXPECT_GT(crate.position().x, 1.0f);
}

TEST(Rigidbody, AColliderPutUnderABodyBecomesPartOfIt) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    add_ground(s);
    add_box(s, "cart", {0, 0.5f, 0}, {1, 1, 1}, 10);
    add_box(s, "plank", {0, 1.6f, 0}, {4, 0.2f, 1});  // fixed, resting on nothing
  });
  w.seconds(1);
  Object& plank = w.find("plank");
  // Taking a parent keeps the plank's place in the world, so the offset checked below is 1.6 - 0.5
  // = 1.1.
  plank.set_parent(&w.find("cart"));
  w.find("cart").get<Rigidbody>()->set_velocity({2, 0, 0});
  w.seconds(1);
  Object& cart = w.find("cart");
  EXPECT_GT(cart.position().x, 0.2f);
  EXPECT_NEAR(plank.position().x, cart.position().x, 0.01f) << "carried along";
  EXPECT_NEAR(plank.position().y - cart.position().y, 1.1f, 0.01f);
  EXPECT_EQ(w.phys.counts().fixed, 1u) << "only the ground is left fixed";
  RaycastHit hit;
  // The hit names the object that holds the collider, not the cart whose body it now belongs to.
  ASSERT_TRUE(w.phys.raycast(plank.position() + Vec3{0, 5, 0}, {0, -1, 0}, 10, &hit));
  EXPECT_EQ(hit.object->name(), "plank");
}

TEST(Rigidbody, KinematicAndColliderSwitchesAtRunTime) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    add_ground(s);
    add_box(s, "crate", {0, 10, 0}, {1, 1, 1}, 10);
  });
  Object& crate = w.find("crate");
  auto* rb = crate.get<Rigidbody>();
  w.seconds(0.5f);
  // Switched in mid-fall, so speed left over from the fall would show as a change of height in the
  // next second.
  rb->set_kinematic(true);
  w.steps(1);
  float held = crate.position().y;
  w.seconds(1);
  EXPECT_FLOAT_EQ(crate.position().y, held) << "kinematic: it stays where it is put";
  rb->set_kinematic(false);
  w.seconds(3);
  EXPECT_NEAR(crate.position().y, 0.5f, 0.03f);
  // The ground switched off: nothing holds the crate up any more.
  w.find("ground").get<BoxCollider>()->set_enabled(false);
  // The crate has been lying on the ground and may be asleep, so switching the ground off must
  // also wake it.
  w.seconds(1);
  EXPECT_LT(crate.position().y, -2);
}

TEST(Physics, LayersThatIgnoreEachOtherDoNotMeet) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    add_ground(s).set_layer(9);
    add_box(s, "ghost", {0, 2, 0}, {1, 1, 1}, 10).set_layer(8);
    add_box(s, "crate", {3, 2, 0}, {1, 1, 1}, 10).set_layer(8);
    Object& v = add_box(s, "volume", {-3, 1, 0}, {2, 2, 2});
    v.get<BoxCollider>()->set_trigger(true);
    v.set_layer(9);
    v.add<Recorder>();
    add_box(s, "ball", {-3, 50, 0}, {0.5f, 0.5f, 0.5f}, 1).set_layer(8);
  });
  // Without gravity the ball hovers at 50, clear of the volume, and later stays inside the volume
  // where it is put.
  w.find("ball").get<Rigidbody>()->use_gravity = false;
  w.seconds(1);  // the crate lands: the layers still meet
  EXPECT_NEAR(w.find("crate").position().y, 0.5f, 0.03f);
  w.phys.ignore_layer_collision(8, 9);
  // The ghost landed in the first second too, so it is lifted to fall again. The crate is left
  // lying, to show that a contact already made is dropped.
  w.find("ghost").set_position({0, 2, 0});
  w.find("ball").set_position({-3, 1, 0});
  w.seconds(1);
  EXPECT_LT(w.find("ghost").position().y, -1) << "fell through the ignored ground";
  EXPECT_LT(w.find("crate").position().y, -1) << "a resting body lets go too";
  EXPECT_TRUE(w.find("volume").get<Recorder>()->triggers.empty());
}

// Distances run to the near face: the box at z = 5 is 1 deep, so a ray from 0 meets it at 4.5, and
// a sphere of radius 0.5 stops at 4.0. The volume at z = 2 is passed over unless triggers are
// asked for.
TEST(Physics, RaysAndSweeps) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    add_ground(s);
    add_box(s, "near", {0, 1, 5}, {1, 2, 1}).set_layer(3);
    add_box(s, "far", {0, 1, 10}, {1, 2, 1});
    add_box(s, "volume", {0, 1, 2}, {1, 2, 1}).get<BoxCollider>()->set_trigger(true);
    Object& cart = s.create("cart");
    cart.set_position({4, 1, 0});
    // With no gravity the cart keeps its height, so its two boxes stay in line with the ray at y =
    // 1.
    cart.add<Rigidbody>().use_gravity = false;
    Object& left = s.create("left", &cart);
    left.set_local_position({0, 0, -1});
    left.add<BoxCollider>();
    Object& right = s.create("right", &cart);
    right.set_local_position({0, 0, 1});
    right.add<BoxCollider>();
  });
  w.steps(1);
  struct Case {
    const char* what;
    CastQuery q;
    const char* hits;  // nullptr: nothing
    float distance;
  } cases[] = {
      {"nearest solid", {{0, 1, 0}, {0, 0, 1}, 20}, "near", 4.5f},
      {"triggers when asked", {{0, 1, 0}, {0, 0, 1}, 20, 0, kAllLayers, true}, "volume", 1.5f},
      {"layer mask", {{0, 1, 0}, {0, 0, 1}, 20, 0, ~(1u << 3)}, "far", 9.5f},
      {"too short", {{0, 1, 0}, {0, 0, 1}, 4}, nullptr, 0},
      {"down to the ground", {{0, 5, -3}, {0, -1, 0}, 20}, "ground", 5},
      {"the child collider of a body", {{4, 1, 5}, {0, 0, -1}, 20}, "right", 3.5f},
      {"a sphere sweep", {{0, 1, 0}, {0, 0, 1}, 20, 0.5f}, "near", 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    bool got = w.phys.cast(c.q, &hit);
    ASSERT_EQ(got, c.hits != nullptr) << (got && hit.object ? hit.object->name() : "");
    if (!got) continue;
    EXPECT_EQ(hit.object->name(), c.hits);
    EXPECT_EQ(&hit.collider->object(), hit.object.get());
    EXPECT_NEAR(hit.distance, c.distance, 0.02f);
  }
  // Ignoring an object skips the whole of it.
  CastQuery through{{4, 1, 5}, {0, 0, -1}, 20};
  // This ray would meet both children of the cart, so leaving out the cart's own object alone
  // would not be enough.
  through.ignore = &w.find("cart");
  RaycastHit hit;
  EXPECT_FALSE(w.phys.cast(through, &hit)) << hit.object->name();
}

// A fixed collider is placed again when its object, or one above it, is moved or turned by code,
// and a layer masked out by a query once it is switched to it: each seen by the next step.
TEST(Physics, FixedCollidersFollowWhatCodeDoesToThem) {
  struct Case {
    const char* what;
    void (*change)(Object& post, Object& holder);
    bool hit_where_it_was, hit_where_it_went;
  } cases[] = {
      {"left alone", [](Object&, Object&) {}, true, false},
      {"moved",
       [](Object& post, Object&) {
         post.set_position({0, 1, 8});
       },
       false, true},
      {"moved twice",
       [](Object& post, Object&) {
         post.set_position({0, 1, 30});
         // A query between the two moves may make the physics take in the first place. The second
         // move must still be noticed after it.
         post.runtime().physics().cast({{0, 10, 0}, {0, -1, 0}, 20}, nullptr);
         post.set_position({0, 1, 8});
       },
       false, true},
      {"its holder moved",
       [](Object&, Object& holder) {
         holder.set_position({0, 0, 3});
       },
       false, true},
      {"its holder turned",
       [](Object&, Object& holder) {
         // The post is 5 m in front of the holder, so half a turn takes it to z = -5, where
         // neither ray looks.
         holder.set_euler_angles({0, 180, 0});
       },
       false, false},
      {"switched to a masked layer", [](Object& post, Object&) { post.set_layer(3); }, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsWorld w;
    w.build([](Scene& s) {
      add_ground(s);
      Object& holder = s.create("holder");
      Object& post = s.create("post", &holder);
      post.set_position({0, 1, 5});
      post.add<BoxCollider>().size = {1, 2, 1};
    });
    w.steps(3);
    c.change(w.find("post"), w.find("holder"));
    w.steps(1);
    auto hits_at = [&](float z) {
      RaycastHit hit;
      // The mask leaves out layer 3, so a post switched to that layer is missed although it has
      // not moved.
      CastQuery q{{-5, 1, z}, {1, 0, 0}, 10, 0, ~(1u << 3)};
      return w.phys.cast(q, &hit) && hit.object->name() == "post";
    };
    EXPECT_EQ(hits_at(5), c.hit_where_it_was);
    EXPECT_EQ(hits_at(8), c.hit_where_it_went);
  }
}

}  // namespace
}  // namespace dv::test

namespace dv::test {
namespace {

// A road-long fixed box (it goes into Bullet in tiles) is solid along all of it, seams
// included, ends where it ends, and moves whole.
TEST(FixedCollider, ALongBoxIsSolidAllAlongAndMovesWhole) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    add_box(s, "road", {0, -0.5f, 0}, {10, 1, 600}).set_euler_angles({0, 30, 0});
    add_box(s, "crate", {0, 40, 0}, {1, 1, 1}, 10);  // above the rays, until it falls
  });
  const Vec3 along = Quat::euler(0, 30, 0) * Vec3{0, 0, 1};
  const Vec3 across = Quat::euler(0, 30, 0) * Vec3{1, 0, 0};
  const auto down_at = [&](Vec3 p, RaycastHit* hit) {
    return w.phys.raycast(p + Vec3{0, 5, 0}, {0, -1, 0}, 10, hit);
  };
  // The road's ends are at 300 and its sides at 5, so the rays go down just inside its edges. No
  // step is taken in this loop, so the crate stays up at 40, above where they start.
  for (float d = -299; d <= 299; d += 6.5f)
    for (float side : {-4.9f, 0.0f, 4.9f}) {
      SCOPED_TRACE(testing::Message() << d << " " << side);
      RaycastHit hit;
      ASSERT_TRUE(down_at(along * d + across * side, &hit));
      EXPECT_EQ(hit.object->name(), "road");
      EXPECT_NEAR(hit.point.y, 0, 1e-3f);
      // A ray caught by the side of a tile at a seam would give a normal that leans over.
      EXPECT_GT(hit.normal.y, 0.999f);
      // From y = 3 a sphere of radius 0.3 touches the top after 2.7 m. The direction is left at
      // its default, and the result depends on that pointing down.
      CastQuery q{.origin = along * d + Vec3{0, 3, 0}, .max_distance = 5, .radius = 0.3f};
      ASSERT_TRUE(w.phys.cast(q, &hit));
      EXPECT_NEAR(hit.distance, 2.7f, 0.03f);
    }
  RaycastHit hit;
  EXPECT_FALSE(down_at(along * 300.5f, &hit)) << "past its end";
  EXPECT_FALSE(down_at(across * 5.2f, &hit)) << "beside it";
  // A crate dropped onto it rests, and the whole road moves when it is put elsewhere.
  w.seconds(5);
  EXPECT_NEAR(w.find("crate").position().y, 0.5f, 0.03f);
  // Only the position changes, so the 30 degree turn stays and the same axis still runs along the
  // road. A hit 290 m out shows that the far end came along too.
  w.find("road").set_position({1000, -0.5f, 0});
  w.steps(1);
  EXPECT_FALSE(down_at(along * 100, &hit));
  ASSERT_TRUE(down_at(Vec3{1000, 0, 0} + along * 290, &hit));
  EXPECT_EQ(hit.object->name(), "road");
}

}  // namespace
}  // namespace dv::test
