#pragma once
// A pedestrian: wanders between random points of the navigation mesh, stops for small actions
// and for cars that come close, talks in pairs, falls when a car knocks into it, stays
// frightened afterwards, and dies as a ragdoll when a car hits it hard. The every-frame timers
// end the stops that the timed routines start.
//
// Its duties live in three files: wandering and the timers (ai_character_control.cpp), cars
// near and car hits with the ragdoll death (ai_character_cars.cpp), and the phone, drink,
// pick-up and talk gestures (ai_character_actions.cpp).
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/character.h"
#include "platform/fields.h"
#include "platform/frame.h"
#include "platform/navigation.h"
#include "platform/physics.h"

class AICharacterControl : public dv::Behaviour {
  DV_COMPONENT(AICharacterControl)
 public:
  dv::Ref<dv::NavAgent> agent;            // taken at the first frame, from the object or below
  dv::Ref<dv::CharacterMotor> character;  // taken at the first frame unless the scene set it
  dv::Ref<dv::Object> playerRoot;         // the ragdoll's root bone, below the object
  std::vector<std::shared_ptr<const dv::AudioClip>> deathSoundClips;
  dv::Vec3 minBoundsPoint{};
  dv::Vec3 maxBoundsPoint{};
  // The diagonal of the mesh's box; negative until the box has been computed.
  float boundsSize = -std::numeric_limits<float>::infinity();
  dv::Ref<dv::Animator> m_AnimController;  // taken at the first frame unless the scene set it
  bool near_car = false;
  dv::Ref<dv::Object> near_auto;
  float action_timer = 0;
  float reaction_pause_timer = 0;
  bool fear = false;
  bool weakness = false;
  bool human_action = false;
  bool talk_mode = false;
  float talk_timer = 0;
  dv::Ref<dv::Object> my_right_hand;
  dv::Ref<dv::Object> bootle_pref;
  dv::Ref<dv::Object> phone_pref;
  dv::Ref<dv::Object> this_my_bootle;
  dv::Ref<dv::Object> this_my_phone;

  // ---- Walking --------------------------------------------------------------------------
  static constexpr float kWalkSpeed = 1.35f;
  static constexpr float kFrightenedSpeed = 5;
  static constexpr float kStopEndsAt = 0.1f;           // a stop ends once its timer is this or less
  static constexpr float kTalkEndsFrom = 0.2f;         // the talk ends, "talk_stop" on...
  static constexpr float kTalkEndsAt = 0.1f;           // ...until this
  static constexpr float kNewDestinationBelow = 0.1f;  // m/s of desired velocity
  static constexpr float kMotorShare = 0.5f;           // of the agent's desired velocity
  static constexpr float kSampleRadiusShare = 0.01f;   // of the box's diagonal
  static constexpr std::uint32_t kWalkableAreas = 1;   // the mesh's first area only

  // ---- Car hits ---------------------------------------------------------------------------
  static constexpr float kFallAbove = 2;         // m/s: knocked down
  static constexpr float kKillAbove = 10;        // m/s: killed
  static constexpr float kKillWeakAbove = 1.5f;  // m/s: killed within the weak window
  static constexpr float kFallStop = 3;
  static constexpr float kFallPoseFor = 0.2f;
  static constexpr float kWeakAfter = 0.4f;
  static constexpr float kWeakFor = 2.3f;
  static constexpr float kRemoveAfterDeath = 10;

  // ---- Cars near ------------------------------------------------------------------------
  static constexpr float kCalmCheckEvery = 2.5f;
  static constexpr float kFrightenedCheckEvery = 1;
  static constexpr float kCalmNear = 4;           // strictly nearer than this
  static constexpr float kFrightenedNear = 2.5f;  // strictly nearer than this
  static constexpr float kFreezeStop = 0.3f;
  static constexpr int kGestureAbove = 70;  // a draw in [0, 100) above this gestures
  static constexpr float kGesturePoseFor = 0.1f;
  static constexpr float kGestureStopFrom = 3.5f, kGestureStopTo = 5;
  static constexpr float kGesturePause = 10;
  static constexpr float kPassStopFrom = 0.2f, kPassStopTo = 0.5f;
  // Drawn as an integer in [1, 5): the gesture's number is its place here plus one.
  static constexpr std::array<std::string_view, 4> kCarGestures = {"hello_anim01", "talk_no_anim",
                                                                   "angry1_anim", "angry2_anim"};

