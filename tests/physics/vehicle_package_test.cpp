// The rest of the vehicle package: cameras, the in-car panel, traffic.
#include <cmath>
#include <set>

#include "platform/render.h"
#include "platform/ui.h"
#include "tests/physics/physics_world.h"

namespace dv::test {
namespace {

// An index from 1 up to the number of views picks views[index - 1]. With two views here, 0 and 3
// both fall outside that range and must give the follow view. The glass is hidden at index 1
// alone, so index 2, also a fixed view, must bring it back.
TEST(VehicleCamera, ViewIndexPicksTheViewAndHidesTheGlassAtOne) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    add_ground(s);
    Object& car = add_car(s, {0, 0.3f, 0});
    Object& glass = s.create("front_glass", &car);
    Object& inside = s.create("view_inside", &car);
    inside.set_local_position({-0.4f, 1.1f, 0.1f});
    Object& hood = s.create("view_hood", &car);
    hood.set_local_position({0, 1.3f, 1.5f});
    Object& cam = s.create("Main Camera");
    auto& vc = cam.add<VehicleCamera>();
    vc.target = Ref<Object>(car);
    vc.views = {Ref<Object>(inside), Ref<Object>(hood)};
    vc.front_glass = Ref<Object>(glass);
  });
  auto* vc = w.find("Main Camera").get<VehicleCamera>();
  Object& cam = w.find("Main Camera");
  Object& car = w.find("car");
  struct Case {
    int index;
    const char* at;  // nullptr: the follow view behind the car
    bool glass;
  } cases[] = {
      {0, nullptr, true}, {1, "view_inside", false}, {2, "view_hood", true}, {3, nullptr, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    vc->view_index = c.index;
    // Two seconds give the follow view time to settle, hence its loose 0.3 m tolerance below. A
    // fixed view has to coincide with its marker object to within 1e-4.
    w.seconds(2);
    EXPECT_EQ(w.find("front_glass").active_self(), c.glass);
    if (c.at) {
      EXPECT_LT(distance(cam.position(), w.find(c.at).position()), 1e-4f);
    } else {
      Vec3 off = cam.position() - car.position();
      // A negative product with the car's forward means behind it, so this asks for at least
      // distance - 0.3 m of room behind the car.
      EXPECT_LT(dot(off, car.forward()), -vc->distance + 0.3f) << "behind the car";
      EXPECT_NEAR(off.y, vc->height, 0.3f);
    }
  }
}

// At the follow view the look turns the camera round the car within its pitch limits, and it
// comes back behind once the car moves; the car's other views do not turn.
TEST(VehicleCamera, TheLookTurnsTheFollowViewUntilTheCarMoves) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    add_ground(s);
    Object& car = add_car(s, {0, 0.3f, 0});
    Object& hood = s.create("view_hood", &car);
    hood.set_local_position({0, 1.3f, 1.5f});
    auto& vc = s.create("Main Camera").add<VehicleCamera>();
    vc.target = Ref<Object>(car);
    vc.views = {Ref<Object>(hood)};
  });
  auto* vc = w.find("Main Camera").get<VehicleCamera>();
  Object& cam = w.find("Main Camera");
  Object& car = w.find("car");
  // Runs one frame with the given look movement. Both values are written on each call, so look(0,
  // 0) is a frame with the look at rest.
  auto look = [&](float x, float y) {
    w.input.look_x = x;
    w.input.look_y = y;
    w.rt.frame();
    w.input.new_frame();
  };
  // At sensitivity 1 a movement of 90 is 90 degrees, which makes the expected yaw offset easy to
  // read.
  w.input.look.sensitivity = 1;
  look(90, 0);
  EXPECT_FLOAT_EQ(vc->yaw_offset, 90);
  // The car stands still during these frames, so the camera may settle into its turned place but
  // the offset must not ease back; the check for 90 further down relies on that.
  for (int i = 0; i < 120; ++i) look(0, 0);
  const Vec3 off = cam.position() - car.position();
  // Turned right, it looks across the car from its left.
  EXPECT_LT(dot(off, car.right()), -vc->distance * 0.8f);
  look(0, 100000);
  // The follow view already looks down by this angle: its rise over the look point against its
  // distance. The pitch offset is counted from there, so at the limit it is max_pitch less this
  // base. With a height of 3, a look height of 1 and a distance of 6, the base would be about 18.4
  // degrees, and a limit of 60 would leave an offset of 41.6.
  const float base = std::atan2(vc->height - vc->look_height, vc->distance) / kDegToRad;
  EXPECT_FLOAT_EQ(vc->pitch_offset, vc->max_pitch - base);

  vc->view_index = 1;
  look(50, 0);
  EXPECT_FLOAT_EQ(vc->yaw_offset, 90) << "a fixed view takes no look";
  vc->view_index = 0;
  // The car is moved by hand, 5/60 m a frame along its forward, 20 m in all. The offsets ease
  // towards zero, so the checks ask for less than a degree and not for exactly none.
  for (int i = 0; i < 240; ++i) {
    car.set_position(car.position() + car.forward() * (5.0f / 60));
    look(0, 0);
  }
  EXPECT_LT(std::fabs(vc->yaw_offset), 1.0f);
  EXPECT_LT(std::fabs(vc->pitch_offset), 1.0f);
}

