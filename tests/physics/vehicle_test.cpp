// The car's drive through the vehicle system: engine power and speed limit, steering rate, the
// intent in force, the keyboard driver, live suspension.
#include <algorithm>
#include <cmath>
#include <optional>

#include "tests/physics/physics_world.h"

namespace dv::test {
namespace {

constexpr const char* kWheelNames[] = {"wheel_FRWheelCollider", "wheel_FLWheelCollider",
                                       "wheel_BRWheelCollider", "wheel_BLWheelCollider"};

// Speed after `seconds` at full throttle from rest, on flat ground.
float speed_after(float engine_power, float limit, float seconds) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    add_ground(s, 800);
    add_car(s, {0, 0.3f, -350});
  });
  auto* vc = w.find("car").get<VehicleController>();
  vc->player_controlled = false;
  vc->engine_power = engine_power;
  vc->max_forward_speed = limit;
  w.seconds(0.5f);
  vc->intent.throttle = 1;
  w.seconds(seconds);
  return vc->speed_kmh();
}

TEST(VehicleController, MorePowerIsFaster) {
  // Off the line and higher up: every garage level is felt.
  for (float t : {2.0f, 8.0f}) {
    float slow = speed_after(60, 210, t), mid = speed_after(108, 210, t),
          fast = speed_after(185, 210, t);
    EXPECT_LT(slow + 3, mid) << t << " s";
    EXPECT_LT(mid + 3, fast) << t << " s";
  }
}

TEST(VehicleController, NeverBeyondTheSpeedLimit) {
  struct Case {
    float limit;
    float slope;  // degrees downhill
    float throttle;
  } cases[] = {{100, 0, 1}, {160, 0, 1}, {40, 12, 0}};
  for (const Case& c : cases) {
    PhysicsWorld w;
    w.build([&](Scene& s) {
      Object& g = add_ground(s, 800);
      g.set_euler_angles({c.slope, 0, 0});
      add_car(s, {0, 0.4f, -300}).set_euler_angles({c.slope, 0, 0});
    });
    Object& car = w.find("car");
    car.set_position(car.position() + Vec3{0, std::tan(c.slope * kDegToRad) * 300, 0});
    auto* vc = car.get<VehicleController>();
    vc->player_controlled = false;
    vc->engine_power = 185;
    vc->max_forward_speed = c.limit;
    w.seconds(0.5f);
    vc->intent.throttle = c.throttle;
    float top = 0;
    for (int i = 0; i < 25 * 50; ++i) {
      w.steps(1);
      top = std::max(top, vc->speed_kmh());
    }
    EXPECT_LE(top, c.limit + 0.01f) << c.limit;
    EXPECT_GT(vc->speed_kmh(), c.limit - 2) << "the limit, not the engine, holds it at " << c.limit;
  }
}

// Whichever system is made first, a step drives on that step's intent: the throttle pulls the car
// from rest in the step it is pressed, not one later.
TEST(VehicleSystem, DrivesBeforeTheBodiesStepWhicheverIsMadeFirst) {
  for (bool physics_first : {false, true}) {
    SCOPED_TRACE(physics_first ? "physics made first" : "vehicles made first");
    Log log{false};
    Input input;
    FakeLink link;
    Runtime rt(Services{.log = &log, .input = &input});
    std::optional<VehicleSystem> vehicles;  // goes after the physics, as in the application
    std::optional<BulletPhysics> phys;
    if (!physics_first) vehicles.emplace(rt);
    phys.emplace(rt);
    if (physics_first) vehicles.emplace(rt);
    rt.use({.physics = &*phys});
    rt.set_car_entry_link(&link);
    rt.register_scene(0, [](Scene& s) {
      add_ground(s, 800);
      add_car(s, {0, 0.3f, -350});
    });
    rt.load_scene_now(0);
    auto* vc = rt.scene().find("car")->get<VehicleController>();
    vc->player_controlled = false;
    for (int i = 0; i < 25; ++i) rt.frame(kPhysicsStep);  // settled on its wheels
    float rest = vc->speed_kmh();
    vc->intent.throttle = 1;
    rt.frame(kPhysicsStep);
    EXPECT_GT(vc->speed_kmh(), rest + 0.1f);
  }
}

