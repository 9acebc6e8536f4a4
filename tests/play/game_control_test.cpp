/*
 * Exercises GameControl in a small hand-built world: a car with opening parts and their volumes, a
 * camera, buttons, sounds and a vehicle camera. Input goes in through handlers called by name and
 * through the car-entry link; results are read from the component's fields, the car's drive
 * intent, the part rotations and the class-wide shared values. Much of the behaviour hangs on
 * timers, so tests advance the harness by exact amounts, and a part is offered only after a
 * distance check has run, which stand_at waits for.
 */
#include <gtest/gtest.h>

#include "game/play/game_control.h"
#include "game/play/language.h"
#include "platform/vehicle.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

// Stands in for Garage_controller: the language number is all GameControl reads from it.
class FakeLanguage : public Behaviour, public LanguageSource {
  DV_COMPONENT(FakeLanguage)
 public:
  float number = 0;
  float language_number() const override { return number; }
};

// Compares whole rotations instead of Euler numbers, since different Euler angles can describe the
// same rotation.
float angle_to(const Object& part, Vec3 pose) {
  return angle(part.local_rotation(), Quat::euler(pose));
}

// The car with its five parts and volumes, the camera, the buttons and the vehicle camera.
struct ControlWorld {
  // Declared first, so it is built before the references below and destroyed after them.
  Harness h;
  Ref<GameControl> gc;
  Ref<Object> car, camera, open_button, get_in;
  Ref<Text> openbut_text, button_incar_text;
  Ref<VehicleCamera> vehicle_camera;
  Ref<VehicleController> controller;
  Ref<FakeLanguage> language;
  Ref<AudioSource> open_sound, close_sound;

  // The number of views matters only to the camera switch test; the others take the default.
  explicit ControlWorld(int views = 3) {
    h.build([&](Scene& s) {
      Object& garage = s.create("Garage_controller");
      language = &garage.add<FakeLanguage>();
      Object& rig = s.create("VehicleManager");
      Object& vcam = s.create("VehicleCamera", &rig);
      vehicle_camera = &vcam.add<VehicleCamera>();
      for (int i = 0; i < views; ++i) vehicle_camera->views.push_back(&s.create("view", &vcam));
      rig.add<VehicleManager>().vehicle_camera = vehicle_camera;
      car = &s.create("car");
      car->set_position({1131, 20, 926});
      controller = &car->add<VehicleController>();
      camera = &s.create("Main Camera");
      camera->set_position({1131, 22, 916});  // 10.2 from the car
      open_button = &s.create("button_open_carElements");
      openbut_text = &s.create("openbut_text", open_button.get()).add<Text>();
      get_in = &s.create("getInVehicle");
      button_incar_text = &s.create("button_incar_text", get_in.get()).add<Text>();
      Object& sounds = s.create("sounds");
      open_sound = &sounds.add<AudioSource>();
      close_sound = &sounds.add<AudioSource>();

      Object& o = s.create("GameControl");
      auto& g = o.add<GameControl>();
      g.controlMode = ControlMode::touch;
      g.garage_controller = &garage;
      g.main_game_car = car;
      g.main_game_camera = camera;
      g.getInVehicle = get_in;
      g.button_open_carElements = open_button;
      g.openbut_text = openbut_text;
      g.button_incar_text = button_incar_text;
      g.openDoor = open_sound;
      g.closeDoor = close_sound;
      // Each kParts entry holds a tag and pointers to GameControl's members, so one loop creates
      // and wires the volume and the part for every entry.
      for (auto& p : GameControl::kParts) {
        Object& volume = s.create(std::string(p.tag), car.get());
        volume.set_tag(p.tag);
        g.*p.volume = &volume;
        Object& part = s.create(std::string("part") + p.tag, car.get());
        // Starting in the closed pose makes every angle measured from it begin at 0.
        part.set_local_euler_angles(GameControl::kClosedPose);
        g.*p.object = &part;
      }
      gc = &g;
    });
  }

