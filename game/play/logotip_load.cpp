/*
 * Runs the logo by the clock: on_update adds up the frame times in elapsed, sets the alpha of
 * image and caption from it, then fires the events now due by name. LoadScene_event and
 * DeleteObject_event are bound so that such calls can reach them.
 */
#include "game/play/logotip_load.h"

#include <algorithm>

#include "platform/fields.h"

void LogotipLoad::bind(dv::BindingTable& b) {
  DV_METHOD(b, LogotipLoad, LoadScene_event);
  DV_METHOD(b, LogotipLoad, DeleteObject_event);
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
  // With fade_in 1, hold 2 and fade_out 1, elapsed 3.5 gives 1 - 0.5 / 1 = 0.5. A zero fade_in
  // skips the first division.
  if (elapsed < fade_in)
    a = elapsed / fade_in;
  else if (elapsed > fade_in + hold)
    a = fade_out > 0 ? 1 - (elapsed - fade_in - hold) / fade_out : 0;
  // Past the end the formula falls below zero: at 5 seconds in that example it gives -1.
  a = std::clamp(a, 0.0f, 1.0f);
  if (logo) logo->color.a = a;
  if (caption) caption->color.a = a;
  // Each event fires once, in order, even when a long frame passes several.
  while (next_event_ < events.size() && elapsed >= events[next_event_].time)
    runtime().call(events[next_event_++].call);
}

void LogotipLoad::fields(dv::FieldTable& t) { DV_FIELD(t, LogotipLoad, text_load); }

void Logo_animation::fields(dv::FieldTable& t) {
  DV_FIELD(t, Logo_animation, logo);
  DV_FIELD(t, Logo_animation, caption);
  DV_FIELD(t, Logo_animation, fade_in);
  DV_FIELD(t, Logo_animation, hold);
  DV_FIELD(t, Logo_animation, fade_out);
  DV_FIELD(t, Logo_animation, events, [](dv::FieldTable& e) {
    DV_FIELD(e, Event, time);
    DV_FIELD(e, Event, call);
  });
  DV_FIELD(t, Logo_animation, elapsed);
}
