#pragma once
// The minimap as a view from above centred on the player, or on the car while the player
// drives, turned so that what lies ahead of the main camera is up on the map, as the car's icon
// turns with it. The player's mark sits at the centre, pointing the way the player (or the car)
// faces.
#include <vector>

#include "platform/fields.h"
#include "platform/frame.h"

class Minimap_follow : public dv::Behaviour {
  DV_COMPONENT(Minimap_follow)
 public:
  dv::Ref<dv::Object> map_camera;
  dv::Ref<dv::Object> main_camera;
  dv::Ref<dv::Object> main_game_car;
  // The characters; the active one is the player.
  std::vector<dv::Ref<dv::Object>> characters;
  dv::Ref<dv::Object> player_icon;
  float camera_height = 0;  // the map camera's height
  float icon_height = 0;    // the player's mark's height

  // Where the map is centred this frame, and the way that is up on it (flat, unit length).
  dv::Vec3 centre() const;
  dv::Vec3 up_on_map() const;

  void on_late_update() override;
  void fields(dv::FieldTable& t) override;

 private:
  dv::Object* player() const;
};
