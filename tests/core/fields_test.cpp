/*
 * Tests for the field tables through which the runtime copies, reads and checks what a behaviour
 * holds. Keeper and Shelf register their handles in fields(); after instantiate(), handles that
 * pointed into the template point into the copy and the others are unchanged. The same tables
 * serve field_json() and the build's check for unset required handles and empty pick lists, which
 * check_scene() makes without creating a behaviour. The last test copies the city's car and
 * compares anchor counts to find a handle missing from its class's table.
 */
#include "platform/fields.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/ui.h"
#include "scenes/config.h"
#include "scenes/scenes.h"
#include "tests/core/recorder.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

// Holds every kind of handle a template can carry.
class Keeper : public Behaviour {
  DV_COMPONENT(Keeper)
 public:
  Ref<Object> inner;
  Ref<Recorder> inner_recorder;
  Ref<Object> outer;
  Ref<Text> outer_text;
  std::vector<Ref<Object>> list;
  // Registered as required, so a scene holding a Keeper builds only once this is set; a Keeper
  // left as added makes the build throw.
  Ref<Object> needed;
  // Starts with one entry because an empty pick list stops the build too.
  std::vector<int> picks{1};
  void fields(FieldTable& t) override {
    DV_FIELD(t, Keeper, inner);
    DV_FIELD(t, Keeper, inner_recorder);
    DV_FIELD(t, Keeper, outer);
    DV_FIELD(t, Keeper, outer_text);
    DV_FIELD(t, Keeper, list);
    DV_FIELD(t, Keeper, needed, FieldFlag::required);
    DV_FIELD(t, Keeper, picks, FieldFlag::pick_list);
  }
};

// Keeps its handles in records, each field registered under a name of its own.
class Shelf : public Behaviour {
  DV_COMPONENT(Shelf)
 public:
  struct Part {
    Ref<Object> target;
  };
  struct Slot {
    Ref<Object> at;
    std::array<Ref<Object>, 2> pair;
    Part part;
    int count = 0;
  };
  std::array<Slot, 2> slots;
  void fields(FieldTable& t) override {
    for (std::size_t i = 0; i < slots.size(); ++i) {
      // Names count from 1 while the array counts from 0: slots[0] gives at1 and pair1_a, slots[1]
      // gives count2.
      const std::string n = std::to_string(i + 1);
      // The record ties the names to one element of slots. The last argument of add() goes a level
      // deeper: an index picks an element of pair, a member pointer picks the handle inside part.
      auto r = t.record(&Shelf::slots, i);
      r.add("at" + n, &Slot::at);
      r.add("pair" + n + "_a", &Slot::pair, 0);
      r.add("pair" + n + "_b", &Slot::pair, 1);
      r.add("target" + n, &Slot::part, &Part::target);
      r.add("count" + n, &Slot::count);
    }
  }
};

TEST(Fields, RecordFieldsAreReadAndRemappedByTheirOwnNames) {
  Harness h;
  Object *tmpl = nullptr, *outside = nullptr;
  h.build([&](Scene& s) {
    outside = &s.create("outside");
    tmpl = &s.create("tmpl");
    tmpl->set_active(false);
    auto& shelf = tmpl->add<Shelf>();
    Object& a = s.create("a", tmpl);
    shelf.slots[0] = {tmpl, {&a, outside}, {&a}, 3};
    shelf.slots[1] = {outside, {outside, tmpl}, {tmpl}, 4};
  });
  EXPECT_EQ(h.rt.field_json(*tmpl, "pair1_b"), "\"outside\"");
  EXPECT_EQ(h.rt.field_json(*tmpl, "target1"), "\"a\"");
  EXPECT_EQ(h.rt.field_json(*tmpl, "count2"), "4");
  // Two slots give names up to count2, so this one is unknown and the result tests false.
  EXPECT_FALSE(h.rt.field_json(*tmpl, "count3"));
  Object& copy = h.scene().instantiate(*tmpl);
  auto* shelf = copy.get<Shelf>();
  ASSERT_NE(shelf, nullptr);
  Object* a = copy.child("a");
  const auto& s = shelf->slots;
  EXPECT_EQ(s[0].at.get(), &copy);
  EXPECT_EQ(s[0].pair[0].get(), a);
  EXPECT_EQ(s[0].pair[1].get(), outside);
  EXPECT_EQ(s[0].part.target.get(), a);
  EXPECT_EQ(s[1].at.get(), outside);
  // This element pointed at the template while pair[0] beside it pointed outside: each element of
  // an array is remapped by itself.
  EXPECT_EQ(s[1].pair[1].get(), &copy);
  EXPECT_EQ(s[1].part.target.get(), &copy);
  EXPECT_EQ(s[1].count, 4);
}

