#pragma once
// The city core's pieces, one file each; build_city (city.cpp) calls them in the order the
// game's creation calls need.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/ui.h"
#include "scenes/city/city_parts.h"
#include "scenes/humanoid.h"
#include "scenes/placement.h"

class Game_controller;
class GameControl;

namespace dv::city {

constexpr const char* kCityFile = "city";

// Where things of the city may stand: x and z inside the city box ("world.min", "world.max"),
// heights within a kilometre of sea level (the garage room and the map lie below the streets).
Range3 city_space(const Config& c);

// The list "spots": the car's spot and the two characters', checked against the fresh game's
// places that the saved game's rules fix.
std::vector<Placement> read_spots(const Config& c);

// ---- The ground, roads, blocks, park and teleport points (city_ground.cpp) --------------------

struct Ground {
  std::vector<Object*> teleport_points;
};
Ground build_ground(Scene& s, const Config& c);
// The map of the roads far below the city and the camera that shows it in a corner.
struct Minimap {
  Object* car_icon = nullptr;     // "minimap_car_icon"
  Object* backflash = nullptr;    // "minimap_car_backflash"
  Object* player_icon = nullptr;  // "minimap_player_icon"
  Object* camera = nullptr;       // "minimap_camera"
  float camera_height = 0, player_icon_height = 0;
};
Minimap build_minimap(Scene& s, const Config& c);

// ---- The player's car (city_car.cpp) ----------------------------------------------------------

struct Car {
  CarModel model;           // model.root is "main_game_car"
  Object* spawn = nullptr;  // "carpoint_player_spawn"
  std::vector<Object*> views;
  // The part volumes in the order boot, bonnet, FR, BR, BL, and the handle.
  Object* part_triggers[5] = {};
  Object* handle_trigger = nullptr;
  AudioSource* horn = nullptr;
  AudioSource* horn_2 = nullptr;
  AudioSource* open_door = nullptr;
  AudioSource* close_door = nullptr;
};
// A car's solid shell, and its footprint, a little wider, for the walkers to steer round.
void add_car_shell(Object& car);
// The car's spot and the two characters' are placements of the list "spots" of city.toml.
Car build_car(Scene& s, const Config& c, const Placement& spot);

// ---- People and cameras (city_people.cpp) -----------------------------------------------------

Object& build_main_camera(Scene& s, const Config& c, Vec3 player);
Object& build_character(Scene& s, const Config& c, const Placement& spot);

// ---- Pedestrians (city_people.cpp) -------------------------------------------------------------

// The phone and the bottle a pedestrian takes in hand: inactive templates, one of each a scene.
struct PedestrianProps {
  Object* phone = nullptr;   // "phone_pref"
  Object* bottle = nullptr;  // "bootle_pref"
};
PedestrianProps build_pedestrian_props(Scene& s);

constexpr float kPedestrianMass = 70;
// An inactive pedestrian template: a humanoid of the look, with its ragdoll (from the hips),
// navigation agent, character motor, animator, voice, body and collider, and AICharacterControl
// wired to the ragdoll, the right hand, the props and the death sounds; its meshes on `layer`.
// Copies are activated where they are placed.
Object& build_pedestrian_template(Scene& s, const std::string& name, const HumanLook& look,
                                  const PedestrianProps& props, int layer = 0);

// The walking pedestrians and the talking pairs of config/people.toml (people.cpp).
struct People {
  std::vector<Object*> templates;  // one a look, inactive
  std::vector<Object*> walkers;    // under "pedestrians"
  std::vector<Object*> pairs;      // the talking pairs' spawners
};
People build_people(Scene& s, const Config& c);

// ---- Screen controls (city_controls.cpp) ------------------------------------------------------

struct Controls {
  Object* canvas = nullptr;
  Object* in_car_panel = nullptr;  // shown while driving
  Button* gas = nullptr;
  Button* reverse = nullptr;
  Button* steer_left = nullptr;
  Button* steer_right = nullptr;
  Button* hand_brake = nullptr;
  Button* shift = nullptr;
  Button* horn = nullptr;
  Button* camera_switch = nullptr;
  Button* jump = nullptr;
  Button* get_in = nullptr;      // "getInVehicle"
  Button* get_out = nullptr;     // "getOutVehicle"
  Button* open_parts = nullptr;  // "button_open_carElements"
  Button* find_car = nullptr;    // "button_find_teleport_car"
  Button* pause = nullptr;       // "button_pause", which opens the pause menu
  Text* openbut_text = nullptr;
  Text* button_incar_text = nullptr;
  Text* speed_text = nullptr;
};
Controls build_controls(Scene& s, const Config& c);
void bind_controls(const Controls& ui, const Config& c, Object& game_control,
                   Object& game_controller);
// The pause menu on a canvas of its own, and the button on the game screen that opens it.
Button& build_pause_menu(Scene& s, Object* game_screen, const CityParts& parts);
// Where on the game screen the minimap's camera draws.
void build_minimap_view(Scene& s, const Config& c, Object& ui_game, Object& minimap_camera);

// ---- Traffic (city_traffic.cpp) ----------------------------------------------------------------

// The traffic cars, "traffic_car_01" on, each circling its block.
std::vector<Object*> build_traffic(Scene& s, const Config& c);

// ---- The vehicle and character packages (package_rig.cpp) -------------------------------------

void rig_car(Scene& s, const Config& c, Car& car);
void rig_character(const Config& c, Object& character, Object& main_camera, Car& car);
void rig_cameras(Scene& s, Object& main_camera, Object& player, Car& car);
void rig_in_car_panel(Scene& s, const Controls& ui, Car& car);

// ---- Sounds made by code (city_sounds.cpp) ----------------------------------------------------

std::shared_ptr<const AudioClip> horn_clip();
std::shared_ptr<const AudioClip> door_open_clip();
std::shared_ptr<const AudioClip> door_close_clip();
// A prop's crash by what it is made of: "metal", "wood" or "plastic"; null for anything else.
std::shared_ptr<const AudioClip> prop_crash_clip(std::string_view material);

}  // namespace dv::city
