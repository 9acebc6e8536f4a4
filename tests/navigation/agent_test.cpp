// Agents on the fixture mesh: paths, their pending state, stopping, and the crowd.
#include <cmath>

#include "platform/audio.h"
#include "tests/navigation/nav_world.h"

namespace dv::test {
namespace {

bool in_wall(Vec3 p) { return std::fabs(p.x) < 0.5f && std::fabs(p.z) < 10; }
float flat_speed(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }
constexpr float kStep = 0.02f;  // seconds of one physics step

// Steps until the agent has arrived (no path, nothing pending) or the time is up.
int walk(NavWorld& w, NavAgent& a, int max_steps, const std::function<void()>& each = {}) {
  int n = 0;
  for (; n < max_steps; ++n) {
    w.step();
    if (each) each();
    if (!a.path_pending() && !a.has_path()) break;
  }
  return n;
}

TEST(NavAgents, WalkAroundTheWallWithTheDistanceLeftFalling) {
  NavWorld w(fresh_dir("around"), {.island = true});
  w.load();
  NavAgent& a = w.agent("walker", {-8, 0, 0});
  a.speed = 3;
  ASSERT_TRUE(a.set_destination({8, 0, 0}));
  EXPECT_TRUE(a.path_pending());
  w.step();
  EXPECT_TRUE(a.path_pending()) << "searched on the worker, taken in at the next frame";
  w.step();
  ASSERT_FALSE(a.path_pending());
  ASSERT_TRUE(a.has_path());
  // The straight line is 16 m; round either end of the wall it is more than 25.
  EXPECT_GT(a.remaining_distance(), 24);
  EXPECT_GT(flat_speed(a.desired_velocity()), 0.5f);

  float last = a.remaining_distance();
  int rises = 0;
  bool crossed_wall = false;
  walk(w, a, 50 * 30, [&] {
    crossed_wall |= in_wall(a.object().position());
    if (a.has_path()) {
      rises += a.remaining_distance() > last + 0.05f;
      last = a.remaining_distance();
    }
  });
  EXPECT_FALSE(crossed_wall);
  EXPECT_LE(rises, 2) << "the distance left falls as the agent walks";
  EXPECT_LT(distance(a.object().position(), {8, 0, 0}), 0.5f);
  EXPECT_LT(flat_speed(a.desired_velocity()), 0.1f) << "an agent that has arrived wants to stay";
  EXPECT_TRUE(w.nav().destination_reachable(a, {-8, 0, 0}));
  EXPECT_FALSE(w.nav().destination_reachable(a, {0, 0, -32})) << "the island";
  EXPECT_FALSE(w.nav().destination_reachable(a, {0, 0, -26})) << "off the mesh";
}

TEST(NavAgents, StoppingDistanceEndsTheWalkEarly) {
  NavWorld w(fresh_dir("stopping"));
  w.load();
  NavAgent& a = w.agent("walker", {-15, 0, 15});
  a.stopping_distance = 3;
  ASSERT_TRUE(a.set_destination({5, 0, 15}));
  walk(w, a, 50 * 20);
  const float d = distance(a.object().position(), {5, 0, 15});
  EXPECT_GT(d, 2);
  EXPECT_LT(d, 4);
}

// Searched on the worker, a step's paths reach their agents at the next frame; searched in the
// step (as without threads), at once. Either way the same paths.
TEST(NavAgents, RequestsBeyondTheStepsShareWaitPendingForTheirTurn) {
  std::vector<float> lengths[2];
  for (const bool worker : {true, false}) {
    SCOPED_TRACE(worker);
    NavigationSettings s = NavWorld::in_frame();
    s.requests_per_step = 2;
    s.search_on_worker = worker;
    NavWorld w(fresh_dir(worker ? "turns_worker" : "turns"), {}, s);
    w.load();
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 5; ++i)
      agents.push_back(&w.agent(std::to_string(i), {-15, 0, -15 + 2.0f * i}));
    for (NavAgent* a : agents) ASSERT_TRUE(a->set_destination({15, 0, 15}));
    auto pending = [&] {
      int n = 0;
      for (NavAgent* a : agents) n += a->path_pending();
      return n;
    };
    EXPECT_EQ(pending(), 5);
    if (worker) {
      w.step();
      EXPECT_EQ(pending(), 5);
    }
    w.step();
    EXPECT_EQ(pending(), 3);
    w.step();
    EXPECT_EQ(pending(), 1);
    w.step();
    EXPECT_EQ(pending(), 0);
    for (NavAgent* a : agents) EXPECT_TRUE(a->has_path());
    if (!worker) w.step();  // as long as the other walked
    for (NavAgent* a : agents) lengths[worker].push_back(a->remaining_distance());
  }
  // The same paths; the agents' nudges of each other differ by a few centimetres.
  ASSERT_EQ(lengths[0].size(), lengths[1].size());
  for (std::size_t i = 0; i < lengths[0].size(); ++i)
    EXPECT_NEAR(lengths[0][i], lengths[1][i], 0.05f) << i;
}

// A destination changed while the search for the last is on the worker: the older path is
// dropped when it comes, and the agent walks to the newer.
TEST(NavAgents, APathThatComesAfterANewDestinationIsDropped) {
  NavWorld w(fresh_dir("newer"));
  w.load();
  NavAgent& a = w.agent("walker", {-15, 0, -15});
  a.speed = 4;
  ASSERT_TRUE(a.set_destination({15, 0, -15}));
  w.step();
  ASSERT_TRUE(a.set_destination({-15, 0, 15}));
  const Vec3 at = a.object().position();
  w.step();
  EXPECT_TRUE(a.path_pending());
  EXPECT_EQ(a.object().position().x, at.x) << "the older path is not walked";
  walk(w, a, 50 * 20);
  EXPECT_LT(distance(a.object().position(), {-15, 0, 15}), 0.5f);
}

TEST(NavAgents, AgentsReadPendingWhileTheMeshIsBuiltInTheBackground) {
  NavigationSettings s = NavWorld::in_frame();
  s.build_in_frame = false;
  NavWorld w(fresh_dir("background"), {}, s);
  w.rt().load_scene_now(0);
  NavAgent& a = w.agent("walker", {-8, 0, 12});
  w.step();  // the first frame starts the build
  EXPECT_EQ(w.nav().state(), RecastNavigation::MeshState::waiting);
  EXPECT_TRUE(a.path_pending());
  EXPECT_FALSE(a.set_destination({8, 0, 12})) << "no floor is known yet";
  w.nav().wait_until_ready();
  EXPECT_EQ(w.nav().state(), RecastNavigation::MeshState::ready);
  w.step();
  EXPECT_FALSE(a.path_pending());
  ASSERT_TRUE(a.set_destination({8, 0, 12}));
  w.step(2);
  EXPECT_TRUE(a.has_path());
}

TEST(NavAgents, OnTheFixedClockTheFirstQueryWaitsForTheBackgroundBuild) {
  NavigationSettings s = NavWorld::in_frame();
  s.build_in_frame = false;
  s.wait_when_asked = true;
  NavWorld w(fresh_dir("wait"), {}, s);
  w.rt().load_scene_now(0);
  w.step();
  NavAgent& a = w.agent("walker", {-8, 0, 12});
  ASSERT_TRUE(a.set_destination({8, 0, 12}));
  EXPECT_EQ(w.nav().state(), RecastNavigation::MeshState::ready);
  w.step(2);
  EXPECT_FALSE(a.path_pending());
  EXPECT_TRUE(a.has_path());
}

TEST(NavAgents, WithoutThreadsTheMeshIsBuiltATileAFrameAndIsTheSameMesh) {
  std::size_t in_frame_vertices;
  {
    NavWorld w(fresh_dir("threads_in_frame"));
    w.load();
    in_frame_vertices = w.nav().triangulation().vertices.size();
  }
  NavigationSettings s = NavWorld::in_frame();
  s.build_in_frame = false;
  s.threads = false;
  s.slice_seconds = 0;  // one tile a slice
  NavWorld w(fresh_dir("no_threads"), {}, s);
  w.rt().load_scene_now(0);
  NavAgent& a = w.agent("walker", {-8, 0, 12});
  int frames = 0;
  for (; frames < 100 && w.nav().state() != RecastNavigation::MeshState::ready; ++frames) {
    w.step();
    if (w.nav().state() != RecastNavigation::MeshState::ready) EXPECT_TRUE(a.path_pending());
  }
  EXPECT_GT(frames, 4) << "the tiles are built over several frames";
  ASSERT_EQ(w.nav().state(), RecastNavigation::MeshState::ready);
  EXPECT_EQ(w.nav().origin(), RecastNavigation::Origin::built);
  EXPECT_EQ(w.nav().triangulation().vertices.size(), in_frame_vertices);
  EXPECT_TRUE(std::filesystem::exists(w.nav().kept_file()));
  w.step();
  ASSERT_TRUE(a.set_destination({8, 0, 12}));
  w.step();
  EXPECT_TRUE(a.has_path());

  // On the fixed clock the first query builds what is left at once, on this thread.
  s.wait_when_asked = true;
  NavWorld waits(fresh_dir("no_threads_wait"), {}, s);
  waits.rt().load_scene_now(0);
  waits.step(2);
  NavAgent& b = waits.agent("walker", {-8, 0, 12});
  ASSERT_TRUE(b.set_destination({8, 0, 12}));
  EXPECT_EQ(waits.nav().state(), RecastNavigation::MeshState::ready);
  EXPECT_EQ(waits.nav().triangulation().vertices.size(), in_frame_vertices);

  // A scene left halfway through the build drops its tiles (the sanitizer build sees a leak) and
  // the next load builds anew.
  s.wait_when_asked = false;
  NavWorld left(fresh_dir("no_threads_left"), {}, s);
  left.rt().load_scene_now(0);
  left.step(3);
  EXPECT_EQ(left.nav().state(), RecastNavigation::MeshState::waiting);
  left.rt().load_scene_now(0);
  for (int i = 0; i < 100 && left.nav().state() != RecastNavigation::MeshState::ready; ++i) left.step();
  EXPECT_EQ(left.nav().triangulation().vertices.size(), in_frame_vertices);
}

TEST(NavAgents, StopHoldsTheAgentThroughANewDestinationAndResumeWalksOnToIt) {
  NavWorld w(fresh_dir("stop"));
  w.load();
  NavAgent& a = w.agent("walker", {-15, 0, 15});
  a.speed = 2;
  ASSERT_TRUE(a.set_destination({15, 0, 15}));
  w.step(50);
  a.stop();
  w.step();
  EXPECT_EQ(flat_speed(a.desired_velocity()), 0);
  w.step(50);  // time to slow down
  const Vec3 held = a.object().position();
  w.step(50);
  EXPECT_LT(distance(a.object().position(), held), 0.05f);
  EXPECT_TRUE(a.has_path());
  // A new destination does not end the stop.
  ASSERT_TRUE(a.set_destination({15, 0, 14}));
  w.step(50);
  EXPECT_TRUE(a.is_stopped());
  EXPECT_LT(distance(a.object().position(), held), 0.05f);
  a.resume();
  w.step(25);
  EXPECT_GT(flat_speed(a.desired_velocity()), 1);
  walk(w, a, 50 * 20);
  EXPECT_LT(distance(a.object().position(), {15, 0, 14}), 0.5f);
}

TEST(NavAgents, TwoAgentsHeadOnPassWithoutTouching) {
  NavWorld w(fresh_dir("avoid"));
  w.load();
  NavAgent& a = w.agent("a", {-8, 0, 15});
  NavAgent& b = w.agent("b", {8, 0, 15});
  ASSERT_TRUE(a.set_destination({8, 0, 15}));
  ASSERT_TRUE(b.set_destination({-8, 0, 15}));
  float closest = 1e9f;
  for (int i = 0; i < 50 * 20; ++i) {
    w.step();
    closest = std::min(closest, distance(a.object().position(), b.object().position()));
  }
  EXPECT_GT(closest, (a.radius + b.radius) * 0.9f);
  EXPECT_LT(distance(a.object().position(), {8, 0, 15}), 0.5f);
  EXPECT_LT(distance(b.object().position(), {-8, 0, 15}), 0.5f);
}

TEST(NavAgents, WhatTheAgentMovesFollowsItsSwitches) {
  NavWorld w(fresh_dir("follow"));
  w.load();
  NavAgent& turner = w.agent("turner", {-15, 0, 12});
  NavAgent& pushed = w.agent("pushed", {-15, 0, 16});
  turner.speed = pushed.speed = 2;
  pushed.update_position = false;  // moved by something else, a motor say
  pushed.update_rotation = false;
  ASSERT_TRUE(turner.set_destination({15, 0, 12}));
  ASSERT_TRUE(pushed.set_destination({15, 0, 16}));
  w.step(50);
  EXPECT_GT(turner.object().position().x, -14);
  EXPECT_NEAR(turner.object().heading(), 90, 10) << "facing +x, the way it walks";
  EXPECT_EQ(pushed.object().position().x, -15) << "its body is left where it is";
  EXPECT_GT(pushed.desired_velocity().x, 1);
  // When the body is carried on, the agent's walk goes on from there.
  pushed.object().set_position({10, 0, 16});
  w.step();
  EXPECT_LT(pushed.remaining_distance(), 6);

  turner.set_enabled(false);
  const Vec3 at = turner.object().position();
  w.step(20);
  EXPECT_EQ(turner.object().position().x, at.x) << "a disabled agent does not move";
}

// Out of the listener's sight an agent goes through the crowd every fourth step, four steps'
// worth at a time (farther off, every eighth), yet walks as far; one that comes near is
// stepped every step again.
TEST(NavAgents, AFarAgentIsSteppedAtItsOwnTurnAndWalksAsFar) {
  for (const int every : {4, 8}) {
    SCOPED_TRACE(every);
    NavigationSettings s = NavWorld::in_frame();
    s.far_distance = 12;
    s.far_every = 4;
    s.farther_distance = every == 8 ? 20 : 120;
    s.farther_every = 8;
    NavWorld w(fresh_dir("far" + std::to_string(every)), {}, s);
    w.load();
    Object& ear = w.rt().scene().create("listener");
    ear.set_position({-15, 0, -15});
    ear.add<AudioListener>();
    NavAgent& near = w.agent("near", {-15, 0, -12});
    NavAgent& far = w.agent("far", {-15, 0, 12});
    for (NavAgent* a : {&near, &far}) {
      a->speed = 2;
      a->update_position = false;  // moved by the test, as a motor would
      a->update_rotation = false;
    }
    ASSERT_TRUE(near.set_destination({15, 0, -12}));
    ASSERT_TRUE(far.set_destination({15, 0, 12}));
    int near_changes = 0, far_changes = 0;
    float near_left = 0, far_left = 0;
    const int steps = 50 * 6;
    for (int i = 0; i < steps; ++i) {
      w.step();
      near_changes += near.remaining_distance() != near_left;
      far_changes += far.remaining_distance() != far_left;
      near_left = near.remaining_distance();
      far_left = far.remaining_distance();
      for (NavAgent* a : {&near, &far})
        a->object().set_position(a->object().position() + a->desired_velocity() * kStep);
    }
    EXPECT_GT(near_changes, steps * 3 / 4);
    EXPECT_LE(far_changes, steps / every + 1);
    EXPECT_GT(far_changes, steps / (2 * every));
    EXPECT_NEAR(far.object().position().x, near.object().position().x, 0.5f)
        << "as far in the same time";
    EXPECT_GT(far.object().position().x, -5);

    // The listener comes over: the far one is near now.
    ear.set_position(far.object().position());
    far_changes = 0;
    for (int i = 0; i < 40; ++i) {
      w.step();
      far_changes += far.remaining_distance() != far_left;
      far_left = far.remaining_distance();
      far.object().set_position(far.object().position() + far.desired_velocity() * kStep);
    }
    EXPECT_GT(far_changes, 30);
  }
}

// A body that physics moves (a walker's motor holds it on the real ground, which the mesh's
// voxels put up to a cell higher) keeps its own height and goes at the walk's velocity, so its
// feet keep up; one far off the mesh's height is put on the mesh.
TEST(NavAgents, ACarriedBodyOfItsOwnKeepsItsHeightAndTakesTheWalksVelocity) {
  NavWorld w(fresh_dir("carry"));
  w.load();
  NavAgent& walker = w.agent("walker", {-15, 0.07f, 12});
  NavAgent& fallen = w.agent("fallen", {-15, 3, 16});
  auto& body = walker.object().add<Rigidbody>();
  fallen.object().add<Rigidbody>();
  walker.speed = fallen.speed = 2;
  ASSERT_TRUE(walker.set_destination({15, 0, 12}));
  ASSERT_TRUE(fallen.set_destination({15, 0, 16}));
  w.step(50);
  EXPECT_GT(walker.object().position().x, -14);
  EXPECT_EQ(walker.object().position().y, 0.07f);
  EXPECT_NEAR(body.velocity().x, walker.velocity().x, 1e-4f);
  EXPECT_GT(body.velocity().x, 1);
  EXPECT_NEAR(fallen.object().position().y, 0, 0.25f) << "on the floor";
}

// A path of more polygons than an agent's corridor holds is walked in stretches to its end.
TEST(NavAgents, APathLongerThanTheCorridorIsWalkedToTheEnd) {
  NavWorld w(fresh_dir("long"), {.wall = false, .road = false, .strips = 320});
  w.load();
  NavAgent& a = w.agent("walker", {15, 0, 0});
  a.speed = 8;
  a.acceleration = 40;
  const Vec3 end{20 + 320 - 0.5f, 0, 0};
  ASSERT_TRUE(a.set_destination(end));
  w.step(50 * 60);
  EXPECT_LT(std::hypot(a.object().position().x - end.x, a.object().position().z), 0.5f);
}

// A parked car across a walker's way: the walker steers round its footprint, its body never
// pressing on the car, which stays where it was however it stands.
TEST(NavAgents, AWalkerGoesRoundAParkedCarThatStaysPut) {
  for (const float yaw : {0.0f, 45.0f, 90.0f}) {
    SCOPED_TRACE(yaw);
    NavWorld w(fresh_dir("car"), {.wall = false, .physics = true});
    w.load();
    Object& car = w.rt().scene().create("car");
    car.set_position({-5, 0, 15});
    car.set_euler_angles({0, yaw, 0});
    car.add<Rigidbody>().mass = 1200;
    auto& shell = car.add<BoxCollider>();
    shell.center = {0, 0.7f, 0};
    shell.size = {1.8f, 1.2f, 4.4f};
    car.add<NavObstacle>().size = {1.9f, 1.2f, 4.5f};
    NavAgent& a = w.agent("walker", {-15, 0, 15});
    auto& body = a.object().add<Rigidbody>();
    body.mass = 70;
    body.freeze_rotation = true;
    auto& capsule = a.object().add<CapsuleCollider>();
    capsule.center = {0, 0.9f, 0};
    capsule.radius = 0.3f;
    capsule.height = 1.8f;
    const Vec3 end{5, 0, 15};
    w.step(25);  // the car settles on its wheels' place
    const Vec3 parked = car.position();
    ASSERT_TRUE(a.set_destination(end));
    bool inside = false;
    walk(w, a, 50 * 30, [&] {
      const Vec3 local = car.rotation().inverse() * (a.object().position() - parked);
      inside |= std::fabs(local.x) < 0.9f + 0.2f && std::fabs(local.z) < 2.2f + 0.2f;
    });
    EXPECT_FALSE(inside) << "the walker came up against the car";
    EXPECT_LT(std::hypot(a.object().position().x - end.x, a.object().position().z - end.z), 0.5f);
    EXPECT_LT(distance(car.position(), parked), 0.02f);
    EXPECT_NEAR(std::remainder(car.heading() - yaw, 360.0f), 0, 0.5f);
  }
}

TEST(NavAgents, AWarpPutsTheAgentThereWithNoWalkLeft) {
  NavWorld w(fresh_dir("warp"));
  w.load();
  NavAgent& a = w.agent("walker", {-15, 0, 15});
  ASSERT_TRUE(a.set_destination({15, 0, 15}));
  w.step(10);
  a.warp({5, 0, -15});
  w.step(10);
  const Vec3 at = a.object().position();
  EXPECT_LT(std::hypot(at.x - 5, at.z + 15), 0.1f);
  EXPECT_NEAR(at.y, 0, 0.25f) << "on the floor";
  EXPECT_FALSE(a.has_path());
  EXPECT_FALSE(a.path_pending());
}

}  // namespace
}  // namespace dv::test
