// The frame: its steps in order, service results handed out at its first step, and no notices
// for what is on its way out.
#include "platform/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "engine/core/null_backends.h"
#include "platform/physics.h"
#include "platform/review.h"
#include "platform/web.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

using Lines = std::vector<std::string>;

// ---- The order of one frame -------------------------------------------------------------

class JournalStore : public MemoryStore {
 public:
  Lines* out = nullptr;
  void commit() override { out->push_back("store commit"); }
};

// Records its own steps and, in the physics step, delivers a trigger notice by hand.
class Probe : public System {
 public:
  Runtime* rt = nullptr;
  Lines* out = nullptr;
  Ref<Object> to;
  Ref<Collider> other;
  // Writes its own line before sending, so the receiver's line comes after it. Nothing is sent
  // while either handle is unset, as in the test of registrations below.
  void physics_step(float) override {
    out->push_back("system physics step");
    if (to && other) rt->send_trigger(*to, Runtime::Notice::trigger_enter, *other);
  }
  void late_frame(float) override { out->push_back("system late work"); }
  void overlay_frame(float) override { out->push_back("overlay"); }
  void component_removed(Component& c) override {
    out->push_back("removed " + std::string(c.type_name()));
  }
  void render() override { out->push_back("render"); }
};

// Writes a line from each kind of call it takes, except on_create, so the order of the lines is
// the order of the frame's steps. The routine and the delayed call wait for zero time, which makes
// both due in the first frame.
class Stepper : public Behaviour {
  DV_COMPONENT(Stepper)
 public:
  Lines* out = nullptr;
  void note(std::string s) { out->push_back(std::move(s)); }
  void on_create() override {
    // Both are started by name, so the names must match what bind() puts in the table.
    start_routine("Wait");
    invoke("Later", 0);
  }
  void on_start() override { note("first frame"); }
  void on_fixed_update() override { note("physics step call"); }
  void on_trigger_enter(Collider&) override { note("trigger enter"); }
  void on_update() override { note("every frame"); }
  void on_late_update() override { note("after frame"); }
  Routine Wait() {
    co_await seconds(0);
    note("routine");
  }
  void Later() { note("delayed call"); }
  void bind(BindingTable& t) override {
    DV_ROUTINE(t, Stepper, Wait);
    DV_METHOD(t, Stepper, Later);
  }
};

TEST(Frame, TakesEveryStepInOrder) {
  Lines lines;
  JournalStore store;
  store.out = &lines;
  Runtime rt(Services{.store = &store});
  Probe probe;
  probe.rt = &rt;
  probe.out = &lines;
  SystemRegistration reg = rt.add_system(probe, SystemPhase::simulation);
  rt.register_scene(1, [&](Scene&) { lines.push_back("scene build"); });
  rt.register_scene(0, [&](Scene& s) {
    Object& o = s.create("stepper");
    Stepper& st = o.add<Stepper>();
    st.out = &lines;
    probe.to = &o;
    probe.other = &s.create("volume").add<BoxCollider>();
    s.create("marker").add<BoxCollider>();
  });
  // Builds the scene at once, outside a frame. Nothing has been written to the list when the frame
  // starts, which is why it needs no clearing.
  rt.load_scene_now(0);
  Stepper& st = *rt.scene().find_component<Stepper>();
  // The result, the removal and the scene change are asked for between frames, and each waits for
  // its own step: the result comes first, the other two after the late work, with the removal
  // before the new scene's build.
  rt.results().post(st, [&] { lines.push_back("service result"); });
  rt.scene().destroy(*rt.scene().find("marker")->get<BoxCollider>());
  rt.load_scene(1);

  rt.frame(kPhysicsStep);  // exactly one physics step
  EXPECT_EQ(lines, (Lines{"service result", "first frame", "physics step call",
                          "system physics step", "trigger enter", "every frame", "routine",
                          "delayed call", "after frame", "system late work", "removed BoxCollider",
                          "scene build", "overlay", "render", "store commit"}));

  // Paused, the game's steps stand still and the frame's tail goes on.
  Stepper& next = rt.scene().create("stepper").add<Stepper>();
  next.out = &lines;
  rt.results().post(next, [&] { lines.push_back("service result"); });
  rt.set_paused(true);
  lines.clear();
  rt.frame(kPhysicsStep);
  // The posted result is held back as well, and the new Stepper does not get its first-frame call.
  EXPECT_EQ(lines, (Lines{"overlay", "render", "store commit"}));
  const Runtime::StepTimes& t = rt.last_step_times();
  // A sum of elapsed times is zero only when each of them is, so this shows that the six steps
  // were skipped and not merely quick.
  EXPECT_EQ(t.services + t.start + t.physics + t.update + t.timers + t.late, 0);
}

