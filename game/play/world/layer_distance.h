#pragma once
// Per-layer culling distances of the camera on this object, kept in force every frame.
#include <array>

#include "platform/frame.h"

class Layer_Distance : public dv::Behaviour {
  DV_COMPONENT(Layer_Distance)
 public:
  std::array<float, 32> distances{};

  void fields(dv::FieldTable& t) override;
  void on_start() override { apply(); }
  void on_update() override { apply(); }

 private:
  void apply();
};
