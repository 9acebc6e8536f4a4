#pragma once
// The on-screen controls of walking and driving, the get-in/get-out lock, and the car's opening
// parts (boot, bonnet, three doors) offered while the player stands beside the parked car.
#include <array>
#include <cstdint>

#include "game/play/shared_state.h"
#include "platform/audio.h"
#include "platform/frame.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

class GameControl : public dv::Behaviour {
  DV_COMPONENT(GameControl)
 public:
  // The class-wide control state, kept in game/play/shared_state.h for the other behaviours.
  static inline dv::Ref<GameControl>& manager = GameControl_shared::manager;
  static inline float& accelFwd = GameControl_shared::accelFwd;
  static inline float& accelBack = GameControl_shared::accelBack;
  static inline float& steerAmount = GameControl_shared::steerAmount;
  static inline bool& shift = GameControl_shared::shift;
  static inline bool& brake = GameControl_shared::brake;
  static inline bool& driving = GameControl_shared::driving;
  static inline bool& jump = GameControl_shared::jump;

  dv::ControlMode controlMode = dv::ControlMode::simple;
  dv::Ref<dv::Object> garage_controller;
  dv::Ref<dv::Object> main_game_car;
  dv::Ref<dv::Object> main_game_camera;
  dv::Ref<dv::Object> getInVehicle;
  dv::Ref<dv::Object> button_open_carElements;
  dv::Ref<dv::Text> openbut_text;
  dv::Ref<dv::Text> button_incar_text;
  dv::Ref<dv::Object> open_baggage_trigger;
  dv::Ref<dv::Object> open_bonnet_trigger;
  dv::Ref<dv::Object> open_FR_door_trigger;
  dv::Ref<dv::Object> open_BR_door_trigger;
  dv::Ref<dv::Object> open_BL_door_trigger;
  dv::Ref<dv::Object> car_baggage;
  dv::Ref<dv::Object> car_bonnet;
  dv::Ref<dv::Object> car_FR_door;
  dv::Ref<dv::Object> car_BR_door;
  dv::Ref<dv::Object> car_BL_door;
  dv::Ref<dv::AudioSource> closeDoor;
  dv::Ref<dv::AudioSource> openDoor;
  bool open_element = false;
  bool close_all_elements = false;
  float close_all_elements_timer = 0;
  float open_element_timer = 0;
  std::int32_t opencar_trigger_control = 0;
  bool bonnetOpen = false;
  bool baggageOpen = false;
  bool FRDoorOpen = false;
  bool BRDoorOpen = false;
  bool BLDoorOpen = false;
  std::int32_t current_trigger = 0;
  bool openclose = false;
  bool active_open_elements = false;
  dv::Ref<dv::VehicleCamera> vehicleCamera;
  float drivingTimer = 0;

  // Turning speeds of the parts, degrees per second.
  static constexpr float kOpenSpeed = 100, kCloseSpeed = 250, kCloseAllSpeed = 80;
  static constexpr dv::Vec3 kClosedPose{-90, 0, 0};

  void VehicleAccelForward(float amount);
  void VehicleAccelBack(float amount);
  void VehicleSteer(float amount);
  void VehicleHandBrake(bool HBrakeing);
  void VehicleShift(bool Shifting);
  void Jumping();
  void GetInVehicle();
  void GetOutVehicle();
  void CameraSwitch();
  void Open_Car_Elements();

  dv::Routine Check_camera_and_car_distance();
  dv::Routine Check_camera_and_car_distance2();

  void fields(dv::FieldTable& t) override;
  void on_create() override;
  void on_start() override;
  void on_update() override;
  // The on-screen controls drive the car: they fill its intent every step, in either mode.
  void on_fixed_update() override;
  void bind(dv::BindingTable& b) override;

  // One opening part: where the player stands for it, its volume, object, flag, pose and labels.
  struct Part {
    std::int32_t trigger;
    const char* tag;  // of its trigger volume
    dv::Ref<dv::Object> GameControl::*volume;
    dv::Ref<dv::Object> GameControl::*object;
    bool GameControl::*open;
    dv::Vec3 open_pose;
    const char* open_en;
    const char* close_en;
    const char* open_ru;
    const char* close_ru;
  };
  static const std::array<Part, 5> kParts;  // in the order boot, bonnet, FR, BR, BL
  static constexpr std::int32_t kHandleTrigger = 6;
  static constexpr const char* kHandleTag = "HandleTrigger";

  // Sets `part` one frame's turn closer to `pose` at `speed` degrees per second.
  static void turn_towards(dv::Object& part, dv::Vec3 pose, float speed, float dt);

  // Car entry's side of the game: `driving`, the exit permission, and the `manager` instance's
  // get-in button, part animation and `opencar_trigger_control`.
  static dv::CarEntryLink& car_entry_link();

 private:
  bool russian() const;
  void offer_parts();
  void close_all(float dt);
  void animate_button(float dt);
  static const Part* part_of(std::int32_t trigger);
};
