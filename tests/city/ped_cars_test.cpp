// Pedestrians and cars: the speeds at which a hit knocks down or kills, the weak window after a
// fall, the ragdoll death (once), and the stops and gestures at a car that comes close.
#include "tests/city/ped_world.h"

namespace dv::test {
namespace {

// A pedestrian at the origin and one car far away, which tests move.
struct CarWorld : PedWorld {
  explicit CarWorld(const std::function<void(AICharacterControl&)>& setup = {}) {
    build([&](Scene& s, AICharacterControl& ai) {
      add_car(s, "car", {0, 0, 50});
      if (setup) setup(ai);
    });
  }
  void car_at(Vec3 p) { car().set_position(p); }
  bool dead() { return !find("ped")->get<AICharacterControl>(); }
};

TEST(PedestrianHit, TheCarsSpeedDecidesBetweenNothingAFallAndDeath) {
  struct Case {
    const char* what;
    float speed;
    bool falls, dies;
  };
  for (const Case c : {Case{"2 m/s", 2, false, false}, Case{"2.1 m/s", 2.1f, true, false},
                       Case{"10 m/s", 10, true, false}, Case{"10.1 m/s", 10.1f, true, true}}) {
    SCOPED_TRACE(c.what);
    CarWorld w;
    w.hit(w.car(), c.speed);
    AICharacterControl& ai = w.ped();
    EXPECT_EQ(ai.fear, c.falls);
    EXPECT_EQ(w.anim().get_bool("padenie"), c.falls);
    if (c.falls) {
      EXPECT_EQ(ai.action_timer, 3);
      EXPECT_TRUE(w.agent().is_stopped());
      EXPECT_EQ(w.agent().speed, 0);
    }
    EXPECT_EQ(ai.dead(), c.dies);
    w.h.frames(1);
    EXPECT_EQ(w.dead(), c.dies);
    if (c.dies) continue;
    // The fall pose lasts 0.2 s; the pedestrian lies until the stop ends 2.9 s after the hit.
    const double pose_off = w.when([&] { return !w.anim().get_bool("padenie"); }, 1);
    if (c.falls) {
      EXPECT_NEAR(pose_off, 0.2, 0.02);
      const double up = w.when([&] { return !w.agent().is_stopped(); }, 5);
      EXPECT_NEAR(up, 2.9, 0.02);
      EXPECT_FLOAT_EQ(w.agent().speed, 5) << "frightened, it runs";
    }
  }
}

TEST(PedestrianHit, OnlyAVehicleWithABodyCounts) {
  struct Case {
    const char* what;
    const char* tag;
    bool body;
  };
  for (const Case c : {Case{"another tag", "Player", true}, Case{"no body", "Vehicle", false}}) {
    SCOPED_TRACE(c.what);
    PedWorld w;
    w.build([&](Scene& s, AICharacterControl&) {
      Object& o = s.create("thing");
      o.set_tag(c.tag);
      o.add<BoxCollider>();
      if (c.body) o.add<Rigidbody>();
    });
    w.hit(*w.find("thing"), 20);
    EXPECT_FALSE(w.ped().fear);
    EXPECT_FALSE(w.ped().dead());
  }
}

TEST(PedestrianHit, ALightHitKillsOnlyInsideTheWeakWindow) {
  struct Case {
    const char* what;
    double second_at;  // seconds after the first hit at 2.1 m/s
    float speed;
    bool dies;
  };
  for (const Case c :
       {Case{"before the window", 0.35, 1.6f, false}, Case{"1 s after", 1.0, 1.6f, true},
        Case{"1.5 m/s in it", 1.0, 1.5f, false}, Case{"near its end", 2.65, 1.6f, true},
        Case{"3 s after", 3.0, 1.6f, false}}) {
    SCOPED_TRACE(c.what);
    CarWorld w;
    w.hit(w.car(), 2.1f);
    w.until(c.second_at);
    w.hit(w.car(), c.speed);
    EXPECT_EQ(w.ped().dead(), c.dies);
  }
  // A second fall before the first window opens has a window of its own (0.7 to 3 s), but the
  // first one's end still closes the flag.
  CarWorld w;
  w.hit(w.car(), 2.1f);
  w.until(0.3);
  w.hit(w.car(), 2.1f);
  ASSERT_FALSE(w.ped().dead());
  w.until(2.68);
  EXPECT_TRUE(w.ped().weakness);
  w.until(2.75);
  EXPECT_FALSE(w.ped().weakness);
}

TEST(PedestrianHit, DeathHandsTheBodyToTheRagdollOnceAndItIsGoneTenSecondsLater) {
  CarWorld w;
  Object& ped = w.ped_object();
  AICharacterControl& ai = w.ped();
  const Ref<Object> hips = w.find("ped_hips");
  const Ref<Object> chest = w.find("ped_chest");
  w.h.random().script_int(1);  // the second death sound
  w.hit(w.car(), 12);
  // The engine already drops a second notice; the behaviour holds even when called again.
  w.hit(w.car(), 30);
  ai.on_collision_enter(Collision{.other = &w.car(),
                                  .collider = w.car().get<Collider>(),
                                  .rigidbody = w.car().get<Rigidbody>(),
                                  .other_velocity = {0, 0, 30}});
  EXPECT_EQ(w.h.audio().clip_names(), std::vector<std::string>{"death_2"});
  EXPECT_TRUE(ped.get<Rigidbody>()->is_kinematic());
  EXPECT_TRUE(ped.get<CapsuleCollider>()->is_trigger());
  EXPECT_FALSE(w.anim().enabled());
  EXPECT_FALSE(ped.get<CharacterMotor>()->enabled());
  for (const Ref<Object>& bone : {hips, chest}) {
    EXPECT_FALSE(bone->get<Rigidbody>()->is_kinematic()) << bone->name();
    EXPECT_TRUE(bone->get<BoxCollider>()->enabled()) << bone->name();
  }
  EXPECT_FALSE(ai.has_routines());

  w.h.frames(1);
  EXPECT_EQ(ped.get<AICharacterControl>(), nullptr);
  EXPECT_EQ(ped.get<NavAgent>(), nullptr);
  const Ref<Object> body = &ped;
  w.until(9.98);
  EXPECT_FALSE(body.gone());
  w.until(10.01);
  EXPECT_TRUE(body.gone());
  EXPECT_TRUE(hips.gone());
  EXPECT_TRUE(chest.gone());
}

TEST(PedestrianHit, ATalkerHitRunsOnFrightenedWhileItsTalkTimeRuns) {
  CarWorld w([](AICharacterControl& ai) {
    ai.talk_mode = true;
    ai.talk_timer = 8;
  });
  w.until(1);
  w.hit(w.car(), 3);
  EXPECT_TRUE(w.ped().fear);
  w.until(3.95);
  EXPECT_FALSE(w.agent().is_stopped());
  EXPECT_FLOAT_EQ(w.agent().speed, 5);
  EXPECT_TRUE(w.ped().talk_mode);
  w.until(7.85);
  EXPECT_FLOAT_EQ(w.agent().speed, 1.35f) << "the talk's end sets the walking speed";
  w.until(7.95);
  EXPECT_FALSE(w.ped().talk_mode);
  // The next stop, a freeze near a car, ends at the frightened speed again.
  w.car_at({0, 0, 2});
  const double frozen = w.when([&] { return w.ped().action_timer > 0; }, 12);
  ASSERT_GT(frozen, 0);
  const double up = w.when([&] { return w.ped().action_timer == 0; }, 13);
  EXPECT_NEAR(up - frozen, 0.2, 0.02);
  EXPECT_FLOAT_EQ(w.agent().speed, 5);
}

// ---- Cars that come close -------------------------------------------------------------

TEST(PedestrianCarsNear, ACalmPedestrianStopsForACarWithinFourMetresAndSometimesGestures) {
  struct Case {
    const char* what;
    float distance;
    int draw;
    bool stops;
    int number;
    const char* gesture;  // or null
  };
  for (const Case c : {Case{"4 m away", 4, 99, false, 0, nullptr},
                       Case{"3.9 m, draw 70", 3.9f, 70, true, 0, nullptr},
                       Case{"3.9 m, draw 71, gesture 1", 3.9f, 71, true, 1, "hello_anim01"},
                       Case{"3.9 m, draw 99, gesture 2", 3.9f, 99, true, 2, "talk_no_anim"},
                       Case{"3.9 m, draw 99, gesture 4", 3.9f, 99, true, 4, "angry2_anim"}}) {
    SCOPED_TRACE(c.what);
    CarWorld w;
    w.car_at({0, 0, c.distance});
    w.h.random().script_int(c.draw);
    if (c.gesture) w.h.random().script_int(c.number);
    w.h.random().script_float(c.gesture ? 4.0f : 0.3f);
    w.until(2.49);
    EXPECT_EQ(w.ped().action_timer, 0);
    w.until(2.51);
    AICharacterControl& ai = w.ped();
    EXPECT_EQ(w.agent().is_stopped(), c.stops);
    EXPECT_EQ(ai.near_car, c.stops);
    if (!c.stops) {
      EXPECT_EQ(ai.action_timer, 0);
      continue;
    }
    EXPECT_EQ(ai.near_auto.get(), &w.car());
    if (c.gesture) {
      EXPECT_TRUE(w.anim().get_bool(c.gesture));
      w.until(2.62);
      EXPECT_FALSE(w.anim().get_bool(c.gesture));
      EXPECT_EQ(w.switched_on(c.gesture), 1);
      EXPECT_NEAR(ai.action_timer, 4 - 0.02, 0.05);
      EXPECT_NEAR(ai.reaction_pause_timer, 10 - 0.02, 0.05);
    } else {
      EXPECT_NEAR(ai.action_timer, 0.3, 0.02);
      EXPECT_EQ(ai.reaction_pause_timer, 0);
    }
  }
}

TEST(PedestrianCarsNear, AfterAGestureTenSecondsPassWithoutAnotherButItStillStops) {
  CarWorld w;
  w.car_at({0, 0, 3});
  for (int v : {99, 1, 99}) w.h.random().script_int(v);  // a greeting at 2.5 s; at 5 s a 99
  for (float v : {3.5f, 0.5f}) w.h.random().script_float(v);
  w.until(5.1);
  EXPECT_EQ(w.switched_on("hello_anim01"), 1);
  // The check at 5 s drew 99 but the pause holds: a short stop only.
  EXPECT_GT(w.ped().reaction_pause_timer, 7);
  EXPECT_LE(w.ped().action_timer, 0.5f);
  EXPECT_TRUE(w.agent().is_stopped());
  int gestures = 0;
  for (const auto name : AICharacterControl::kCarGestures)
    gestures += w.switched_on(std::string(name));
  EXPECT_EQ(gestures, 1);
}

TEST(PedestrianCarsNear, AFrightenedPedestrianChecksEverySecondAndOnlyFreezes) {
  struct Case {
    float distance;
    bool freezes;
  };
  for (const Case c : {Case{2.5f, false}, Case{2.4f, true}, Case{3.5f, false}}) {
    SCOPED_TRACE(c.distance);
    CarWorld w([](AICharacterControl& ai) { ai.fear = true; });
    w.car_at({0, 0, c.distance});
    for (int i = 0; i < 5; ++i) w.h.random().script_int(99);  // would gesture if it could
    w.until(0.99);
    EXPECT_EQ(w.ped().action_timer, 0);
    w.until(1.01);
    EXPECT_EQ(w.agent().is_stopped(), c.freezes);
    EXPECT_EQ(w.ped().action_timer > 0, c.freezes);
    if (c.freezes) {
      EXPECT_NEAR(w.ped().action_timer, 0.3, 0.02);
    }
    EXPECT_FALSE(w.ped().near_car);
    w.until(4);
    int gestures = 0;
    for (const auto name : AICharacterControl::kCarGestures)
      gestures += w.switched_on(std::string(name));
    EXPECT_EQ(gestures, 0);
  }
}

TEST(PedestrianCarsNear, ACarStayingNearAFallenPedestrianCutsItsLyingShort) {
  CarWorld w;
  w.car_at({0, 0, 2});
  w.h.random().script_int(0);  // the calm check at 2.5 s, no gesture
  w.h.random().script_float(0.2f);
  w.hit(w.car(), 5);
  // The wait running at the fall is a calm one: its check at 2.5 s replaces the 3 s stop.
  w.until(2.51);
  EXPECT_NEAR(w.ped().action_timer, 0.2, 0.02);
  const double up = w.when([&] { return !w.agent().is_stopped(); }, 3);
  EXPECT_NEAR(up, 2.6, 0.02);
  // From then on a check comes every second and freezes it for 0.2 s.
  w.until(3.51);
  EXPECT_NEAR(w.ped().action_timer, 0.3, 0.02);
}

TEST(PedestrianCarsNear, TalkersMakeNoCalmReactionButFreezeWhenFrightened) {
  for (bool fear : {false, true}) {
    SCOPED_TRACE(fear);
    CarWorld w([&](AICharacterControl& ai) {
      ai.talk_mode = true;
      ai.talk_timer = 30;
      ai.fear = fear;
    });
    w.car_at({0, 0, 2});
    w.until(3.05);  // past the calm check at 2.5 s and the frightened one at 3 s
    EXPECT_EQ(w.ped().action_timer > 0, fear);
    EXPECT_FALSE(w.ped().near_car);
  }
}

TEST(PedestrianCarsNear, NoCarInTheSceneNoReaction) {
  PedWorld w;
  w.build();
  w.until(6);
  EXPECT_EQ(w.ped().action_timer, 0);
  EXPECT_FALSE(w.ped().near_auto);
  EXPECT_FALSE(w.agent().is_stopped());
}

}  // namespace
}  // namespace dv::test
