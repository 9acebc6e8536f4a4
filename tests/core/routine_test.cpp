/*
 * Checks when coroutines and delayed calls started by name resume, and what ends them early.
 * Looper's routines leave their traces in steps and acts; the tests run a known number of frames,
 * then compare those traces with the clock. Frames last 1/60 s unless a test sets another length.
 * The runtime's count of waiting routines shows that an ended routine leaves no entry behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/harness.h"

namespace dv::test {
namespace {

class Looper : public Behaviour {
  DV_COMPONENT(Looper)
 public:
  std::vector<double> acts;  // game time of each act
  std::vector<std::string> steps;
  int started_at_frame = -1;
  bool deactivate_self = false;

  Routine Loop() {
    steps.push_back("begin");
    for (;;) {
      co_await seconds(2.5f);
      acts.push_back(time());
    }
  }
  Routine Once() {
    steps.push_back("once-before");
    co_await seconds(0);
    steps.push_back("once-after");
    // The object goes inactive while its own routine is still running: the body carries on to the
    // next wait and is not resumed from it.
    if (deactivate_self) object().set_active(false);
    co_await seconds(1);
    steps.push_back("never");
  }
  Routine Immediate() {
    steps.push_back("immediate");
    co_return;
  }
  void Later() { steps.push_back("later"); }
  void bind(BindingTable& t) override {
    DV_ROUTINE(t, Looper, Loop);
    DV_ROUTINE(t, Looper, Once);
    DV_ROUTINE(t, Looper, Immediate);
    DV_METHOD(t, Looper, Later);
  }
};

struct RoutineFixture : ::testing::Test {
  Harness h;
  Looper* l = nullptr;
  void SetUp() override {
    h.build([&](Scene& s) { l = &s.create("looper").add<Looper>(); });
  }
};

TEST_F(RoutineFixture, LoopActsAtTheFirstFrameAtOrPastEachDeadline) {
  h.frames(1);  // start at 1/60 s
  double start = h.rt.time();
  ASSERT_TRUE(l->start_routine("Loop"));
  EXPECT_EQ(l->steps, std::vector<std::string>{"begin"}) << "the first step runs at once";
  // 149 frames cover 2.483 s of the wait and the 150th lands on 2.5 s exactly, so a deadline that
  // is just met counts as reached.
  h.frames(149);
  EXPECT_TRUE(l->acts.empty()) << "not before 2.5 s";
  h.frames(1);
  ASSERT_EQ(l->acts.size(), 1u);
  EXPECT_DOUBLE_EQ(l->acts[0] - start, 2.5);
  h.frames(150 * 3);
  ASSERT_EQ(l->acts.size(), 4u);
  for (std::size_t i = 1; i < l->acts.size(); ++i)
    EXPECT_DOUBLE_EQ(l->acts[i] - l->acts[i - 1], 2.5) << "no drift over many waits";
}

TEST_F(RoutineFixture, LoopOnAClockThatDoesNotDivideTheWait) {
  // 1/50 s frames: 2.5 s is exactly 125 of them; 0.07 s frames overshoot to the next frame.
  l->start_routine("Loop");
  h.rt.set_fixed_step(ticks_from_seconds(0.07));
  h.rt.run_frames(35);  // 2.45 s
  EXPECT_TRUE(l->acts.empty());
  h.rt.run_frames(1);  // 2.52 s: the first frame past the deadline
  ASSERT_EQ(l->acts.size(), 1u);
  EXPECT_NEAR(l->acts[0], 2.52, 1e-9);
}

TEST_F(RoutineFixture, AWaitOfZeroResumesAtTheNextFrame) {
  l->start_routine("Once");
  EXPECT_EQ(l->steps, std::vector<std::string>{"once-before"});
  h.frames(1);
  EXPECT_EQ(l->steps, (std::vector<std::string>{"once-before", "once-after"}));
}

TEST_F(RoutineFixture, RoutinesEndWithDeactivationAndRemoval) {
  l->start_routine("Loop");
  l->object().set_active(false);
  EXPECT_FALSE(l->has_routines());
  // 200 frames are 3.33 s, longer than the 2.5 s wait, so a routine that survived would have acted
  // in either stretch.
  h.frames(200);
  l->object().set_active(true);
  h.frames(200);
  EXPECT_TRUE(l->acts.empty()) << "a deactivated object's routines do not come back";

  l->start_routine("Loop");
  EXPECT_EQ(h.rt.waiting_count(), 1u);
  l->object().destroy();
  h.frames(1);
  EXPECT_EQ(h.rt.waiting_count(), 0u);
}

TEST_F(RoutineFixture, ARoutineThatDeactivatesItsObjectEndsSafely) {
  l->deactivate_self = true;
  l->start_routine("Once");
  h.frames(100);
  EXPECT_EQ(l->steps, (std::vector<std::string>{"once-before", "once-after"}));
  EXPECT_EQ(h.rt.waiting_count(), 0u);
}

TEST_F(RoutineFixture, StopAllAndImmediateRoutines) {
  l->start_routine("Loop");
  l->start_routine("Once");
  l->start_routine("Immediate");
  EXPECT_EQ(h.rt.waiting_count(), 2u) << "a routine that never waits is done at once";
  l->stop_all_routines();
  EXPECT_EQ(h.rt.waiting_count(), 0u);
  h.frames(300);
  EXPECT_TRUE(l->acts.empty());
}

TEST_F(RoutineFixture, UnknownNamesAreErrors) {
  // Lookup by name is case-sensitive: the bound name is Loop.
  EXPECT_FALSE(l->start_routine("loop"));
  ASSERT_EQ(h.errors().size(), 1u);
  EXPECT_NE(h.errors()[0].find("loop"), std::string::npos);
}

TEST_F(RoutineFixture, DelayedMethodCallsByName) {
  l->invoke("Later", 1.0f);
  // 59 frames are 0.983 s; the 60th reaches the one-second delay.
  h.frames(59);
  EXPECT_TRUE(l->steps.empty());
  h.frames(1);
  EXPECT_EQ(l->steps, std::vector<std::string>{"later"});
  l->invoke("Later", 1.0f);
  l->object().set_active(false);  // cancelled like a routine
  h.frames(120);
  EXPECT_EQ(l->steps.size(), 1u);
}

TEST_F(RoutineFixture, DelaysBeyondTheClockWaitInsteadOfFiringAtOnce) {
  l->invoke("Later", 1e38f);
  l->invoke("Later", std::numeric_limits<float>::infinity());
  h.frames(5);
  EXPECT_TRUE(l->steps.empty());
  // Seconds beyond the clock's range stop at the tick limit instead of overflowing, and NaN counts
  // as zero.
  EXPECT_EQ(ticks_from_seconds(-1e300), -kMaxTicks);
  EXPECT_EQ(ticks_from_seconds(std::nan("")), 0);
}

}  // namespace
}  // namespace dv::test
