/*
 * Four independent behaviours that act on their own object, at start, after a delay or every
 * frame.
 */
#include "game/play/world/spin_and_timers.h"

#include <algorithm>

#include "platform/fields.h"

void Miss_check_rotate::on_update() {
  rotate_y += spin_speed * delta_time();
  // Replaces the whole rotation, so any x or z tilt is lost; at the default speed a 0.02 s frame
  // adds 50 * 0.02 = 1 degree.
  object().set_euler_angles({0, rotate_y, 0});
}

void Parent_to_SceneObject::on_start() {
  // Hanging the object under itself or its own descendant would make a loop in the tree.
  if (auto* parent = scene().find(Parent_name);
      parent && parent != &object() && !parent->is_descendant_of(object()))
    object().set_parent(parent, true);
}

void DestroyTimeObject::bind(dv::BindingTable& b) { DV_METHOD(b, DestroyTimeObject, Destroystart); }

void DestroyTimeObject::on_start() { invoke("Destroystart", destroy_time); }

void DestroyTimeObject::Destroystart() { object().destroy(); }

void blackout_display::on_start() {
  _guiTexture = object().get<dv::Image>();
  globaltime = 0;
}

void blackout_display::on_update() {
  const float dt = delta_time();
  globaltime += dt;
  // From alpha 1 the fade takes 1 / 0.6 = 1.67 s after the 0.1 s hold, ending before the removal
  // at 2 s.
  if (globaltime > kHold && _guiTexture)
    _guiTexture->color.a = std::clamp(_guiTexture->color.a - kFadeRate * dt, 0.0f, 1.0f);
  if (globaltime > kLifetime) object().destroy();
}

void Miss_check_rotate::fields(dv::FieldTable& t) {
  DV_FIELD(t, Miss_check_rotate, spin_speed);
  DV_FIELD(t, Miss_check_rotate, rotate_y);
}

void Parent_to_SceneObject::fields(dv::FieldTable& t) {
  DV_FIELD(t, Parent_to_SceneObject, Parent_name);
}

void DestroyTimeObject::fields(dv::FieldTable& t) { DV_FIELD(t, DestroyTimeObject, destroy_time); }

void blackout_display::fields(dv::FieldTable& t) {
  DV_FIELD(t, blackout_display, _guiTexture);
  DV_FIELD(t, blackout_display, globaltime);
}
