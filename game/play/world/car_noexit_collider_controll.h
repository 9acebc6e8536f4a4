#pragma once
// A volume where getting out of the car is not allowed: anything inside it forbids the exit,
// and the first body to leave allows it again (bodies are not counted).
#include "game/play/shared_state.h"
#include "platform/frame.h"

class Car_noexit_collider_controll : public dv::Behaviour,
                                     public Car_noexit_collider_controll_shared {
  DV_COMPONENT(Car_noexit_collider_controll)
 public:
  void on_start() override { outcat_possible = true; }
  void on_trigger_enter(dv::Collider&) override { outcat_possible = false; }
  void on_trigger_exit(dv::Collider&) override { outcat_possible = true; }
};