  // ---- Phone, drink and pick-up ---------------------------------------------------------
  static constexpr float kActionCheckEvery = 6.5f;
  static constexpr int kActionBelow = 12;  // a draw in [0, 100) below this acts
  static constexpr int kActionKindFrom = 1, kActionKindTo = 4;  // 1 or 2 a phone, 3 a drink
  static constexpr int kDrinkKind = 3;
  static constexpr int kPhoneStopFrom = 4, kPhoneStopTo = 20;  // whole seconds in [4, 20)
  static constexpr float kDrinkStop = 5;
  static constexpr float kDrinkPoseFor = 0.1f;
  static constexpr float kBottleHeldFor = 4.5f;
  static constexpr float kPickUpCheckEvery = 11;
  static constexpr int kPickUpBelow = 7;
  static constexpr float kPickUpStopFrom = 1.7f, kPickUpStopTo = 4;
  static constexpr float kPickUpPoseFor = 0.2f;

  // ---- Talking --------------------------------------------------------------------------
  static constexpr float kTalkGestureAfter = 0.1f;
  static constexpr float kTalkGesturePoseFor = 0.3f;
  // Drawn as an integer in [1, 9).
  static constexpr std::array<std::string_view, 8> kTalkGestures = {
      "talk_anim01", "talk_anim02", "talk_anim03", "talk_anim04",
      "talk_anim05", "talk_anim06", "talk_anim07", "talk_anim08"};

  // ---- Props in the right hand, after parenting to it -----------------------------------
  struct PropPose {
    dv::Vec3 position;
    dv::Vec3 euler;  // degrees
  };
  static constexpr PropPose kPhonePose{{-0.155f, -0.07f, -0.02f}, {106.64f, -39.765f, 70.457f}};
  static constexpr PropPose kBottlePose{{-0.124f, 0.056f, 0.205f}, {144.65f, -5.481f, -14.55f}};

  // The animation controller's parameters.
  static constexpr const char* kPhoneLook = "phone_look";
  static constexpr const char* kDrink = "drink";
  static constexpr const char* kPodbor = "podbor";
  static constexpr const char* kPadenie = "padenie";
  static constexpr const char* kTalkStop = "talk_stop";

  // The nearest active object with the tag, also kept in `near_auto`; null when there is none
  // (then `near_auto` keeps what it held). Objects on their way out are not counted.
  dv::Object* findNearObject(const std::string& tagName);
  // A random point of the navigation mesh, or nothing when no mesh point was found this time.
  std::optional<dv::Vec3> GetRandomTargetPoint();
  // True switches the ragdoll on (bone bodies dynamic, bone colliders on), false off.
  void DisableRagdoll(bool active);

  dv::Routine Check_near_objects();
  dv::Routine Random_agent_action();
  dv::Routine Random_agent_action_podbor();
  dv::Routine Talk_mode_active();
  dv::Routine agent_padenie_car();
  dv::Routine padenie_weakness();

  bool dead() const { return dead_; }

  void on_start() override;
  void on_update() override;
  void on_collision_enter(const dv::Collision& c) override;
  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;

 protected:
  // A new destination once the agent has (nearly) stopped moving.
  virtual void MuckAbout();

 private:
  // Stops the agent and sets its speed to 0.
  void stop_agent();
  void end_stop();
  void set_anim(std::string_view name, bool on);
  dv::Ref<dv::Object> take_prop(const dv::Ref<dv::Object>& tmpl, const PropPose& pose);
  void die();

  // Set once the pedestrian dies: a second hard contact in the same frame finds it dead.
  bool dead_ = false;
};
