// The character package: the motor on the city's ground, steps and slopes, jump and crouch,
// and the user control in both modes.
#include <algorithm>
#include <cmath>

#include "platform/navigation.h"
#include "tests/physics/physics_world.h"

namespace dv::test {
namespace {

Object& add_walker(Scene& s, Vec3 at = {0, 0.05f, 0}) {
  Object& o = s.create("walker");
  o.set_position(at);
  o.add<CharacterMotor>();
  return o;
}

TEST(CharacterMotor, WalksAtItsDesiredVelocityFacingTheWay) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    add_ground(s);
    add_walker(s);
  });
  Object& o = w.find("walker");
  auto* m = o.get<CharacterMotor>();
  w.seconds(0.5f);
  EXPECT_TRUE(m->grounded());
  m->desired_velocity = {2, 0, 0};
  w.seconds(2);
  EXPECT_NEAR(o.position().x, 4, 0.2f);
  EXPECT_NEAR(o.position().y, 0, 0.03f) << "the feet on the ground";
  EXPECT_NEAR(m->velocity().x, 2, 0.05f);
  EXPECT_NEAR(o.heading(), 90, 1);
  m->desired_velocity = {};
  w.seconds(0.5f);
  EXPECT_LT(m->velocity().length(), 0.05f);
}

TEST(CharacterMotor, StepsAndSlopesOfTheCity) {
  struct Case {
    const char* what;
    float height;  // of a kerb 2 m ahead; 0 for a ramp
    float slope;   // degrees, of a ramp 2 m ahead
    bool passes;
  } cases[] = {
      {"kerb 0.15", 0.15f, 0, true}, {"step 0.3", 0.3f, 0, true}, {"wall 0.6", 0.6f, 0, false},
      {"ramp 30", 0, 30, true},      {"ramp 60", 0, 60, false},
  };
  // Out of sight (its agent stepped at the crowd's lower rate) it takes the ground it found for
  // longer, and still climbs and stops as near.
  for (const bool far : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << (far ? ", out of sight" : ""));
      PhysicsWorld w;
      w.build([&](Scene& s) {
        add_ground(s);
        if (c.height > 0) {
          add_box(s, "kerb", {0, c.height / 2, 7}, {6, c.height, 10});
        } else {
          // A 20 m ramp rising along +z from z = 2.
          float a = c.slope * kDegToRad;
          Object& r = add_box(s, "ramp", {0, 0, 0}, {6, 0.2f, 20});
          r.set_euler_angles({-c.slope, 0, 0});
          r.set_position({0, std::sin(a) * 10 - 0.1f * std::cos(a), 2 + std::cos(a) * 10});
        }
        add_walker(s).add<NavAgent>().set_out_of_sight(far);
      });
      Object& o = w.find("walker");
      w.seconds(0.5f);
      o.get<CharacterMotor>()->desired_velocity = {0, 0, 2};
      w.seconds(4);
      if (c.passes) {
        EXPECT_GT(o.position().z, 5);
        EXPECT_GT(o.position().y, c.height > 0 ? c.height - 0.03f : 1.0f);
      } else {
        EXPECT_LT(o.position().z, 2.5f);
        EXPECT_LT(o.position().y, 0.2f);
      }
    }
}

// Standing still, the motor takes the ground it found again for a few steps: ground switched
// off under it is noticed within a tenth of a second and the character falls.
TEST(CharacterMotor, GroundTakenAwayUnderAStandingCharacterIsMissedOnlyBriefly) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    add_ground(s);
    add_box(s, "slab", {0, 0.5f, 0}, {3, 1, 3});
    add_walker(s, {0, 1.05f, 0});
  });
  Object& o = w.find("walker");
  w.seconds(0.5f);
  ASSERT_TRUE(o.get<CharacterMotor>()->grounded());
  EXPECT_NEAR(o.position().y, 1, 0.03f);
  w.find("slab").get<BoxCollider>()->set_enabled(false);
  w.steps(7);
  EXPECT_FALSE(o.get<CharacterMotor>()->grounded());
  w.seconds(1);
  EXPECT_NEAR(o.position().y, 0, 0.05f) << "down on the ground below";
}

