// Game_controller: the timed saves and checks that run for the whole city scene.
#include "game/play/game_controller.h"
#include "game/play/pref_keys.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/store.h"

using dv::Vec3;

// An object without a Rigidbody is only moved.
void Game_controller::move_and_stop(dv::Object& o, Vec3 local_position) {
  o.set_local_position(local_position);
  if (auto* body = o.get<dv::Rigidbody>()) {
    body->set_velocity({});
    body->set_angular_velocity({});
  }
}

// Saving every two seconds limits what is lost when the game ends without its quit call.
dv::Routine Game_controller::Save_money_diamond() {
  while (true) {
    co_await dv::seconds(2);
    save_wallet();
  }
}

dv::Routine Game_controller::Check_player_and_car_distance() {
  while (true) {
    co_await dv::seconds(2);
    // The wait stands at the top of the loop, so continue still pauses before the next try.
    if (!main_game_player || !main_game_car) continue;
    const float d = dv::distance(main_game_player->position(), main_game_car->position());
    if (d > 80) {
      // Right after a teleport the button is held back until on_update drops the flag, even if the
      // player is still far away.
      if (!visible_button_teleport && button_find_teleport_car)
        button_find_teleport_car->set_active(true);
      // The key is raised together with the prompt, so the prompt is shown once and not again in
      // later sessions.
      if (!keys::present(store(), keys::lostMyCarPrompt_save)) {
        raise_prompt(6, true);
        keys::raise(store(), keys::lostMyCarPrompt_save);
      }
    } else if (button_find_teleport_car) {
      button_find_teleport_car->set_active(false);
    }
  }
}

// Reads, rescues and saves the player and then the car. A player within 6 of the car is not read
// again, so the last place farther off stays in the fields and is what gets saved.
dv::Routine Game_controller::Check_player_position() {
  while (true) {
    co_await dv::seconds(2.5f);
    auto& s = store();
    if (main_game_player && main_game_car &&
        dv::distance(main_game_player->position(), main_game_car->position()) > 6) {
      // The fields keep what was read; the corrected place is read at a later check.
      player_position = main_game_player->local_position();
      player_rotation = main_game_player->local_euler_angles();
      // A player at height 12 is below the limit of 15 and is put at 21 over the same x and z.
      if (player_position.y < kLowestHeight)
        move_and_stop(*main_game_player, {player_position.x, kRescueHeight, player_position.z});
      // Tested after the height, so for a player both too low and outside the city the rescue
      // point has the last word.
      if (outside_city(player_position)) move_and_stop(*main_game_player, player_rescue_point);
    }

    // While driving only the flag is written; the stored place on foot stays as it was, and the
    // next start uses the car's place instead.
    if (GameControl_shared::driving) {
      keys::write(s, keys::player_incar, 1);
    } else {
      keys::write(s, keys::player_posX, player_position.x);
      keys::write(s, keys::player_posY, player_position.y);
      keys::write(s, keys::player_posZ, player_position.z);
      keys::write(s, keys::player_rotY, player_rotation.y);
      keys::write(s, keys::player_incar, 0);
      log().info("save_player_position");
    }

    // The player's part is already saved by now, so a missing car skips only its own half.
    if (!main_game_car) continue;
    maincar_position = main_game_car->local_position();
    maincar_rotation = main_game_car->local_euler_angles();
    if (maincar_position.y < kLowestHeight)
      move_and_stop(*main_game_car, {maincar_position.x, kRescueHeight, maincar_position.z});
    // Same order as for the player: the rescue point overrides the lift. The car is saved whether
    // or not it is being driven.
    if (outside_city(maincar_position)) move_and_stop(*main_game_car, car_rescue_point);
    keys::write(s, keys::maincar_posX, maincar_position.x);
    keys::write(s, keys::maincar_posY, maincar_position.y);
    keys::write(s, keys::maincar_posZ, maincar_position.z);
    keys::write(s, keys::maincar_rotY, maincar_rotation.y);
    log().info("save_car_position");
  }
}
