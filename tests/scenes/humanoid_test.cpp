// The humanoid's bones and the animation system that poses them.
#include "scenes/humanoid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "engine/core/animation_system.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

struct Figure {
  Harness h;
  AnimationSystem anims{h.rt};
  Humanoid body;
  explicit Figure(const HumanLook& look = {}) {
    h.build([&](Scene& s) {
      Object& root = s.create("person");
      body = build_humanoid(s, root, look);
    });
    h.frames(1);
  }
  Animator& animator() { return *body.animator; }
  Object& bone(Bone b) { return *body.bone(b); }
  // Where a bone is; for the hands, the middle of the hand (the right hand's frame is the grip's).
  Vec3 at(Bone b) {
    if (b == Bone::hand_left || b == Bone::hand_right) return body.palm(b == Bone::hand_right);
    return bone(b).position();
  }
  // The rotation between two moments of a bone, in degrees.
  static float turn(Quat a, Quat b) { return angle(a, b); }
};

TEST(Humanoid, EveryLookHasTheNamedBonesInOneTree) {
  const char* paths[] = {
      "person/hips/torso/neck/head",
      "person/hips/torso/upper_arm_left/lower_arm_left/hand_left",
      "person/hips/torso/upper_arm_right/lower_arm_right/hand_right",
      "person/hips/upper_leg_left/lower_leg_left/foot_left",
      "person/hips/upper_leg_right/lower_leg_right/foot_right",
  };
  for (const HumanLook& look : humanoid_looks()) {
    Figure f(look);
    Scene& s = f.h.scene();
    for (const char* p : paths) EXPECT_TRUE(s.find(p)) << p;
    for (int i = 0; i < kBoneCount; ++i) {
      Object* b = f.body.bones[static_cast<std::size_t>(i)];
      ASSERT_TRUE(b);
      EXPECT_EQ(b->name(), kBoneNames[static_cast<std::size_t>(i)]);
      EXPECT_EQ(f.body.skeleton->bones[static_cast<std::size_t>(i)].get(), b);
    }
    EXPECT_EQ(f.body.right_hand()->name(), "hand_right");
    EXPECT_EQ(f.body.hips()->name(), "hips");
    // Standing: the head on top, the feet on the ground, the hands at the thighs.
    EXPECT_GT(f.at(Bone::head).y, 1.4f);
    EXPECT_NEAR(f.at(Bone::foot_left).y, 0.08f * look.height, 0.03f);
    EXPECT_LT(f.at(Bone::hand_right).y, 1.0f);
    EXPECT_GT(f.at(Bone::hand_right).x, 0.1f) << "the right hand is on the right (+x)";
  }
}

