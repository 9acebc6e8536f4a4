// Collision notices: the other body, its velocity before the step, and props that break loose.
#include <algorithm>

#include "tests/physics/physics_world.h"

namespace dv::test {
namespace {

// A car held at an exact speed runs into a crate 5 m ahead.
struct Crash : PhysicsWorld {
  Crash(float speed, float crate_mass) {
    build([&](Scene& s) {
      add_ground(s);
      add_car(s, {0, 0.3f, 0});
      add_box(s, "crate", {0, 0.5f, 5}, {1, 1, 1}, crate_mass).add<Recorder>();
      s.create("driver").add<EachStep>();
    });
    car = &find("car");
    crate = &find("crate");
    car->get<VehicleController>()->player_controlled = false;
    steps(1);  // the vehicle system gives the car its body
    auto* rb = car->get<Rigidbody>();
    find("driver").get<EachStep>()->fn = [rb, speed] {
      rb->set_velocity({0, rb->velocity().y, speed});
    };
  }
  const std::vector<Collision>& hits_of(Object* o) { return o->get<Recorder>()->hits; }
  Object* car = nullptr;
  Object* crate = nullptr;
};

TEST(Collision, CarriesTheSpeedOfTheOtherBodyBeforeTheStep) {
  for (float crate_mass : {0.0f, 30.0f}) {
    for (float speed : {2.0f, 2.1f, 10.0f, 10.1f}) {
      SCOPED_TRACE(testing::Message() << speed << " m/s, crate mass " << crate_mass);
      Crash w(speed, crate_mass);
      w.car->add<Recorder>();
      w.seconds(speed < 5 ? 4 : 1.5f);
      // The crate stands on the ground, so only its hits by the car count.
      std::vector<Collision> hits;
      for (auto& h : w.hits_of(w.crate))
        if (h.other && h.other->compare_tag("Vehicle")) hits.push_back(h);
      ASSERT_FALSE(hits.empty());
      const Collision& c = hits.front();
      EXPECT_EQ(c.other->name(), "car");
      EXPECT_EQ(c.rigidbody.get(), w.car->get<Rigidbody>());
      EXPECT_NEAR(c.other_velocity.length(), speed, 0.05f);
      EXPECT_NEAR(c.relative_velocity.length(), speed, 0.05f);
      EXPECT_NEAR(c.point.z, 4.5f, 0.3f);
      if (crate_mass == 0 && speed < 5) {  // faster, the held car climbs the crate
        EXPECT_EQ(hits.size(), 1u) << "pushing on is not a new hit";
      }
      // The car is told too, of the crate.
      auto& car_hits = w.hits_of(w.car);
      auto by_crate = std::find_if(car_hits.begin(), car_hits.end(),
                                   [](const Collision& h) { return h.other->name() == "crate"; });
      ASSERT_NE(by_crate, car_hits.end());
      EXPECT_EQ(static_cast<bool>(by_crate->rigidbody), crate_mass > 0);
      EXPECT_NEAR(by_crate->relative_velocity.length(), speed, 0.05f);
    }
  }
}

TEST(Collision, AFixedPropGivenABodyWhenHitBreaksLoose) {
  Crash w(8, 0);
  int bodies_added = 0;
  w.crate->get<Recorder>()->on_hit = [&](Recorder& r, const Collision& c) {
    Object& prop = r.object();
    if (!c.other || !c.other->compare_tag("Vehicle") || prop.get<Rigidbody>()) return;
    prop.add<Rigidbody>().mass = 20;
    ++bodies_added;
  };
  w.seconds(1.5f);
  EXPECT_EQ(bodies_added, 1);
  EXPECT_EQ(w.phys.counts().dynamic, 2u);
  EXPECT_GT(w.crate->position().z, 7) << "knocked along by the car";
  EXPECT_GT(w.crate->get<Rigidbody>()->velocity().length(), 1);
}

}  // namespace
}  // namespace dv::test
