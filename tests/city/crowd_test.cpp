// The crowd keeper: the dead replaced once their body is gone, pairs formed again, and the
// walkers a finished talk adds taken out, all out of the camera's sight and far from it.
#include <cmath>

#include "game/city/ai_characters_talk.h"
#include "game/city/crowd_keeper.h"
#include "platform/render.h"
#include "tests/city/ped_world.h"

namespace dv::test {
namespace {

constexpr int kLayer = 14;

// A flat square of walkable mesh 400 m wide with the camera at its middle looking along +z,
// two walkers in its view, one talking pair's spawner 100 m behind it, and the keeper.
// Rays that go right of the camera (x > 0) meet `wall` (a still object, or a car when `by_car`).
struct SightPhysics : NullPhysics {
  Ref<Object> wall;
  bool raycast(Vec3, Vec3 direction, float max_distance, RaycastHit* hit, std::uint32_t,
               bool) override {
    if (!(direction.x > 0) || !wall) return false;
    hit->object = wall;
    hit->distance = max_distance / 2;
    return true;
  }
};

struct CrowdWorld : PedWorld {
  SightPhysics physics;
  CrowdKeeper* keeper = nullptr;

  explicit CrowdWorld(int talk_seconds) {
    h.rt.use({.physics = &physics});
    nav.mesh.vertices = {{-200, 0, -200}, {200, 0, -200}, {200, 0, 200}, {-200, 0, 200}};
    nav.mesh.indices = {0, 1, 2, 0, 2, 3};
    nav.mesh.areas = {0, 0};
    // The pair's two template picks and its talk time.
    for (int v : {0, 0, talk_seconds}) h.random().script_int(v);
    h.build([&](Scene& s) {
      add_prop_templates(s);
      Object& cam = s.create("Main Camera");
      cam.set_tag("MainCamera");
      auto& camera = cam.add<Camera>();
      camera.field_of_view = 60;
      camera.layer_cull_distances[kLayer] = 150;
      Object& templates = s.create("templates");
      AICharacterControl& tmpl = add_pedestrian(s, "look", {0, -100, 0});
      tmpl.object().set_parent(&templates, false);
      tmpl.object().set_active(false);
      Object& group = s.create("pedestrians");
      for (auto [name, at] : {std::pair{"w1", Vec3{0, 0, 10}}, std::pair{"w2", Vec3{5, 0, 20}}})
        add_pedestrian(s, name, at).object().set_parent(&group, true);
      const auto pair = [&](const std::string& name) -> Object& {
        Object& spot = s.create(name);
        auto& talk = spot.add<AICharacters_talk>();
        talk.humansTemplates = {&tmpl.object()};
        for (int k = 0; k < 2; ++k) {
          Object& at = s.create(name + (k ? "_2" : "_1"), &spot);
          at.set_local_position({k ? 0.6f : -0.6f, 0, 0});
          (k ? talk.AI_2_point : talk.AI_1_point) = &at;
        }
        return spot;
      };
      pair("pair").set_position({0, 0, -100});
      Object& pair_template = pair("pair_template");
      pair_template.set_parent(&templates, false);
      pair_template.set_active(false);
      keeper = &s.create("crowd_keeper").add<CrowdKeeper>();
      keeper->humansTemplates = {&tmpl.object()};
      keeper->pair_template = &pair_template;
      keeper->walkers_group = &group;
      keeper->target_walkers = 2;
      keeper->target_pairs = 1;
      keeper->people_layer = kLayer;
      PedWorld::add_car(s, "car", {0, 0, 30});
      s.create("wall");
    });
    h.frames(1);
    start = h.rt.time();
  }

