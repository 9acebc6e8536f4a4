#pragma once
// Small world props: a spinning marker, re-parenting by name at the first frame, removal after a
// delay, and the fade from black of a full-screen image.
#include <string>

#include "platform/frame.h"
#include "platform/ui.h"

class Miss_check_rotate : public dv::Behaviour {
  DV_COMPONENT(Miss_check_rotate)
 public:
  float spin_speed = 50;  // degrees per second
  float rotate_y = 0;

  void fields(dv::FieldTable& t) override;
  void on_update() override;
};

class Parent_to_SceneObject : public dv::Behaviour {
  DV_COMPONENT(Parent_to_SceneObject)
 public:
  std::string Parent_name;

  void fields(dv::FieldTable& t) override;
  void on_start() override;
};

class DestroyTimeObject : public dv::Behaviour {
  DV_COMPONENT(DestroyTimeObject)
 public:
  float destroy_time = 10;

  void Destroystart();

  void fields(dv::FieldTable& t) override;
  void on_start() override;
  void bind(dv::BindingTable& b) override;
};

class blackout_display : public dv::Behaviour {
  DV_COMPONENT(blackout_display)
 public:
  dv::Ref<dv::Image> _guiTexture;
  float globaltime = 0;

  static constexpr float kHold = 0.1f, kFadeRate = 0.6f, kLifetime = 2;

  void fields(dv::FieldTable& t) override;
  void on_start() override;
  void on_update() override;
};