TEST(PlayerCamera, FollowsItsTarget) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    Object& t = s.create("target");
    Object& cam = s.create("Main Camera");
    cam.add<PlayerCamera>().target = Ref<Object>(t);
  });
  Object& cam = w.find("Main Camera");
  Object& t = w.find("target");
  auto* pc = cam.get<PlayerCamera>();
  w.steps(1);
  // The target is also raised by 2 m, so a camera that took its height from the world's origin and
  // not from the target would fail.
  t.set_position({30, 2, 10});
  w.seconds(2);
  Vec3 off = cam.position() - t.position();
  // Only the horizontal length is checked; which side of the target the camera ends on is left
  // open.
  EXPECT_NEAR((Vec3{off.x, 0, off.z}).length(), pc->distance, 0.05f);
  EXPECT_NEAR(off.y, pc->height, 0.05f);
  Vec3 look = t.position() + Vec3{0, pc->look_height, 0} - cam.position();
  // A cosine above 0.9999 allows less than one degree between the view direction and the line to
  // the look point.
  EXPECT_GT(dot(cam.forward(), look.normalized()), 0.9999f) << "looks at it";
}

// The look turns the camera round its target by sensitivity times the pixels, up and down
// within the pitch limits (the other way when inverted); resting, it eases back behind a
// target that walks, and stays where it was put by one that stands.
TEST(PlayerCamera, TheLookOrbitsItWithinThePitchLimits) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    Object& t = s.create("target");
    Object& cam = s.create("Main Camera");
    cam.add<PlayerCamera>().target = Ref<Object>(t);
  });
  Object& cam = w.find("Main Camera");
  Object& t = w.find("target");
  auto* pc = cam.get<PlayerCamera>();
  const Vec3 head = Vec3{0, pc->look_height, 0};
  // Measured from +z towards +x, so straight behind a target that faces +z is 180 or -180. The
  // checks for "behind" take the absolute value because either sign may come out.
  auto bearing_deg = [&] {
    Vec3 d = cam.position() - t.position();
    return std::atan2(d.x, d.z) / kDegToRad;
  };
  // Taken from the head, the point the camera looks at, and not from the target's origin; the
  // pitch limits are compared with this same angle.
  auto elevation_deg = [&] {
    Vec3 d = cam.position() - (t.position() + head);
    return std::atan2(d.y, std::hypot(d.x, d.z)) / kDegToRad;
  };
  auto look = [&](float x, float y) {
    w.input.look_x = x;
    w.input.look_y = y;
    w.rt.frame();
    w.input.new_frame();
  };
  look(0, 0);
  EXPECT_NEAR(std::fabs(bearing_deg()), 180, 1e-3f) << "starts straight behind";
  const float start_pitch = elevation_deg();

  // The turn is relative to the bearing before the case, while the pitch is the absolute angle
  // expected after it.
  struct Case {
    const char* what;
    float x, y, sensitivity;
    bool invert;
    float turn, pitch;  // the bearing's change; the height angle after
  };
  // The cases build on one another and their order matters: nothing resets the camera between
  // them. The turns are pixels times sensitivity, 80 * 0.25 = 20 and -40 * 1 = -40. The inverted
  // case starts from the upper limit left by the case before it and comes down by 20 * 0.5 = 10.
  const Case cases[] = {
      {"right", 80, 0, 0.25f, false, 20, start_pitch},
      {"left, more sensitive", -40, 0, 1.0f, false, -40, start_pitch},
      {"down raises it", 0, 40, 0.5f, false, 0, start_pitch + 20},
      {"up, to the lower limit", 0, -10000, 0.25f, false, 0, pc->min_pitch},
      {"down, to the upper limit", 0, 10000, 0.25f, false, 0, pc->max_pitch},
      {"inverted, down lowers it", 0, 20, 0.5f, true, 0, pc->max_pitch - 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.input.look = {.sensitivity = c.sensitivity, .invert = c.invert};
    const float before = bearing_deg();
    look(c.x, c.y);
    // The remainder takes out the jump at 180 degrees: going from 180 to -160 gives a raw
    // difference of -340, which becomes the true turn of 20.
    EXPECT_NEAR(std::remainder(bearing_deg() - before, 360.0f), c.turn, 1e-2f);
    EXPECT_NEAR(elevation_deg(), c.pitch, 1e-2f);
    // The orbit keeps the camera at a constant distance from the head, the one the unturned view
    // has, whatever the yaw and pitch.
    EXPECT_NEAR(distance(cam.position(), t.position() + head),
                std::hypot(pc->distance, pc->height - pc->look_height), 1e-3f);
    Vec3 to_head = (t.position() + head - cam.position()).normalized();
    EXPECT_GT(dot(cam.forward(), to_head), 0.9999f) << "looks at the head";
  }

  // Standing, it stays turned; walking, it comes round behind.
  const float turned = bearing_deg();
  for (int i = 0; i < 120; ++i) look(0, 0);
  EXPECT_NEAR(bearing_deg(), turned, 1e-3f);
  // Walks the target 6 m in small steps, so the camera sees steady motion and has time to ease
  // round.
  for (int i = 0; i < 240; ++i) {
    t.set_position(t.position() + Vec3{0, 0, 1.5f / 60});
    look(0, 0);
  }
  EXPECT_NEAR(std::fabs(bearing_deg()), 180, 2) << "behind a target walking along +z";
}

