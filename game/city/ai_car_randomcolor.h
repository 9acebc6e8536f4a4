#pragma once
// A traffic car's body: at its first frame it takes a colour of its own, drawn from a list.
#include <memory>
#include <vector>

#include "platform/fields.h"
#include "platform/frame.h"
#include "platform/render.h"

class AIcar_randomcolor : public dv::Behaviour {
  DV_COMPONENT(AIcar_randomcolor)
 public:
  dv::Ref<dv::MeshRenderer> thisRenderer;  // taken at the first frame
  std::vector<dv::Color> car_colors;

  // The material the body now paints with, this object's alone.
  const std::shared_ptr<dv::Material>& material() const { return material_; }

  void on_start() override;
  void fields(dv::FieldTable& t) override;

 private:
  std::shared_ptr<dv::Material> material_;
};