// ---- Service results -------------------------------------------------------------------

class Asker : public Behaviour {
  DV_COMPONENT(Asker)
 public:
  Lines* out = nullptr;
  std::shared_ptr<WebRequest> request;
  std::thread::id answered_on;
  void on_update() override {
    // The request doubles as the mark that the asking is done: null until the first update, so
    // later updates write a line and ask nothing.
    if (request) {
      out->push_back("update");
      return;
    }
    request = runtime().web().get("http://example.org/a");
    // The two services answer in different ways: the web one fills in the shared request, which is
    // polled through done, while the review one calls back, with this behaviour as the receiver.
    runtime().review().request_review_flow(*this, [this](ReviewErrorCode code, ReviewInfo) {
      answered_on = std::this_thread::get_id();
      out->push_back(code == ReviewErrorCode::none ? "review ok" : "review failed");
    });
    out->push_back("asked");
  }
  void on_late_update() override {
    // Looks at the request in the very frame that asked for it, to show that the answer is not
    // there yet. back() has a line to read because on_update has written one just before.
    if (out->back() == "asked") out->push_back(request->done ? "web done" : "web pending");
  }
};

TEST(ServiceResults, AnswerAtTheNextFramesFirstStepOnTheMainThread) {
  Harness h;
  h.web().answers["http://example.org/a"] = {false, 200, "{\"a\": 1}"};
  Lines lines;
  Asker* asker = nullptr;
  h.build([&](Scene& s) {
    asker = &s.create("asker").add<Asker>();
    asker->out = &lines;
  });
  h.frames(1);
  EXPECT_EQ(lines, (Lines{"asked", "web pending"}));
  h.frames(1);
  // The review answer stands ahead of this frame's update, so it was handed out before the update
  // step. The harness's review backend answers with an error, hence the word failed.
  EXPECT_EQ(lines, (Lines{"asked", "web pending", "review failed", "update"}));
  EXPECT_EQ(asker->answered_on, std::this_thread::get_id());
  ASSERT_TRUE(asker->request->done);
  EXPECT_FALSE(asker->request->network_error);
  EXPECT_EQ(asker->request->text, "{\"a\": 1}");

  // A request nobody holds any more is answered into nothing.
  h.rt.web().get("http://example.org/a").reset();
  h.frames(1);
}

TEST(ServiceResults, PostedFromAnotherThreadArriveAtTheFirstStep) {
  Harness h;
  Lines lines;
  Asker* asker = nullptr;
  h.build([&](Scene& s) {
    asker = &s.create("asker").add<Asker>();
    asker->out = &lines;
  });
  // The Asker asks in the first frame and gets its answers in the second; with both behind it, the
  // next frame adds just its update line.
  h.frames(2);
  lines.clear();
  std::thread::id delivered_on;
  std::thread worker([&] {
    h.rt.results().post(*asker, [&] {
      delivered_on = std::this_thread::get_id();
      lines.push_back("result");
    });
  });
  // Joined before the frame runs, so the post is sure to be waiting, and the main thread reads the
  // list with no other thread at work on it.
  worker.join();
  EXPECT_TRUE(lines.empty()) << "nothing is handed out between frames";
  h.frames(1);
  EXPECT_EQ(lines, (Lines{"result", "update"}));
  EXPECT_EQ(delivered_on, std::this_thread::get_id());
}