// The figure is one mesh on the bones, and a lighter one far off, each vertex on a bone and in a
// slot of the figure's. The look shows in where the slots fall: sleeves, skirts and hair.
TEST(Humanoid, EachLookIsOneSkinnedMeshDressedByItsLook) {
  for (const HumanLook& look : humanoid_looks()) {
    Figure f(look);
    const SkinnedMeshRenderer* r = f.body.figure;
    ASSERT_TRUE(r && r->mesh && r->far_mesh && r->distant_mesh);
    EXPECT_EQ(r->object().name(), kFigureName);
    EXPECT_EQ(r->object().parent(), f.body.root);
    ASSERT_EQ(r->bones.size(), static_cast<std::size_t>(kBoneCount));
    ASSERT_EQ(r->rest.size(), r->bones.size());
    for (int i = 0; i < kBoneCount; ++i)
      EXPECT_EQ(r->bones[static_cast<std::size_t>(i)].get(), f.body.bones[static_cast<std::size_t>(i)]);
    EXPECT_GT(r->far_distance, 0);
    EXPECT_LT(r->far_mesh->indices.size() * 3, r->mesh->indices.size()) << "far is much lighter";
    EXPECT_LT(r->distant_mesh->indices.size() * 3, r->far_mesh->indices.size() * 2);
    EXPECT_GT(r->distant_distance, r->far_distance);
    // Modest: llvmpipe shades every vertex on one thread, and a crowd walks the streets.
    EXPECT_LT(r->mesh->positions.size(), 1600u);
    EXPECT_LT(r->far_mesh->positions.size(), 260u);
    // Which slots the vertices of a bone take, near.
    std::array<std::set<int>, kBoneCount> slots;
    for (const auto* m : {r->mesh.get(), r->far_mesh.get(), r->distant_mesh.get()}) {
      ASSERT_EQ(m->skin.size(), m->positions.size());
      ASSERT_EQ(m->normals.size(), m->positions.size());
      for (std::size_t i = 0; i < m->skin.size(); ++i) {
        ASSERT_LT(m->skin[i].bone, kBoneCount);
        ASSERT_LT(m->skin[i].slot, r->materials.size());
        EXPECT_NEAR(m->normals[i].length(), 1, 1e-3f);
        if (m == r->mesh.get()) slots[m->skin[i].bone].insert(m->skin[i].slot);
      }
      // Every vertex near the bone that carries it, at rest: nothing flies off with another.
      for (std::size_t i = 0; i < m->skin.size(); ++i) {
        const Vec3 joint = r->rest[m->skin[i].bone].position;
        EXPECT_LT(distance(m->positions[i], joint), 0.6f * look.height) << int(m->skin[i].bone);
      }
    }
    auto has = [&](Bone b, int slot) { return slots[static_cast<std::size_t>(bone_index(b))].count(slot) > 0; };
    enum { skin, top, bottom, shoes, hair, eyes };
    EXPECT_TRUE(has(Bone::head, skin) && has(Bone::head, eyes));
    EXPECT_EQ(has(Bone::head, hair), true) << "brows, and the hair when there is any";
    EXPECT_TRUE(has(Bone::foot_left, shoes) && has(Bone::foot_right, shoes));
    EXPECT_TRUE(has(Bone::torso, top));
    EXPECT_EQ(has(Bone::lower_arm_right, top), look.long_sleeves) << "sleeves to the wrist";
    EXPECT_EQ(has(Bone::lower_arm_right, skin), !look.long_sleeves);
    EXPECT_TRUE(has(Bone::upper_arm_left, top)) << "a sleeve, long or short";
    const bool trousers = look.clothes == Clothes::trousers;
    EXPECT_EQ(has(Bone::lower_leg_left, bottom), trousers);
    EXPECT_EQ(has(Bone::lower_leg_left, skin), !trousers) << "bare legs under a skirt";
    EXPECT_EQ(has(Bone::hips, top), look.clothes == Clothes::dress);
    // The materials are the figure's own, by slot, in the look's colours.
    ASSERT_EQ(r->materials.size(), 6u);
    EXPECT_EQ(r->materials[0]->name, "person_skin");
    EXPECT_EQ(r->materials[1]->color, look.top);
    EXPECT_EQ(r->materials[4]->color, look.hair_color);
  }
  // The hair's shape: a bun and a ponytail reach behind the head, long hair down the back.
  auto reach_back = [](const HumanLook& look) {
    Figure f(look);
    const MeshData& m = *f.body.figure->mesh;
    float back = 0, low = 1e9f;
    for (std::size_t i = 0; i < m.positions.size(); ++i)
      if (m.skin[i].slot == 4) {
        back = std::min(back, m.positions[i].z);
        low = std::min(low, m.positions[i].y);
      }
    return std::pair{back, low};
  };
  HumanLook bald, bun, tail, long_hair;
  bald.hair = Hair::none;
  bun.hair = Hair::bun;
  tail.hair = Hair::ponytail;
  long_hair.hair = Hair::long_hair;
  const auto [cap_back, cap_low] = reach_back(HumanLook{});
  EXPECT_LT(reach_back(bun).first, cap_back - 0.01f);
  EXPECT_LT(reach_back(tail).first, cap_back - 0.03f);
  EXPECT_LT(reach_back(long_hair).second, cap_low - 0.08f);
  EXPECT_GT(reach_back(bald).second, cap_low) << "only the brows";
}

