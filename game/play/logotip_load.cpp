#include "game/play/logotip_load.h"

#include <algorithm>

void LogotipLoad::bind(dv::BindingTable& b) {
  b.method("LoadScene_event", &LogotipLoad::LoadScene_event);
  b.method("DeleteObject_event", &LogotipLoad::DeleteObject_event);
}

void LogotipLoad::on_start() {
  if (text_load) text_load->set_active(false);
}

void LogotipLoad::LoadScene_event(int scene_nomber) {
  if (text_load) text_load->set_active(true);
  runtime().load_scene(scene_nomber);
}

void LogotipLoad::DeleteObject_event() { object().destroy(); }

void Logo_animation::on_update() {
  elapsed += delta_time();
  float a = 1;
  if (elapsed < fade_in)
    a = elapsed / fade_in;
  else if (elapsed > fade_in + hold)
    a = fade_out > 0 ? 1 - (elapsed - fade_in - hold) / fade_out : 0;
  a = std::clamp(a, 0.0f, 1.0f);
  if (logo) logo->color.a = a;
  if (caption) caption->color.a = a;
  // Each event fires once, in order, even when a long frame passes several.
  while (next_event_ < events.size() && elapsed >= events[next_event_].time)
    runtime().call(events[next_event_++].call);
}