class Plain : public Behaviour {
  DV_COMPONENT(Plain)
};

TEST(ServiceResults, ForAReceiverThatIsGoneAreDropped) {
  struct Case {
    const char* name;
    std::function<void(Scene&, Object& parent, Plain& receiver)> remove;
    // False for the delayed removal: until the delay is over the receiver is still in place, so an
    // answer posted right after the call could rightly arrive.
    bool marks_at_once;
  } cases[] = {
      {"object removed", [](Scene&, Object&, Plain& a) { a.object().destroy(); }, true},
      {"parent removed", [](Scene&, Object& p, Plain&) { p.destroy(); }, true},
      {"behaviour removed", [](Scene& s, Object&, Plain& a) { s.destroy(a); }, true},
      {"removed after a delay", [](Scene&, Object&, Plain& a) { a.object().destroy(0.01f); },
       false},
  };
  for (const Case& c : cases) {
    for (bool answered_before_removal : {true, false}) {
      // Leaves out that one pairing, so four cases in two orders make seven runs.
      if (answered_before_removal && !c.marks_at_once) continue;
      Harness h;
      Object* parent = nullptr;
      Plain* receiver = nullptr;
      h.build([&](Scene& s) {
        parent = &s.create("parent");
        receiver = &s.create("asker", parent).add<Plain>();
      });
      int answers = 0;
      Receiver to(*receiver);  // as a backend takes it when asked
      c.remove(h.scene(), *parent, *receiver);
      // Answered while the receiver is on its way out, or after it is gone.
      if (answered_before_removal) h.rt.results().post(to, [&] { ++answers; });
      h.frames(2);
      // The behaviour is gone by now and the bare pointer must not be used; the Receiver taken
      // earlier can still be given to post(), and the answer is dropped.
      if (!answered_before_removal) h.rt.results().post(to, [&] { ++answers; });
      h.frames(1);
      EXPECT_EQ(answers, 0) << c.name << (answered_before_removal ? ", answered first" : "");
    }
  }
}

TEST(ServiceResults, NullNetworksAnswerAtTheNextFrameWhileTheirListenerIsThere) {
  Harness h;
  Plain* owner = nullptr;
  h.build([&](Scene& s) { owner = &s.create("ads").add<Plain>(); });
  Lines lines;
  // The cast to a reference throws std::bad_cast if the harness came with another backend, so the
  // test fails instead of testing the wrong one.
  NullAds& ads = dynamic_cast<NullAds&>(h.rt.ads());
  VideoAdsNetwork::InitListener init;
  init.receiver = *owner;
  init.complete = [&] { lines.push_back("init ok"); };
  VideoAdsNetwork::LoadListener load;
  load.receiver = *owner;
  load.failed = [&](std::string p, std::string, std::string m) { lines.push_back(p + ": " + m); };
  ads.video().initialize("1", true, init);
  ads.video().load("rewardedVideo", load);
  auto inter = [&](std::shared_ptr<InternationalInterstitial>, std::string e) {
    lines.push_back("interstitial: " + e);
  };
  ads.international().load("unit", {}, *owner, inter);
  EXPECT_TRUE(lines.empty()) << "never inside the call that asked";
  h.frames(1);
  EXPECT_EQ(lines, (Lines{"init ok", "rewardedVideo: no fill", "interstitial: no fill"}));
  // Marks the object for removal; it stays in place until the frame, so owner may still be passed
  // on below. The two new answers are then dropped, and the count stays at the three lines from
  // before.
  owner->object().destroy();
  ads.video().load("rewardedVideo", load);
  ads.international().load("unit", {}, *owner, inter);
  h.frames(1);
  EXPECT_EQ(lines.size(), 3u);
}

