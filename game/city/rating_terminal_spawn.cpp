/*
 * At start, draws one entry of the place list and puts an active copy of the template there. If
 * the stored key is present, the template is unset or the list is empty, it ends before the draw.
 */
#include "game/city/rating_terminal_spawn.h"

#include "game/play/pref_keys.h"
#include "platform/random.h"
#include "platform/scene.h"

void Rating_terminal_spawn::fields(dv::FieldTable& t) {
  DV_FIELD(t, Rating_terminal_spawn, rate_terminal_template, dv::FieldFlag::required);
  DV_FIELD(t, Rating_terminal_spawn, spawn_terminal_points,
           dv::FieldFlag::required | dv::FieldFlag::pick_list);
  DV_FIELD(t, Rating_terminal_spawn, spawn_point);
}

void Rating_terminal_spawn::on_start() {
  if (keys::present(store(), keys::no_rating_save)) return;
  const auto* tmpl = rate_terminal_template.get();
  if (!tmpl || spawn_terminal_points.empty()) return;
  const int pick = random().range_int(0, static_cast<int>(spawn_terminal_points.size()));
  spawn_point = spawn_terminal_points[static_cast<std::size_t>(pick)];
  const dv::Object* place = spawn_point.get();
  // The drawn entry may be unset; spawn_point then holds it and no copy is made.
  if (!place) return;
  dv::Object& terminal = scene().instantiate(*tmpl, place->position(), place->rotation());
  terminal.set_active(true);
}
