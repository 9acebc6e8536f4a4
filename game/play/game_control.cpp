// GameControl: registration, the bound control handlers and the get-in/get-out lock.
#include "game/play/game_control.h"

#include <algorithm>

#include "game/play/language.h"
#include "game/play/vehicle_lookup.h"
#include "platform/fields.h"

namespace {

// Answers for whichever GameControl is the manager; with none, nobody stands at the car.
class ControlCarEntryLink final : public dv::CarEntryLink {
 public:
  // Reads class-wide state, so it gives an answer even with no manager, unlike open_element below.
  bool driving() const override { return GameControl::driving; }
  bool open_element() const override {
    GameControl* g = GameControl::manager.get();
    return g && g->open_element;
  }
  void set_opencar_trigger_control(int value) override {
    if (GameControl* g = GameControl::manager.get()) g->opencar_trigger_control = value;
  }
  dv::Object* get_in_vehicle_button() const override {
    GameControl* g = GameControl::manager.get();
    return g ? g->getInVehicle.get() : nullptr;
  }
  bool exit_possible() const override {
    return Car_noexit_collider_controll_shared::outcat_possible;
  }
};

}  // namespace

dv::CarEntryLink& GameControl::car_entry_link() {
  // Built on the first call and kept until the program ends, so the pointer handed to the runtime
  // in on_create stays valid after any one GameControl is gone.
  static ControlCarEntryLink link;
  return link;
}

void GameControl::bind(dv::BindingTable& b) {
  DV_METHOD(b, GameControl, VehicleAccelForward);
  DV_METHOD(b, GameControl, VehicleAccelBack);
  DV_METHOD(b, GameControl, VehicleSteer);
  DV_METHOD(b, GameControl, VehicleHandBrake);
  DV_METHOD(b, GameControl, VehicleShift);
  DV_METHOD(b, GameControl, Jumping);
  DV_METHOD(b, GameControl, GetInVehicle);
  DV_METHOD(b, GameControl, GetOutVehicle);
  DV_METHOD(b, GameControl, CameraSwitch);
  DV_METHOD(b, GameControl, Open_Car_Elements);
  DV_ROUTINE(b, GameControl, Check_camera_and_car_distance);
  DV_ROUTINE(b, GameControl, Check_camera_and_car_distance2);
}

void GameControl::on_create() {
  // The newest instance takes over as manager. The link looks the manager up on each call, so it
  // follows the change by itself.
  manager = this;
  runtime().set_car_entry_link(&car_entry_link());
}

void GameControl::on_start() {
  vehicleCamera = vehicle_camera_in(scene());
  opencar_trigger_control = 0;
  // Routines are started by name, so these strings must match the names registered in bind.
  start_routine("Check_camera_and_car_distance");
  start_routine("Check_camera_and_car_distance2");
}

bool GameControl::russian() const { return language_of(garage_controller.get()) == 1; }

// The control handlers only store their value. It stays in force until the next call, and
// on_fixed_update passes it to the car on each step.
void GameControl::VehicleAccelForward(float amount) { accelFwd = amount; }
void GameControl::VehicleAccelBack(float amount) { accelBack = amount; }
void GameControl::VehicleSteer(float amount) { steerAmount = amount; }
void GameControl::VehicleHandBrake(bool HBrakeing) { brake = HBrakeing; }
void GameControl::VehicleShift(bool Shifting) { shift = Shifting; }
void GameControl::Jumping() { jump = true; }

void GameControl::GetInVehicle() {
  // One timer locks both directions: after getting in, neither handler does anything for 3
  // seconds. The test against exactly 0 works because on_update clamps the timer there.
  if (drivingTimer != 0) return;
  driving = true;
  drivingTimer = 3;
  Car_noexit_collider_controll_shared::outcat_possible = true;
  // Starts closing the car's parts as the drive begins; on_update calls close_all for as long as
  // the flag is up.
  close_all_elements_timer = 3;
  close_all_elements = true;
  UIGame_promt_shared::prompt_stopactive = true;
}

// Sets the same 3 second lock as getting in, but leaves the opening parts alone.
void GameControl::GetOutVehicle() {
  if (drivingTimer != 0) return;
  driving = false;
  drivingTimer = 3;
  Car_noexit_collider_controll_shared::outcat_possible = true;
}

void GameControl::CameraSwitch() {
  auto* cam = vehicleCamera.get();
  if (!cam) return;
  cam->view_index += 1;
  // Index k shows view k - 1 of the list, so the list's count is still a valid index.
  if (cam->view_index > static_cast<int>(cam->views.size())) cam->view_index = 0;
}

