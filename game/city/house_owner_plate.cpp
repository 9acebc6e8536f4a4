/*
 * Shows or hides a card by the camera's distance, from a polling routine that starts with the card
 * hidden.
 */
#include "game/city/house_owner_plate.h"

#include "game/city/economy_links.h"
#include "platform/scene.h"
#include "platform/scene_names.h"

void house_owner_plate::bind(dv::BindingTable& b) {
  DV_ROUTINE(b, house_owner_plate, Check_camera_distance);
}

void house_owner_plate::fields(dv::FieldTable& t) {
  DV_FIELD(t, house_owner_plate, plate, dv::FieldFlag::required);
  DV_FIELD(t, house_owner_plate, main_camera);
}

void house_owner_plate::on_start() {
  if (!main_camera) main_camera = scene().find(dv::names::kMainCamera);
  economy::set_active(plate, false);
  start_routine("Check_camera_distance");
}

dv::Routine house_owner_plate::Check_camera_distance() {
  for (;;) {
    co_await dv::seconds(kCheckInterval);
    // Looked up again while the reference is empty, so a camera that appears later is still picked
    // up.
    if (!main_camera) main_camera = scene().find(dv::names::kMainCamera);
    float d = 0;
    // The order of the test matters: d stays 0 when the camera is missing, which alone would pass
    // as near.
    economy::set_active(plate,
                        economy::distance_between(object(), main_camera, d) && d < kShowDistance);
  }
}