  // Triggers count from 1 and the table from 0, so trigger 2 reads kParts[1]. Triggers 0 (away
  // from the car) and 6 (the handle) have no part and must not be passed to these three helpers.
  Object& part(int trigger) { return *(gc.get()->*GameControl::kParts[trigger - 1].object); }
  Object& volume(int trigger) { return *(gc.get()->*GameControl::kParts[trigger - 1].volume); }
  // Returns a reference, so a test can mark a part as open without playing its animation.
  bool& open_flag(int trigger) { return gc.get()->*GameControl::kParts[trigger - 1].open; }
  // A failed ASSERT leaves only this helper, not the test that called it, and it needs a void
  // return type.
  void call(const char* method, Arg arg = {}) { ASSERT_TRUE(h.rt.call(*gc, method, arg)); }
  // Past the first 2.5-second distance check, with the player standing at a part.
  void stand_at(int trigger) {
    // Advances to 2.55 s only if the clock is still short of 2.5, so a second call in the same
    // test costs just one frame. The camera must be placed before the first call, because the
    // check reads its distance then.
    if (h.rt.time() < 2.5) h.seconds(2.55 - h.rt.time());
    h.rt.car_entry_link()->set_opencar_trigger_control(trigger);
    h.frames(1);
  }
};

// ---- Controls, the car's intent and the car-entry link ------------------------------------------

TEST(GameControl, CarEntryLinkAnswersForTheManager) {
  ControlWorld w;
  CarEntryLink* link = w.h.rt.car_entry_link();
  ASSERT_EQ(link, &GameControl::car_entry_link()) << "registered at creation";
  EXPECT_EQ(GameControl::manager.get(), w.gc.get());
  EXPECT_EQ(link->get_in_vehicle_button(), w.get_in.get());
  link->set_opencar_trigger_control(4);
  EXPECT_EQ(w.gc->opencar_trigger_control, 4);
  w.gc->open_element = true;
  EXPECT_TRUE(link->open_element());
  Car_noexit_collider_controll_shared::outcat_possible = true;
  EXPECT_TRUE(link->exit_possible());

  // With the instance gone nobody stands at the car; the class-wide values still answer.
  w.h.scene().destroy(w.gc->object());
  w.h.frames(1);
  EXPECT_FALSE(GameControl::manager);
  EXPECT_EQ(link->get_in_vehicle_button(), nullptr);
  // It was true on the destroyed instance; false now shows that this answer comes from the
  // instance, while driving below is class-wide.
  EXPECT_FALSE(link->open_element());
  // There is no instance left to hold the 6, so the call passes simply by returning.
  link->set_opencar_trigger_control(6);
  GameControl::driving = true;
  EXPECT_TRUE(link->driving());
}

TEST(GameControl, BoundHandlersWriteTheControlState) {
  ControlWorld w;
  w.call("VehicleAccelForward", 0.8f);
  // The reverse pedal is stored with its negative sign; only the car's intent carries it as a
  // positive amount.
  w.call("VehicleAccelBack", -0.5f);
  w.call("VehicleSteer", -1.0f);
  w.call("VehicleHandBrake", true);
  w.call("VehicleShift", true);
  EXPECT_FLOAT_EQ(GameControl::accelFwd, 0.8f);
  EXPECT_FLOAT_EQ(GameControl::accelBack, -0.5f);
  EXPECT_FLOAT_EQ(GameControl::steerAmount, -1.0f);
  EXPECT_TRUE(GameControl::brake);
  EXPECT_TRUE(GameControl::shift);
  w.call("VehicleHandBrake", false);
  EXPECT_FALSE(GameControl_shared::brake) << "one value, under either name";

  EXPECT_FALSE(GameControl::jump);
  w.call("Jumping");
  EXPECT_TRUE(GameControl_shared::jump);
}

// In the touch mode the on-screen controls are the car's driver: every physics step the pedals
// become the intent, the reverse pedal standing in while the forward one is 0.
TEST(GameControl, TouchModeFillsTheCarsIntentEachPhysicsStep) {
  struct Case {
    const char* what;
    float fwd, back, steer;
    bool brake, shift;
    float throttle, reverse;  // the intent
  } cases[] = {
      {"forward pedal", 0.8f, -1, 0.5f, false, false, 0.8f, 1},
      {"reverse pedal", 0, -0.6f, -1, false, false, 0, 0.6f},
      {"hand brake and shift", 0, 0, 0, true, true, 0, 0},
  };
  ControlWorld w;
  // The cases share one world, so each sets all five inputs; one left out would carry over from
  // the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.call("VehicleAccelForward", c.fwd);
    w.call("VehicleAccelBack", c.back);
    w.call("VehicleSteer", c.steer);
    w.call("VehicleHandBrake", c.brake);
    w.call("VehicleShift", c.shift);
    w.h.seconds(0.05);  // at least one physics step
    const DriveIntent& in = w.controller->intent;
    EXPECT_FLOAT_EQ(in.throttle, c.throttle);
    EXPECT_FLOAT_EQ(in.reverse, c.reverse);
    EXPECT_FLOAT_EQ(in.steer, c.steer);
    EXPECT_EQ(in.handbrake, c.brake);
    EXPECT_EQ(in.shift, c.shift);
  }
  // The simple mode drives on the on-screen controls too (the keys go on top in the package).
  w.gc->controlMode = ControlMode::simple;
  w.controller->intent = {};
  w.call("VehicleAccelForward", 1.0f);
  w.h.seconds(0.05);
  EXPECT_FLOAT_EQ(w.controller->intent.throttle, 1);
}