TEST(Fields, ATemplateCopyPointsInnerHandlesIntoTheCopyAndKeepsOuterOnes) {
  Harness h;
  std::vector<std::string> calls;
  Object *tmpl = nullptr, *outside = nullptr;
  Text* outside_text = nullptr;
  h.build([&](Scene& s) {
    outside = &s.create("outside");
    outside_text = &outside->add<Text>();
    tmpl = &s.create("tmpl");
    tmpl->set_active(false);
    auto& rec = tmpl->add<Recorder>();
    rec.out = &calls;
    rec.id = "original";
    Object& part = s.create("part", tmpl);
    // The Keeper sits on a child and points up at the root and its Recorder, out of the template,
    // and at its own object, so remapping has to work across the whole tree.
    auto& k = part.add<Keeper>();
    k.inner = tmpl;
    k.inner_recorder = &rec;
    k.outer = outside;
    k.outer_text = outside_text;
    k.list = {tmpl, outside, &part};
    k.needed = outside;
    auto& button = s.create("button", &part).add<Button>();
    button.on_click.push_back({Ref<Object>(tmpl), "Recorder", "Ping", {}});
  });
  Object& copy = h.scene().instantiate(*tmpl);
  Object* part = copy.child("part");
  ASSERT_NE(part, nullptr);
  auto* k = part->get<Keeper>();
  auto* rec = copy.get<Recorder>();
  ASSERT_TRUE(k && rec);
  EXPECT_EQ(k->inner.get(), &copy);
  EXPECT_EQ(k->inner_recorder.get(), rec);
  EXPECT_EQ(k->outer.get(), outside);
  EXPECT_EQ(k->outer_text.get(), outside_text);
  ASSERT_EQ(k->list.size(), 3u);
  EXPECT_EQ(k->list[0].get(), &copy);
  EXPECT_EQ(k->list[1].get(), outside);
  EXPECT_EQ(k->list[2].get(), part);
  // The copy's button calls the copy's behaviour, not the template's.
  rec->id = "copy";
  // Activation may run the Recorder's creation calls, which go to the same list as the click;
  // clearing after it leaves the ping alone.
  copy.set_active(true);
  calls.clear();
  part->child("button")->get<Button>()->click();
  EXPECT_EQ(calls, std::vector<std::string>{"copy:ping"});
}

