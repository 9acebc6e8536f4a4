// Game_controller: creation, the frame update and the quit save.
#include "game/play/game_controller.h"

#include "game/play/pref_keys.h"
#include "game/play/vehicle_lookup.h"
#include "game/play/wallet.h"
#include "platform/fields.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/scene_names.h"
#include "platform/store.h"

using dv::Vec3;

void Game_controller::bind(dv::BindingTable& b) {
  DV_METHOD(b, Game_controller, HornOn);
  DV_METHOD(b, Game_controller, HornOff);
  DV_METHOD(b, Game_controller, ButtonTeleportMainCar);
  DV_ROUTINE(b, Game_controller, Save_money_diamond);
  DV_ROUTINE(b, Game_controller, Check_player_position);
  DV_ROUTINE(b, Game_controller, Check_player_and_car_distance);
  DV_ROUTINE(b, Game_controller, DelayHorn);
}

void Game_controller::on_create() {
  runtime().set_target_frame_rate(60);
  // Must come before restore_positions: it decides which character main_game_player is, and that
  // object is the one placed there.
  choose_character();
  restore_positions();
  if (button_find_teleport_car) button_find_teleport_car->set_active(false);
  if (horn_2) horn_2->stop();
  remove_found_drops();
  // The names must match those registered in bind. DelayHorn is registered too but is not started
  // here.
  start_routine("Save_money_diamond");
  start_routine("Check_player_position");
  start_routine("Check_player_and_car_distance");
}

void Game_controller::choose_character() {
  // 1 keeps the man and 2 the woman. Any other number returns early, leaving both characters in
  // the scene and main_game_player as it was set.
  const std::int32_t character = store().get_int(keys::sexual_character.name);
  dv::Ref<dv::Object> chosen, other;
  if (character == 2) {
    chosen = main_character_woman;
    other = main_character_man;
  } else if (character == 1) {
    chosen = main_character_man;
    other = main_character_woman;
  } else {
    return;
  }
  main_game_player = chosen;
  // The camera gets its new target before the other character is destroyed, so it is not left
  // following a destroyed object.
  if (auto* cam = main_camera ? player_camera_of(*main_camera) : nullptr) cam->target = chosen;
  if (other) scene().destroy(*other);
}

namespace {

struct SavedPlace {
  Vec3 position;
  float heading;
};

// A saved height gets a lift when read, so a body saved on the ground never starts inside it.
SavedPlace read_place(const dv::PreferenceStore& s, keys::FloatKey x, keys::FloatKey y,
                      keys::FloatKey z, keys::FloatKey heading) {
  // Only a stored height is lifted; with no saved value the fallback is used as it stands.
  // restore_positions relies on this difference when it works out the player's lift.
  const float lifted_y =
      s.has_key(y.name) ? s.get_float(y.name) + Game_controller::kReadLift : y.fallback;
  return {{keys::read(s, x), lifted_y, keys::read(s, z)}, keys::read(s, heading)};
}

}  // namespace

