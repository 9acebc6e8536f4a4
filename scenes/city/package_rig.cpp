// The vehicle and character packages' components in the city: the car's controller and wheels,
// its keyboard driver, the characters' motors, user control and car entry, the player and vehicle
// cameras, the in-car panel.
#include <utility>
#include <vector>

#include "game/play/game_control.h"
#include "platform/character.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "scenes/city/city_build.h"

namespace dv {

VehicleController& add_vehicle_controller(Object& car) {
  auto& controller = car.add<VehicleController>();
  std::vector<Ref<WheelCollider>> wheels;
  for (const auto& p : VehicleController::kWheelPlaces) {
    Object& w = car.scene().create(p.name, &car);
    w.set_layer(car.layer());
    w.set_local_position(controller.wheel_position(p));
    auto& wheel = w.add<WheelCollider>();
    wheel.front = p.front;
    wheel.left = p.left;
    wheels.emplace_back(wheel);
  }
  controller.set_wheels(std::move(wheels));
  return controller;
}

void give_wheel_models(VehicleController& controller, const CarModel& model) {
  controller.wheel_models.clear();
  for (Object* group : model.wheel_sets) {
    if (!group) continue;
    // In the controller's order of places: front right, front left, back right, back left.
    for (const char* place : {"_FR", "_FL", "_BR", "_BL"})
      controller.wheel_models.emplace_back(group->child(group->name() + place));
  }
}

}  // namespace dv

namespace dv::city {

void rig_car(Scene&, const Config&, Car& car) {
  auto& controller = add_vehicle_controller(*car.model.root);
  controller.player_controlled = true;
  give_wheel_models(controller, car.model);
  // GameControl fills the intent from the on-screen controls; the keys and pads go on top.
  car.model.root->add<KeyboardDriver>();
}

void rig_character(const Config&, Object& character, Object& main_camera, Car& car) {
  character.add<CharacterMotor>();
  auto& control = character.add<CharacterUserControl>();
  control.camera = &main_camera;
  control.jump_request = &GameControl::jump;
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
  m.set_driving(false);  // the game starts on foot
}

void rig_in_car_panel(Scene& s, const Controls& ui, Car& car) {
  auto& panel = s.create("InCarPanel").add<InCarPanel>();
  panel.vehicle = car.model.root->get<VehicleController>();
  panel.speed_text = ui.speed_text;
  panel.get_out_button = &ui.get_out->object();
  panel.panel = ui.in_car_panel;
}

}  // namespace dv::city
