// Game_controller: bringing the car to the player, and the horns.
#include "game/play/game_controller.h"
#include "platform/random.h"

// Plays and stops the horn, and moves the car to a random teleport point near the camera. A
// successful move raises the two flags that on_update times out and starts DelayHorn, which sounds
// the other horn a second later.
void Game_controller::HornOn() {
  if (horn_2) horn_2->play();
}

void Game_controller::HornOff() {
  if (horn_2) horn_2->stop();
}

void Game_controller::ButtonTeleportMainCar() {
  near_teleport_points.clear();
  if (!main_camera || !main_game_car) return;
  const dv::Vec3 from = main_camera->position();
  for (auto& point : teleport_points) {
    if (!point) continue;
    const float d = dv::distance(from, point->position());
    // Near enough to walk to, but not right on top of the viewer; exactly 10 or 40 is left out.
    if (d < 40 && d > 10) near_teleport_points.push_back(point);
  }
  // With no point in range the car stays put and no flag is raised.
  if (near_teleport_points.empty()) return;
  const int i = random().range_int(0, static_cast<int>(near_teleport_points.size()));
  const auto& chosen = near_teleport_points[static_cast<std::size_t>(i)];
  move_and_stop(*main_game_car, chosen->position());
  main_game_car->set_local_euler_angles(chosen->local_euler_angles());
  // Cleared only now, because chosen refers to an element of this list.
  near_teleport_points.clear();
  visible_button_teleport = true;
  visible_animation_backflash_car = true;
  start_routine("DelayHorn");
}

dv::Routine Game_controller::DelayHorn() {
  co_await dv::seconds(1);
  if (horn) horn->play();
}
