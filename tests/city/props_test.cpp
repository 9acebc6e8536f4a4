// The ambient props: fountains that run near the camera, exhaust smoke while driving, and street
// props that break loose when hit, sound, leave their extra copy and go.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/city/body_for_objects_and_destroy.h"
#include "game/city/exhaust_gas_control.h"
#include "game/city/fountain_distance.h"
#include "game/play/shared_state.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "scenes/scenes.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

using Prop = Body_forObjects_and_destroy;

// ---- Fountains ------------------------------------------------------------------------------

struct FountainWorld {
  // Owns the scene that effect points into, so effect is valid for the lifetime of this harness
  // and no longer.
  Harness h;
  ParticleSystem* effect = nullptr;
  explicit FountainWorld(float camera_x) {
    // The lambda runs during build and fills in effect by reference. With the fountain at the
    // origin and the camera on the x axis, the distance is the absolute value of x.
    h.build([&](Scene& s) {
      Object& cam = s.create("Main Camera");
      cam.set_position({camera_x, 0, 0});
      Object& f = s.create("fountain");
      f.set_position({0, 0, 0});
      effect = &f.add<ParticleSystem>();
      effect->kind = ParticleSystem::Kind::fountain;
      f.add<fountain_distance>().main_camera = &cam;
    });
    h.frames(1);  // the first frame starts the checks
  }
  void camera_at(float x) { h.scene().find("Main Camera")->set_position({x, 0, 0}); }
};

// The cases sit on both sides of the limit: 44.9 plays and exactly 45 does not, so the comparison
// is strict.
TEST(Fountain, RunsOnlyBelowFortyFiveMetresFromTheCameraCheckedEveryTwoSeconds) {
  struct Case {
    float camera_x;
    bool runs;
  };
  for (const Case c : {Case{0, true}, Case{44.9f, true}, Case{45, false}, Case{300, false}}) {
    SCOPED_TRACE(c.camera_x);
    FountainWorld w(c.camera_x);
    // Nothing above assigns particleObject, so the component has to find the ParticleSystem on its
    // own object by the end of the first frame.
    EXPECT_EQ(w.h.scene().find("fountain")->get<fountain_distance>()->particleObject.get(),
              w.effect);
    // 1.95 s and then 0.1 s bracket the check at 2 s. Even a camera at distance 0 must see no
    // particles before it.
    w.h.seconds(1.95);
    EXPECT_FALSE(w.effect->is_playing());
    w.h.seconds(0.1);
    EXPECT_EQ(w.effect->is_playing(), c.runs);
  }
}

// Checks fall near 2, 4, 6 and 8 s. The camera moves away at 4.05 s, the effect still plays at
// 5.95 s and has stopped at 6.05 s, then returns by 8.05 s.
TEST(Fountain, FollowsTheCameraAtTheNextCheckAndKeepsPlayingWhileNear) {
  FountainWorld w(10);
  w.h.seconds(2.05);
  ASSERT_TRUE(w.effect->is_playing());
  w.h.seconds(2);
  EXPECT_TRUE(w.effect->is_playing());
  w.camera_at(45);
  w.h.seconds(1.9);
  EXPECT_TRUE(w.effect->is_playing());  // not checked yet
  w.h.seconds(0.1);
  EXPECT_FALSE(w.effect->is_playing());
  // A negative coordinate shows that the distance counts and not the signed offset: -20 is 20 m
  // away and therefore near.
  w.camera_at(-20);
  w.h.seconds(2);
  EXPECT_TRUE(w.effect->is_playing());
  // With the camera gone the fountain is left as it is.
  w.h.scene().find("Main Camera")->destroy();
  // Four seconds cover two more checks, so both the missing camera and a repeated look for it must
  // pass without a logged error.
  w.h.seconds(4);
  EXPECT_TRUE(w.effect->is_playing());
  EXPECT_TRUE(w.h.errors().empty());
}

// ---- Exhaust smoke --------------------------------------------------------------------------

