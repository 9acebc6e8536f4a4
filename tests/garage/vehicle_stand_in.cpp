// The vehicle controller as the garage sees it, linked only while the physics library is not part
// of the build: on creation it makes the four physics wheels as direct children of the car.
#include <array>

#include "platform/fields.h"
#include "platform/vehicle.h"

namespace dv {

void VehicleController::on_create() {
  constexpr std::array<const char*, 4> kNames{"wheel_FRWheelCollider", "wheel_FLWheelCollider",
                                              "wheel_BRWheelCollider", "wheel_BLWheelCollider"};
  for (const char* name : kNames) {
    Object& w = scene().create(name, &object());
    wheels_.push_back(&w.add<WheelCollider>());
  }
}
void VehicleController::on_fixed_update() {}
void VehicleController::fields(FieldTable& t) {
  t.add("engine_power", &VehicleController::engine_power);
  t.add("max_forward_speed", &VehicleController::max_forward_speed);
  t.add("wheels", &VehicleController::wheels_);
  t.add("driver", &VehicleController::driver_);
}
void WheelCollider::fields(FieldTable&) {}

}  // namespace dv
