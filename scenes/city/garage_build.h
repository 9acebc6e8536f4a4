#pragma once
// The garage area's pieces, shared by its files: the pictures and sounds made by code, the
// room with its camera and display car, and the garage screens.
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/ui.h"
#include "scenes/city/city_parts.h"

class Garage_controller;
class Upgrade_tuning;

namespace dv::garage {

// ---- Pictures (garage_media.cpp) ------------------------------------------------------------

enum class Pic {
  avatar_man,
  avatar_woman,
  maingarage_icon,
  upgrademenu_icon,
  tuningmenu_icon,
  shop_picture,
  settings_picture,
  money,
  gold_part,
  ok_mark,
  lock_mark,
  random_color,
  tab_wheel,
  tab_color,
  tab_tint,
  tab_suspension,
  tab_spoiler,
  no_spoiler,
  suspension_neutral,
  suspension_down,
  suspension_up,
  video,
};
std::shared_ptr<const Picture> picture(Pic which);
// Wheel sets 1 to 5 and spoilers 1 to 3, each with a look of its own.
std::shared_ptr<const Picture> wheel_picture(int set);
std::shared_ptr<const Picture> spoiler_picture(int spoiler);

// ---- Sounds (garage_media.cpp) --------------------------------------------------------------

struct Sounds {
  std::shared_ptr<const AudioClip> click, purchased, install, painting;
};
Sounds make_sounds();

// ---- The room (garage_room.cpp) -----------------------------------------------------------

struct Room {
  Object* root = nullptr;
  Object* camera = nullptr;  // "garage_camera"
  CarModel display_car;      // "garage_car"
};
Room build_room(Scene& s, const Config& c);

// ---- The screens (garage_ui.cpp) ------------------------------------------------------------

// Builds the game-screen pieces, the garage screens, the drop panel and the covers, fills the
// two behaviours' widget fields and binds every button.
void build_screens(Scene& s, const Config& c, Object& canvas, Object& ui_game, Object& garage,
                   Garage_controller& g, Upgrade_tuning& t);

}  // namespace dv::garage
