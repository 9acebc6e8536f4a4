// The city scene. Creation calls run in build order, so the order below is the game's: the car
// comes with its wheels before anything reads them, the play controller restores the
// player and the car, the garage settles the language and the wallet before anything writes a
// text, and the control behaviour registers before the areas that rely on it. The economy
// comes after the garage, whose creation call loads the wallet and whose income flags the
// estate agent sets at its own.
#include <cstdio>

#include "game/play/control_labels.h"
#include "game/play/game_control.h"
#include "game/play/game_controller.h"
#include "game/play/minimap_follow.h"
#include "game/play/pause_menu.h"
#include "game/play/pref_keys.h"
#include "platform/scene_names.h"
#include "scenes/build_util.h"
#include "scenes/city/city_build.h"
#include "scenes/scenes.h"

namespace dv {

namespace city {

namespace {

// A spot in config must be where a fresh game puts the thing, or the play controller would
// move it there at once and the config would say something the game does not do.
void expect_spot(const Placement& p, Vec3 position, float heading, const char* why) {
  auto off = [](Vec3 a, Vec3 b) { return distance(a, b) > 1e-3f; };
  auto show = [](Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%g, %g, %g]", v.x, v.y, v.z);
    return std::string(buf);
  };
  if (off(p.position, position))
    Config::fail(p.file(), p.key("position"),
                 show(p.position) + " must be " + show(position) + ": " + why);
  if (off(p.rotation, {0, heading, 0}))
    Config::fail(p.file(), p.key("rotation"),
                 show(p.rotation) + " must be " + show({0, heading, 0}) + ": " + why);
}

}  // namespace

std::vector<Placement> read_spots(const Config& c) {
  auto spots = read_placements(c, kCityFile, "spots", city_space(c), {3, 3});
  expect_spot(
      placement_named(spots, "main_game_car", kCityFile, "spots"),
      {keys::maincar_posX.fallback, keys::maincar_posY.fallback, keys::maincar_posZ.fallback},
      keys::maincar_rotY.fallback, "a fresh game's car stands there");
  // On foot the player stands a lift above the height a fresh game reads.
  expect_spot(
      placement_named(spots, "main_character_man", kCityFile, "spots"),
      {keys::player_posX.fallback, keys::player_posY.fallback + Game_controller::kOnFootLift,
       keys::player_posZ.fallback},
      keys::player_rotY.fallback, "a fresh game's player stands there");
  return spots;
}

}  // namespace city

