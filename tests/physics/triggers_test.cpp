// Trigger volumes: one enter, a stay every step, one leave; and silence when a side goes.
#include "tests/physics/physics_world.h"

namespace dv::test {
namespace {

using N = Runtime::Notice;

// A fixed volume at the origin and a ball that floats in from the left at 2 m/s.
struct VolumeWorld : PhysicsWorld {
  VolumeWorld() {
    build([](Scene& s) {
      Object& v = s.create("volume");
      auto& box = v.add<BoxCollider>();
      box.size = {2, 2, 2};
      box.set_trigger(true);
      v.add<Recorder>();
      Object& ball = s.create("ball");
      ball.set_position({-3, 0, 0});
      ball.add<SphereCollider>().radius = 0.25f;
      auto& rb = ball.add<Rigidbody>();
      rb.use_gravity = false;
      rb.set_velocity({2, 0, 0});
      ball.add<Recorder>();
    });
    volume = &find("volume");
    ball = &find("ball");
  }
  Object* volume = nullptr;
  Object* ball = nullptr;
};

const std::vector<std::pair<N, std::string>>& seen_by(Object* o) {
  return o->get<Recorder>()->triggers;
}
int count(Object* o, N n) { return o->get<Recorder>()->count(n); }

TEST(TriggerVolume, PassingThroughGivesOneEnterAStayEveryStepAndOneLeave) {
  VolumeWorld w;
  w.seconds(4);
  for (Object* side : {w.volume, w.ball}) {
    auto& t = seen_by(side);
    ASSERT_GE(t.size(), 3u) << side->name();
    EXPECT_EQ(t.front().first, N::trigger_enter);
    EXPECT_EQ(t.back().first, N::trigger_exit);
    for (std::size_t i = 1; i + 1 < t.size(); ++i) EXPECT_EQ(t[i].first, N::trigger_stay) << i;
    // Overlapping while |x| < 1.25: 2.5 m at 2 m/s is 62.5 steps.
    EXPECT_NEAR(static_cast<double>(t.size() - 2), 61.5, 2.0) << side->name();
    EXPECT_EQ(t.front().second, side == w.volume ? "ball" : "volume");
  }
  EXPECT_GT(w.ball->position().x, 4) << "a trigger does not stop what passes";
}

TEST(TriggerVolume, NoLeaveWhenASideGoesAwayInside) {
  struct Case {
    const char* what;
    bool ball_goes;
    void (*go)(Object&);
  } cases[] = {
      {"ball removed", true, [](Object& o) { o.destroy(); }},
      {"ball deactivated", true, [](Object& o) { o.set_active(false); }},
      {"ball's collider switched off", true,
       [](Object& o) { o.get<SphereCollider>()->set_enabled(false); }},
      {"volume removed", false, [](Object& o) { o.destroy(); }},
      {"volume deactivated", false, [](Object& o) { o.set_active(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VolumeWorld w;
    w.ball->get<Rigidbody>()->set_velocity({0.5f, 0, 0});
    w.seconds(4.5f);  // the ball sits near the middle
    ASSERT_EQ(count(w.volume, N::trigger_enter), 1);
    Object* stays = c.ball_goes ? w.volume : w.ball;
    Object* goes = c.ball_goes ? w.ball : w.volume;
    c.go(*goes);
    w.steps(1);  // a removal takes effect at the end of the frame
    int stays_before = count(stays, N::trigger_stay);
    w.seconds(1);
    EXPECT_EQ(count(stays, N::trigger_exit), 0);
    EXPECT_EQ(count(stays, N::trigger_stay), stays_before);
    if (w.scene().find(goes == w.ball ? "ball" : "volume")) {
      EXPECT_EQ(count(goes, N::trigger_exit), 0);
    }
  }
}

TEST(TriggerVolume, CountsBackInAfterReactivation) {
  VolumeWorld w;
  w.ball->get<Rigidbody>()->set_velocity({});
  w.ball->set_position({0, 0, 0});
  w.steps(2);
  w.ball->set_active(false);
  w.steps(2);
  w.ball->set_active(true);
  w.steps(2);
  EXPECT_EQ(count(w.volume, N::trigger_enter), 2);
  EXPECT_EQ(count(w.volume, N::trigger_exit), 0);
}

TEST(TriggerVolume, ABodyAsleepInsideStillStays) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    add_ground(s);
    Object& v = s.create("volume");
    auto& box = v.add<BoxCollider>();
    box.size = {4, 4, 4};
    box.set_trigger(true);
    v.add<Recorder>();
    add_box(s, "crate", {0, 0.6f, 0}, {1, 1, 1}, 10);
  });
  w.seconds(5);  // long enough for Bullet to put the crate to sleep
  int stays = w.find("volume").get<Recorder>()->count(N::trigger_stay);
  w.steps(10);
  EXPECT_EQ(w.find("volume").get<Recorder>()->count(N::trigger_stay), stays + 10);
}


// A volume that stays put is left alone by Bullet, so it must still meet a sleeping body it is
// placed over or moved onto.
TEST(TriggerVolume, MeetsASleepingBodyWhenPlacedOrMovedOverIt) {
  for (bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved onto it" : "placed over it");
    PhysicsWorld w;
    w.build([](Scene& s) {
      add_ground(s);
      add_box(s, "crate", {0, 0.6f, 0}, {1, 1, 1}, 10);
    });
    w.seconds(5);  // the crate falls asleep
    Object& v = w.scene().create("volume");
    if (moved) v.set_position({20, 0, 0});
    auto& box = v.add<BoxCollider>();
    box.size = {4, 4, 4};
    box.set_trigger(true);
    v.add<Recorder>();
    w.steps(5);
    if (moved) {
      ASSERT_EQ(v.get<Recorder>()->count(N::trigger_enter), 0);
      v.set_position({0, 0, 0});
      w.steps(5);
    }
    EXPECT_EQ(v.get<Recorder>()->count(N::trigger_enter), 1);
    EXPECT_EQ(v.get<Recorder>()->count(N::trigger_exit), 0);
    const int stays = v.get<Recorder>()->count(N::trigger_stay);
    w.steps(10);
    EXPECT_EQ(v.get<Recorder>()->count(N::trigger_stay), stays + 10);
  }
}

}  // namespace
}  // namespace dv::test