// A template copy is what the city makes of its people: its skeleton must pose the copy.
TEST(Humanoid, ACopyPosesItsOwnBones) {
  Figure f;
  Object& copy = f.h.scene().instantiate(*f.body.root, Vec3{5, 0, 0}, Quat{});
  auto* skel = copy.get<Skeleton>();
  ASSERT_TRUE(skel);
  for (auto& b : skel->bones) EXPECT_TRUE(b->is_descendant_of(copy));
  copy.get<Animator>()->set_bool("padenie", true);
  f.h.seconds(0.8);
  EXPECT_LT(skel->bone(Bone::hips)->position().y, 0.3f);
  EXPECT_GT(f.at(Bone::hips).y, 0.9f) << "the template stands on";
}

// The props' local poses from the behaviours put a phone in the hand, screen to the eyes.
TEST(Humanoid, APhoneInTheRightHandFacesTheEyesWhenLookedAt) {
  Figure f;
  Scene& s = f.h.scene();
  Object& phone = s.create("phone", f.body.right_hand());
  phone.set_local_position({-0.155f, -0.07f, -0.02f});
  phone.set_local_euler_angles({106.64f, -39.765f, 70.457f});
  f.animator().set_bool("phone_look", true);
  f.h.seconds(1);
  EXPECT_LT(distance(phone.position(), f.body.palm(true)), 0.08f) << "in the hand";
  const Vec3 eyes = f.bone(Bone::head).transform_point({0, 0.14f, 0.11f});
  const Vec3 screen = phone.rotation() * Vec3{0, 0, -1};
  EXPECT_GT(dot(screen, (eyes - phone.position()).normalized()), 0.9f);
  EXPECT_GT(phone.position().y, 1.1f) << "held up before the chest";
  EXPECT_GT(phone.position().z, f.at(Bone::torso).z + 0.15f);
}

// Each parameter of the behaviours shows: a table of what it does to the figure.
TEST(Animation, EachParameterTurnsOnItsPose) {
  struct Case {
    const char* parameter;
    float after;  // seconds
    const char* what;
    bool (*shows)(Figure&);
  };
  const Case cases[] = {
      {"padenie", 1.0f, "lies on the ground", [](Figure& f) { return f.at(Bone::head).y < 0.4f; }},
      {"podbor", 0.7f, "crouches with a hand low",
       [](Figure& f) { return f.at(Bone::hips).y < 0.65f && f.at(Bone::hand_right).y < 0.35f; }},
      {"hello_anim01", 0.9f, "waves over the head",
       [](Figure& f) { return f.at(Bone::hand_right).y > f.at(Bone::head).y; }},
      {"angry1_anim", 0.6f, "a fist over the head",
       [](Figure& f) { return f.at(Bone::hand_right).y > f.at(Bone::head).y; }},
      {"angry2_anim", 0.9f, "arms thrown wide",
       [](Figure& f) { return f.at(Bone::hand_right).x - f.at(Bone::hand_left).x > 0.8f; }},
      {"talk_no_anim", 0.3f, "the head turned",
       [](Figure& f) { return Figure::turn(f.bone(Bone::head).local_rotation(), {}) > 15; }},
      {"drink", 1.2f, "the bottle at the mouth, head back",
       [](Figure& f) { return f.at(Bone::hand_right).y > 1.35f; }},
      {"phone_look", 1.0f, "the hand before the chest",
       [](Figure& f) {
         return f.at(Bone::hand_right).y > 1.0f && f.at(Bone::hand_right).z > 0.15f;
       }},
      {"dance_1", 0.55f, "an arm up",
       [](Figure& f) { return f.at(Bone::hand_right).y > 1.8f || f.at(Bone::hand_left).y > 1.8f; }},
  };
  for (const Case& c : cases) {
    Figure f;
    const Vec3 hand = f.at(Bone::hand_right);
    f.animator().set_bool(c.parameter, true);
    f.h.frames(6);  // the behaviours' pulses last 0.1 s
    if (std::string_view(c.parameter) != "phone_look") f.animator().set_bool(c.parameter, false);
    f.h.seconds(c.after - 0.1);
    EXPECT_TRUE(c.shows(f)) << c.parameter << ": " << c.what << "; right hand at "
                            << f.at(Bone::hand_right).y << ", hips at " << f.at(Bone::hips).y;
    // Played once, it gives way to standing again.
    if (std::string_view(c.parameter) != "phone_look") {
      f.h.seconds(6);
      EXPECT_LT(distance(f.at(Bone::hand_right), hand), 0.05f) << c.parameter << " ends";
    }
  }
  // All eight talk gestures move the arms or the head.
  for (int i = 1; i <= 8; ++i) {
    Figure f;
    std::string p = "talk_anim0" + std::to_string(i);
    const Quat arm = f.bone(Bone::upper_arm_right).local_rotation();
    const Quat head = f.bone(Bone::head).local_rotation();
    f.animator().set_bool(p, true);
    float moved = 0;
    for (int frame = 0; frame < 60; ++frame) {
      f.h.frames(1);
      moved = std::max({moved, Figure::turn(arm, f.bone(Bone::upper_arm_right).local_rotation()),
                        Figure::turn(head, f.bone(Bone::head).local_rotation())});
    }
    EXPECT_GT(moved, 10) << p;
  }
}

