// The vehicle and character packages' components in the city: the car's controller, the
// characters' motors, user control and car entry, the player and vehicle cameras, the in-car
// panel.
#include "platform/character.h"
#include "platform/vehicle.h"
#include "scenes/city/city_build.h"

namespace dv::city {

void rig_car(Scene&, const Config&, Car& car) {
  auto& controller = car.model.root->add<VehicleController>();
  controller.player_controlled = true;
}

void rig_character(Object& character, Object& main_camera, Car& car) {
  character.add<CharacterMotor>();
  character.add<CharacterUserControl>().camera = &main_camera;
  auto& entry = character.add<CarEntry>();
  entry.car = car.model.root;
  entry.exit_point = car.spawn;
}

void rig_cameras(Scene& s, Object& main_camera, Object& player, Car& car) {
  // Follows the scene's own player; the play controller turns it to the chosen character.
  auto& player_camera = main_camera.add<PlayerCamera>();
  player_camera.target = &player;
  Object& manager = s.create("VehicleManager");
  Object& vc = s.create("VehicleCamera", &manager);
  auto& vehicle_camera = vc.add<VehicleCamera>();
  vehicle_camera.target = car.model.root;
  vehicle_camera.camera = &main_camera;
  vehicle_camera.front_glass = car.model.front_glass;
  for (Object* v : car.views) vehicle_camera.views.push_back(v);
  auto& m = manager.add<VehicleManager>();
  m.vehicle_camera = &vehicle_camera;
  m.player_camera = &player_camera;
}

void rig_in_car_panel(Scene& s, const Controls& ui, Car& car) {
  auto& panel = s.create("InCarPanel").add<InCarPanel>();
  panel.vehicle = car.model.root->get<VehicleController>();
  panel.speed_text = ui.speed_text;
  panel.get_out_button = &ui.get_out->object();
  panel.panel = ui.in_car_panel;
}

}  // namespace dv::city
