#include <gtest/gtest.h>

#include "platform/math.h"

namespace dv {
namespace {

float wrap(float a) {
  a = std::fmod(a, 360.0f);
  return a < 0 ? a + 360 : a;
}

// Two Euler triples are the same rotation when their quaternions match up to sign.
void expect_same_rotation(Vec3 a, Vec3 b) {
  EXPECT_NEAR(std::fabs(dot(Quat::euler(a), Quat::euler(b))), 1.0f, 1e-5f);
}

TEST(Rotation, EulerRoundTripsOfThePartPoses) {
  // The closed and open poses of the car's parts, read back within 0 to 360.
  const Vec3 poses[] = {{-90, 0, 0}, {-24, 0, 0}, {-142, 0, 0}, {-90, -70, 0}, {-90, 70, 0},
                        {30, 45, 60}, {0, -90, 0}, {10, 200, -30}};
  for (Vec3 p : poses) {
    Vec3 back = Quat::euler(p).euler_angles();
    for (float c : {back.x, back.y, back.z}) {
      EXPECT_GE(c, 0.0f);
      EXPECT_LT(c, 360.0f);
    }
    expect_same_rotation(p, back);
  }
  // Away from the poles the angles come back as given (wrapped).
  Vec3 back = Quat::euler(-24, 0, 0).euler_angles();
  EXPECT_NEAR(back.x, wrap(-24), 1e-3);
  back = Quat::euler(30, 45, 60).euler_angles();
  EXPECT_NEAR(back.x, 30, 1e-3);
  EXPECT_NEAR(back.y, 45, 1e-3);
  EXPECT_NEAR(back.z, 60, 1e-3);
}

TEST(Rotation, OrderIsZThenXThenY) {
  for (Vec3 e : {Vec3{30, 45, 60}, Vec3{-170, 10, 95}, Vec3{0, 270, -33}, Vec3{89, -91, 181}}) {
    const Quat want = Quat::angle_axis(e.y, {0, 1, 0}) * Quat::angle_axis(e.x, {1, 0, 0}) *
                      Quat::angle_axis(e.z, {0, 0, 1});
    EXPECT_NEAR(dot(Quat::euler(e), want), 1.0f, 1e-6f);
  }
  // z first, then x, then y: +z turned by x=90 points down, then y=90 leaves it down.
  Quat q = Quat::euler(90, 90, 0);
  Vec3 f = q * Vec3{0, 0, 1};
  EXPECT_NEAR(f.y, -1, 1e-5);
  Quat r = Quat::euler(0, 90, 90);  // z=90 turns +x to +y; y=90 keeps it
  Vec3 x = r * Vec3{1, 0, 0};
  EXPECT_NEAR(x.y, 1, 1e-5);
  // Heading 90 faces +x.
  Vec3 h = Quat::euler(0, 90, 0) * Vec3{0, 0, 1};
  EXPECT_NEAR(h.x, 1, 1e-5);
}

TEST(Rotation, AngleDotAndSlerpStepsTowardsAPose) {
  Quat closed = Quat::euler(-90, 0, 0), open = Quat::euler(-142, 0, 0);
  EXPECT_NEAR(angle(closed, open), 52, 1e-3);
  EXPECT_NEAR(angle(closed, closed), 0, 1e-2);
  // Step at 100 degrees a second on 1/60 s frames: each step turns by 100/60 degrees.
  Quat q = closed;
  float step = 100.0f / 60.0f;
  int frames = 0;
  while (std::min(std::fabs(dot(q, open)), 1.0f) <= 0.999999f && frames < 100) {
    float a = angle(q, open);
    Quat next = slerp(q, open, std::min(1.0f, step / a));
    EXPECT_NEAR(angle(q, next), std::min(step, a), 0.05);
    q = next;
    ++frames;
  }
  EXPECT_EQ(frames, 32);  // 52 / (100/60) = 31.2, so 32 frames
  expect_same_rotation(slerp(closed, open, 0.5f).euler_angles(), {-116, 0, 0});
  EXPECT_NEAR(angle(lerp(closed, open, 1.0f), open), 0, 1e-2);
  EXPECT_NEAR(angle(slerp(closed, open, 2.0f), open), 0, 1e-2) << "t is clamped";
}

}  // namespace
}  // namespace dv