TEST(InCarPanel, ShowsTheGetOutButtonOnlyWhenAllowedAndSlow) {
  PhysicsWorld w;
  w.build([](Scene& s) {
    Object& car = s.create("parked");  // inactive: a controller holding a speed, no physics
    car.set_active(false);
    car.add<VehicleController>();
    Object& panel = s.create("panel");
    Object& button = s.create("get_out", &panel);
    auto& text = s.create("speed", &panel).add<Text>();
    // The component sits on an object outside the panel, so switching the panel off does not
    // switch off the object that runs it. The last case needs this: the speed text is still
    // written while the panel is hidden.
    auto& p = s.create("in_car").add<InCarPanel>();
    p.vehicle = Ref<VehicleController>(car.get<VehicleController>());
    p.speed_text = Ref<Text>(text);
    p.get_out_button = Ref<Object>(button);
    p.panel = Ref<Object>(panel);
  });
  auto* vc = w.find("parked").get<VehicleController>();
  // The button needs a speed strictly below 20 either way: 19.9 shows it, 20 and -25 hide it. The
  // text drops the fraction and the sign, so 19.9 reads "19" and -25 reads "25".
  struct Case {
    bool driving, exit_ok;
    float kmh;
    bool panel, button;
    const char* text;
  } cases[] = {
      {true, true, 0, true, true, "0"},    {true, true, 19.9f, true, true, "19"},
      {true, true, 20, true, false, "20"}, {true, true, -25, true, false, "25"},
      {true, false, 5, true, false, "5"},  {false, true, 5, false, false, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.driving << c.exit_ok << " " << c.kmh);
    w.link.drive = c.driving;
    w.link.exit_ok = c.exit_ok;
    vc->set_speed_kmh(c.kmh);
    w.steps(1);
    EXPECT_EQ(w.find("panel").active_self(), c.panel);
    EXPECT_EQ(w.find("get_out").active_self(), c.button);
    EXPECT_EQ(w.find("speed").get<Text>()->text, c.text);
  }
}

// Holds a world with an inactive template car from which the tests spawn their own. The template's
// body_material is left unset, so a spawned car has to take its paint from the mesh renderer.
class Traffic : public ::testing::Test {
 protected:
  void SetUp() override {
    w.build([](Scene& s) {
      add_ground(s, 800);
      auto paint = std::make_shared<Material>();
      paint->color = {1, 0, 0, 1};
      Object& tmpl = s.create("traffic_template");
      tmpl.set_active(false);
      tmpl.set_tag("Vehicle");
      tmpl.add<MeshRenderer>().material = paint;
      tmpl.add<VehicleController>().player_controlled = false;
      auto& tc = tmpl.add<TrafficCar>();
      // A square of 40 m sides that ends at the origin, where the first test puts its car; the
      // first point lies straight ahead of it along +z.
      tc.lane = {{0, 0, 40}, {40, 0, 40}, {40, 0, 0}, {0, 0, 0}};
      tc.cruise_speed_kmh = 30;
    });
    tmpl = &w.find("traffic_template");
  }
  // The copy is made from an inactive template and is switched on here, once it is in place.
  Object& spawn(Vec3 at) {
    Object& car = w.scene().instantiate(*tmpl, at, Quat{});
    car.set_active(true);
    return car;
  }
  PhysicsWorld w;
  Object* tmpl = nullptr;
};

