// Pedestrians walking: the first frame, what the motor is handed, new destinations from the
// mesh's box (computed once, and not from an empty mesh), the end of a stop, and the search for
// the nearest car.
#include <cmath>

#include "tests/city/ped_world.h"

namespace dv::test {
namespace {

// The first two vertices are the corners of the box, 40 by 2 by 60; the third lies inside and must
// not change it.
const NavTriangulation kMesh{{{-10, 0, -20}, {30, 2, 40}, {0, 1, 0}}, {0, 1, 2}, {0}};

// The fields are set before build runs the first frame, so a zero or false afterwards proves a
// reset and not just a default. `fear` is the exception: it is a setting of the scene and has to
// survive.
TEST(PedestrianWalk, TheFirstFrameTakesItsPartsAndLeavesTheTurningToTheMotor) {
  PedWorld w;
  w.build([](Scene&, AICharacterControl& ai) {
    ai.action_timer = 2;
    ai.weakness = true;
    ai.human_action = true;
    ai.near_car = true;
    ai.fear = true;
  });
  const AICharacterControl& ai = w.ped();
  EXPECT_EQ(ai.agent.get(), &w.agent());
  EXPECT_EQ(ai.character.get(), w.ped_object().get<CharacterMotor>());
  EXPECT_EQ(ai.m_AnimController.get(), &w.anim());
  EXPECT_TRUE(w.agent().update_position);
  EXPECT_FALSE(w.agent().update_rotation);
  EXPECT_EQ(ai.action_timer, 0);
  EXPECT_FALSE(ai.weakness);
  EXPECT_FALSE(ai.human_action);
  EXPECT_FALSE(ai.near_car);
  EXPECT_TRUE(ai.fear) << "a pedestrian set frightened starts frightened";
  EXPECT_TRUE(ai.has_routines());
  EXPECT_FALSE(w.agent().is_stopped());
  // add_pedestrian sets no speed, so a default NavAgent has the value to expect. The walking and
  // running speeds, 1.35 and 5, come in only when a stop ends.
  EXPECT_FLOAT_EQ(w.agent().speed, NavAgent{}.speed) << "the scene's speed until the first stop";
}

TEST(PedestrianWalk, TheMotorGetsHalfTheDesiredVelocityUntilTheStoppingDistance) {
  struct Case {
    const char* what;
    bool pending, disabled;
    float remaining;
    Vec3 desired, handed;
  };
  // A value the motor would not be handed in these cases, so that "nothing was handed over" can be
  // told from "a zero velocity was handed over".
  const Vec3 untouched{9, 9, 9};
  for (const Case c : {Case{"walking", false, false, 5, {2, 0, 1}, {1, 0, 0.5f}},
                       Case{"at the stopping distance", false, false, 0.5f, {2, 0, 1}, {}},
                       Case{"just beyond it", false, false, 0.51f, {1, 0, 0}, {0.5f, 0, 0}},
                       Case{"path pending", true, false, 5, {2, 0, 1}, untouched},
                       Case{"agent switched off", false, true, 5, {2, 0, 1}, untouched}}) {
    SCOPED_TRACE(c.what);
    PedWorld w;
    w.build();
    auto& motor = *w.ped_object().get<CharacterMotor>();
    motor.desired_velocity = untouched;
    w.agent().set_enabled(!c.disabled);
    // Set after build, whose first frame has already run, so the next frame is the one that reads
    // this state. The stopping distance is 0.5: at 0.5 the motor gets zero, at 0.51 it gets half
    // of {1, 0, 0}.
    w.agent_state(c.pending, c.remaining, c.desired);
    w.h.frames(1);
    EXPECT_EQ(motor.desired_velocity, c.handed);
    EXPECT_FALSE(motor.jump);
    EXPECT_FALSE(motor.crouch);
  }
}

TEST(PedestrianWalk, ANewDestinationComesFromTheMeshBoxOnceTheAgentAlmostStops) {
  PedWorld w;
  w.nav.mesh = kMesh;
  // Scripted before build, because the first frame already draws a destination. The three values
  // are taken as x, y and z.
  for (float v : {5.0f, 1.0f, 7.0f}) w.h.random().script_float(v);
  w.build();
  AICharacterControl& ai = w.ped();
  EXPECT_EQ(ai.minBoundsPoint, (Vec3{-10, 0, -20}));
  EXPECT_EQ(ai.maxBoundsPoint, (Vec3{30, 2, 40}));
  // The root of 1600 + 4 + 3600 is about 72.14, so the sample below searches within about 0.72 m
  // of the drawn point.
  const float diagonal = std::sqrt(40.0f * 40 + 2 * 2 + 60 * 60);
  EXPECT_FLOAT_EQ(ai.boundsSize, diagonal);
  EXPECT_EQ(w.agent().destination(), (Vec3{5, 1, 7}));
  ASSERT_EQ(w.nav.radii.size(), 1u);
  EXPECT_FLOAT_EQ(w.nav.radii[0], diagonal / 100);
  EXPECT_EQ(w.nav.masks[0], 1u) << "the first area only";

  // Still walking at 0.1 m/s: no new destination.
  w.agent_state(false, 3, {0.1f, 0, 0});
  w.h.frames(3);
  EXPECT_EQ(w.nav.radii.size(), 1u);
  EXPECT_EQ(w.agent().destination(), (Vec3{5, 1, 7}));

  // Below it a new one is drawn; the box is not computed again, even from a grown mesh.
  w.nav.mesh.vertices.push_back({100, 50, 100});
  // The first and last values lie outside the first box and are held to its edges, 30 and -20. Had
  // the box been computed again with the new vertex, x would have come out as 100.
  for (float v : {100.0f, 2.0f, -100.0f}) w.h.random().script_float(v);
  w.agent_state(false, 3, {0.099f, 0, 0});
  w.h.frames(1);
  EXPECT_EQ(ai.maxBoundsPoint, (Vec3{30, 2, 40}));
  EXPECT_FLOAT_EQ(ai.boundsSize, diagonal);
  EXPECT_EQ(w.agent().destination(), (Vec3{30, 2, -20})) << "drawn within the first box";
  // agent_state cleared the flag just before the frame, so a pending path can only come from the
  // new destination.
  EXPECT_TRUE(w.agent().path_pending());
}

TEST(PedestrianWalk, PedestriansSharingTheSceneComputeTheSameBoxEach) {
  PedWorld w;
  w.nav.mesh = kMesh;
  w.build([](Scene& s, AICharacterControl&) { PedWorld::add_pedestrian(s, "ped2", {4, 0, 0}); });
  const AICharacterControl& a = w.ped();
  const AICharacterControl& b = w.ped("ped2");
  EXPECT_NE(&a, &b);
  EXPECT_EQ(a.minBoundsPoint, b.minBoundsPoint);
  EXPECT_EQ(a.maxBoundsPoint, b.maxBoundsPoint);
  EXPECT_EQ(a.boundsSize, b.boundsSize);
  EXPECT_GT(b.boundsSize, 0);
  // One sample for each pedestrian in the first frame.
  EXPECT_EQ(w.nav.radii.size(), 2u);
}

TEST(PedestrianWalk, NoMeshOrNoPointFoundGivesNoDestinationAndItTriesAgain) {
  // An empty mesh has no box: nothing is drawn from infinities, and the box waits for a mesh.
  {
    PedWorld w;
    w.build();
    w.h.frames(5);
    const AICharacterControl& ai = w.ped();
    // A size below zero marks a box that has not been computed yet, which is why a mesh that turns
    // up later is still picked up.
    EXPECT_LT(ai.boundsSize, 0);
    EXPECT_TRUE(w.nav.radii.empty());
    EXPECT_FALSE(w.agent().path_pending());
    EXPECT_EQ(w.agent().destination(), Vec3{});
    w.nav.mesh = kMesh;
    w.h.frames(1);
    EXPECT_TRUE(std::isfinite(ai.boundsSize));
    EXPECT_GT(ai.boundsSize, 0);
    EXPECT_TRUE(w.agent().path_pending());
    // This draw is not scripted, so only its range can be checked.
    const Vec3 d = w.agent().destination();
    EXPECT_TRUE(d.x >= -10 && d.x <= 30 && d.z >= -20 && d.z <= 40);
  }
  // A sample that finds nothing leaves the pedestrian where it is; the next frame draws again.
  {
    PedWorld w;
    w.nav.mesh = kMesh;
    w.nav.find_nothing = true;
    w.build();
    w.h.frames(2);
    // One sample from the frame inside build and two from the frames here.
    EXPECT_EQ(w.nav.radii.size(), 3u) << "once a frame";
    EXPECT_FALSE(w.agent().path_pending());
    w.nav.find_nothing = false;
    w.h.frames(1);
    EXPECT_EQ(w.nav.radii.size(), 4u);
    EXPECT_TRUE(w.agent().path_pending());
  }
}

TEST(PedestrianWalk, ANewDestinationDuringAStopDoesNotEndIt) {
  PedWorld w;
  w.nav.mesh = kMesh;
  w.build();
  AICharacterControl& ai = w.ped();
  // Set after build, since the first frame sets the timer back to 0.
  ai.action_timer = 1;
  w.agent().stop();
  // A desired velocity of zero is below the 0.1 m/s limit, so the next frame draws a destination
  // although the pedestrian is standing on purpose.
  w.agent_state(false, 0, {});
  w.h.frames(1);
  EXPECT_EQ(w.nav.radii.size(), 2u) << "re-drawn while stopped";
  EXPECT_TRUE(w.agent().is_stopped());
  const double ended = w.when([&] { return !w.agent().is_stopped(); }, 2);
  // The timer runs from 1 down to 0.1, counted from the first frame and so including the frame
  // above.
  EXPECT_NEAR(ended, 0.9, 0.02);
}

TEST(PedestrianWalk, AStopEndsAtATenthOfASecondAndWalksOnAtItsSpeed) {
  struct Case {
    bool fear;
    float speed;
  };
  for (const Case c : {Case{false, 1.35f}, Case{true, 5}}) {
    SCOPED_TRACE(c.fear);
    PedWorld w;
    Object* car = nullptr;
    w.build([&](Scene& s, AICharacterControl&) { car = &PedWorld::add_car(s, "car", {20, 0, 0}); });
    AICharacterControl& ai = w.ped();
    ai.fear = c.fear;
    // The stop is put together by hand after the first frame, which would have cleared the timer
    // and the flags. It ends when 0.5 has run down to 0.1, that is after 0.4 s.
    ai.action_timer = 0.5f;
    ai.near_car = true;
    ai.near_auto = car;
    ai.human_action = true;
    w.agent().stop();
    w.agent().speed = 0;
    Object& phone = w.h.scene().instantiate(*w.find("phone_pref"));
    ai.this_my_phone = &phone;
    // A Ref can still be asked whether its object is gone after the phone is destroyed; the plain
    // reference must not be used by then.
    const Ref<Object> phone_ref = &phone;
    w.anim().set_bool("phone_look", true);

    // At a tenth of a second the timer is set straight to 0, so this catches the very frame in
    // which the stop ends.
    const double ended = w.when([&] { return ai.action_timer == 0; }, 1);
    EXPECT_NEAR(ended, 0.4, 0.02);
    EXPECT_FALSE(w.agent().is_stopped());
    EXPECT_FLOAT_EQ(w.agent().speed, c.speed);
    EXPECT_FALSE(w.anim().get_bool("phone_look"));
    EXPECT_FALSE(ai.this_my_phone);
    EXPECT_TRUE(phone_ref.gone());
    EXPECT_FALSE(ai.near_car);
    EXPECT_FALSE(ai.human_action);
  }
}

TEST(PedestrianWalk, WhileStoppedNearACarItFacesItLevelUnlessTheCarIsGoing) {
  PedWorld w;
  Object* car = nullptr;
  // The car stands 5 m higher than the pedestrian, so a turn straight at it would tilt the body
  // upwards; the forward vector has to stay level along x.
  w.build([&](Scene& s, AICharacterControl&) { car = &PedWorld::add_car(s, "car", {10, 5, 0}); });
  AICharacterControl& ai = w.ped();
  ai.action_timer = 2;
  ai.near_car = true;
  ai.near_auto = car;
  w.h.frames(1);
  const Vec3 f = w.ped_object().forward();
  EXPECT_NEAR(f.x, 1, 1e-4);
  EXPECT_NEAR(f.y, 0, 1e-4);

  // Turned back to face along z, so that any further turn towards the car at +x would show.
  w.ped_object().set_rotation(Quat::identity());
  car->destroy();
  w.h.frames(1);  // marked, then removed at the frame's end
  w.h.frames(1);
  EXPECT_NEAR(w.ped_object().forward().z, 1, 1e-4);
  EXPECT_FALSE(ai.near_auto);
}

// car_a and car_b are both 3 m away and the one created first wins. The closer ones do not count:
// car_parked at 1 m is inactive, car_going at 2 m is being destroyed.
TEST(PedestrianWalk, TheNearestCarIsTheFirstOfTheNearestStillInTheScene) {
  PedWorld w;
  w.build([](Scene& s, AICharacterControl&) {
    PedWorld::add_car(s, "car_far", {5, 0, 0});
    PedWorld::add_car(s, "car_a", {0, 0, 3});
    PedWorld::add_car(s, "car_b", {-3, 0, 0});
    PedWorld::add_car(s, "car_parked", {1, 0, 0}).set_active(false);
    PedWorld::add_car(s, "car_going", {0, 0, 2});
  });
  AICharacterControl& ai = w.ped();
  // No frame runs before the search, so this car is only marked for removal and the search itself
  // has to pass over it.
  w.find("car_going")->destroy();
  EXPECT_EQ(ai.findNearObject("Vehicle"), w.find("car_a"));
  EXPECT_EQ(ai.near_auto.get(), w.find("car_a"));

  EXPECT_EQ(ai.findNearObject("Nothing"), nullptr);
  EXPECT_EQ(ai.near_auto.get(), w.find("car_a")) << "kept when nothing bears the tag";

  w.find("car_a")->destroy();
  // With car_a marked too, car_b at 3 m comes before car_far at 5 m.
  EXPECT_EQ(ai.findNearObject("Vehicle"), w.find("car_b"));
}

}  // namespace
}  // namespace dv::test