  int people() {
    int n = 0;
    for (Object* o : h.scene().find_all_with_tag("Human"))
      n += o->active_in_hierarchy() && !o->in_removal();
    return n;
  }
  std::vector<Object*> made(const std::string& prefix) {
    std::vector<Object*> out;
    for (Object* o : h.scene().find_all_with_tag("Human"))
      if (o->active_in_hierarchy() && o->name().rfind(prefix, 0) == 0) out.push_back(o);
    return out;
  }
  // Out of a 60-degree view along +z from the origin (with room for the widest screen), or
  // beyond the people's 150 m, and at least 60 m away.
  static void expect_unseen(Vec3 p) {
    const float d = Vec3{p.x, 0, p.z}.length();
    EXPECT_GE(d, 60) << p.x << " " << p.z;
    const float angle = std::acos(std::clamp(p.z / d, -1.0f, 1.0f)) * 180 / 3.14159265f;
    EXPECT_TRUE(d > 150 || angle > 55) << p.x << " " << p.z << " at " << angle << " degrees";
  }
};

TEST(CrowdKeeper, TheDeadAreReplacedOnceTheirBodyIsGoneOutOfSightAndFar) {
  CrowdWorld w(44);
  w.hit(w.car(), 11, "w1");
  ASSERT_TRUE(w.ped("w2").started());
  // The body lies for its ten seconds and counts meanwhile: nobody new comes yet.
  w.until(9.9);
  EXPECT_TRUE(w.find("w1"));
  EXPECT_TRUE(w.made("pedestrian_new_").empty());
  w.until(11.5);
  EXPECT_FALSE(w.find("w1"));
  const auto fresh = w.made("pedestrian_new_");
  ASSERT_EQ(fresh.size(), 1u);
  CrowdWorld::expect_unseen(fresh[0]->position());
  EXPECT_EQ(fresh[0]->parent(), w.find("pedestrians"));
  EXPECT_EQ(w.keeper->walkers, 2);
  EXPECT_EQ(w.people(), 4);
}

TEST(CrowdKeeper, APairThatBrokeUpFormsAgainAndTheWalkersItAddedGoOutOfSight) {
  CrowdWorld w(12);
  EXPECT_EQ(w.people(), 4);
  w.until(11);
  EXPECT_EQ(w.keeper->pairs, 1);
  EXPECT_TRUE(w.made("pedestrian_new_").empty());
  // The talk ends at 11.9 s; the next looks form a pair elsewhere and take two walkers out.
  w.until(14.5);
  EXPECT_EQ(w.keeper->pairs, 1);
  EXPECT_EQ(w.keeper->walkers, 2);
  EXPECT_EQ(w.people(), 4);
  EXPECT_TRUE(w.find("w1") && w.find("w2")) << "walkers in view are never taken out";
  int talking = 0;
  for (Object* o : w.h.scene().find_all_with_tag("Human")) {
    if (!o->active_in_hierarchy() || o->in_removal()) continue;
    const auto* ai = o->get<AICharacterControl>();
    if (!ai || !ai->talk_mode) continue;
    ++talking;
    CrowdWorld::expect_unseen(o->position());
    EXPECT_GT(ai->talk_timer, 0);
  }
  EXPECT_EQ(talking, 2);
  // It holds over several talks.
  w.until(120);
  EXPECT_EQ(w.people(), 4);
  EXPECT_EQ(w.keeper->pairs, 1);
  EXPECT_EQ(w.keeper->walkers, 2);
}

TEST(CrowdKeeper, SeesWhatTheCameraShowsUnlessSomethingStillIsInTheWay) {
  CrowdWorld w(44);
  struct Case {
    Vec3 at;
    const char* wall;  // what the rays to the right meet
    bool seen;
  };
  for (const Case c : {
           Case{{0, 0, 100}, nullptr, true},     // ahead
           Case{{0, 0, 149}, nullptr, true},     // ahead, just within the people's distance
           Case{{0, 0, 152}, nullptr, false},    // ahead, beyond it
           Case{{0, 0, -30}, nullptr, true},     // behind, but nearer than 60 m
           Case{{0, 0, -100}, nullptr, false},   // behind
           Case{{90, 0, 70}, nullptr, true},     // 52 degrees aside: the edge of a wide screen
           Case{{100, 0, 20}, nullptr, false},   // 79 degrees aside
           Case{{40, 0, 100}, "wall", false},    // behind a wall
           Case{{-40, 0, 100}, "wall", true},    // the wall is on the other side
           Case{{40, 0, 100}, "car", true},      // a car passing hides nobody for good
           Case{{20, 0, 40}, "wall", true},      // behind a wall, but nearer than 60 m
       }) {
    SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.z << " " << (c.wall ? c.wall : ""));
    w.physics.wall = c.wall ? w.find(c.wall) : nullptr;
    EXPECT_EQ(w.keeper->seen_or_near(c.at), c.seen);
  }
  // A camera that does not draw the people's layer sees none of them.
  w.find("Main Camera")->get<Camera>()->culling_mask = ~(1u << kLayer);
  w.physics.wall = nullptr;
  EXPECT_FALSE(w.keeper->seen_or_near({0, 0, 100}));
}

}  // namespace
}  // namespace dv::test