TEST(Fields, TheBuildStopsOnAnUnsetRequiredHandleOrAnEmptyPickListNamingObjectClassAndField) {
  struct Case {
    const char* what;
    std::function<void(Keeper&, Object& other)> spoil;
    const char* error;
  };
  const Case cases[] = {
      {"unset", [](Keeper& k, Object&) { k.needed = nullptr; },
       "object holder/inner: Keeper has no reference set in field needed"},
      {"empty pick list", [](Keeper& k, Object&) { k.picks.clear(); },
       "object holder/inner: Keeper has an empty pick list field picks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    std::vector<std::string> calls;
    try {
      h.build([&](Scene& s) {
        Object& holder = s.create("holder");
        holder.set_active(false);  // templates are checked too
        Object& inner = s.create("inner", &holder);
        auto& rec = inner.add<Recorder>();
        rec.out = &calls;
        auto& k = inner.add<Keeper>();
        // Set before the spoiling so that the second case has the empty pick list as its single
        // fault; the first case takes it back.
        k.needed = &holder;
        c.spoil(k, holder);
      });
      // Reached only when build() did not throw; without it a missing check would pass unnoticed.
      ADD_FAILURE() << "the build went through";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_TRUE(calls.empty());
  }
}

TEST(Fields, TheCheckOnlyBuildRunsNoBehaviourButChecksTheFields) {
  Harness h;
  std::vector<std::string> calls;
  h.rt.register_scene(5, [&](Scene& s) {
    auto& r = s.create("r").add<Recorder>();
    r.out = &calls;
    r.id = "r";
  });
  h.rt.check_scene(5);
  h.frames(2);  // an inert scene: not created, so nothing runs later either
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(h.scene().find("r")->get<Recorder>()->created());

  // needed is left unset here, so the field check has to throw although no behaviour runs.
  h.rt.register_scene(6, [](Scene& s) { s.create("k").add<Keeper>(); });
  EXPECT_THROW(h.rt.check_scene(6), std::runtime_error);
}

// One harness serves the three scenes in turn, so a request, a stored key or a car link left by an
// earlier scene would also fail the checks after a later one.
TEST(Fields, TheStartUpCheckOfTheRealScenesRunsNoGameCode) {
  Harness h;
  const Config config = Config::load(Config::default_dir());
  register_scenes(h.rt, config);
  for (int index : {kLogoScene, kStartMenuScene, kCityScene}) {
    SCOPED_TRACE(index);
    h.rt.check_scene(index);
    for (auto* b : h.scene().find_components<Behaviour>()) EXPECT_FALSE(b->created());
    EXPECT_TRUE(h.web().requested.empty());
    EXPECT_FALSE(h.store().has_key("language"));  // written at once by the menu and the garage
    EXPECT_EQ(h.rt.car_entry_link(), nullptr);
  }
}

// Every handle a component of the car holds must be in its class's table: a copy of the car
// made through the tables takes no handle to the original's objects or components (each handle
// shares its target's anchor, so the anchors' counts show any handle left behind).
TEST(Fields, ACopyOfTheCitysCarHoldsNoHandleIntoTheOriginal) {
  Harness h;
  const Config config = Config::load(Config::default_dir());
  h.build([&](Scene& s) { build_city(s, config); }, kCityScene);
  Object* car = h.scene().find("main_game_car");
  ASSERT_NE(car, nullptr);
  // Owner counts of the car's anchors, taken before the copy is made, for the recount at the end
  // to compare with.
  std::map<const Anchor*, long> before;
  std::size_t ref_fields = 0;
  auto walk = [&](auto&& self, Object& o) -> void {
    before[o.anchor().get()] = o.anchor().use_count();
    for (auto& c : o.components()) {
      before[c->anchor().get()] = c->anchor().use_count();
      // Counted so that the test cannot pass on a car whose tables hold no handles.
      ref_fields += h.rt.fields(*c).ref_field_count();
    }
    for (auto* ch : o.children()) self(self, *ch);
  };
  walk(walk, *car);
  EXPECT_GT(ref_fields, 0u);
  Object& shelf = h.scene().create("shelf");
  shelf.set_active(false);  // the copy's creation calls do not run
  Object& copy = h.scene().instantiate(*car, &shelf);
  // The copy's own handles are seen through the tables and point into the copy.
  std::set<const void*> in_copy;
  auto gather = [&](auto&& self, Object& o) -> void {
    in_copy.insert(&o);
    for (auto& c : o.components()) in_copy.insert(c.get());
    for (auto* ch : o.children()) self(self, *ch);
  };
  gather(gather, copy);
  std::size_t inner = 0;
  auto count_inner = [&](auto&& self, Object& o) -> void {
    for (auto& c : o.components())
      h.rt.fields(*c).each_target(*c, [&](const void* t) { inner += in_copy.count(t); });
    for (auto* ch : o.children()) self(self, *ch);
  };
  count_inner(count_inner, copy);
  EXPECT_GT(inner, 0u);
  // A handle copied along but absent from its class's table still shares the original's anchor: a
  // count of 3 before would be 4 now. An anchor not met in the first walk reads as 0 from the map
  // and fails as well.
  auto recount = [&](auto&& self, Object& o) -> void {
    EXPECT_EQ(o.anchor().use_count(), before[o.anchor().get()]) << "object " << object_path(o);
    for (auto& c : o.components())
      EXPECT_EQ(c->anchor().use_count(), before[c->anchor().get()])
          << c->type_name() << " on " << object_path(o);
    for (auto* ch : o.children()) self(self, *ch);
  };
  recount(recount, *car);
}

}  // namespace
}  // namespace dv::test