// ---- No notices for what is on its way out -------------------------------------------------

// Pays for each notice; on the first it does what the case says.
class Taker : public Behaviour {
  DV_COMPONENT(Taker)
 public:
  enum class Then { remove_own_object, remove_itself, remove_other_side } then{};
  int* paid = nullptr;  // outside the behaviour, which may be gone when it is read
  void take(Object& other) {
    ++*paid;
    switch (then) {
      case Then::remove_own_object:
        object().destroy();
        break;
      case Then::remove_itself:
        // Removes the behaviour and leaves its object standing, so a check of the object alone
        // would let the second notice through.
        scene().destroy(*this);
        break;
      case Then::remove_other_side:
        other.destroy();
        break;
    }
  }
  void on_trigger_enter(Collider& c) override { take(c.object()); }
  void on_collision_enter(const Collision& c) override { take(*c.other); }
};

// Delivers notices by hand in the next physics step.
class HandNotices : public System {
 public:
  std::function<void()> send;
  void physics_step(float) override {
    // send is emptied before it is called, so the notices go out in one physics step and not again
    // in a later one.
    if (send) std::exchange(send, nullptr)();
  }
};

TEST(Notices, NoneForASideOnItsWayOutInTheSameStep) {
  using Then = Taker::Then;
  struct Case {
    const char* name;
    bool collision;
    Then then;
    bool two_takers;  // the second notice goes to another body touching the same coin
    int paid;         // by all takers together
  } cases[] = {
      {"coin removes itself", false, Then::remove_own_object, false, 1},
      {"coin behaviour removed", false, Then::remove_itself, false, 1},
      {"two bodies take one coin", false, Then::remove_other_side, true, 1},
      {"pedestrian hit twice", true, Then::remove_own_object, false, 1},
      {"hit by a car being removed", true, Then::remove_other_side, true, 1},
  };
  for (const Case& c : cases) {
    Harness h;
    HandNotices hand;
    SystemRegistration reg = h.rt.add_system(hand, SystemPhase::simulation);
    Taker* first = nullptr;
    Taker* second = nullptr;
    Collider* other = nullptr;
    int paid = 0;
    h.build([&](Scene& s) {
      first = &s.create("first").add<Taker>();
      first->then = c.then;
      first->paid = &paid;
      second = &s.create("second").add<Taker>();
      second->then = c.then;
      second->paid = &paid;
      other = &s.create("other").add<SphereCollider>();
    });
    h.frames(1);
    // Two notices in each case: both to the same taker, or one to each of two takers that share
    // the other side.
    Taker* receivers[] = {first, c.two_takers ? second : first};
    hand.send = [&] {
      for (Taker* t : receivers) {
        if (c.collision) {
          Collision hit;
          hit.other = &other->object();
          hit.collider = other;
          h.rt.send_collision(t->object(), hit);
        } else {
          h.rt.send_trigger(t->object(), Runtime::Notice::trigger_enter, *other);
        }
      }
    };
    // Both notices fall in one step. With two bodies and one coin, the first pays and destroys the
    // coin, so the second notice is dropped and paid stays 1; if it got through, paid would be 2.
    h.frames(1);
    EXPECT_EQ(paid, c.paid) << c.name;
  }
}

// ---- Systems ---------------------------------------------------------------------------

TEST(Systems, StayRegisteredWhileTheirHandleLives) {
  Lines lines;
  auto rt = std::make_unique<Runtime>();
  Probe a, b;
  a.out = b.out = &lines;
  a.rt = b.rt = rt.get();
  {
    SystemRegistration ra = rt->add_system(a, SystemPhase::simulation);
    SystemRegistration rb = rt->add_system(b, SystemPhase::simulation);
    rt->frame(1);  // too short for a physics step
    EXPECT_EQ(lines, (Lines{"system late work", "system late work", "overlay", "overlay",
                            "render", "render"}));
    ra = std::move(rb);  // a leaves; the handle now holds b
    lines.clear();
    rt->frame(1);
    EXPECT_EQ(lines, (Lines{"system late work", "overlay", "render"}));
  }
  lines.clear();
  // Both handles have gone out of scope, so the runtime has no system left to call although a and
  // b themselves still live.
  rt->frame(1);
  EXPECT_TRUE(lines.empty());
  SystemRegistration outliving = rt->add_system(a, SystemPhase::simulation);
  rt.reset();
  // Leaving must do nothing once the runtime is destroyed, so a handle may safely outlive it.
  outliving.reset();  // the runtime went first: nothing to leave
}

