#pragma once
// The city is built in areas, one file each; they meet through these shared objects.
#include <array>
#include <memory>

#include "platform/render.h"
#include "scenes/config.h"

namespace dv {

// The car model, used for the player's car in the city and for the display car in the garage.
struct CarModel {
  Object* root = nullptr;
  Object* body = nullptr;               // rises and sinks with the suspension
  std::array<Object*, 5> wheel_sets{};  // groups of four wheels, sets 1 to 5 (a car without
                                        // tuning has set 1 only)
  std::array<Object*, 3> spoilers{};    // spoilers 1 to 3 (none without tuning)
  Object* car_baggage = nullptr;
  Object* car_bonnet = nullptr;
  Object* car_FR_door = nullptr;
  Object* car_BR_door = nullptr;
  Object* car_BL_door = nullptr;
  Object* front_glass = nullptr;
  std::shared_ptr<Material> paint;  // the body colour
  std::shared_ptr<Material> glass;  // the window tint
};
// The body's shape: the player's saloon, and two more for the traffic.
enum class CarStyle { saloon, hatchback, people_carrier };
struct CarLook {
  CarStyle style = CarStyle::saloon;
  // All five wheel sets and the three spoilers, for the tuning; otherwise one set, of `wheels`
  // (0 to 4), and no spoilers.
  bool tuning = true;
  int wheels = 0;
};
CarModel build_car_model(Scene& s, std::string name, Object* parent, Vec3 local_position,
                         CarLook look = {});

class VehicleController;
// Gives a car its controller and the controller's four physics wheels at once, as direct
// children, so that whatever is built after the car finds them at its creation call.
VehicleController& add_vehicle_controller(Object& car);
// Hands the model's drawn wheels, every set's, to the controller, so they roll and steer.
void give_wheel_models(VehicleController& controller, const CarModel& model);

struct CityParts {
  CarModel car;                       // the player's car (VehicleController on car.root)
  Object* main_camera = nullptr;      // "Main Camera"
  Object* canvas = nullptr;           // the city's screen UI
  Object* game_controller = nullptr;  // carries Game_controller
  Object* game_control = nullptr;     // carries GameControl
  Object* character_man = nullptr;
  Object* character_woman = nullptr;
  Object* garage = nullptr;  // "Garage_controller", built by the garage area
  Object* ads = nullptr;     // the ads object, built by the ads area
};

// The city's one ads object: the six ads behaviours side by side.
inline constexpr const char* kAdsObjectName = "ads";

void build_city_garage(Scene& s, const Config& c, CityParts& parts);
void build_city_ads(Scene& s, const Config& c, CityParts& parts);
void build_city_prompts(Scene& s, const Config& c, CityParts& parts);
void build_city_small_world(Scene& s, const Config& c, CityParts& parts);
// The estate agent, the dealers and homes, the coins and the part drops (economy.cpp).
void build_city_economy(Scene& s, const Config& c, CityParts& parts);
// The rating terminal's template, its spawner and places (terminal.cpp).
void build_city_terminal(Scene& s, const Config& c, CityParts& parts);
// The fountains, the car's exhaust smoke and the street props (config/props.toml).
void build_city_props(Scene& s, const Config& c, CityParts& parts);

}  // namespace dv
