#pragma once
// The logo scene: the logo animation's events load the next scene and remove the logo.
#include <vector>

#include "platform/frame.h"
#include "platform/ui.h"

class LogotipLoad : public dv::Behaviour {
  DV_COMPONENT(LogotipLoad)
 public:
  dv::Ref<dv::Object> text_load;

  void LoadScene_event(int scene_nomber);
  void DeleteObject_event();

  void fields(dv::FieldTable& t) override;
  void on_start() override;
  void bind(dv::BindingTable& b) override;
};

// The logo's animation: fades an image in and out and, at set moments, calls methods by name,
// as an animation clip's events do.
class Logo_animation : public dv::Behaviour {
  DV_COMPONENT(Logo_animation)
 public:
  struct Event {
    float time = 0;
    dv::BoundCall call;
  };
  dv::Ref<dv::Image> logo;
  dv::Ref<dv::Text> caption;
  float fade_in = 0, hold = 0, fade_out = 0;  // seconds, from the scene
  std::vector<Event> events;  // in time order
  float elapsed = 0;

  void fields(dv::FieldTable& t) override;
  void on_update() override;

 private:
  std::size_t next_event_ = 0;
};