class DrivenCar : public ::testing::Test {
 protected:
  void SetUp() override {
    w.build([](Scene& s) {
      add_ground(s, 800);
      Object& car = add_car(s, {0, 0.3f, 0});
      add_volume(s, car, "HandleTrigger", kHandleAt);
      add_player(s, car, {-10, 0.1f, 0});
    });
    car = &w.find("car");
    vc = car->get<VehicleController>();
    w.seconds(0.5f);
  }
  PhysicsWorld w;
  Object* car = nullptr;
  VehicleController* vc = nullptr;
};

TEST_F(DrivenCar, SteeringMovesAtMostOneStepAtATime) {
  seat_player(w, *car, w.find("player"));
  std::vector<float> seen;
  auto hold = [&](float wanted, int steps) {
    vc->intent.steer = wanted;
    for (int i = 0; i < steps; ++i) {
      w.steps(1);
      seen.push_back(vc->steer);
    }
  };
  hold(1, 20);
  hold(-0.3f, 30);
  ASSERT_EQ(seen.size(), 50u);
  float last = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_LE(std::fabs(seen[i] - last), VehicleController::kSteerStep + 1e-5f) << i;
    last = seen[i];
  }
  EXPECT_LT(seen[13], 1.0f);  // 14 steps of 0.07 are not yet full lock
  EXPECT_FLOAT_EQ(seen[14], 1.0f);
  EXPECT_FLOAT_EQ(seen[19 + 19], -0.3f);  // 1.3 back takes 19 steps
  EXPECT_GT(seen[19 + 18], -0.3f);
}

// The drawn wheels roll the way the car goes and the front ones turn with the steering; a wheel
// set switched off is left alone.
TEST_F(DrivenCar, TheDrawnWheelsRollAndSteer) {
  const Quat rest = Quat::euler(0, 0, 90);  // the model's own turn: its +y, the axle, to the left
  std::vector<Object*> models;
  for (int set = 0; set < 2; ++set)
    for (const auto& p : VehicleController::kWheelPlaces) {
      Object& m = w.scene().create(std::string(p.name) + "_model" + std::to_string(set), car);
      m.set_local_rotation(rest);
      m.set_active(set == 0);
      models.push_back(&m);
      vc->wheel_models.emplace_back(m);
    }
  seat_player(w, *car, w.find("player"));
  vc->intent = {.throttle = 1, .steer = 1};
  w.seconds(1.5f);
  ASSERT_GT(vc->speed_kmh(), 5);
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(VehicleController::kWheelPlaces[k].name);
    const WheelCollider& wc = *vc->wheels()[k];
    const Quat yaw = Quat::euler(0, wc.steer_angle, 0);
    EXPECT_EQ(wc.front, wc.steer_angle > 1) << "the front wheels are steered";
    const Vec3 axle = models[k]->local_rotation() * Vec3{0, 1, 0};
    EXPECT_LT(distance(axle, yaw * (rest * Vec3{0, 1, 0})), 1e-3f) << "points as its wheel";
    // The point of the tyre on top now: a step later it has rolled forward, the way it points.
    const Vec3 top_local = models[k]->local_rotation().inverse() * Vec3{0, 1, 0};
    w.steps(1);
    const Vec3 top = models[k]->local_rotation() * top_local;
    EXPECT_GT(dot(top, yaw * Vec3{0, 0, 1}), 0.05f) << "rolls forward";
    EXPECT_GT(top.y, 0.5f);
  }
  for (std::size_t k = 4; k < 8; ++k)
    EXPECT_LT(distance(models[k]->local_rotation() * Vec3{1, 0, 0}, rest * Vec3{1, 0, 0}), 1e-6f)
        << "an inactive set stays at rest";
}

