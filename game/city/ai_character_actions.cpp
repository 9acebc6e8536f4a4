// The pedestrian's small actions: looking at a phone, drinking, picking something up, and the
// gesture that opens a talk. Each stops the agent and sets the stop's time; the every-frame
// timer ends it.
#include "game/city/ai_character_control.h"
#include "platform/random.h"
#include "platform/scene.h"

dv::Ref<dv::Object> AICharacterControl::take_prop(const dv::Ref<dv::Object>& tmpl,
                                                  const PropPose& pose) {
  dv::Object* from = tmpl.get();
  dv::Object* hand = my_right_hand.get();
  if (!from || !hand) return nullptr;
  dv::Object& prop = scene().instantiate(*from, hand->position(), hand->rotation());
  prop.set_parent(hand);
  prop.set_local_position(pose.position);
  prop.set_local_euler_angles(pose.euler);
  prop.set_active(true);
  return prop;
}

dv::Routine AICharacterControl::Random_agent_action() {
  for (;;) {
    co_await dv::seconds(kActionCheckEvery);
    const int draw = random().range_int(0, 100);
    if (!(draw < kActionBelow) || fear || talk_mode || human_action) continue;
    human_action = true;
    const int kind = random().range_int(kActionKindFrom, kActionKindTo);
    if (kind != kDrinkKind) {
      stop_agent();
      action_timer = static_cast<float>(random().range_int(kPhoneStopFrom, kPhoneStopTo));
      set_anim(kPhoneLook, true);
      this_my_phone = take_prop(phone_pref, kPhonePose);
      continue;
    }
    stop_agent();
    action_timer = kDrinkStop;
    set_anim(kDrink, true);
    co_await dv::seconds(kDrinkPoseFor);
    set_anim(kDrink, false);
    this_my_bootle = take_prop(bootle_pref, kBottlePose);
    co_await dv::seconds(kBottleHeldFor);
    if (dv::Object* bottle = this_my_bootle.get()) bottle->destroy();
    this_my_bootle = nullptr;
  }
}

dv::Routine AICharacterControl::Random_agent_action_podbor() {
  for (;;) {
    co_await dv::seconds(kPickUpCheckEvery);
    const int draw = random().range_int(0, 100);
    // A phone or drink under way does not hold it back: its stop takes this one's time.
    if (!(draw < kPickUpBelow) || fear || talk_mode) continue;
    stop_agent();
    action_timer = random().range_float(kPickUpStopFrom, kPickUpStopTo);
    set_anim(kPodbor, true);
    co_await dv::seconds(kPickUpPoseFor);
    set_anim(kPodbor, false);
  }
}

dv::Routine AICharacterControl::Talk_mode_active() {
  co_await dv::seconds(kTalkGestureAfter);
  const int n = random().range_int(1, static_cast<int>(kTalkGestures.size()) + 1);
  const std::string_view name = kTalkGestures[static_cast<std::size_t>(n - 1)];
  set_anim(name, true);
  co_await dv::seconds(kTalkGesturePoseFor);
  set_anim(name, false);
}
