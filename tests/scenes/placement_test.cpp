// The placement builder: lists of placements from config become objects with their names,
// parents and transforms, built by their kinds in list order; a bad entry stops the build
// naming the file and the key.
#include "scenes/placement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/harness.h"

namespace dv::test {
namespace {

// Gives a test its own config folder, a table of two kinds and a harness. The kinds stay the same
// throughout, so a test varies just the config text and the limits it passes to the builder.
class Placements : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time out of each other's folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("drivolta-placements-" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Replaces the previous test.toml and loads the folder again. The stream is a temporary, closed
  // at the end of its statement, so the text is on disk before the load reads it.
  Config write(const std::string& text) {
    std::ofstream(dir / "test.toml") << text;
    return Config::load(dir);
  }
  // Every kind makes a bare object; "sized" reads a size of its own.
  PlaceKinds kinds{
      {"point", make_point},
      {"sized",
       [](Scene& s, const Placement& p, Object* parent) -> Object& {
         // The function sets no transform: the position and scale the test finds on a coin are
         // applied by the builder.
         Object& o = s.create(p.name, parent);
         // The tag carries the size out to the test: 0.5 becomes "size 0.500000", as to_string
         // writes six decimals.
         o.set_tag("size " + std::to_string(p.vec3("size", ranges::kSize).x));
         return o;
       }},
  };
  Harness h;
};

// Three entries make five objects. Two # signs number the coins with two digits from 1, and the
// lamp's single # starts at its "first", 0.
TEST_F(Placements, BuildNamedObjectsUnderTheirParentsInListOrder) {
  const Config c = write(R"(
[[things]]
name = "base"
kind = "point"
position = [10, 0, 20]
rotation = [0, 90, 0]

[[things]]
name = "coin_##"
kind = "sized"
parent = "base"
positions = [[1, 0, 0], [2, 0, 0], [3, 0, 0]]
scale = [2, 2, 2]
size = [0.5, 1, 1]

[[things]]
name = "lamp#"
kind = "point"
first = 0
positions = [[0, 5, 0]]
)");
  std::vector<std::string> order;
  h.build([&](Scene& s) {
    for (auto& [name, o] : build_placements(s, c, "test", "things", ranges::kWorld, {1, 10}, kinds))
      (void)o;
    // The order is read from the scene's own list, which shows when the objects were created and
    // not just how the builder returns them.
    for (Object* o : s.objects()) order.push_back(o->name());
  });
  EXPECT_EQ(order, (std::vector<std::string>{"base", "coin_01", "coin_02", "coin_03", "lamp0"}));
  // The second coin sits at (2, 0, 0) under the base at (10, 0, 20). The quarter turn sends +x to
  // -z, so z becomes 20 - 2 = 18.
  Object* coin = h.scene().find("coin_02");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->parent(), h.scene().find("base"));
  // One metre along the base's x, turned 90 degrees: towards -z in the world.
  EXPECT_LT(distance(coin->position(), {10, 0, 18}), 1e-4f);
  EXPECT_NEAR(coin->euler_angles().y, 90, 1e-3f);
  EXPECT_EQ(coin->local_scale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(coin->tag(), "size 0.500000");
}

TEST_F(Placements, ABadEntryStopsTheBuildNamingFileAndKey) {
  struct Case {
    const char* entry;
    const char* expect;
  };
  // With a limit of 2, three positions in one entry are blamed on that entry's positions, while
  // two in one entry and one in the next are blamed on the whole list.
  const Case cases[] = {
      {"name = \"a\"\nkind = \"tree\"", "things[0].kind: \"tree\" is not one of: point, sized"},
      {"name = \"a\"\nkind = \"point\"\nparent = \"nowhere\"",
       "things[0].parent: no object \"nowhere\""},
      {"name = \"a\"\nkind = \"point\"\n[[things]]\nname = \"a\"\nkind = \"point\"",
       "things[1].name: \"a\" is placed twice"},
      {"name = \"a\"\nkind = \"point\"\npositions = [[0, 0, 0], [1, 0, 0]]",
       "things[0].name: \"a\" stands for several objects"},
      {"name = \"a\"\nkind = \"point\"\nposition = [0, nan, 0]",
       "things[0].position: y nan is out of range"},
      {"name = \"a\"\nkind = \"point\"\nrotation = [0, 1e9, 0]",
       "things[0].rotation: y 1e+09 is out of range: expected -360 to 360"},
      {"name = \"a#\"\nkind = \"point\"\npositions = [[0, 0, 0], [1, 0, 0], [2, 0, 0]]",
       "things[0].positions: 3 entries: expected 1 to 2"},
      {"name = \"a#\"\nkind = \"point\"\npositions = [[0, 0, 0], [1, 0, 0]]\n"
       "[[things]]\nname = \"b\"\nkind = \"point\"",
       "things: 3 placements: expected 1 to 2"},
      {"name = \"a\"\nkind = \"sized\"", "things[0].size: the value is missing"},
      {"kind = \"point\"", "things[0].name: the value is missing"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.entry);
    const Config c = write(std::string("[[things]]\n") + k.entry + "\n");
    std::string error;
    // The error is caught inside the build callback, so the harness finishes its build and can
    // serve the next case.
    h.build([&](Scene& s) {
      try {
        build_placements(s, c, "test", "things", ranges::kWorld, {1, 2}, kinds);
      } catch (const ConfigError& e) {
        error = e.what();
      }
    });
    // If nothing was thrown the error is empty and the search fails, so an accepted bad entry
    // fails the test too.
    EXPECT_NE(error.find("config/test.toml: " + std::string(k.expect)), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace dv::test