// No snapping: a new pose comes in over a quarter second, a little each frame, and a pose that
// ends goes the same way.
TEST(Animation, PosesBlendInAndOutOverAShortTime) {
  Figure f;
  Object& arm = f.bone(Bone::upper_arm_right);
  f.animator().set_bool("hello_anim01", true);
  float largest = 0;
  std::optional<Quat> last;
  for (int i = 0; i < 30; ++i) {
    Quat before = arm.local_rotation();
    f.h.frames(1);
    largest = std::max(largest, Figure::turn(before, arm.local_rotation()));
    if (i == 0) {
      EXPECT_LT(Figure::turn(f.body.skeleton->rest_rotations[7], arm.local_rotation()), 25);
    }
  }
  EXPECT_LT(largest, 15) << "degrees in one frame";
  EXPECT_GT(f.at(Bone::hand_right).y, f.at(Bone::head).y) << "and it gets there";

  // A fall cuts in: the hips start down at once but do not jump.
  Vec3 hips = f.at(Bone::hips);
  f.animator().set_bool("padenie", true);
  f.h.frames(1);
  EXPECT_LT(f.at(Bone::hips).y, hips.y);
  EXPECT_GT(f.at(Bone::hips).y, hips.y - 0.1f);
}

// Speed picks the cycle: standing still, a walk with straight-ish knees, a run with deep ones.
TEST(Animation, SpeedPicksStandingWalkingOrRunning) {
  struct Case {
    float speed;
    float min_knee, max_knee;  // the largest knee bend over two seconds, degrees
    float min_stride;          // how far the feet get apart, metres
  };
  for (const Case c : {Case{0, 0, 5, 0}, Case{1.0f, 35, 60, 0.3f}, Case{4.5f, 85, 130, 0.5f}}) {
    Figure f;
    f.animator().set_float("speed", c.speed);
    f.h.seconds(0.5);
    float knee = 0, apart = 0;
    bool left_ahead = false, right_ahead = false;
    for (int i = 0; i < 120; ++i) {
      f.h.frames(1);
      knee = std::max(knee, Figure::turn(f.bone(Bone::lower_leg_left).local_rotation(), {}));
      const float dz = f.at(Bone::foot_left).z - f.at(Bone::foot_right).z;
      apart = std::max(apart, std::fabs(dz));
      left_ahead |= dz > 0.2f;
      right_ahead |= dz < -0.2f;
    }
    EXPECT_GE(knee, c.min_knee) << c.speed;
    EXPECT_LE(knee, c.max_knee) << c.speed;
    EXPECT_GE(apart, c.min_stride) << c.speed;
    if (c.speed > 0) {
      EXPECT_TRUE(left_ahead && right_ahead) << "the feet take turns at " << c.speed;
    }
  }
}

