// Pedestrians' small actions: the phone and the drink every 6.5 s, the pick-up every 11 s, the
// props in the hand, and the talk's gesture and end.
#include "tests/city/ped_world.h"

namespace dv::test {
namespace {

// Scripts the random draws of a pedestrian, moves the clock to just before and just after each
// expected change, and reads the animator flags, the timers and the props in the hand. Draws are
// queued in the order the behaviour asks for them, so a change in that order breaks these tests.
// This helper checks a held prop: its parent is the hand, its local position and rotation match
// the pose, and it is switched on.
void expect_pose(const Object& prop, const Object& hand, const AICharacterControl::PropPose& p) {
  EXPECT_EQ(prop.parent(), &hand);
  EXPECT_NEAR(distance(prop.local_position(), p.position), 0, 1e-5);
  // A quaternion and its negative are the same rotation, so the size of their four-part dot
  // product is compared with 1, not the parts one by one.
  const Quat want = Quat::euler(p.euler);
  const Quat got = prop.local_rotation();
  EXPECT_NEAR(
      std::fabs(dot(Vec3{want.x, want.y, want.z}, Vec3{got.x, got.y, got.z}) + want.w * got.w), 1,
      1e-4);
  EXPECT_TRUE(prop.active_self());
}

TEST(PedestrianActions, TheDrawAtSixAndAHalfSecondsPicksAPhoneADrinkOrNothing) {
  struct Case {
    int draw, kind;
    bool acts;
  };
  // 11 is the highest draw that acts and 12 the first that does not. Kinds 1 and 2 both give the
  // phone.
  for (const Case c : {Case{12, 1, false}, Case{11, 1, true}, Case{0, 2, true}}) {
    SCOPED_TRACE(c.draw);
    PedWorld w;
    w.build();
    // In order: whether to act, which action, and for how many seconds.
    for (int v : {c.draw, c.kind, 4}) w.h.random().script_int(v);
    w.until(6.49);
    EXPECT_FALSE(w.ped().human_action);
    w.until(6.51);
    AICharacterControl& ai = w.ped();
    EXPECT_EQ(ai.human_action, c.acts);
    EXPECT_EQ(w.agent().is_stopped(), c.acts);
    EXPECT_EQ(w.anim().get_bool("phone_look"), c.acts);
    if (!c.acts) {
      EXPECT_FALSE(ai.this_my_phone);
      continue;
    }
    ASSERT_TRUE(ai.this_my_phone);
    expect_pose(*ai.this_my_phone, *w.find("ped_hand_R"), AICharacterControl::kPhonePose);
    // A reference of the test's own, so it can still ask whether the phone is gone after the
    // pedestrian has let go of it.
    const Ref<Object> phone = ai.this_my_phone;
    // Four seconds drawn: the phone goes when the stop ends, 3.9 s later.
    const double ended = w.when([&] { return ai.action_timer == 0; }, 12);
    EXPECT_NEAR(ended, 6.5 + 3.9, 0.02);
    EXPECT_TRUE(phone.gone());
    EXPECT_FALSE(w.anim().get_bool("phone_look"));
    EXPECT_FALSE(ai.human_action);
    EXPECT_FLOAT_EQ(w.agent().speed, 1.35f);
  }
}

TEST(PedestrianActions, ADrinkHoldsTheBottleFromATenthOfASecondForFourAndAHalf) {
  PedWorld w;
  Object* car = nullptr;
  w.build([&](Scene& s, AICharacterControl&) { car = &PedWorld::add_car(s, "car", {0, 0, 50}); });
  // A draw of 5 acts, and kind 3 is the drink. No length is scripted, as the stop is expected to
  // last 5 s.
  for (int v : {5, 3}) w.h.random().script_int(v);
  w.until(6.51);
  AICharacterControl& ai = w.ped();
  EXPECT_TRUE(ai.human_action);
  EXPECT_NEAR(ai.action_timer, 5, 0.02);
  EXPECT_TRUE(w.anim().get_bool("drink"));
  EXPECT_FALSE(ai.this_my_bootle);
  w.until(6.61);
  EXPECT_FALSE(w.anim().get_bool("drink"));
  ASSERT_TRUE(ai.this_my_bootle);
  expect_pose(*ai.this_my_bootle, *w.find("ped_hand_R"), AICharacterControl::kBottlePose);
  const Ref<Object> bottle = ai.this_my_bootle;
  // A fall in the middle leaves the bottle in the hand until the drink's own time is up.
  w.until(8);
  w.hit(*car, 3);
  EXPECT_TRUE(ai.fear);
  // The bottle appears at 6.6 s and is held for 4.5 s, so it goes at 11.1 s; these two checks
  // stand on either side of that.
  w.until(11.05);
  EXPECT_FALSE(bottle.gone());
  w.until(11.12);
  EXPECT_TRUE(bottle.gone());
  EXPECT_FALSE(ai.this_my_bootle);
}

TEST(PedestrianActions, APickUpAtElevenSecondsAlsoCutsIntoAPhoneStop) {
  struct Case {
    const char* what;
    int draw;
    bool picks;
  };
  for (const Case c : {Case{"draw 7", 7, false}, Case{"draw 6", 6, true}}) {
    SCOPED_TRACE(c.what);
    PedWorld w;
    w.build();
    // The first three start the phone and the fourth is the pick-up's draw, where 6 is the last
    // value that acts.
    for (int v : {0, 1, 19, c.draw}) w.h.random().script_int(v);  // a 19 s phone at 6.5 s
    w.h.random().script_float(2);
    w.until(11.01);
    AICharacterControl& ai = w.ped();
    EXPECT_EQ(w.anim().get_bool("podbor"), c.picks);
    EXPECT_TRUE(ai.this_my_phone);
    if (!c.picks) {
      // The phone stop is untouched: of its 19 s, about 14.5 remain.
      EXPECT_GT(ai.action_timer, 10);
      continue;
    }
    // The pick-up replaces the phone's remaining time with its own 2 s.
    EXPECT_NEAR(ai.action_timer, 2, 0.02);
    w.until(11.21);
    EXPECT_FALSE(w.anim().get_bool("podbor"));
    EXPECT_EQ(w.switched_on("podbor"), 1);
    // The phone stays in the hand until the pick-up's time runs out.
    const Ref<Object> phone = ai.this_my_phone;
    const double ended = w.when([&] { return ai.action_timer == 0; }, 14);
    // Like the phone stop, this one ends 0.1 s before its full length: 11 + 2 - 0.1.
    EXPECT_NEAR(ended, 12.9, 0.02);
    EXPECT_TRUE(phone.gone());
  }
}

TEST(PedestrianActions, FrightenedOrTalkingPedestriansTakeNoAction) {
  for (const char* state : {"fear", "talk_mode"}) {
    SCOPED_TRACE(state);
    PedWorld w;
    w.build([&](Scene&, AICharacterControl& ai) {
      ai.fear = std::string(state) == "fear";
      ai.talk_mode = !ai.fear;
      // Longer than the 23 s of the test, so the talk cannot end and let an action through.
      ai.talk_timer = 60;
    });
    for (int v : {0, 1, 0, 1, 0}) w.h.random().script_int(v);  // talk gesture, then every draw
    // Long enough for the 6.5 s draw to fall due three times and the 11 s one twice.
    w.until(23);
    EXPECT_FALSE(w.ped().human_action);
    EXPECT_FALSE(w.ped().this_my_phone);
    EXPECT_FALSE(w.ped().this_my_bootle);
    // Counts over the whole run, as a flag that went on and off again would be missed by looking
    // only at the end.
    EXPECT_EQ(w.switched_on("phone_look"), 0);
    EXPECT_EQ(w.switched_on("drink"), 0);
    EXPECT_EQ(w.switched_on("podbor"), 0);
  }
}

TEST(PedestrianTalk, ATalkerStandsGesturesOnceAndWalksOffWhenItsTimeIsUp) {
  PedWorld w;
  // Queued before the build, so it is ready for the pedestrian's first frame; the 8 selects the
  // gesture talk_anim08.
  w.h.random().script_int(8);
  w.build([](Scene&, AICharacterControl& ai) {
    ai.talk_mode = true;
    ai.talk_timer = 2;
  });
  EXPECT_TRUE(w.agent().is_stopped());
  EXPECT_EQ(w.agent().speed, 0);
  // The gesture is on from 0.1 s to 0.4 s, and each edge is checked from both sides.
  w.until(0.09);
  EXPECT_FALSE(w.anim().get_bool("talk_anim08"));
  w.until(0.11);
  EXPECT_TRUE(w.anim().get_bool("talk_anim08"));
  w.until(0.39);
  EXPECT_TRUE(w.anim().get_bool("talk_anim08"));
  w.until(0.41);
  EXPECT_FALSE(w.anim().get_bool("talk_anim08"));
  EXPECT_EQ(w.switched_on("talk_anim08"), 1);

  // The timer ran from the first frame: "talk_stop" from 0.2 s left to 0.1 s left.
  const double stop_on = w.when([&] { return w.anim().get_bool("talk_stop"); }, 3);
  // Of the 2 s, 0.2 are left after 1.8, less the one frame already counted.
  EXPECT_NEAR(stop_on, 1.8 - 1.0 / 60, 0.02);
  // Walking resumes as soon as "talk_stop" goes on, while the talk mode itself lasts 0.1 s longer,
  // until the flag goes off.
  EXPECT_FALSE(w.agent().is_stopped());
  EXPECT_FLOAT_EQ(w.agent().speed, 1.35f);
  EXPECT_TRUE(w.ped().talk_mode);
  const double stop_off = w.when([&] { return !w.anim().get_bool("talk_stop"); }, 3);
  EXPECT_NEAR(stop_off - stop_on, 0.1, 0.02);
  EXPECT_FALSE(w.ped().talk_mode);
  EXPECT_EQ(w.ped().talk_timer, 0);
}

}  // namespace
}  // namespace dv::test
