/*
 * Pins down the order and timing of the engine's calls, and the rules for removing, copying,
 * binding and loading that game code relies on. Most tests build a small scene, let recorders
 * write into a local list, run a set number of 1/60 s frames and compare the list with the
 * expected calls. Lists are often cleared after the build, since creation calls are written during
 * it. Physics runs on its own 1/50 s step, so the number of fixed calls depends on how many frames
 * have passed. The last tests need no scene: they cover random draws and the resetting of named
 * values.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "platform/fields.h"
#include "platform/ui.h"
#include "tests/core/recorder.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

// Used to drop the physics calls where a test is about frame order: whether a step falls in a
// given frame depends on the clock. Any entry containing skip goes, so an id must not contain it
// either.
std::vector<std::string> without(const std::vector<std::string>& v, const std::string& skip) {
  std::vector<std::string> out;
  for (auto& s : v)
    if (s.find(skip) == std::string::npos) out.push_back(s);
  return out;
}

TEST(Runtime, FrameOrderCreationThenFirstFrameThenSteps) {
  Harness h;
  std::vector<std::string> calls;
  h.build([&](Scene& s) {
    for (const char* id : {"a", "b"}) {
      auto& r = s.create(id).add<Recorder>();
      r.out = &calls;
      r.id = id;
    }
  });
  // Creation calls of the whole scene in build order, nothing else yet.
  EXPECT_EQ(calls, (std::vector<std::string>{"a:create", "b:create"}));
  calls.clear();
  h.frames(1);  // 1/60 s: no physics step yet
  EXPECT_EQ(calls, (std::vector<std::string>{"a:start", "b:start", "a:update", "b:update",
                                             "a:late", "b:late"}));
  calls.clear();
  h.frames(1);  // 2/60 s passes the first 1/50 s step: physics comes before the frame calls
  EXPECT_EQ(calls, (std::vector<std::string>{"a:fixed", "b:fixed", "a:update", "b:update",
                                             "a:late", "b:late"}));
}

TEST(Runtime, PhysicsStepsAtFiftyHertz) {
  Harness h;
  std::vector<std::string> calls;
  h.build([&](Scene& s) {
    auto& r = s.create("a").add<Recorder>();
    r.out = &calls;
    r.id = "a";
  });
  h.frames(60);  // one second
  // Steps fall due at 0.02, 0.04 and so on up to 1.00 s. The 50th is due exactly at the 60th frame
  // and still counts, so the clock must not lose anything to rounding.
  auto fixed = std::count(calls.begin(), calls.end(), "a:fixed");
  EXPECT_EQ(fixed, 50);
}

TEST(Runtime, InactiveObjectsGetNoCallsUntilActivated) {
  Harness h;
  std::vector<std::string> calls;
  Object* held = nullptr;
  h.build([&](Scene& s) {
    Object& o = s.create("sleeper");
    // Switched off before the recorder is added, so the build has no active behaviour to make
    // creation calls on.
    o.set_active(false);
    auto& r = o.add<Recorder>();
    r.out = &calls;
    r.id = "s";
    held = &o;
  });
  h.frames(3);
  EXPECT_TRUE(calls.empty());
  held->set_active(true);  // creation at once, first frame at the next frame
  EXPECT_EQ(calls, (std::vector<std::string>{"s:create"}));
  h.frames(1);
  EXPECT_EQ(without(calls, "fixed"),
            (std::vector<std::string>{"s:create", "s:start", "s:update", "s:late"}));
}

TEST(Runtime, RemovalTakesEffectAtTheEndOfTheFrameAndHandlesReadGone) {
  Harness h;
  Ref<Object> ref;
  Ref<Recorder> comp;
  h.build([&](Scene& s) {
    Object& o = s.create("doomed");
    s.create("child", &o);
    comp = &o.add<Recorder>();
    ref = &o;
  });
  // Only the parent is destroyed; the child must go with it. Until the frame ends both handle and
  // name lookup still find the object, so code later in the same frame can go on using it.
  ref->destroy();
  EXPECT_FALSE(ref.gone()) << "still there until the end of the frame";
  EXPECT_NE(h.scene().find("doomed"), nullptr);
  h.frames(1);
  EXPECT_TRUE(ref.gone());
  EXPECT_TRUE(comp.gone());
  EXPECT_EQ(h.scene().find("doomed"), nullptr);
  EXPECT_EQ(h.scene().find("child"), nullptr);
}

// A behaviour removed before its first frame (added to a live scene, or waiting on an inactive
// object) is never called and leaves nothing behind that a later frame would touch.
TEST(Runtime, ABehaviourRemovedBeforeItsFirstFrameIsForgotten) {
  Harness h;
  std::vector<std::string> calls;
  h.build([&](Scene& s) { s.create("keeper"); });
  // Two ways out: the object with everything on it, then the component alone while its object
  // stays.
  for (bool whole_object : {true, false}) {
    Object& o = h.scene().create("late");
    auto& r = o.add<Recorder>();
    // The list is set after add returns, so a creation call made inside add would not be written
    // down. What this test can catch are the calls after that.
    r.out = &calls;
    r.id = whole_object ? "object" : "component";
    o.set_active(false);  // its first frame waits for activation
    if (whole_object)
      o.destroy();
    else
      h.scene().destroy(r);
    h.frames(1);
    // The fillers have no list and write nothing, but they may be given the memory just freed,
    // where a stale entry in the frame lists would do harm.
    for (int i = 0; i < 20; ++i) h.scene().create("filler").add<Recorder>();
    h.frames(2);
  }
  // The message is evaluated only when the check fails, so front is not called on an empty list.
  EXPECT_TRUE(calls.empty()) << calls.front();  // no first frame, no frame call
}

TEST(Runtime, RemovalAfterADelay) {
  Harness h;
  Ref<Object> ref;
  h.build([&](Scene& s) { ref = &s.create("later"); });
  h.scene().destroy(*ref, 0.5f);
  // 29 frames are 0.483 s, just short of the half second.
  h.frames(29);
  EXPECT_FALSE(ref.gone());
  h.frames(1);  // 30/60 s reaches the deadline
  EXPECT_TRUE(ref.gone());
}

TEST(Runtime, TemplateCopyRunsCreationAtOnceAndFirstFrameNext) {
  Harness h;
  std::vector<std::string> calls;
  Object* tmpl = nullptr;
  h.build([&](Scene& s) {
    tmpl = &s.create("template");
    tmpl->set_active(false);
    auto& r = tmpl->add<Recorder>();
    r.out = &calls;
    r.id = "copy";
    tmpl->set_local_position({1, 2, 3});
  });
  h.frames(1);
  // The copy takes over the recorder's list and id, which is why its calls show up as copy. The
  // position passed here replaces the template's own {1, 2, 3}.
  Object& c = h.scene().instantiate(*tmpl, {5, 0, 0}, Quat{});
  c.set_active(true);
  // A single entry for the two objects: the template stays inactive and gets no creation call of
  // its own.
  EXPECT_EQ(calls, (std::vector<std::string>{"copy:create"}));
  EXPECT_EQ(c.position(), (Vec3{5, 0, 0}));
  EXPECT_EQ(c.name(), "template");
  h.frames(1);
  EXPECT_EQ(without(calls, "fixed"),
            (std::vector<std::string>{"copy:create", "copy:start", "copy:update", "copy:late"}));
}

// One handle for a child inside the template and one for an object outside it, the two cases a
// copy has to tell apart.
struct Holder : Behaviour {
  DV_COMPONENT(Holder)
 public:
  Ref<Object> part;
  Ref<Object> outside;
  void fields(FieldTable& t) override {
    DV_FIELD(t, Holder, part);
    DV_FIELD(t, Holder, outside);
  }
};

TEST(Runtime, CopiedHandlesPointIntoTheCopy) {
  Harness h;
  Object* tmpl = nullptr;
  Object* outside = nullptr;
  h.build([&](Scene& s) {
    outside = &s.create("outside");
    tmpl = &s.create("tmpl");
    auto& hold = tmpl->add<Holder>();
    hold.part = &s.create("part", tmpl);
    hold.outside = outside;
  });
  Object& c = h.scene().instantiate(*tmpl);
  auto* hold = c.get<Holder>();
  ASSERT_NE(hold, nullptr);
  // A handle left pointing at the template's child would let the copy change the template's part
  // instead of its own.
  EXPECT_EQ(hold->part.get(), c.child("part"));
  EXPECT_EQ(hold->outside.get(), outside);
}

TEST(Runtime, BindingByName) {
  Harness h;
  std::vector<std::string> calls;
  Object* target = nullptr;
  h.build([&](Scene& s) {
    target = &s.create("target");
    auto& r = target->add<Recorder>();
    r.out = &calls;
    r.id = "t";
  });
  calls.clear();
  struct Case {
    std::string method;
    Arg arg;
    std::string expect;
  } cases[] = {{"Ping", {}, "t:ping"},
               {"Count", 3, "t:count 3"},
               {"Scale", 0.5f, "t:scale 0.500000"},
               {"Flag", true, "t:flag on"},
               {"Count", 2.9f, "t:count 2"}};
  for (auto& c : cases) {
    calls.clear();
    EXPECT_TRUE(h.rt.call({Ref<Object>(target), "Recorder", c.method, c.arg}));
    EXPECT_EQ(calls, std::vector<std::string>{c.expect}) << c.method;
  }
  // A misspelt name fails loudly at build time, and quietly (logged) at run time.
  EXPECT_THROW(h.rt.check_binding({Ref<Object>(target), "Recorder", "ping", {}}),
               std::runtime_error);
  EXPECT_THROW(h.rt.check_binding({Ref<Object>(target), "Recorderr", "Ping", {}}),
               std::runtime_error);
  EXPECT_FALSE(h.rt.call({Ref<Object>(target), "Recorder", "Nope", {}}));
  // Exactly one error: the failed call is logged, while the two checks above only throw.
  EXPECT_EQ(h.errors().size(), 1u);
}

TEST(Runtime, ButtonsFireTheirBindings) {
  Harness h;
  std::vector<std::string> calls;
  Button* button = nullptr;
  Slider* slider = nullptr;
  h.build([&](Scene& s) {
    Object& t = s.create("target");
    auto& r = t.add<Recorder>();
    r.out = &calls;
    r.id = "t";
    Object& canvas = s.create("canvas");
    canvas.add<Canvas>();
    button = &s.create("b", &canvas).add<Button>();
    button->on_press.push_back({Ref<Object>(t), "Recorder", "Flag", true});
    button->on_release.push_back({Ref<Object>(t), "Recorder", "Flag", false});
    button->on_click.push_back({Ref<Object>(t), "Recorder", "Ping", {}});
    slider = &s.create("s", &canvas).add<Slider>();
    // The binding has no argument of its own, so the method receives the slider's new value.
    slider->on_value_changed.push_back({Ref<Object>(t), "Recorder", "Scale", {}});
  });
  calls.clear();
  // One click goes through the full sequence of press, release and click, in that order.
  button->click();
  slider->set_value(0.25f);
  slider->set_value(7);  // clamped to the maximum
  EXPECT_EQ(calls, (std::vector<std::string>{"t:flag on", "t:flag off", "t:ping",
                                             "t:scale 0.250000", "t:scale 1.000000"}));
}

TEST(Runtime, SceneLoadReplacesTheSceneAtTheEndOfTheFrame) {
  Harness h;
  std::vector<std::string> calls;
  h.rt.register_scene(1, [&](Scene& s) {
    auto& r = s.create("second").add<Recorder>();
    r.out = &calls;
    r.id = "2";
  });
  h.build([&](Scene& s) {
    auto& r = s.create("first").add<Recorder>();
    r.out = &calls;
    r.id = "1";
  });
  h.frames(1);
  calls.clear();
  h.rt.load_scene(1);
  // The load is only requested so far. The old scene still gets its whole next frame, and the new
  // one is created after the late calls; its first frame call has to wait for the frame after.
  EXPECT_EQ(h.scene().index(), 0);
  h.frames(1);
  EXPECT_EQ(h.scene().index(), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"1:fixed", "1:update", "1:late", "2:create"}));
  // Unlike load_scene, this replaces the scene before it returns.
  h.rt.load_scene_now(7);  // no builder: an empty scene of that index
  EXPECT_EQ(h.scene().index(), 7);
  EXPECT_TRUE(h.scene().objects().empty());
}

TEST(Runtime, ApplicationQuitReachesActiveBehavioursAndCommits) {
  Harness h;
  std::vector<std::string> calls;
  h.build([&](Scene& s) {
    auto& r = s.create("a").add<Recorder>();
    r.out = &calls;
    r.id = "a";
  });
  int before = h.store().commits;
  h.rt.application_quit();
  EXPECT_EQ(calls.back(), "a:quit");
  EXPECT_EQ(h.store().commits, before + 1);
}

// Overrides none of the frame calls, so the runtime has nothing to call on it.
class Quiet : public Behaviour {
  DV_COMPONENT(Quiet)
};

// Behaviours that leave the every-frame calls empty are dropped from them; the ones that do not
// keep theirs, in order, also after the list is compacted round removed ones.
TEST(Runtime, EmptyFrameCallsAreSkippedWithoutLosingTheOthers) {
  Harness h;
  std::vector<std::string> calls;
  std::vector<Object*> quiet;
  h.build([&](Scene& s) {
    // Every third object records, giving 100 recorders spread among 200 quiet ones.
    for (int i = 0; i < 300; ++i) {
      Object& o = s.create(std::to_string(i));
      if (i % 3 == 0) {
        auto& r = o.add<Recorder>();
        r.out = &calls;
        r.id = std::to_string(i);
      } else {
        o.add<Quiet>();
        quiet.push_back(&o);
      }
    }
  });
  // The frames before the removal give the runtime the chance to drop the empty calls first, so
  // both ways of shrinking the list are exercised.
  h.frames(3);
  for (Object* o : quiet) o->destroy();  // most of the list: it is compacted
  h.frames(1);
  calls.clear();
  // These are frames 5 to 10, from 0.067 s to 0.167 s, which pass the steps due at 0.08, 0.10,
  // 0.12, 0.14 and 0.16 s.
  h.frames(6);  // 0.1 s: five physics steps
  for (const char* call : {"fixed", "update", "late"}) {
    SCOPED_TRACE(call);
    std::vector<std::string> got, want;
    for (std::string_view c : calls) {
      // An entry such as 12:fixed splits into the id 12 and the call fixed.
      const auto colon = c.find(':');
      if (c.substr(colon + 1) == call) got.emplace_back(c.substr(0, colon));
    }
    const int times = std::string_view(call) == "fixed" ? 5 : 6;
    // The full run 0, 3, 6 up to 297 must repeat once per step or frame, so a lost, doubled or
    // swapped call shows up.
    for (int k = 0; k < times; ++k)
      for (int i = 0; i < 300; i += 3) want.push_back(std::to_string(i));
    EXPECT_EQ(got, want);
  }
}

TEST(Random, RangesAndScriptedDraws) {
  Random r(42);
  bool saw_low = false;
  for (int i = 0; i < 2000; ++i) {
    int v = r.range_int(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);  // b excluded
    saw_low |= v == 0;
    float f = r.range_float(-1, 1);
    ASSERT_GE(f, -1);
    ASSERT_LE(f, 1);
  }
  EXPECT_TRUE(saw_low);
  // An empty range returns its lower end instead of failing.
  EXPECT_EQ(r.range_int(5, 5), 5);
  r.script_int(2);
  // Scripted values are used in the order given. 99 lies outside 0 to 10 and comes back as 9, the
  // highest value with the upper end excluded.
  r.script_int(99);
  r.script_float(1.0f);
  EXPECT_EQ(r.range_int(0, 10), 2);
  EXPECT_EQ(r.range_int(0, 10), 9) << "scripted draws stay within the range";
  EXPECT_EQ(r.range_float(0, 1), 1.0f) << "a float draw includes its upper end";
  Random a(7), b(7);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range_int(0, 1000), b.range_int(0, 1000));
}

// The same seed gives these draws on every standard library and every build (native and browser):
// the city's layout depends on it. The first raw output of the engine at seed 42 is fixed by the
// standard, and 13930160852258120406 mod 1000 is 406.
TEST(Random, SameDrawsOnEveryBuild) {
  // All the draws below share one engine, so adding, removing or reordering one changes the values
  // expected after it.
  Random r(42);
  std::vector<int> ints;
  for (int i = 0; i < 6; ++i) ints.push_back(r.range_int(0, 1000));
  EXPECT_EQ(ints, (std::vector<int>{406, 824, 450, 662, 381, 428}));
  std::vector<int> signed_ints;
  for (int i = 0; i < 3; ++i) signed_ints.push_back(r.range_int(-5, 5));
  EXPECT_EQ(signed_ints, (std::vector<int>{1, -1, -5}));
  // The width of this range does not fit in an int, so it has to be computed in a wider or
  // unsigned type.
  EXPECT_EQ(r.range_int(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()), 626018369)
      << "the widest range does not overflow";
  EXPECT_FLOAT_EQ(r.range_float(-2, 2), -1.111974f);
  EXPECT_FLOAT_EQ(r.range_float(-2, 2), 1.99127007f);
  EXPECT_FLOAT_EQ(r.range_float(-2, 2), -0.111577511f);
  std::mt19937_64 e(1);
  // A bound of zero gives 0 rather than a division by zero.
  EXPECT_EQ(draw_below(e, 0), 0u);
  EXPECT_EQ(draw_below(e, 1), 0u);
}

TEST(ClassValues, ResetAndReadByName) {
  static int money = 0;
  static bool flag = false;
  ClassValues v;
  v.add("Wallet", "money", &money);
  v.add("Wallet", "flag", &flag);
  money = 250;
  flag = true;
  EXPECT_EQ(v.json("Wallet.money"), "250");
  ClassValues again;  // registering while a value is set must not make that the default
  again.add("Wallet", "money", &money);
  // Only money is registered here, so flag stays true until the first registry is reset.
  again.reset_all();
  EXPECT_EQ(money, 0);
  money = 250;
  v.reset_all();
  EXPECT_EQ(money, 0);
  EXPECT_EQ(v.json("Wallet.flag"), "false");
  // An unknown name gives an empty result, not a default value.
  EXPECT_FALSE(v.json("Wallet.nothing"));
}

}  // namespace
}  // namespace dv::test
