#pragma once
// The pickup effect: plays its sound where a coin or a drop was taken and goes a second later.
#include <memory>

#include "platform/audio.h"
#include "platform/frame.h"

class money_ring_destroy : public dv::Behaviour {
  DV_COMPONENT(money_ring_destroy)
 public:
  std::shared_ptr<const dv::AudioClip> money_ring;

  static constexpr float kLifetime = 1;

  void Destroystart();

  void on_start() override;
  void bind(dv::BindingTable& b) override;
};