TEST_F(Traffic, DrivesRoundItsLane) {
  Object& car = spawn({0, 0.3f, 0});
  auto* tc = car.get<TrafficCar>();
  std::set<int> reached;
  // 3000 steps at 50 a second are 60 s. One lap is 160 m, about 19 s at 30 km/h, so there is time
  // for all four points even with slow corners.
  for (int i = 0; i < 60 * 50; ++i) {
    w.steps(1);
    reached.insert(tc->next_point);
  }
  EXPECT_EQ(reached.size(), 4u) << "went round";
  EXPECT_FALSE(tc->braking);
  EXPECT_NEAR(car.get<VehicleController>()->speed_kmh(), 30, 18);
  // The loop's centre is at 20, 20 and its sides are 20 m from it, so the car may stray at most 10
  // m outside the lane.
  EXPECT_LT(std::fabs(car.position().x - 20), 30);
  EXPECT_LT(std::fabs(car.position().z - 20), 30) << "stays near its loop";
}

TEST_F(Traffic, StopsForWhatIsAhead) {
  // This test builds its own scene and uses neither tmpl nor spawn, which belong to the fixture's.
  w.build([](Scene& s) {
    add_ground(s, 800);
    add_car(s, {0, 0.3f, 0}).add<TrafficCar>().lane = {{0, 0, 200}, {0, 0, -200}};
    add_box(s, "crate", {0, 1, 40}, {2, 2, 1}).add<Recorder>();
  });
  Object& car = w.find("car");
  w.seconds(15);
  EXPECT_TRUE(car.get<TrafficCar>()->braking);
  EXPECT_LT(std::fabs(car.get<VehicleController>()->speed_kmh()), 1);
  EXPECT_TRUE(w.find("crate").get<Recorder>()->hits.empty()) << "stopped short";
  // Without this a car that never set off would pass the checks above.
  EXPECT_GT(car.position().z, 15) << "it did drive first";
  // The way clears: it drives on.
  w.find("crate").destroy();
  w.seconds(3);
  EXPECT_FALSE(car.get<TrafficCar>()->braking);
  EXPECT_GT(car.get<VehicleController>()->speed_kmh(), 10);
}

TEST_F(Traffic, EachCarHasAColourOfItsOwn) {
  Object& a = spawn({0, 0.3f, 0});
  Object& b = spawn({10, 0.3f, 0});
  auto ma = a.get<TrafficCar>()->body_material;
  auto mb = b.get<TrafficCar>()->body_material;
  ASSERT_TRUE(ma && mb);
  // Compares the pointers, not the colours: the two materials look alike at first but must be
  // separate objects.
  EXPECT_NE(ma, mb);
  EXPECT_EQ(a.get<MeshRenderer>()->material, ma);
  EXPECT_EQ(ma->color, (Color{1, 0, 0, 1})) << "starts as the template's";
  // Repainting one car must reach neither the other car nor the template, which would happen if
  // any of them shared a material.
  ma->color = {0, 0, 1, 1};
  EXPECT_EQ(mb->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(tmpl->get<MeshRenderer>()->material->color, (Color{1, 0, 0, 1}));
}

TEST_F(Traffic, EveryPanelPaintedWithTheBodyMaterialTakesTheCopy) {
  // A body of several panels sharing one paint, named unlike "body", as the city's model is.
  auto paint = std::make_shared<Material>();
  paint->color = {0, 1, 0, 1};
  auto trim = std::make_shared<Material>();
  // Set explicitly here, and different from the red paint on the template's own renderer, so the
  // green expected below shows that body_material decides which paint is copied.
  tmpl->get<TrafficCar>()->body_material = paint;
  Object& shell = w.scene().create("shell", tmpl);
  for (const char* name : {"roof", "door"})
    w.scene().create(name, &shell).add<MeshRenderer>().material = paint;
  w.scene().create("bumper", &shell).add<MeshRenderer>().material = trim;
  Object& a = spawn({0, 0.3f, 0});
  Object& b = spawn({10, 0.3f, 0});
  auto ma = a.get<TrafficCar>()->body_material;
  ASSERT_TRUE(ma);
  EXPECT_NE(ma, paint);
  EXPECT_NE(ma, b.get<TrafficCar>()->body_material);
  EXPECT_EQ(ma->color, (Color{0, 1, 0, 1}));
  // Looked up under the spawned car, because the template has children of the same names.
  Object& sa = *a.child("shell");
  EXPECT_EQ(sa.child("roof")->get<MeshRenderer>()->material, ma);
  EXPECT_EQ(sa.child("door")->get<MeshRenderer>()->material, ma);
  EXPECT_EQ(sa.child("bumper")->get<MeshRenderer>()->material, trim) << "other parts keep theirs";
  EXPECT_EQ(shell.child("roof")->get<MeshRenderer>()->material, paint) << "the template keeps its";
}

}  // namespace
}  // namespace dv::test