void Game_controller::restore_positions() {
  auto& s = store();
  // Car first, player second: a player saved while driving is placed by the car's heading and by a
  // spawn point near the car.
  const SavedPlace car =
      read_place(s, keys::maincar_posX, keys::maincar_posY, keys::maincar_posZ, keys::maincar_rotY);
  const float car_heading = car.heading;
  maincar_position = car.position;
  maincar_rotation.y = car_heading;
  if (main_game_car) {
    main_game_car->set_local_position(maincar_position);
    main_game_car->set_local_euler_angles({0, car_heading, 0});
  }

  const std::int32_t in_car = keys::read(s, keys::player_incar);
  point_player_spawn_near_car = scene().find(dv::names::kPlayerSpawnNearCar);

  const SavedPlace player =
      read_place(s, keys::player_posX, keys::player_posY, keys::player_posZ, keys::player_rotY);
  const float heading = player.heading;
  player_position = player.position;
  player_rotation.y = heading;

  // The car gets its final place before the player is handled, so a spawn point that moves with
  // the car is read where the car really ends up.
  if (main_game_car) free_place(*main_game_car, true);
  if (!main_game_player) return;
  // Counts how far the player's start was raised, so that free_place can find the height of the
  // feet again. It stays 0 when in_car is neither 0 nor 1, and then the player keeps the position
  // it has in the scene.
  float lift = 0;
  if (in_car == 1) {
    // Saved while driving: the player starts on foot beside the car.
    if (point_player_spawn_near_car)
      main_game_player->set_local_position(point_player_spawn_near_car->position());
    // Turns the player the way the car faces; the saved heading of the player is used only for a
    // start on foot.
    main_game_player->set_local_euler_angles({0, car_heading, 0});
    lift = kSpawnPointLift;
  } else if (in_car == 0) {
    main_game_player->set_local_position(player.position + Vec3{0, kOnFootLift, 0});
    main_game_player->set_local_euler_angles({0, heading, 0});
    // With a saved height two lifts are in the position, one from read_place and one from the line
    // above. With the fallback height only the second was added, so only that one may be taken off
    // again.
    lift = s.has_key(keys::player_posY.name) ? kReadLift + kOnFootLift : kOnFootLift;
  }
  free_place(*main_game_player, false, lift);
}

void Game_controller::free_place(dv::Object& o, bool car, float lift) {
  // A place saved inside a wall or a building (the player pushed into one, a car teleported
  // against one) would trap the body: it starts at the nearest free place instead, at the same
  // height, so it lands on the ground beside the building.
  dv::Physics& physics = runtime().physics();
  const Vec3 f = o.forward();
  auto clear = [&](Vec3 p) {
    // The car is tested at three points 1 above its position: the middle, and 1.2 ahead and behind
    // along its heading. One point in the middle could miss a wall that cuts into the bonnet or
    // the boot.
    if (car)
      return dv::clear_at(
          physics, {p + Vec3{0, 1, 0} - f * 1.2f, p + Vec3{0, 1, 0}, p + Vec3{0, 1, 0} + f * 1.2f},
          kCarProbeRadius, &o);
    // Probe heights count from the feet, so the lift is taken off first. Otherwise the probes
    // would sit too high and could pass over a low obstacle.
    const Vec3 feet = p - Vec3{0, lift, 0};
    return dv::clear_at(physics,
                        {feet + Vec3{0, kProbeHeights[0], 0}, feet + Vec3{0, kProbeHeights[1], 0},
                         feet + Vec3{0, kProbeHeights[2], 0}},
                        kPlayerProbeRadius, &o);
  };
  const Vec3 at = o.position();
  // An empty result means no free place within reach, and the object stays where it is. A result
  // equal to the present position means it is already free, so the object is neither moved nor
  // stopped.
  if (auto p = dv::nearest_clear_place(at, 0.75f, kFreePlaceReach, clear); p && !(*p == at))
    move_and_stop(o, *p);
}

void Game_controller::remove_found_drops() {
  // The two arrays are paired by index, so entry i of drop_objects must be the drop that
  // unlock_save[i] records. A drop that the scene does not hold is skipped.
  for (std::size_t i = 0; i < keys::unlock_save.size(); ++i) {
    if (!keys::present(store(), keys::unlock_save[i])) continue;
    temp_drop_object = scene().find(keys::drop_objects[i]);
    if (temp_drop_object) scene().destroy(*temp_drop_object);
  }
}

