// The car's drive: engine power and speed limit, steering rate, live suspension, inputs.
#include <algorithm>
#include <cmath>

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
  vc->set_inputs(1, 0, false);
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
    vc->set_inputs(c.throttle, 0, false);
    float top = 0;
    for (int i = 0; i < 25 * 50; ++i) {
      w.steps(1);
      top = std::max(top, vc->speed_kmh());
    }
    EXPECT_LE(top, c.limit + 0.01f) << c.limit;
    EXPECT_GT(vc->speed_kmh(), c.limit - 2) << "the limit, not the engine, holds it at " << c.limit;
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
      Object& probe = s.create("probe");
      probe.add<EachStep>();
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
  w.find("probe").get<EachStep>()->fn = [&] { seen.push_back(vc->steer); };
  w.link.steer = 1;
  w.steps(20);
  w.link.steer = -0.3f;
  w.steps(30);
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

TEST_F(DrivenCar, ReadsTheControlsOfItsMode) {
  struct Case {
    const char* what;
    ControlMode mode;
    float fwd, back;
    bool brake, shift;
    Key key;
    float throttle;
    bool handbrake, boost;
  } cases[] = {
      {"forward pedal", ControlMode::touch, 0.8f, -1, false, false, Key::count, 0.8f, false, false},
      {"reverse pedal when no forward", ControlMode::touch, 0, -0.6f, false, false, Key::count,
       -0.6f, false, false},
      {"hand brake and shift", ControlMode::touch, 0, 0, true, true, Key::count, 0, true, true},
      {"w key", ControlMode::simple, 0.3f, 0, false, false, Key::w, 1, false, false},
      {"down key", ControlMode::simple, 0, 0, false, false, Key::down, -1, false, false},
      {"space", ControlMode::simple, 0, 0, true, false, Key::space, 0, true, false},
  };
  seat_player(w, *car, w.find("player"));
  for (const Case& c : cases) {
    w.link.mode = c.mode;
    w.link.fwd = c.fwd;
    w.link.back = c.back;
    w.link.brake_held = c.brake;
    w.link.shift_held = c.shift;
    if (c.key != Key::count) w.input.set_held(c.key, true);
    w.steps(1);
    EXPECT_FLOAT_EQ(vc->throttle, c.throttle) << c.what;
    EXPECT_EQ(vc->handbrake, c.handbrake) << c.what;
    EXPECT_EQ(vc->shift, c.boost) << c.what;
    if (c.key != Key::count) w.input.set_held(c.key, false);
  }
}

TEST_F(DrivenCar, DrivesOnlyWithThePlayerSeated) {
  w.link.fwd = 1;
  w.seconds(2);
  EXPECT_LT(std::fabs(vc->speed_kmh()), 0.5f) << "no one at the wheel";
  EXPECT_FLOAT_EQ(vc->throttle, 0);

  seat_player(w, *car, w.find("player"));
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