// A body's velocity is the speed, so a walking character's feet follow its motor.
TEST(Animation, TheBodysVelocityIsTheSpeed) {
  Figure f;
  auto& rb = f.body.root->add<Rigidbody>();
  rb.write_back({3, -1, 4}, {});
  f.h.frames(1);
  EXPECT_FLOAT_EQ(f.animator().get_float("speed"), 5);
}

// Far from the main camera a figure is posed every fourth frame by the time that went by, so
// it walks the same cycle; near it, every frame.
TEST(Animation, AFarFigureIsPosedLessOftenOnTheSameClock) {
  Figure far, near, farthest;
  for (Figure* f : {&far, &near, &farthest}) {
    Object& eye = f->h.scene().create("eye");
    eye.set_tag("MainCamera");
    eye.set_position({0, 1.6f, f == &far ? 100.0f : f == &near ? 5.0f : 140.0f});
    f->animator().set_float("speed", 1.2f);
  }
  // The camera is found again within half a second; all are posed by now.
  for (Figure* f : {&far, &near, &farthest}) f->h.frames(60);
  int far_changes = 0, near_changes = 0, farthest_changes = 0;
  for (int i = 0; i < 16; ++i) {
    const Quat a = far.bone(Bone::lower_leg_left).local_rotation();
    const Quat b = near.bone(Bone::lower_leg_left).local_rotation();
    const Quat c = farthest.bone(Bone::lower_leg_left).local_rotation();
    for (Figure* f : {&far, &near, &farthest}) f->h.frames(1);
    far_changes += far.bone(Bone::lower_leg_left).local_rotation() != a;
    near_changes += near.bone(Bone::lower_leg_left).local_rotation() != b;
    farthest_changes += farthest.bone(Bone::lower_leg_left).local_rotation() != c;
  }
  EXPECT_EQ(far_changes, 4);
  EXPECT_EQ(near_changes, 16);
  EXPECT_EQ(farthest_changes, 2);
  // Once the far one is posed again, both stand in the same step of the walk.
  for (int i = 0; i < 4; ++i) {
    const Quat a = far.bone(Bone::lower_leg_left).local_rotation();
    far.h.frames(1);
    near.h.frames(1);
    if (far.bone(Bone::lower_leg_left).local_rotation() != a) break;
  }
  EXPECT_LT(Figure::turn(far.bone(Bone::upper_leg_left).local_rotation(),
                         near.bone(Bone::upper_leg_left).local_rotation()),
            2.0f);
}

// Beyond where the people are drawn a figure is posed every 32nd frame; come back within
// sight, every eighth again.
TEST(Animation, AFigureOutOfSightIsPosedRarelyUntilItComesBack) {
  Figure f;
  Object& eye = f.h.scene().create("eye");
  eye.set_tag("MainCamera");
  eye.set_position({0, 1.6f, 300});
  f.animator().set_float("speed", 1.2f);
  f.h.frames(60);
  auto changes = [&](int frames) {
    int n = 0;
    for (int i = 0; i < frames; ++i) {
      const Quat a = f.bone(Bone::lower_leg_left).local_rotation();
      f.h.frames(1);
      n += f.bone(Bone::lower_leg_left).local_rotation() != a;
    }
    return n;
  };
  EXPECT_EQ(changes(64), 2);
  eye.set_position({0, 1.6f, 140});
  EXPECT_EQ(changes(16), 2);
}

// Switched off, the animator leaves the bones to whoever moves them (a ragdoll's physics).
TEST(Animation, ASwitchedOffAnimatorLeavesTheBonesAlone) {
  Figure f;
  f.animator().set_float("speed", 4);
  f.h.seconds(0.5);
  f.animator().set_enabled(false);
  Object& knee = f.bone(Bone::lower_leg_right);
  knee.set_local_euler_angles({0, 0, 33});
  const Vec3 hips = f.bone(Bone::hips).local_position();
  const Quat held = knee.local_rotation();
  f.animator().set_bool("padenie", true);
  f.h.seconds(1);
  EXPECT_EQ(knee.local_rotation(), held);
  EXPECT_EQ(f.bone(Bone::hips).local_position(), hips);
}

}  // namespace
}  // namespace dv::test