void build_city(Scene& s, const Config& c) {
  using namespace city;
  CityParts parts;
  const auto spots = read_spots(c);
  auto spot = [&](const char* name) -> const Placement& {
    return placement_named(spots, name, kCityFile, "spots");
  };
  Car car;
  const PlaceKinds kinds{
      {"car",
       [&](Scene& sc, const Placement& p, Object*) -> Object& {
         car = build_car(sc, c, p);
         return *car.model.root;
       }},
      {"man",
       [&](Scene& sc, const Placement& p, Object*) -> Object& {
         return build_character(sc, c, p);
       }},
      {"woman",
       [&](Scene& sc, const Placement& p, Object*) -> Object& {
         return build_character(sc, c, p);
       }},
  };

  // The world and what moves in it.
  Ground ground = build_ground(s, c);
  Minimap minimap = build_minimap(s, c);
  Object& main_camera = build_main_camera(s, c, spot("main_character_man").position);
  build_placement(s, spot("main_game_car"), kinds);
  rig_car(s, c, car);
  Object& man = build_placement(s, spot("main_character_man"), kinds);
  Object& woman = build_placement(s, spot("main_character_woman"), kinds);
  rig_character(c, man, main_camera, car);
  rig_character(c, woman, main_camera, car);
  rig_cameras(s, main_camera, man, car);
  build_traffic(s, c);
  Controls ui = build_controls(s, c);
  parts.car = car.model;
  parts.main_camera = &main_camera;
  parts.canvas = ui.canvas;
  parts.character_man = &man;
  parts.character_woman = &woman;

  // The play controller.
  Object& play = s.create(std::string(Game_controller::kTypeName));
  auto& gc = play.add<Game_controller>();
  gc.main_camera = &main_camera;
  gc.main_game_car = car.model.root;
  gc.main_game_player = &man;
  gc.main_character_man = &man;
  gc.main_character_woman = &woman;
  gc.minimap_car_icon = minimap.car_icon;
  gc.minimap_car_backflash = minimap.backflash;
  {
    auto& follow = s.find("minimap")->add<Minimap_follow>();
    follow.map_camera = minimap.camera;
    follow.main_camera = &main_camera;
    follow.main_game_car = car.model.root;
    follow.characters = {Ref<Object>(&man), Ref<Object>(&woman)};
    follow.player_icon = minimap.player_icon;
    follow.camera_height = minimap.camera_height;
    follow.icon_height = minimap.player_icon_height;
  }
  for (Object* p : ground.teleport_points) gc.teleport_points.push_back(p);
  gc.button_find_teleport_car = &ui.find_car->object();
  gc.horn = car.horn;
  gc.horn_2 = car.horn_2;
  {
    const Range3 space = city_space(c);
    gc.city_min = {static_cast<float>(space.x.min), 0, static_cast<float>(space.z.min)};
    gc.city_max = {static_cast<float>(space.x.max), 0, static_cast<float>(space.z.max)};
    gc.player_rescue_point = c.get_vec3(kCityFile, "world.player_rescue", space);
    gc.car_rescue_point = c.get_vec3(kCityFile, "world.car_rescue", space);
  }
  parts.game_controller = &play;

  // The garage object; a bare one when the garage area is not built, so the language reads 0.
  build_city_garage(s, c, parts);
  if (!parts.garage) parts.garage = &s.create(std::string(names::kGarage));
  // The minimap belongs to the game screen, so it goes when the garage opens.
  if (Object* ui_game = ui.canvas->child("ui_game"))
    if (Object* cam = s.find("minimap_camera")) {
      cam->set_parent(ui_game, true);
      build_minimap_view(s, c, *ui_game, *cam);
    }

  // The ads, before the controls, whose get-in button raises an ad occasion.
  build_city_ads(s, c, parts);

  // The controls.
  Object& control = s.create(std::string(GameControl::kTypeName));
  auto& g = control.add<GameControl>();
  g.controlMode = static_cast<ControlMode>(c.get_int(kCityFile, "controls.control_mode", {1, 2}));
  g.garage_controller = parts.garage;
  g.main_game_car = car.model.root;
  g.main_game_camera = &main_camera;
  g.getInVehicle = &ui.get_in->object();
  g.button_open_carElements = &ui.open_parts->object();
  g.openbut_text = ui.openbut_text;
  g.button_incar_text = ui.button_incar_text;
  Object* const* volumes = car.part_triggers;
  g.open_baggage_trigger = volumes[0];
  g.open_bonnet_trigger = volumes[1];
  g.open_FR_door_trigger = volumes[2];
  g.open_BR_door_trigger = volumes[3];
  g.open_BL_door_trigger = volumes[4];
  g.car_baggage = car.model.car_baggage;
  g.car_bonnet = car.model.car_bonnet;
  g.car_FR_door = car.model.car_FR_door;
  g.car_BR_door = car.model.car_BR_door;
  g.car_BL_door = car.model.car_BL_door;
  g.openDoor = car.open_door;
  g.closeDoor = car.close_door;
  parts.game_control = &control;
  ui.pause = &build_pause_menu(s, ui.canvas->child("ui_game"), parts);
  bind_controls(ui, c, control, play);
  if (auto* menu = s.find_component<Pause_menu>())
    if (Object* help = s.find("help_keys_text")) menu->help_text = help->get<Text>();
  {
    // The controls' own labels, in the language in force.
    auto& labels = ui.canvas->add<Control_labels>();
    labels.garage_controller = parts.garage;
    for (const char* name : {"button_jump", "button_find_teleport_car", "button_horn",
                             "button_accel_forward", "button_accel_back", "button_hand_brake",
                             "button_shift", "button_camera_switch", "getOutVehicle"}) {
      Object* label = s.find(std::string(name) + "_text");
      auto pair = c.get_strings(kCityFile, std::string("labels.") + name, {2, 2});
      if (!label || !label->get<Text>())
        Config::fail(kCityFile, std::string("labels.") + name, "no labelled button bears it");
      labels.labels.push_back({label->get<Text>(), pair[0], pair[1]});
    }
  }
  rig_in_car_panel(s, ui, car);

  build_city_prompts(s, c, parts);
  build_city_economy(s, c, parts);
  build_city_small_world(s, c, parts);
  build_city_terminal(s, c, parts);
  build_city_props(s, c, parts);
  build_people(s, c);
}

}  // namespace dv