TEST(Exhaust, SmokeFollowsDrivingWithinAThirdOfASecond) {
  Harness h;
  h.build([](Scene& s) {
    Object& car = s.create("car");
    auto& ex = car.add<Exhaust_Gas_control>();
    // Both smoke objects are children of the car, which is why the lookup below uses paths
    // starting with "car/".
    ex.normalExhaustGas1 = &s.create("normalExhaustGas1", &car);
    ex.normalExhaustGas2 = &s.create("normalExhaustGas2", &car);
  });
  auto shown = [&](const char* n) {
    return h.scene().find(std::string("car/") + n)->active_self();
  };
  // Compares both flags with the wanted state. both(false) therefore means that the two are
  // hidden, which a plain negation of "both shown" would not prove.
  auto both = [&](bool on) {
    return shown("normalExhaustGas1") == on && shown("normalExhaustGas2") == on;
  };
  h.frames(1);
  h.seconds(0.3);
  EXPECT_TRUE(both(false));  // built shown, hidden at the first poll on foot

  // The flag is static and not part of the car, so the component notices a change only when it
  // next polls.
  GameControl_shared::driving = true;
  // The last poll was about 0.3 s after the first frame. At 0.25 s more the smoke is still hidden,
  // and another 0.05 s reaches the next poll.
  h.seconds(0.25);
  EXPECT_TRUE(both(false));
  h.seconds(0.05);
  EXPECT_TRUE(both(true));
  // Several polls pass in this second; they must leave the smoke on and not toggle it.
  h.seconds(1);
  EXPECT_TRUE(both(true));

  GameControl_shared::driving = false;
  h.seconds(0.3);
  EXPECT_TRUE(both(false));
}

// ---- Destructible props ---------------------------------------------------------------------

// A prop at (3, 0, 4) turned 30 degrees, and one body of each kind that can hit it.
struct PropWorld {
  Harness h;
  Prop* prop = nullptr;
  // Kept as a shared pointer so that a test can check that the emitter plays this very clip and
  // not a copy.
  std::shared_ptr<AudioClip> crash = std::make_shared<AudioClip>();

  // The first two flags choose which hitters the prop reacts to, and leave_copy decides whether it
  // puts down a copy of the template. The frame at the end lets the components start before the
  // first hit.
  PropWorld(bool cars, bool people, bool leave_copy = false) {
    crash->name = "bench_crash";
    crash->samples.assign(100, 0.0f);
    h.build([&](Scene& s) {
      // hit() picks a body by its name, while its tag tells the prop what kind it is. The untagged
      // ball is the control that must not break anything.
      for (auto [name, tag] : {std::pair{"car", "Vehicle"}, std::pair{"player", "Player"},
                               std::pair{"pedestrian", "Human"}, std::pair{"ball", "Untagged"}}) {
        Object& o = s.create(name);
        o.set_tag(tag);
        o.add<BoxCollider>();
        o.add<Rigidbody>();
      }
      // A car whose collider sits on an untagged part below its tagged body.
      Object& bus = s.create("bus");
      bus.set_tag("Vehicle");
      bus.add<Rigidbody>();
      // The shell has the collider but not the Vehicle tag. A prop that looked just at the
      // collider's own object would not take the bus for a car.
      s.create("bus_shell", &bus).add<BoxCollider>();

      Object& stump = s.create("lamp_stump");
      // Inactive, so copies() can tell the template from the active copy with the same name.
      stump.set_active(false);
      stump.add<BoxCollider>();

      Object& o = s.create("bench");
      o.set_position({3, 0, 4});
      o.set_euler_angles({0, 30, 0});
      // The bench gets a collider but no Rigidbody. A Rigidbody found on it later is thus the sign
      // that it broke loose.
      o.add<BoxCollider>();
      prop = &o.add<Prop>();
      prop->vehicle_s = cars;
      prop->humans_s = people;
      prop->destroytime = 6;
      prop->mass_object = 40;
      prop->DestroySound = crash;
      prop->template_instantiate = leave_copy;
      prop->template_object = &stump;
    });
    h.frames(1);
  }
  Object* bench() { return h.scene().find("bench"); }
  // Builds the collision by hand and delivers it at once, without stepping the physics, so the
  // bodies need not touch. Both the named body and the bench must still exist.
  void hit(const std::string& by) {
    Object& other = *h.scene().find(by);
    Collision c;
    c.other = &other;
    // For the car this finds the collider on the object itself, for the bus the one on its shell.
    // attached_rigidbody then leads from the shell to the tagged body.
    c.collider = other.get_in_children<Collider>();
    c.rigidbody = c.collider->attached_rigidbody();
    h.rt.send_collision(*bench(), c);
  }
  int plays() {
    int n = 0;
    for (const auto& c : h.audio().clip_names()) n += c == "bench_crash";
    return n;
  }
  // Skips the inactive template and objects already marked for removal, which may still be in the
  // object list.
  int copies() {
    int n = 0;
    for (const Object* o : h.scene().objects())
      n += o->name() == "lamp_stump" && o->active_self() && !o->removing();
    return n;
  }
};

