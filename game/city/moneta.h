#pragma once
// A coin: decides at its first frame whether it is money, a gold part or nothing; shows itself
// only near the camera; pays the player (on foot or in the own car) once and goes.
#include "platform/animation.h"
#include "platform/fields.h"
#include "platform/frame.h"

class moneta : public dv::Behaviour {
  DV_COMPONENT(moneta)
 public:
  dv::Ref<dv::Object> moneymodel;
  dv::Ref<dv::Object> goldpartmodel;
  dv::Ref<dv::Object> moneyLight;
  dv::Ref<dv::Object> goldpartLight;
  dv::Ref<dv::Object> ring_sound_destroy;  // template of the pickup effect
  float random_chance = 0;
  bool crystal_change = false;
  bool money_change = false;
  dv::Ref<dv::Animator> myAnim;
  dv::Ref<dv::Object> cam;

  // The draw is an integer in [1, 99): up to kEmptyUpTo nothing, kGoldDraw a gold part, the rest
  // money. A money coin pays an integer in [20, 55).
  static constexpr int kDrawFrom = 1, kDrawTo = 99;
  static constexpr int kEmptyUpTo = 20, kGoldDraw = 98;
  static constexpr int kPayFrom = 20, kPayTo = 55;
  static constexpr float kShowDistance = 100;  // shown below this
  static constexpr float kCheckInterval = 0.8f;

  dv::Routine Check_cam_distance();

  void on_start() override;
  void on_trigger_enter(dv::Collider& other) override;
  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;

 private:
  // Set once the coin pays or empties itself: a second body in the same frame gets nothing.
  bool spent_ = false;
  void show(bool near);
};