TEST(GameControl, GetInAndGetOutShareAThreeSecondLock) {
  ControlWorld w;
  UIGame_promt_shared::prompt_active = true;
  w.call("GetInVehicle");
  EXPECT_TRUE(GameControl_shared::driving);
  EXPECT_TRUE(w.h.rt.car_entry_link()->driving());
  EXPECT_TRUE(w.h.rt.car_entry_link()->exit_possible());
  EXPECT_TRUE(UIGame_promt_shared::prompt_stopactive);
  EXPECT_TRUE(w.gc->close_all_elements);
  EXPECT_FLOAT_EQ(w.gc->drivingTimer, 3);

  w.h.seconds(1);
  // A successful press sets this to true, so clearing it first makes an ignored press visible.
  Car_noexit_collider_controll_shared::outcat_possible = false;
  w.call("GetInVehicle");  // ignored: no new lock, no new closing
  EXPECT_NEAR(w.gc->drivingTimer, 2, 0.02f);
  // 2.9 of the 3 seconds have now passed, which leaves the lock just closed for the next press;
  // the 0.12 s further down takes it past the end.
  w.h.seconds(1.9);
  w.call("GetOutVehicle");  // still locked
  EXPECT_TRUE(GameControl_shared::driving);
  EXPECT_FALSE(Car_noexit_collider_controll_shared::outcat_possible);
  w.h.seconds(0.12);
  // Exactly 0, not slightly below: the timer stops at zero instead of running negative.
  EXPECT_EQ(w.gc->drivingTimer, 0);
  w.call("GetOutVehicle");
  EXPECT_FALSE(GameControl_shared::driving);
  EXPECT_TRUE(Car_noexit_collider_controll_shared::outcat_possible);
  // The closing started by the first press has run out by now, so a true here could only come from
  // getting out.
  EXPECT_FALSE(w.gc->close_all_elements);  // getting out closes nothing
  w.call("GetInVehicle");                  // the lock runs again
  EXPECT_FALSE(GameControl_shared::driving);
}

TEST(GameControl, CameraSwitchCyclesThroughTheListAndTheDefaultView) {
  ControlWorld w(3);
  w.h.frames(1);
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    w.call("CameraSwitch");
    seen.push_back(w.vehicle_camera->view_index);
  }
  // Three views give four positions because the default view takes one too, so the fourth press
  // returns to 0.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 1}));
}

// ---- The car's opening parts ----------------------------------------------------------------

TEST(GameControlParts, OffersThePartWherethePlayerStandsInBothLanguages) {
  struct Case {
    int trigger;
    float language;
    bool part_open;
    const char* label;
    const char* drive;
  };
  const Case cases[] = {
      {1, 0, false, "open boot", "drive"},      {1, 0, true, "close boot", "drive"},
      {2, 0, false, "open bonnet", "drive"},    {3, 0, true, "close door", "drive"},
      {5, 0, false, "open door", "drive"},      {1, 1, false, "открыть багажник", "за руль"},
      {2, 1, true, "закрыть капот", "за руль"}, {4, 1, false, "открыть дверь", "за руль"},
      {5, 1, true, "закрыть дверь", "за руль"},
  };
  // Every case gets a new world, so no open flag, label or hidden volume is left from the one
  // before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ControlWorld w;
    w.language->number = c.language;
    w.open_flag(c.trigger) = c.part_open;
    w.stand_at(c.trigger);
    EXPECT_TRUE(w.open_button->active_self());
    EXPECT_EQ(w.openbut_text->text, c.label);
    EXPECT_EQ(w.button_incar_text->text, c.drive);
    // openclose tells what the next press will do: true opens the part, false closes it.
    EXPECT_EQ(w.gc->openclose, !c.part_open);
    // Only the volume the player stands in stays active; the other four are switched off until the
    // player leaves.
    for (int t = 1; t <= 5; ++t) EXPECT_EQ(w.volume(t).active_self(), t == c.trigger) << t;
  }
}