TEST(Prop, BreaksLooseOnlyForTheHittersItReactsTo) {
  struct Case {
    bool cars, people;
    const char* by;
    bool loose;
  };
  for (const Case c : {Case{true, false, "car", true}, Case{true, false, "bus", true},
                       Case{true, false, "player", false}, Case{false, true, "car", false},
                       Case{false, true, "bus", false}, Case{false, true, "player", true},
                       Case{false, true, "pedestrian", true}, Case{true, true, "ball", false},
                       Case{false, false, "car", false}}) {
    SCOPED_TRACE(std::string(c.by) + (c.cars ? " cars" : "") + (c.people ? " people" : ""));
    // A fresh world for each case, because a hit prop stays broken and would spoil the next one.
    PropWorld w(c.cars, c.people);
    w.hit(c.by);
    const Rigidbody* body = w.bench()->get<Rigidbody>();
    // The expectation is fatal because body is dereferenced further down when the prop should be
    // loose.
    ASSERT_EQ(body != nullptr, c.loose);
    EXPECT_EQ(w.plays(), c.loose ? 1 : 0);
    EXPECT_EQ(w.h.scene().count_named(Prop::kEmitterName), c.loose ? 1 : 0);
    if (!c.loose) continue;
    EXPECT_EQ(body->mass, 40);
    EXPECT_FALSE(body->is_kinematic());
    Object* emitter = w.bench()->child(Prop::kEmitterName);
    ASSERT_NE(emitter, nullptr);
    // The emitter must share the prop's place and its 30 degree turn, so the sound comes from
    // where the prop stands.
    EXPECT_LT(distance(emitter->position(), {3, 0, 4}), 1e-4f);
    EXPECT_LT(angle(emitter->rotation(), w.bench()->rotation()), 0.01f);
    const AudioSource* a = w.prop->DestroyAudio.get();
    // DestroyAudio must end up at the source on the emitter child, not at one on the prop itself.
    ASSERT_EQ(a, emitter->get<AudioSource>());
    EXPECT_EQ(a->clip, w.crash);
    EXPECT_FALSE(a->loop);
  }
}

TEST(Prop, ACarsCrashCarriesSeventyMetresAPersonsKeepsTheDefaultRange) {
  struct Case {
    const char* by;
    Rolloff rolloff;
    float min_distance, max_distance, blend;
  };
  // A default-built source supplies the values a hit should leave alone, so the table names just
  // what changes: curve, 70 m and blend 1 for a car, a minimum of 5 m for a person.
  const AudioSource defaults;
  for (const Case c :
       {Case{"car", Rolloff::custom, defaults.min_distance, 70, 1},
        Case{"pedestrian", defaults.rolloff, 5, defaults.max_distance, defaults.spatial_blend}}) {
    SCOPED_TRACE(c.by);
    PropWorld w(true, true);
    w.hit(c.by);
    const AudioSource& a = *w.prop->DestroyAudio.get();
    EXPECT_EQ(a.rolloff, c.rolloff);
    EXPECT_EQ(a.min_distance, c.min_distance);
    EXPECT_EQ(a.max_distance, c.max_distance);
    EXPECT_EQ(a.spatial_blend, c.blend);
    // Without a custom curve the gain falls as minimum over distance: 1 at 5 m, and 5 / 10 = 0.5
    // at 10 m.
    if (c.rolloff != Rolloff::custom) {
      EXPECT_TRUE(a.custom_curve.empty());
      EXPECT_EQ(rolloff_gain(a, 5), 1);  // full strength within 5 m
      EXPECT_NEAR(rolloff_gain(a, 10), 0.5f, 1e-5f);
      continue;
    }
    // Across the street it is loud, two blocks away faint, at 70 m and beyond silent.
    EXPECT_GT(rolloff_gain(a, 6.5f), 0.5f);
    EXPECT_GT(rolloff_gain(a, 22), rolloff_gain(a, 40));
    EXPECT_GT(rolloff_gain(a, 22), 0.1f);
    // Still audible at 65 m and exactly zero at 70 m, so the curve has to end at the maximum
    // distance.
    EXPECT_GT(rolloff_gain(a, 65), 0);
    EXPECT_EQ(rolloff_gain(a, 70), 0);
    EXPECT_EQ(rolloff_gain(a, 200), 0);
  }
}

TEST(Prop, TheFirstHitDecidesAndLaterHitsChangeNothing) {
  PropWorld w(true, true, true);
  w.hit("car");
  // No frame has run since the car's hit, so the prop must remember being hit by itself and not
  // rely on a later update.
  w.hit("player");  // same step
  w.h.frames(1);
  w.hit("pedestrian");
  w.hit("car");
  EXPECT_EQ(w.plays(), 1);
  EXPECT_EQ(w.h.scene().count_named(Prop::kEmitterName), 1);
  // A person's hit would have set a minimum of 5 m. The custom curve with the default minimum
  // shows that the car's settings survived.
  EXPECT_EQ(w.prop->DestroyAudio->rolloff, Rolloff::custom);
  EXPECT_EQ(w.prop->DestroyAudio->min_distance, AudioSource{}.min_distance);
  EXPECT_EQ(w.copies(), 1);
  // The flag is cleared once the copy has been made.
  EXPECT_FALSE(w.prop->template_instantiate);
  std::vector<Rigidbody*> bodies;
  w.bench()->get_all_in_children(bodies);
  EXPECT_EQ(bodies.size(), 1u);
}