void GameControl::Open_Car_Elements() {
  // The handler moves nothing itself: the raised flag makes on_update call animate_button on each
  // frame. The sound is picked by openclose at the moment of the press.
  open_element_timer = 2;
  open_element = true;
  if (auto* sound = (openclose ? openDoor : closeDoor).get()) sound->play();
}

dv::Routine GameControl::Check_camera_and_car_distance() {
  while (true) {
    // Waits before it measures, so active_open_elements keeps its starting value for the first 2.5
    // seconds. A distance of exactly 15 still counts as near, and while the camera or the car is
    // unset the last answer stands.
    co_await dv::seconds(2.5f);
    if (main_game_camera && main_game_car)
      active_open_elements =
          dv::distance(main_game_camera->position(), main_game_car->position()) <= 15;
  }
}

dv::Routine GameControl::Check_camera_and_car_distance2() {
  while (true) {
    // Parts left open are closed once the camera is more than 70 away, checked every 8 seconds.
    // Between 15 and 70 this routine leaves them as they are, though the other one has already
    // cleared active_open_elements.
    co_await dv::seconds(8);
    if (main_game_camera && main_game_car &&
        dv::distance(main_game_camera->position(), main_game_car->position()) > 70) {
      close_all_elements_timer = 2;
      close_all_elements = true;
    }
  }
}

void GameControl::on_fixed_update() {
  // In either mode: the keys and pads are laid over this intent by the vehicle package.
  if (!main_game_car) return;
  // The whole intent is replaced on each step, so a released control reaches the car as soon as
  // its handler has stored the new value. A stored accelBack of -1 becomes a reverse of 1. A car
  // without a vehicle controller is skipped.
  if (auto* car = package_component<dv::VehicleController>(*main_game_car))
    car->intent = {.throttle = accelFwd,
                   .reverse = -accelBack,  // the pedal passes its value signed, backwards negative
                   .steer = steerAmount,
                   .handbrake = brake,
                   .shift = shift};
}

void GameControl::on_update() {
  const float dt = delta_time();
  // Clamped because a frame rarely ends exactly on zero: 0.01 left minus a frame of 0.016 would
  // give -0.006, and the handlers, which test for != 0, would stay locked.
  drivingTimer = std::max(0.0f, drivingTimer - dt);
  offer_parts();
  // Both steps may run in the same frame; closing everything goes first and the single part's
  // animation follows.
  if (close_all_elements) close_all(dt);
  if (open_element) animate_button(dt);
}

// The class-wide controls, such as accelFwd and driving, are not listed, since they belong to the
// shared state and not to one instance.
void GameControl::fields(dv::FieldTable& t) {
  DV_FIELD(t, GameControl, controlMode);
  DV_FIELD(t, GameControl, garage_controller);
  DV_FIELD(t, GameControl, main_game_car);
  DV_FIELD(t, GameControl, main_game_camera);
  DV_FIELD(t, GameControl, getInVehicle);
  DV_FIELD(t, GameControl, button_open_carElements);
  DV_FIELD(t, GameControl, openbut_text);
  DV_FIELD(t, GameControl, button_incar_text);
  DV_FIELD(t, GameControl, open_baggage_trigger);
  DV_FIELD(t, GameControl, open_bonnet_trigger);
  DV_FIELD(t, GameControl, open_FR_door_trigger);
  DV_FIELD(t, GameControl, open_BR_door_trigger);
  DV_FIELD(t, GameControl, open_BL_door_trigger);
  DV_FIELD(t, GameControl, car_baggage);
  DV_FIELD(t, GameControl, car_bonnet);
  DV_FIELD(t, GameControl, car_FR_door);
  DV_FIELD(t, GameControl, car_BR_door);
  DV_FIELD(t, GameControl, car_BL_door);
  DV_FIELD(t, GameControl, closeDoor);
  DV_FIELD(t, GameControl, openDoor);
  DV_FIELD(t, GameControl, open_element);
  DV_FIELD(t, GameControl, close_all_elements);
  DV_FIELD(t, GameControl, close_all_elements_timer);
  DV_FIELD(t, GameControl, open_element_timer);
  DV_FIELD(t, GameControl, opencar_trigger_control);
  DV_FIELD(t, GameControl, bonnetOpen);
  DV_FIELD(t, GameControl, baggageOpen);
  DV_FIELD(t, GameControl, FRDoorOpen);
  DV_FIELD(t, GameControl, BRDoorOpen);
  DV_FIELD(t, GameControl, BLDoorOpen);
  DV_FIELD(t, GameControl, current_trigger);
  DV_FIELD(t, GameControl, openclose);
  DV_FIELD(t, GameControl, active_open_elements);
  DV_FIELD(t, GameControl, vehicleCamera);
  DV_FIELD(t, GameControl, drivingTimer);
}