TEST(GameControlParts, HandleHidesEverythingAndLeavingShowsAllVolumes) {
  ControlWorld w;
  w.stand_at(6);
  EXPECT_FALSE(w.open_button->active_self());
  for (int t = 1; t <= 5; ++t) EXPECT_FALSE(w.volume(t).active_self());
  // Stepping away brings back all five volumes, so the player can walk into any of them next.
  w.stand_at(0);
  EXPECT_FALSE(w.open_button->active_self());
  EXPECT_EQ(w.openbut_text->text, "");
  for (int t = 1; t <= 5; ++t) EXPECT_TRUE(w.volume(t).active_self());
}

TEST(GameControlParts, OfferNeedsTheCameraWithinFifteenAndThePlayerOnFoot) {
  struct Case {
    float camera_distance;
    bool driving;
    bool offered;
  };
  // The limit is inclusive: 15 is still near and 15.1 is not. The third case is close enough but
  // refused because the player is driving.
  for (const auto& c : {Case{15, false, true}, Case{15.1f, false, false}, Case{5, true, false}}) {
    SCOPED_TRACE(c.camera_distance);
    ControlWorld w;
    // The offset runs along one axis from the car's own position, which drops the height
    // difference of the default placing and makes the distance exactly the case's number.
    w.camera->set_position(w.car->position() + Vec3{0, 0, c.camera_distance});
    // Set directly, because GetInVehicle would also start the lock and close the parts.
    GameControl_shared::driving = c.driving;
    w.stand_at(2);
    // Being near is judged apart from driving, so this stays true in the driving case although no
    // button is shown.
    EXPECT_EQ(w.gc->active_open_elements, c.camera_distance <= 15);
    EXPECT_EQ(w.open_button->active_self(), c.offered);
  }
}

TEST(GameControlParts, OpeningTheBonnetTurnsItForTwoSecondsThenOffersClosing) {
  ControlWorld w;
  w.stand_at(2);
  w.call("Open_Car_Elements");
  EXPECT_TRUE(w.open_sound->is_playing());
  EXPECT_FALSE(w.close_sound->is_playing());
  w.h.frames(1);
  EXPECT_FALSE(w.open_button->active_self());
  w.h.seconds(0.25);  // 100 degrees a second
  // The frame above and these 15 make 16 frames of 100 / 60 degrees each, which is 26.7.
  EXPECT_NEAR(angle_to(w.part(2), GameControl::kClosedPose), 26.7f, 0.5f);
  w.h.seconds(0.35);  // 52 degrees in all: there
  EXPECT_LT(angle_to(w.part(2), {-142, 0, 0}), 0.01f);
  EXPECT_FALSE(w.open_button->active_self());
  EXPECT_FALSE(w.gc->bonnetOpen);  // the flag changes only at the end
  // This brings the time since the press to about 2.07 s, just past the two-second animation. The
  // bonnet reached its pose after 0.52 s, but the flag and the button wait for the timer.
  w.h.seconds(1.45);
  EXPECT_TRUE(w.gc->bonnetOpen);
  EXPECT_TRUE(w.open_button->active_self());
  EXPECT_EQ(w.openbut_text->text, "close bonnet");
  EXPECT_EQ(w.gc->current_trigger, 2);

  // Closing turns back at 250 degrees a second and plays the closing sound.
  w.call("Open_Car_Elements");
  EXPECT_TRUE(w.close_sound->is_playing());
  w.h.seconds(0.1);
  // Six frames at 250 / 60 degrees make 25. One frame is about 4.2 degrees, more than the
  // tolerance, so a single frame too many or too few fails.
  EXPECT_NEAR(angle_to(w.part(2), {-142, 0, 0}), 25, 1.5f);
  w.h.seconds(2);
  EXPECT_LT(angle_to(w.part(2), GameControl::kClosedPose), 0.01f);
  EXPECT_EQ(w.openbut_text->text, "open bonnet");
}