TEST(Prop, LeavesItsCopyWhereItWasHitAtMostOnce) {
  for (bool leave : {false, true}) {
    SCOPED_TRACE(leave);
    PropWorld w(false, true, leave);
    w.hit("player");
    w.h.frames(1);
    ASSERT_EQ(w.copies(), leave ? 1 : 0);
    if (!leave) continue;
    const Object* copy = nullptr;
    // find() by name returns the inactive template, as the last check here relies on, so the copy
    // has to be searched for by its active flag.
    for (const Object* o : w.h.scene().objects())
      if (o->name() == "lamp_stump" && o->active_self()) copy = o;
    EXPECT_LT(distance(copy->position(), {3, 0, 4}), 1e-4f);
    EXPECT_NEAR(copy->euler_angles().y, 30, 1e-3f);
    EXPECT_FALSE(w.h.scene().find("lamp_stump")->active_self());  // the template stays put
  }
}

TEST(Prop, GoesWithItsSoundAfterItsTimeAndTheCopyStays) {
  PropWorld w(true, false, true);
  // Longer than the 6 s of destroytime, which shows that the countdown starts with the hit and not
  // when the prop is created.
  w.h.seconds(10);  // untouched props stay
  ASSERT_NE(w.bench(), nullptr);
  w.hit("car");
  // A Ref can still be asked whether its object is gone after the removal, where a plain pointer
  // would dangle.
  const Ref<Object> bench = w.bench();
  const Ref<Object> emitter = w.bench()->child(Prop::kEmitterName);
  // 5.95 s and then 0.1 s bracket the 6 s. The emitter, being a child, goes together with the
  // bench.
  w.h.seconds(5.95);
  EXPECT_FALSE(bench.gone());
  w.h.seconds(0.1);
  EXPECT_TRUE(bench.gone());
  EXPECT_TRUE(emitter.gone());
  EXPECT_EQ(w.copies(), 1);
}

// ---- In the city ------------------------------------------------------------------------------

TEST(CityProps, FountainsAndPropsStandInTheCityWithWhatTheyNeed) {
  const Config config = Config::load(Config::default_dir());
  Harness h;
  h.build([&](Scene& s) { build_city(s, config); }, kCityScene);
  const Scene& s = h.scene();
  const Object* cam = s.find("Main Camera");
  auto fountains = s.find_components<fountain_distance>();
  // Lower bounds, so the city can gain fountains and props without a change here.
  EXPECT_GE(fountains.size(), 4u);
  for (auto* f : fountains) {
    EXPECT_EQ(f->main_camera.get(), cam);
    ASSERT_NE(f->object().get<ParticleSystem>(), nullptr);
    // An effect that played by itself would run before the first distance check and regardless of
    // the camera.
    EXPECT_FALSE(f->object().get<ParticleSystem>()->play_on_awake);
  }
  auto props = s.find_components<Prop>();
  EXPECT_GE(props.size(), 150u);
  for (auto* p : props) {
    SCOPED_TRACE(p->object().name());
    // A prop with both flags off ignores cars and people alike and could not be broken.
    EXPECT_TRUE(p->vehicle_s || p->humans_s);
    EXPECT_GT(p->mass_object, 0);
    EXPECT_GT(p->destroytime, 0);
    ASSERT_TRUE(p->DestroySound);
    EXPECT_FALSE(p->DestroySound->samples.empty());
    // The body is added by the hit. One that is there from the start would make the prop movable
    // before anything struck it.
    EXPECT_EQ(p->object().get<Rigidbody>(), nullptr);
    EXPECT_NE(p->object().get_in_children<Collider>(), nullptr);
    // A template is required just where a copy is to be left, and it must not show in the city
    // before that.
    if (p->template_instantiate) {
      ASSERT_TRUE(p->template_object);
      EXPECT_FALSE(p->template_object->active_in_hierarchy());
    }
  }
  // The player's car carries its two smoke objects.
  auto* exhaust = s.find_component<Exhaust_Gas_control>();
  ASSERT_NE(exhaust, nullptr);
  const Object* car = s.find("main_game_car");
  for (const auto* smoke : {exhaust->normalExhaustGas1.get(), exhaust->normalExhaustGas2.get()}) {
    ASSERT_NE(smoke, nullptr);
    // Below the car in the hierarchy, so the smoke moves along with it.
    EXPECT_TRUE(smoke->is_descendant_of(*car));
    EXPECT_NE(smoke->get<ParticleSystem>(), nullptr);
  }
  EXPECT_TRUE(h.errors().empty());
}

}  // namespace
}  // namespace dv::test