TEST_F(DrivenCar, TheIntentInForceSetsTheWheels) {
  struct Case {
    const char* what;
    DriveIntent intent;
    float throttle;     // in force
    int rear_motor;     // sign of the rear wheels' torque
    bool rear_braking;  // and grip let go
  } cases[] = {
      {"throttle", {.throttle = 0.8f}, 0.8f, 1, false},
      {"throttle over the pedal's range", {.throttle = 1.7f}, 1, 1, false},
      {"reverse while no throttle", {.reverse = 0.6f}, -0.6f, -1, false},
      {"throttle wins over reverse", {.throttle = 0.5f, .reverse = 1}, 0.5f, 1, false},
      {"hand brake", {.throttle = 1, .handbrake = true}, 1, 0, true},
  };
  seat_player(w, *car, w.find("player"));
  WheelCollider* rear = vc->wheel("wheel_BLWheelCollider").get();
  WheelCollider* front = vc->wheel("wheel_FLWheelCollider").get();
  ASSERT_TRUE(rear && front);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vc->intent = c.intent;
    w.steps(1);
    EXPECT_FLOAT_EQ(vc->throttle, c.throttle);
    EXPECT_EQ(vc->handbrake, c.rear_braking);
    EXPECT_EQ((rear->motor_torque > 0) - (rear->motor_torque < 0), c.rear_motor);
    EXPECT_EQ(front->motor_torque, 0) << "rear-wheel drive";
    EXPECT_EQ(rear->brake_torque > 0, c.rear_braking);
    EXPECT_FLOAT_EQ(rear->grip, c.rear_braking ? 0.6f : 1.0f);
    EXPECT_FLOAT_EQ(front->grip, 1);
  }
  // Shift boosts the engine's pull.
  vc->intent = {.throttle = 1};
  w.steps(1);
  float plain = rear->motor_torque;
  vc->intent.shift = true;
  w.steps(1);
  EXPECT_TRUE(vc->shift);
  EXPECT_NEAR(rear->motor_torque, plain * 1.3f, plain * 0.01f);

  // Reverse takes the car backwards; then the throttle against the motion brakes it.
  vc->intent = {.reverse = 1};
  w.seconds(2);
  EXPECT_LT(vc->speed_kmh(), -5);
  vc->intent = {.throttle = 1};
  w.steps(1);
  EXPECT_EQ(rear->motor_torque, 0);
  EXPECT_GT(rear->brake_torque, 0);
}