void Game_controller::on_update() {
  // Read first because the minimap icon below is turned with this frame's camera heading.
  if (main_camera) main_camera_rotation = main_camera->local_euler_angles();
  if (minimap_car_icon) {
    if (main_game_car) {
      const Vec3 car = main_game_car->position();
      // The icon follows the car in x and z only; its fixed height keeps it level however high the
      // car stands.
      minimap_car_icon->set_local_position({car.x, kMinimapIconHeight, car.z});
    }
    minimap_car_icon->set_local_euler_angles({0, main_camera_rotation.y, 0});
    auto* vc = vehicle_camera();
    // Hidden while the vehicle camera is enabled. With no vehicle camera found, the icon is shown.
    minimap_car_icon->set_active(!(vc && vc->enabled()));
  }

  const float dt = delta_time();
  if (visible_button_teleport) {
    visible_button_telep_timer += dt;
    if (visible_button_telep_timer >= 10) {
      // Timer and flag are reset together, so the next showing again gets its full 10 seconds.
      visible_button_telep_timer = 0;
      visible_button_teleport = false;
    }
  }
  if (visible_animation_backflash_car) {
    visible_animation_backflash_car_timer += dt;
    if (minimap_car_backflash) minimap_car_backflash->set_active(true);
    // The frame that reaches 5 seconds still shows the flash; clearing the flag makes the next
    // frame take the branch below, which hides it.
    if (visible_animation_backflash_car_timer >= 5) {
      visible_animation_backflash_car_timer = 0;
      visible_animation_backflash_car = false;
    }
  } else if (minimap_car_backflash) {
    minimap_car_backflash->set_active(false);
  }
}

dv::VehicleCamera* Game_controller::vehicle_camera() {
  // Searches the scene only while the reference is empty, so a camera that appears later is still
  // found, and one already found costs no further search.
  if (!vehicle_camera_) vehicle_camera_ = vehicle_camera_in(scene());
  return vehicle_camera_.get();
}

void Game_controller::save_wallet() { Wallet::save(store()); }

// Saves the positions held in the fields and does not ask the objects, so it works even if the car
// or the player is already gone.
void Game_controller::on_application_quit() {
  save_wallet();
  auto& s = store();
  keys::write(s, keys::player_posX, player_position.x);
  keys::write(s, keys::player_posY, player_position.y);
  keys::write(s, keys::player_posZ, player_position.z);
  keys::write(s, keys::player_rotY, player_rotation.y);
  keys::write(s, keys::maincar_posX, maincar_position.x);
  keys::write(s, keys::maincar_posY, maincar_position.y);
  keys::write(s, keys::maincar_posZ, maincar_position.z);
  keys::write(s, keys::maincar_rotY, maincar_rotation.y);
}

void Game_controller::fields(dv::FieldTable& t) {
  DV_FIELD(t, Game_controller, main_camera, dv::FieldFlag::required);
  DV_FIELD(t, Game_controller, main_game_car, dv::FieldFlag::required);
  DV_FIELD(t, Game_controller, main_game_player, dv::FieldFlag::required);
  DV_FIELD(t, Game_controller, main_character_man);
  DV_FIELD(t, Game_controller, main_character_woman);
  DV_FIELD(t, Game_controller, minimap_car_icon, dv::FieldFlag::required);
  DV_FIELD(t, Game_controller, minimap_car_backflash, dv::FieldFlag::required);
  DV_FIELD(t, Game_controller, teleport_points, dv::FieldFlag::pick_list);
  DV_FIELD(t, Game_controller, near_teleport_points);
  DV_FIELD(t, Game_controller, button_find_teleport_car, dv::FieldFlag::required);
  DV_FIELD(t, Game_controller, horn);
  DV_FIELD(t, Game_controller, horn_2);
  DV_FIELD(t, Game_controller, player_position);
  DV_FIELD(t, Game_controller, player_rotation);
  DV_FIELD(t, Game_controller, maincar_position);
  DV_FIELD(t, Game_controller, maincar_rotation);
  DV_FIELD(t, Game_controller, main_camera_rotation);
  DV_FIELD(t, Game_controller, visible_button_teleport);
  DV_FIELD(t, Game_controller, visible_button_telep_timer);
  DV_FIELD(t, Game_controller, visible_animation_backflash_car);
  DV_FIELD(t, Game_controller, visible_animation_backflash_car_timer);
  DV_FIELD(t, Game_controller, point_player_spawn_near_car);
  DV_FIELD(t, Game_controller, temp_drop_object);
  // Added by hand so that the registered name lacks the member's trailing underscore.
  t.add("vehicle_camera", &Game_controller::vehicle_camera_);
}