TEST(GameControlParts, DoorsOpenToTheirOwnPoses) {
  // Trigger 2 is left out because the bonnet has its own test above.
  for (int t : {1, 3, 4, 5}) {
    SCOPED_TRACE(t);
    ControlWorld w;
    w.stand_at(t);
    w.call("Open_Car_Elements");
    w.h.seconds(2.05);
    // The expected pose is read from kParts, so a pose changed there needs no change here.
    EXPECT_LT(angle_to(w.part(t), GameControl::kParts[t - 1].open_pose), 0.01f);
    EXPECT_TRUE(w.open_flag(t));
  }
}

TEST(GameControlParts, LeavingDuringTheAnimationStopsThePartButStillFlipsItsFlag) {
  ControlWorld w;
  w.stand_at(1);
  w.call("Open_Car_Elements");
  w.h.seconds(0.2);
  w.h.rt.car_entry_link()->set_opencar_trigger_control(0);
  // Taken before another frame runs, so the same angle two seconds later proves that the part did
  // not turn any further.
  const float turned = angle_to(w.part(1), GameControl::kClosedPose);
  w.h.seconds(2);
  EXPECT_NEAR(angle_to(w.part(1), GameControl::kClosedPose), turned, 1e-3f);
  // The flag follows the timer, not the angle, so after leaving early it says open while the part
  // stands only partly open.
  EXPECT_TRUE(w.gc->baggageOpen);
  EXPECT_FALSE(w.gc->open_element);
}

TEST(GameControlParts, GettingInClosesOpenPartsWithinThreeSeconds) {
  ControlWorld w;
  w.stand_at(1);
  w.call("Open_Car_Elements");
  w.h.seconds(2.05);
  ASSERT_TRUE(w.gc->baggageOpen);
  w.stand_at(6);
  w.call("GetInVehicle");
  w.h.seconds(1);  // 80 degrees a second: 66 degrees take 0.83 s
  EXPECT_LT(angle_to(w.part(1), GameControl::kClosedPose), 0.01f);
  // The part is already shut, but its flag stays true until the three-second closing ends; the
  // next 2.05 s carry the total to 3.05 s.
  EXPECT_TRUE(w.gc->baggageOpen);
  w.h.seconds(2.05);
  EXPECT_FALSE(w.gc->baggageOpen);
  EXPECT_FALSE(w.gc->close_all_elements);
}

TEST(GameControlParts, WalkingFarFromTheCarClosesAnOpenDoorAtTheEightSecondCheck) {
  ControlWorld w;
  w.stand_at(3);
  w.call("Open_Car_Elements");
  w.h.seconds(2.05);
  ASSERT_TRUE(w.gc->FRDoorOpen);
  w.stand_at(0);
  w.camera->set_position(w.car->position() + Vec3{70.5f, 0, 0});
  // Moves to 7.95 s on the harness clock, whatever the earlier steps took; they must stay below
  // that or the difference turns negative. The camera is already far away, but nothing closes
  // until the check at 8 s.
  w.h.seconds(7.95 - w.h.rt.time());
  EXPECT_FALSE(w.gc->close_all_elements);
  w.h.seconds(0.1);
  EXPECT_TRUE(w.gc->close_all_elements);
  // Walking away closes the parts over two seconds, against three when getting in. The tolerance
  // covers the few frames that ran after the check.
  EXPECT_NEAR(w.gc->close_all_elements_timer, 2, 0.1f);
  w.h.seconds(2.05);
  EXPECT_FALSE(w.gc->FRDoorOpen);
  EXPECT_LT(angle_to(w.part(3), GameControl::kClosedPose), 0.01f);
}

TEST(GameControlParts, TurnTowardsReachesThePoseWithoutOvershootOrNaN) {
  Harness h;
  Object* part = nullptr;
  h.build([&](Scene& s) { part = &s.create("part"); });
  part->set_local_euler_angles({-90, 0, 0});
  GameControl::turn_towards(*part, {-90, 0, 0}, 100, 1.0f / 60);  // already there: no 0/0
  // A comparison with NaN is false, so this check fails for a NaN angle as well as for a wrong
  // one.
  EXPECT_LT(angle_to(*part, {-90, 0, 0}), 1e-3f);
  GameControl::turn_towards(*part, {-90, 70, 0}, 100, 1.0f);  // 100 degrees asked, 70 to go
  EXPECT_LT(angle_to(*part, {-90, 70, 0}), 0.01f);
}

}  // namespace
}  // namespace dv::test
