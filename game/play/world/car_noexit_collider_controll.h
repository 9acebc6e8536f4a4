#pragma once
// A volume where getting out of the car is not allowed: anything inside it forbids the exit,
// and the first body to leave allows it again (bodies are not counted).
#include <algorithm>
#include <vector>

#include "game/play/shared_state.h"
#include "platform/frame.h"
#include "platform/physics.h"

class Car_noexit_collider_controll : public dv::Behaviour,
                                     public Car_noexit_collider_controll_shared {
  DV_COMPONENT(Car_noexit_collider_controll)
 public:
  void on_start() override { outcat_possible = true; }
  void on_trigger_enter(dv::Collider& other) override {
    outcat_possible = false;
    inside_.emplace_back(other);
  }
  void on_trigger_exit(dv::Collider&) override { allow(); }
  // A body removed, switched off or made inactive inside the volume sends no leave notice: a
  // pedestrian knocked down at the door, whose capsule gives way to the ragdoll, would keep the
  // driver in the car for good. Once nothing that entered is still there, the exit is allowed.
  void on_update() override {
    if (outcat_possible || inside_.empty()) return;
    if (std::all_of(inside_.begin(), inside_.end(), [](const dv::Ref<dv::Collider>& c) {
          return !c || !c->active_and_enabled() || c->removing();
        }))
      allow();
  }

 private:
  void allow() {
    outcat_possible = true;
    inside_.clear();
  }
  std::vector<dv::Ref<dv::Collider>> inside_;
};