TEST(CharacterMotor, JumpsAndCrouches) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    add_ground(s);
    add_walker(s);
    add_box(s, "ceiling", {0, 1.5f, 10}, {4, 0.2f, 4});  // 1.4 m of room below
  });
  Object& o = w.find("walker");
  auto* m = o.get<CharacterMotor>();
  auto* cap = o.get<CapsuleCollider>();
  w.seconds(0.5f);
  float standing = cap->height;

  m->jump = true;
  float top = 0;
  for (int i = 0; i < 75; ++i) {
    w.steps(1);
    top = std::max(top, o.position().y);
    if (i == 2) {
      EXPECT_FALSE(m->grounded());
    }
  }
  EXPECT_GT(top, 0.8f);
  EXPECT_LT(top, 1.3f);
  EXPECT_TRUE(m->grounded()) << "landed";
  EXPECT_FALSE(m->jump) << "the request is taken";

  // Crouched under the ceiling, it stays crouched until there is room again.
  m->crouch = true;
  w.steps(2);
  EXPECT_TRUE(m->crouching());
  EXPECT_LT(cap->height, standing);
  m->desired_velocity = {0, 0, 2};
  w.seconds(10);  // crouched it goes at half the speed, to under the ceiling
  m->desired_velocity = {};
  m->crouch = false;
  w.seconds(1);
  ASSERT_NEAR(o.position().z, 10, 1.5f);
  EXPECT_TRUE(m->crouching()) << "no room to stand";
  EXPECT_NEAR(o.position().y, 0, 0.05f);
  m->desired_velocity = {0, 0, 2};
  w.seconds(4);
  m->desired_velocity = {};
  w.steps(2);
  EXPECT_GT(o.position().z, 12.5f);
  EXPECT_FALSE(m->crouching());
  EXPECT_FLOAT_EQ(cap->height, standing);
}

TEST(CharacterUserControl, ReadsTheStickOrTheAxesRelativeToTheCamera) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    add_ground(s);
    Object& cam = s.create("cam");
    cam.set_euler_angles({20, 90, 0});  // looking along +x, tilted down
    add_walker(s).add<CharacterUserControl>().camera = Ref<Object>(cam);
  });
  Object& o = w.find("walker");
  auto* m = o.get<CharacterMotor>();
  auto* control = o.get<CharacterUserControl>();
  bool request = false;  // the game's class-wide jump request
  control->jump_request = &request;
  struct Case {
    const char* what;
    float axis_h, axis_v;
    Vec2 stick;
    bool shift;
    Vec3 want;
  } cases[] = {
      {"keys forward", 0, 1, {}, false, {5, 0, 0}},
      {"keys right, walking", 1, 0, {}, true, {0, 0, -2}},
      {"the stick alone", 0, 0, {0.5f, 0}, false, {0, 0, -2.5f}},
      {"the keys pushed further than the stick", 0, 1, {0.5f, 0}, false, {5, 0, 0}},
      {"the stick pushed further than a pad", 0, 0.3f, {0, -0.8f}, false, {-4, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.input.horizontal = c.axis_h;
    w.input.vertical = c.axis_v;
    w.input.joystick = c.stick;
    w.input.set_held(Key::left_shift, c.shift);
    w.steps(1);
    EXPECT_NEAR(m->desired_velocity.x, c.want.x, 1e-4f);
    EXPECT_NEAR(m->desired_velocity.z, c.want.z, 1e-4f);
  }
  w.input = Input{};
  w.seconds(0.5f);

  // The jump: Space, or the game's one request (the on-screen button).
  auto jumps = [&](auto&& ask) {
    float start = o.position().y;
    ask();
    float top = start;
    for (int i = 0; i < 20; ++i) {
      w.rt.frame(kPhysicsStep);
      w.input.new_frame();
      top = std::max(top, o.position().y);
    }
    w.seconds(1);
    return top > start + 0.5f;
  };
  EXPECT_TRUE(jumps([&] { w.input.set_held(Key::space, true); }));
  w.input.set_held(Key::space, false);
  EXPECT_TRUE(jumps([&] {  // tapped within one frame
    w.input.set_held(Key::space, true);
    w.input.set_held(Key::space, false);
  }));
  EXPECT_FALSE(jumps([] {})) << "no request, no jump";
  EXPECT_TRUE(jumps([&] { request = true; }));
  EXPECT_FALSE(request) << "taken";
  control->jump_request = nullptr;
  EXPECT_FALSE(jumps([] {})) << "no request to take";
}

}  // namespace
}  // namespace dv::test
