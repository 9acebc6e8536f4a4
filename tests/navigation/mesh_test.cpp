// The mesh: what is floor, sampling on areas within a radius, and the kept file.
#include <cmath>
#include <fstream>

#include "engine/core/null_backends.h"
#include "tests/navigation/nav_world.h"

namespace dv::test {
namespace {

using Origin = RecastNavigation::Origin;

// The cases share one world whose floor lies at y 0: the square spans -20 to 20 in x and z, the
// wall fills x -0.5 to 0.5, and the road runs from z 20 to 26. The radius is a 3D distance, so
// height counts too.
TEST(NavMesh, SamplesTheNearestFloorWithinTheRadiusOnTheAskedAreas) {
  NavWorld w(fresh_dir("sample"));
  w.load();
  ASSERT_EQ(w.nav().state(), RecastNavigation::MeshState::ready);
  struct Case {
    const char* what;
    Vec3 p;
    float radius;
    std::uint32_t mask;
    bool found;
  };
  // The mask holds one bit per area: area 0 is 1 and the road's area 1 is 2. From z 23.5 a radius
  // of 2 reaches back to 21.5, still on the road, so mask 1 finds nothing. From x 30 the floor's
  // edge near 19.7 is about 10.3 away, past 5 but within 11.
  const Case cases[] = {
      {"just above the floor", {5, 1, 5}, 2, kAllNavAreas, true},
      {"too high above the floor", {5, 3, 5}, 2, kAllNavAreas, false},
      {"beside the square, out of reach", {30, 0, 0}, 5, kAllNavAreas, false},
      {"beside the square, within reach", {30, 0, 0}, 11, kAllNavAreas, true},
      {"inside the wall, which is no floor", {0, 0, 0}, 0.5f, kAllNavAreas, false},
      {"inside the wall, the floor beside it in reach", {0, 0, 0}, 2, kAllNavAreas, true},
      {"on the road, first area only", {0, 0, 23.5f}, 2, 1, false},
      {"on the road, second area", {0, 0, 23.5f}, 2, 2, true},
      {"no area at all", {5, 0, 5}, 2, 0, false},
      {"not a point", {NAN, 0, 0}, 100, kAllNavAreas, false},
      {"no radius", {5, 0, 5}, NAN, kAllNavAreas, false},
  };
  for (const Case& c : cases) {
    Vec3 out{-99, -99, -99};
    EXPECT_EQ(w.nav().sample_position_in_areas(c.p, c.radius, c.mask, &out), c.found) << c.what;
    if (c.found) {
      EXPECT_NEAR(out.y, 0, 0.25f) << c.what;
      EXPECT_LE(distance(out, c.p), c.radius) << c.what;
    } else {
      EXPECT_EQ(out.x, -99) << c.what << ": a failed sample leaves the answer alone";
    }
  }
  // Roofs are not floor: above the wall's top the nearest floor is beside it, below.
  Vec3 out;
  // The wall's top at y 3 is a mere 0.2 below this point. The nearest floor starts about 0.8 out
  // in x, the wall's 0.5 plus some 0.3 for the agent's radius, and is about 3.3 away, within the
  // radius of 4.
  ASSERT_TRUE(w.nav().sample_position({0, 3.2f, 5}, 4, &out));
  EXPECT_GT(std::fabs(out.x), 0.5f);
  EXPECT_NEAR(out.y, 0, 0.25f);
}

TEST(NavMesh, TriangulationCoversTheFloorAndNamesItsAreas) {
  NavWorld w(fresh_dir("tri"));
  w.load();
  const NavTriangulation t = w.nav().triangulation();
  ASSERT_FALSE(t.indices.empty());
  ASSERT_EQ(t.indices.size(), t.areas.size() * 3);
  // The corners start inverted, so the first vertex replaces both. Going through the indices keeps
  // a vertex that no triangle uses from widening the bounds.
  Vec3 mn{1e9f, 1e9f, 1e9f}, mx{-1e9f, -1e9f, -1e9f};
  for (int i : t.indices) {
    ASSERT_GE(i, 0);
    ASSERT_LT(static_cast<std::size_t>(i), t.vertices.size());
    const Vec3 v = t.vertices[static_cast<std::size_t>(i)];
    mn = {std::min(mn.x, v.x), std::min(mn.y, v.y), std::min(mn.z, v.z)};
    mx = {std::max(mx.x, v.x), std::max(mx.y, v.y), std::max(mx.z, v.z)};
  }
  // The square and the road, less the agents' radius at the outer edges; flat at y 0.
  EXPECT_NEAR(mn.x, -19.7f, 0.4f);
  EXPECT_NEAR(mx.x, 19.7f, 0.4f);
  EXPECT_NEAR(mn.z, -19.7f, 0.4f);
  EXPECT_NEAR(mx.z, 25.7f, 0.4f);
  EXPECT_NEAR(mn.y, 0, 0.25f);
  EXPECT_NEAR(mx.y, 0, 0.25f);
  // Checking each value alone would pass if one area were missing, so both must also be seen.
  bool walk = false, road = false;
  for (int a : t.areas) {
    walk |= a == 0;
    road |= a == 1;
    EXPECT_TRUE(a == 0 || a == 1) << a;
  }
  EXPECT_TRUE(walk && road);
}

TEST(NavMesh, AWorldWithNoWalkableSourceHasNoMesh) {
  NavWorld w(fresh_dir("none"));
  w.rt().register_scene(1, [](Scene& s) {
    s.create("wall").add<BoxCollider>().size = {1, 3, 20};  // an obstacle alone makes no floor
  });
  w.rt().load_scene_now(1);
  w.step(3);
  EXPECT_EQ(w.nav().state(), RecastNavigation::MeshState::none);
  EXPECT_FALSE(w.nav().sample_position({0, 0, 0}, 100, nullptr));
  EXPECT_TRUE(w.nav().triangulation().vertices.empty());
  EXPECT_FALSE(std::filesystem::exists(w.nav().kept_file()));
}

// ---- The kept file ----

Origin start(const std::filesystem::path& dir, NavLayout layout = {}) {
  // The world ends with this function, so two calls on one folder act as two starts that share
  // nothing but the kept file.
  NavWorld w(dir, layout);
  w.load();
  EXPECT_EQ(w.nav().state(), RecastNavigation::MeshState::ready);
  return w.nav().origin();
}

TEST(NavMeshKept, TheSecondStartLoadsWhatTheFirstBuilt) {
  const auto dir = fresh_dir("kept");
  std::size_t built_vertices;
  {
    NavWorld w(dir);
    w.load();
    EXPECT_EQ(w.nav().origin(), Origin::built);
    EXPECT_TRUE(std::filesystem::exists(w.nav().kept_file()));
    built_vertices = w.nav().triangulation().vertices.size();
  }
  NavWorld w(dir);
  w.load();
  EXPECT_EQ(w.nav().origin(), Origin::loaded);
  EXPECT_EQ(w.nav().triangulation().vertices.size(), built_vertices);
  Vec3 out;
  EXPECT_TRUE(w.nav().sample_position({5, 1, 5}, 2, &out));
}

TEST(NavMeshKept, OtherGeometryOrSettingsBuildAgain) {
  const auto dir = fresh_dir("changed");
  EXPECT_EQ(start(dir), Origin::built);
  // The mesh kept for a wall at x 0 does not fit a wall at x 4. The same layout once more then
  // loads, which shows that the rebuilt mesh was kept in its turn.
  EXPECT_EQ(start(dir, {.wall_x = 4}), Origin::built);  // the wall moved
  EXPECT_EQ(start(dir, {.wall_x = 4}), Origin::loaded);
  NavigationSettings wider = NavWorld::in_frame();
  // The wall stays at x 4 for this start, so the changed radius is the one reason left for
  // building again.
  wider.build.agent_radius = 0.5f;
  {
    NavWorld w(dir, {.wall_x = 4}, wider);
    w.load();
    EXPECT_EQ(w.nav().origin(), Origin::built);
  }
}

TEST(NavMeshKept, ADamagedFileIsBuiltAgainAndReplaced) {
  struct Damage {
    const char* what;
    void (*harm)(const std::filesystem::path&);
  };
  const Damage damages[] = {
      {"a byte changed in a tile",
       [](const std::filesystem::path& f) {
         std::fstream s(f, std::ios::in | std::ios::out | std::ios::binary);
         s.seekp(static_cast<std::streamoff>(std::filesystem::file_size(f) / 2));
         char c;
         s.read(&c, 1);
         // The read moved the position on by one, so step back to overwrite the same byte. A file
         // stream also needs a seek between a read and a write.
         s.seekp(-1, std::ios::cur);
         // Flipping the bits gives a different value whatever the byte was, where a fixed value
         // might happen to equal it.
         c = static_cast<char>(~c);
         s.write(&c, 1);
       }},
      {"cut short",
       [](const std::filesystem::path& f) {
         std::filesystem::resize_file(f, std::filesystem::file_size(f) - 100);
       }},
      {"empty", [](const std::filesystem::path& f) { std::ofstream(f, std::ios::trunc); }},
      {"something else",
       [](const std::filesystem::path& f) { std::ofstream(f, std::ios::trunc) << "not a mesh"; }},
  };
  for (const Damage& d : damages) {
    const auto dir = fresh_dir("damaged");
    std::filesystem::path file;
    {
      NavWorld w(dir);
      w.load();
      file = w.nav().kept_file();
    }
    d.harm(file);
    {
      NavWorld w(dir);
      w.load();
      EXPECT_EQ(w.nav().origin(), Origin::built) << d.what;
      EXPECT_TRUE(w.nav().sample_position({5, 1, 5}, 2, nullptr)) << d.what;
      // Origin::built is also what a first start with no file gives, so the log is searched for
      // the message about building again.
      bool logged = false;
      for (const auto& line : w.rt().log().lines())
        logged |= line.text.find("building it again") != std::string::npos;
      EXPECT_TRUE(logged) << d.what;
    }
    EXPECT_EQ(start(dir), Origin::loaded) << d.what << ": the rebuilt mesh is kept";
  }
}

TEST(NavMeshKept, NoFolderKeepsNothingAndStillBuilds) {
  NavWorld w({});
  w.load();
  EXPECT_EQ(w.nav().origin(), Origin::built);
  EXPECT_TRUE(w.nav().kept_file().empty());
}

// ---- The stand-in ----

TEST(NullNavigation, AnEmptyMeshGivesNoDestination) {
  Runtime rt;
  Object& o = rt.scene().create("walker");
  NavAgent& agent = o.add<NavAgent>();
  // What a walker draws from the bounds of no triangles: the corners stay at +inf and -inf.
  const NavTriangulation t = rt.navigation().triangulation();
  ASSERT_TRUE(t.vertices.empty());
  const Vec3 mn{INFINITY, INFINITY, INFINITY}, mx{-INFINITY, -INFINITY, -INFINITY};
  // Halfway between +inf and -inf is NaN, and the distance between them is +inf, so the radius
  // used below is infinite too. The samples must fail because of the point itself, not for lack of
  // reach.
  const Vec3 drawn = lerp(mn, mx, 0.5f);
  const float bounds = distance(mn, mx);
  Vec3 out{1, 2, 3};
  EXPECT_FALSE(rt.navigation().sample_position_in_areas(drawn, bounds / 100, 1, &out));
  EXPECT_FALSE(rt.navigation().sample_position(drawn, bounds / 100, &out));
  EXPECT_EQ(out.x, 1);
  // A refused destination must leave the agent usable: no path pending, and no NaN stored as the
  // place it is heading for.
  EXPECT_FALSE(agent.set_destination(drawn));
  EXPECT_FALSE(agent.path_pending());
  EXPECT_TRUE(std::isfinite(agent.destination().x));
  // A finite point of the flat stand-in world is still everywhere on it.
  EXPECT_TRUE(agent.set_destination({3, 0, 4}));
  EXPECT_EQ(agent.destination().x, 3);
}

}  // namespace
}  // namespace dv::test