// Records each call it gets under its name.
class Named : public System {
 public:
  Named(std::string name, Lines& out) : name_(std::move(name)), out_(out) {}
  void physics_step(float) override { out_.push_back(name_ + " step"); }
  void late_frame(float) override { out_.push_back(name_ + " late"); }
  void overlay_frame(float) override { out_.push_back(name_ + " overlay"); }
  void render() override { out_.push_back(name_ + " render"); }
  void component_added(Component&) override { out_.push_back(name_ + " added"); }

 private:
  std::string name_;
  Lines& out_;
};

// The cars drive before the bodies step, and the agents walk after: the phases, not the order
// the application made its backends in, set who goes first.
TEST(Systems, AreCalledInTheOrderOfTheirPhases) {
  std::vector<std::string_view> names;
  for (SystemPhase p : kSystemPhases) names.push_back(phase_name(p));
  EXPECT_EQ(names, (std::vector<std::string_view>{"animation", "services", "drive", "simulation",
                                                  "render", "ui", "audio", "navigation"}));

  Lines lines;
  Runtime rt;
  // The runtime is given references to the systems, so each has its own allocation and does not
  // move when the vector grows. regs is declared later and so is destroyed first.
  std::vector<std::unique_ptr<Named>> systems;
  std::vector<SystemRegistration> regs;
  auto add = [&](SystemPhase p, std::string name) {
    systems.push_back(std::make_unique<Named>(std::move(name), lines));
    regs.push_back(rt.add_system(*systems.back(), p));
  };
  // The last phase first, and a second system of one phase after the others.
  for (auto p = std::rbegin(kSystemPhases); p != std::rend(kSystemPhases); ++p)
    add(*p, std::string(phase_name(*p)));
  add(SystemPhase::drive, "drive too");
  ASSERT_TRUE(std::is_sorted(rt.system_phases().begin(), rt.system_phases().end()));

  rt.scene().create("thing").add<BoxCollider>();
  rt.frame(kPhysicsStep);
  Lines want;
  // One call goes to the nine systems before the next call starts, so the wanted list is five
  // calls times nine lines, 45 in all. The second drive system comes right after the first: within
  // a phase, the order of registration counts.
  for (std::string call : {"added", "step", "late", "overlay", "render"})
    for (SystemPhase p : kSystemPhases) {
      want.push_back(std::string(phase_name(p)) + " " + call);
      if (p == SystemPhase::drive) want.push_back("drive too " + call);
    }
  EXPECT_EQ(lines, want);

  // The systems were added from the last phase back, so regs[0] is navigation and regs[1] is
  // audio.
  regs[1].reset();  // one leaves; the others keep their order
  lines.clear();
  rt.frame(1);
  // No audio lines, and no step lines as the frame is too short: three calls for eight systems
  // make 24 lines.
  EXPECT_EQ(lines, (Lines{"animation late", "services late", "drive late", "drive too late",
                          "simulation late", "render late", "ui late", "navigation late",
                          "animation overlay", "services overlay", "drive overlay",
                          "drive too overlay", "simulation overlay", "render overlay",
                          "ui overlay", "navigation overlay", "animation render",
                          "services render", "drive render", "drive too render",
                          "simulation render", "render render", "ui render",
                          "navigation render"}));
}

}  // namespace
}  // namespace dv::test