TEST_F(DrivenCar, TheKeysGoOverTheOnScreenIntent) {
  struct Case {
    const char* what;
    Key key;  // Key::count: none
    float vertical, horizontal;
    DriveIntent screen;  // what the on-screen controls left in the intent
    float throttle, steer;
    bool handbrake, shift;
  } cases[] = {
      {"w", Key::w, 0, 0, {}, 1, 0, false, false},
      {"up over the axis", Key::up, -0.4f, 0, {}, 1, 0, false, false},
      {"s over the gas pedal", Key::s, 0, 0, {.throttle = 1}, -1, 0, false, false},
      {"down over the reverse pedal", Key::down, 0, 0, {.reverse = 0.7f}, -1, 0, false, false},
      {"the pad's axes", Key::count, 0.5f, -0.25f, {}, 0.5f, -0.07f, false, false},
      {"right arrow over the wheel", Key::right, 0, -1, {.steer = -1}, 0, 0.07f, false, false},
      {"left arrow", Key::left, 0, 0, {}, 0, -0.07f, false, false},
      {"space", Key::space, 0, 0, {}, 0, 0, true, false},
      {"left shift", Key::left_shift, 0, 0, {}, 0, 0, false, true},
      {"no keys: the pedals drive",
       Key::count,
       0,
       0,
       {.reverse = 0.7f, .handbrake = true},
       -0.7f,
       0,
       true,
       false},
      {"no keys: the wheel steers",
       Key::count,
       0,
       0,
       {.steer = 1, .shift = true},
       0,
       0.07f,
       false,
       true},
  };
  auto& keys = car->add<KeyboardDriver>();
  seat_player(w, *car, w.find("player"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.input = Input{};
    vc->steer = 0;
    vc->intent = c.screen;
    if (c.key != Key::count) w.input.set_held(c.key, true);
    w.input.vertical = c.vertical;
    w.input.horizontal = c.horizontal;
    w.steps(1);
    EXPECT_FLOAT_EQ(vc->throttle, c.throttle);
    EXPECT_FLOAT_EQ(vc->steer, c.steer);
    EXPECT_EQ(vc->handbrake, c.handbrake);
    EXPECT_EQ(vc->shift, c.shift);
    // The intent stays the on-screen controls', so a key let go does not stick.
    EXPECT_FLOAT_EQ(vc->intent.throttle, c.screen.throttle);
  }
  // Switched off, it leaves the car to its intent.
  keys.set_enabled(false);
  w.input = Input{};
  w.input.set_held(Key::w, true);
  vc->intent = {.reverse = 0.7f};
  w.steps(1);
  EXPECT_FLOAT_EQ(vc->throttle, -0.7f);
}

TEST_F(DrivenCar, DrivesOnlyWithThePlayerSeated) {
  vc->intent = {.throttle = 1, .steer = 1, .handbrake = true, .shift = true};
  car->add<KeyboardDriver>();
  w.input.set_held(Key::w, true);
  w.seconds(2);
  EXPECT_LT(std::fabs(vc->speed_kmh()), 0.5f) << "no one at the wheel";
  EXPECT_FLOAT_EQ(vc->throttle, 0);
  EXPECT_FLOAT_EQ(vc->steer, 0);
  EXPECT_FALSE(vc->handbrake || vc->shift);

  seat_player(w, *car, w.find("player"));
  vc->intent = {};  // the keys drive
  w.seconds(3);
  EXPECT_GT(vc->speed_kmh(), 20);

  // Getting out at speed: the car comes to a gentle stop by itself.
  w.link.drive = false;
  float before = vc->speed_kmh();
  w.seconds(1);
  float after = vc->speed_kmh();
  EXPECT_LT(after, before - 5);
  EXPECT_GT(after, before - 12) << "gently, not a full brake";
  w.seconds(6);
  EXPECT_LT(std::fabs(vc->speed_kmh()), 0.5f);
}

TEST(WheelCollider, SuspensionDistanceTakesEffectOnAllFourWheels) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    add_ground(s);
    add_car(s, {0, 0.5f, 0});
  });
  Object& car = w.find("car");
  w.steps(1);  // the system makes the missing wheels when it first steps the car
  for (const char* name : kWheelNames) ASSERT_TRUE(car.child(name)) << name;
  auto rest_height = [&](float travel) {
    // As the tuning does it: the four wheels found by name.
    for (const char* name : kWheelNames)
      car.child(name)->get<WheelCollider>()->suspension_distance = travel;
    w.seconds(3);
    return car.position().y;
  };
  float neutral = rest_height(0.22f);
  float up = rest_height(0.42f);
  float down = rest_height(0.09f);
  EXPECT_NEAR(up - neutral, 0.20f, 0.02f);
  EXPECT_NEAR(neutral - down, 0.13f, 0.02f);
  // Level: a wheel left behind would tilt the body.
  Vec3 e = car.euler_angles();
  auto tilt = [](float deg) { return std::fabs(std::remainder(deg, 360.0f)); };
  EXPECT_LT(tilt(e.x), 0.3f);
  EXPECT_LT(tilt(e.z), 0.3f);
  for (const char* name : kWheelNames) EXPECT_TRUE(car.child(name)->get<WheelCollider>()->grounded);
}

}  // namespace
}  // namespace dv::test
