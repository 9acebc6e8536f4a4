/*
 * Places the map camera and the player's mark once a frame over one shared point, which centre()
 * takes from the car while driving and from the active character otherwise. up_on_map() turns the
 * main camera's view into a flat direction for the map's top, while the mark takes its heading
 * from the body itself.
 */
#include "game/play/minimap_follow.h"

#include <cmath>

#include "game/play/shared_state.h"

void Minimap_follow::fields(dv::FieldTable& t) {
  DV_FIELD(t, Minimap_follow, map_camera, dv::FieldFlag::required);
  DV_FIELD(t, Minimap_follow, main_camera, dv::FieldFlag::required);
  DV_FIELD(t, Minimap_follow, main_game_car);
  DV_FIELD(t, Minimap_follow, characters);
  DV_FIELD(t, Minimap_follow, player_icon);
  DV_FIELD(t, Minimap_follow, camera_height);
  DV_FIELD(t, Minimap_follow, icon_height);
}

dv::Object* Minimap_follow::player() const {
  for (const auto& c : characters)
    if (c && c->active_in_hierarchy()) return c.get();
  return nullptr;
}

// With neither car nor character, the map camera's own position is returned, so the map stays
// where it was.
dv::Vec3 Minimap_follow::centre() const {
  if (GameControl_shared::driving && main_game_car) return main_game_car->position();
  if (dv::Object* p = player()) return p->position();
  return map_camera ? map_camera->position() : dv::Vec3{};
}

dv::Vec3 Minimap_follow::up_on_map() const {
  if (!main_camera) return {0, 0, 1};
  dv::Vec3 f = main_camera->forward();
  f.y = 0;
  const float len = std::sqrt(f.x * f.x + f.z * f.z);
  // Looking straight down, the camera's top edge says which way it faces.
  if (len < 1e-4f) {
    f = main_camera->up();
    f.y = 0;
    const float l2 = std::sqrt(f.x * f.x + f.z * f.z);
    return l2 < 1e-4f ? dv::Vec3{0, 0, 1} : dv::Vec3{f.x / l2, 0, f.z / l2};
  }
  return {f.x / len, 0, f.z / len};
}

void Minimap_follow::on_late_update() {
  const dv::Vec3 at = centre();
  if (auto* cam = map_camera.get()) {
    cam->set_position({at.x, camera_height, at.z});
    // The target lies straight below, so 10 sets only the direction; the flat up vector is then at
    // right angles to the view.
    cam->look_at({at.x, camera_height - 10, at.z}, up_on_map());
  }
  if (auto* icon = player_icon.get()) {
    icon->set_position({at.x, icon_height, at.z});
    // Chosen as in centre(), so mark and map follow the same body; with none, the mark keeps its
    // last heading.
    const dv::Object* body =
        GameControl_shared::driving && main_game_car ? main_game_car.get() : player();
    if (body) icon->set_euler_angles({0, body->heading(), 0});
  }
}
