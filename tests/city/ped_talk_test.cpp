// Talking pairs spawned at their markers, and traffic cars painted from a list.
#include <set>
#include <stdexcept>

#include "game/city/ai_car_randomcolor.h"
#include "game/city/ai_characters_talk.h"
#include "platform/render.h"
#include "tests/city/ped_world.h"

namespace dv::test {
namespace {

// Two inactive pedestrian templates and a spawner with its two markers.
struct PairWorld : PedWorld {
  // The constructor runs no frame, unlike PedWorld::build, so a test can script its draws before
  // the spawner acts. `start` stays 0 for the same reason, and when() therefore reports plain game
  // time here.
  explicit PairWorld(int templates) {
    h.build([&](Scene& s) {
      // Has to come before the pedestrians, because add_pedestrian looks up phone_pref and
      // bootle_pref by name.
      add_prop_templates(s);
      std::vector<Ref<Object>> humans;
      for (int i = 0; i < templates; ++i) {
        AICharacterControl& ai = add_pedestrian(s, "human_" + std::to_string(i), {0, -100, 0});
        ai.object().set_active(false);
        humans.push_back(&ai.object());
      }
      Object& spot = s.create("AICharacters_talk");
      auto& talk = spot.add<AICharacters_talk>();
      talk.humansTemplates = humans;
      Object& p1 = s.create("AI_1_point", &spot);
      p1.set_position({10, 0, 5});
      p1.set_euler_angles({0, 90, 0});
      Object& p2 = s.create("AI_2_point", &spot);
      p2.set_position({11.2f, 0, 5});
      p2.set_euler_angles({0, 270, 0});
      talk.AI_1_point = &p1;
      talk.AI_2_point = &p2;
    });
  }
  std::vector<AICharacterControl*> talkers() {
    std::vector<AICharacterControl*> out;
    // Templates carry the same component as the people copied from them; the active flag is what
    // tells the two apart.
    for (auto* ai : h.scene().find_components<AICharacterControl>())
      if (ai->object().active_self()) out.push_back(ai);
    return out;
  }
};

// The three scripted numbers are used up in order: template for the first marker, template for the
// second, seconds of talk. With 1, 0, 12 a copy of human_1 stands at AI_1_point, a copy of human_0
// at AI_2_point, and both get a talk_timer of 12.
TEST(AICharactersTalk, TwoPedestriansTalkAtTheMarkersForTheSameWholeTime) {
  struct Case {
    int templates, first, second, talk;
    const char* names[2];
  };
  // The second case draws one template twice, which is allowed, and the third has just one to draw
  // from.
  for (const Case c :
       {Case{2, 1, 0, 12, {"human_1", "human_0"}}, Case{2, 1, 1, 44, {"human_1", "human_1"}},
        Case{1, 0, 0, 30, {"human_0", "human_0"}}}) {
    SCOPED_TRACE(c.talk);
    PairWorld w(c.templates);
    for (int v : {c.first, c.second, c.talk}) w.h.random().script_int(v);
    w.h.frames(1);
    const auto people = w.talkers();
    ASSERT_EQ(people.size(), 2u);
    EXPECT_FALSE(w.find("AICharacters_talk")) << "the spawner goes";
    const Vec3 at[2] = {{10, 0, 5}, {11.2f, 0, 5}};
    const float heading[2] = {90, 270};
    for (int i = 0; i < 2; ++i) {
      const AICharacterControl& ai = *people[static_cast<std::size_t>(i)];
      EXPECT_EQ(ai.object().name(), c.names[i]);
      EXPECT_LT(distance(ai.object().position(), at[i]), 1e-4f);
      EXPECT_NEAR(ai.object().heading(), heading[i], 1e-3);
      EXPECT_TRUE(ai.talk_mode);
      EXPECT_EQ(ai.talk_timer, static_cast<float>(c.talk));
      EXPECT_FALSE(ai.started()) << "talk mode is set before its first frame";
    }
    // Their own first frame finds them talking: both stand, and both stop talking together.
    w.h.frames(1);
    for (AICharacterControl* ai : people) EXPECT_TRUE(ai->agent->is_stopped());
    // The limit of 50 s lies above the longest talk, 44 s. Talking ends with a tenth of a second
    // left on the timer, so 12 s gives about 11.9; the tolerance of 0.05 covers three frames. A
    // talk that never ended would give -1 and fail.
    const double end = w.when([&] { return !people[0]->talk_mode; }, 50);
    EXPECT_NEAR(end, c.talk - 0.1, 0.05);
    // No frame runs between this check and the end of the first one's talk, so both must have
    // finished in the same frame.
    EXPECT_FALSE(people[1]->talk_mode);
  }
}

// Two traffic cars copied from one body of two panels that share a material.
struct ColourWorld {
  Harness h;
  std::shared_ptr<Material> shared = std::make_shared<Material>();
  ColourWorld() {
    shared->name = "car_paint";
    h.build([&](Scene& s) {
      Object& tmpl = s.create("traffic_car");
      // The template stays inactive and its copies are switched on, so the two scripted draws go
      // to the cars and the template keeps the shared material.
      tmpl.set_active(false);
      for (const char* panel : {"roof", "door"}) {
        auto& r = s.create(panel, &tmpl).add<MeshRenderer>();
        r.material = shared;
      }
      auto& glass = s.create("glass", &tmpl).add<MeshRenderer>();
      glass.material = std::make_shared<Material>();
      auto& paint = tmpl.add<AIcar_randomcolor>();
      paint.car_colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
      for (const char* name : {"car_a", "car_b"}) {
        Object& car = s.instantiate(tmpl);
        car.set_name(name);
        car.set_active(true);
      }
    });
  }
  // The path must lead to an object with a MeshRenderer, as nothing here checks for null. The
  // result refers to the renderer's own pointer, so it follows a later change of material.
  const std::shared_ptr<Material>& material(const std::string& path) {
    return h.scene().find(path)->get<MeshRenderer>()->material;
  }
};

TEST(AIcarRandomcolor, EachCarTakesItsOwnColourFromTheList) {
  ColourWorld w;
  // The cars draw in the order they were created: index 2 is blue for car_a, index 0 is red for
  // car_b.
  w.h.random().script_int(2);
  w.h.random().script_int(0);
  w.h.frames(1);
  const Color blue{0, 0, 1, 1}, red{1, 0, 0, 1};
  EXPECT_EQ(w.material("car_a/roof")->color, blue);
  EXPECT_EQ(w.material("car_b/roof")->color, red);
  // Each body's panels show one material of its own; the glass and the template keep theirs.
  EXPECT_EQ(w.material("car_a/roof"), w.material("car_a/door"));
  // These compare pointers, not colours: two cars that drew the same colour would still need
  // separate materials.
  EXPECT_NE(w.material("car_a/roof"), w.material("car_b/roof"));
  EXPECT_NE(w.material("car_a/roof"), w.shared);
  EXPECT_NE(w.material("car_a/glass"), w.material("car_a/roof"));
  EXPECT_EQ(w.material("traffic_car/roof"), w.shared);
  // Still white, which shows that the paint went onto a copy and not onto the material the bodies
  // started with.
  EXPECT_EQ(w.shared->color, (Color{1, 1, 1, 1}));
  const auto* paint = w.h.scene().find("car_a")->get<AIcar_randomcolor>();
  EXPECT_EQ(paint->thisRenderer.get(), w.h.scene().find("car_a/roof")->get<MeshRenderer>());
  EXPECT_EQ(paint->material(), w.material("car_a/roof"));
}

// Every list a random pick is drawn from is checked when the scene is built.
TEST(PedestrianPickLists, AnEmptyOneStopsTheSceneBuildNamingIt) {
  struct Case {
    std::function<void(Scene&)> build;
    const char* error;
  };
  const Case cases[] = {
      {[](Scene& s) {
         Object& spot = s.create("spot");
         // Both markers are set, so the empty list is the one thing left to complain about.
         auto& talk = spot.add<AICharacters_talk>();
         talk.AI_1_point = &s.create("AI_1_point", &spot);
         talk.AI_2_point = &s.create("AI_2_point", &spot);
       },
       "object spot: AICharacters_talk has an empty pick list field humansTemplates"},
      {[](Scene& s) { s.create("traffic_car").add<AIcar_randomcolor>(); },
       "object traffic_car: AIcar_randomcolor has an empty pick list field car_colors"},
      {[](Scene& s) {
         PedWorld::add_prop_templates(s);
         PedWorld::add_pedestrian(s, "ped", {}).deathSoundClips.clear();
       },
       "object ped: AICharacterControl has an empty pick list field deathSoundClips"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // The cases call h.build directly and run no frame, so the error has to come from the build
    // itself.
    PedWorld w;
    try {
      w.h.build(c.build);
      // Without this a build that throws nothing would skip the catch block and the case would
      // pass unnoticed.
      ADD_FAILURE() << "the build went through";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

}  // namespace
}  // namespace dv::test
