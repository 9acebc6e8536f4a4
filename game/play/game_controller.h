#pragma once
// The play of the city: restores the player and the car, saves them and the wallet, rescues a
// player or car that fell or left the city, offers the find-car button, teleports the car and
// sounds the horn.
#include <vector>

#include "game/play/shared_state.h"
#include "platform/audio.h"
#include "platform/frame.h"

namespace dv {
class VehicleCamera;
}

class Game_controller : public dv::Behaviour {
  DV_COMPONENT(Game_controller)
 public:
  dv::Ref<dv::Object> main_camera;
  dv::Ref<dv::Object> main_game_car;
  dv::Ref<dv::Object> main_game_player;
  dv::Ref<dv::Object> main_character_man;
  dv::Ref<dv::Object> main_character_woman;
  dv::Ref<dv::Object> minimap_car_icon;
  dv::Ref<dv::Object> minimap_car_backflash;
  std::vector<dv::Ref<dv::Object>> teleport_points;
  std::vector<dv::Ref<dv::Object>> near_teleport_points;
  dv::Ref<dv::Object> button_find_teleport_car;
  dv::Ref<dv::AudioSource> horn;
  dv::Ref<dv::AudioSource> horn_2;
  dv::Vec3 player_position{};
  dv::Vec3 player_rotation{};
  dv::Vec3 maincar_position{};
  dv::Vec3 maincar_rotation{};
  dv::Vec3 main_camera_rotation{};
  bool visible_button_teleport = false;
  float visible_button_telep_timer = 0;
  bool visible_animation_backflash_car = false;
  float visible_animation_backflash_car_timer = 0;
  dv::Ref<dv::Object> point_player_spawn_near_car;
  dv::Ref<dv::Object> temp_drop_object;
  // The city box (its x and z) and where a player or a car found outside it is put back: the
  // scene sets them from the city's config, their one home.
  dv::Vec3 city_min, city_max;
  dv::Vec3 player_rescue_point, car_rescue_point;

  // Fixed values of the city.
  static constexpr float kReadLift = 0.5f;
  static constexpr float kOnFootLift = 0.5f;
  static constexpr float kLowestHeight = 15;
  static constexpr float kRescueHeight = 21;
  static constexpr float kMinimapIconHeight = -62.3f;
  // The free place sought for a restored body: how far out, and the probes' sizes.
  static constexpr float kFreePlaceReach = 30;
  static constexpr float kPlayerProbeRadius = 0.3f, kCarProbeRadius = 0.8f;
  // The player's probes stand on the feet, below a body that starts lifted: from a step's
  // height up to the head, so a bench or a bin at the spot counts as well as a wall.
  static constexpr float kProbeHeights[] = {0.65f, 1.2f, 1.75f};
  // How far the spot beside the car stands above the ground, at least.
  static constexpr float kSpawnPointLift = 0.3f;

  void HornOn();
  void HornOff();
  void ButtonTeleportMainCar();

  dv::Routine Save_money_diamond();
  dv::Routine Check_player_position();
  dv::Routine Check_player_and_car_distance();
  dv::Routine DelayHorn();

  void fields(dv::FieldTable& t) override;
  void on_create() override;
  void on_update() override;
  void on_application_quit() override;
  void bind(dv::BindingTable& b) override;

  // Moves a rescued or teleported body and stops it, so a car found falling does not land at
  // its falling speed and sink into the road.
  static void move_and_stop(dv::Object& o, dv::Vec3 local_position);

  bool outside_city(dv::Vec3 p) const {
    return p.x < city_min.x || p.x > city_max.x || p.z < city_min.z || p.z > city_max.z;
  }

 private:
  void choose_character();
  void restore_positions();
  // `lift`: how far the body starts above where it stands.
  void free_place(dv::Object& o, bool car, float lift = 0);
  void remove_found_drops();
  void save_wallet();
  dv::VehicleCamera* vehicle_camera();
  dv::Ref<dv::VehicleCamera> vehicle_camera_;
};
