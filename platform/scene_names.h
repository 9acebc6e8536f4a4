#pragma once
// The names a scene and the code that runs in it agree on: the tags behaviours and systems test,
// and the objects they look up by name. A scene builds them with these, so a rename is one line.
#include <string_view>

namespace dv::names {

// Tags.
inline constexpr std::string_view kPlayerTag = "Player";    // the player's body
inline constexpr std::string_view kVehicleTag = "Vehicle";  // the player's car and traffic cars
inline constexpr std::string_view kHumanTag = "Human";      // a pedestrian
inline constexpr std::string_view kMainCameraTag = "MainCamera";

// Objects found by name.
inline constexpr std::string_view kMainCamera = "Main Camera";
// The one object of the city that carries Garage_controller and Upgrade_tuning.
inline constexpr std::string_view kGarage = "Garage_controller";
inline constexpr std::string_view kPromptWindow = "UI_game_prompt";
// On the player's car: where the player is put when teleported to it.
inline constexpr std::string_view kPlayerSpawnNearCar = "carpoint_player_spawn";
// Under each of the car's handle volumes: the glow shown while getting in is offered there.
inline constexpr std::string_view kHandleMarker = "handle_marker";
// The rating terminal's darkening of the screen's edges.
inline constexpr std::string_view kDarkEffect = "Effect_darkUI";

}  // namespace dv::names
