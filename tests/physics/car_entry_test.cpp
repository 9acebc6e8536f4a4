// Car entry: the car's tagged volumes tell the game where the player stands; the handle seats.
#include "platform/render.h"
#include "tests/physics/physics_world.h"

namespace dv::test {
namespace {

// One volume on the car: its tag, its centre in the car's space, and the number the link must be
// told while the player stands in it.
struct Place {
  const char* tag;
  Vec3 local;
  int value;
};
// The volumes keep add_volume's 1 x 2 x 1 size and must not overlap, or one spot would answer for
// two: the right doors span z -0.1 to 0.9 and -1.3 to -0.3.
constexpr Place kPlaces[] = {
    {"OpenCar_BaggageTrigger", {0, 1, -2.8f}, 1},    {"OpenCar_BonnetTrigger", {0, 1, 2.8f}, 2},
    {"OpenCar_FRDoorTrigger", {1.3f, 1, 0.4f}, 3},   {"OpenCar_BRDoorTrigger", {1.3f, 1, -0.8f}, 4},
    {"OpenCar_BLDoorTrigger", {-1.3f, 1, -0.8f}, 5}, {"HandleTrigger", kHandleAt, 6},
};

class CarEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.build([](Scene& s) {
      add_ground(s, 800);
      Object& car = add_car(s, {0, 0.3f, 0});
      for (const Place& p : kPlaces) add_volume(s, car, p.tag, p.local);
      s.create("exit", &car).set_local_position({-2.5f, -0.2f, 0});
      // The second car's handle carries the same tag, so only the car it belongs to tells the two
      // apart.
      Object& other = add_car(s, {10, 0.3f, 0}, 0, "other_car");
      add_volume(s, other, "HandleTrigger", kHandleAt);
      Object& me = add_player(s, car, {-6, 0.05f, 0});
      // The exit point is a child of the car, so it moves along with it; it must be created before
      // this lookup.
      me.get<CarEntry>()->exit_point = Ref<Object>(s.find("exit"));
      // What is drawn of the player: its figure on its bones and a part of its own.
      s.create("figure", &me).add<SkinnedMeshRenderer>();
      s.create("blob_shadow", &me).add<MeshRenderer>();
      s.create("getInVehicle").set_active(false);
      Object& cam = s.create("Main Camera");
      cam.add<PlayerCamera>().target = Ref<Object>(s.find("player"));
      auto& vcam = cam.add<VehicleCamera>();
      vcam.target = Ref<Object>(car);
      s.create("VehicleManager").add<VehicleManager>();
    });
    car = &w.find("car");
    player = &w.find("player");
    entry = player->get<CarEntry>();
    button = &w.find("getInVehicle");
    w.link.button = button;
    // 25 steps, in which the vehicle system makes the cars' bodies and everything settles before a
    // test begins.
    w.seconds(0.5f);
  }
  // Puts the player's feet under the middle of a volume of a car.
  void stand_at(Object& at_car, Vec3 local) {
    // Volume centres are 1 m up in the car's space and the player's position is at its feet, hence
    // the metre taken off.
    player->set_position(at_car.transform_point(local) - Vec3{0, 1, 0});
    w.steps(3);
  }
  void walk_away() {
    player->set_position({-6, 0.05f, 20});
    w.steps(3);
  }
  PhysicsWorld w;
  Object* car = nullptr;
  Object* player = nullptr;
  CarEntry* entry = nullptr;
  Object* button = nullptr;
};

TEST_F(CarEntryTest, EachVolumeTellsWhereThePlayerStands) {
  for (bool opening : {false, true}) {
    w.link.opening = opening;
    for (const Place& p : kPlaces) {
      SCOPED_TRACE(testing::Message() << p.tag << (opening ? " while a part moves" : ""));
      // No volume has the value -1, so finding it still there means the link was told nothing.
      // With a part moving, the bonnet leaves -1 while the handle still gives 6.
      w.link.trigger_control = -1;
      stand_at(*car, p.local);
      bool handle = p.value == 6;
      EXPECT_EQ(w.link.trigger_control, !opening || handle ? p.value : -1);
      EXPECT_EQ(button->active_self(), handle);
      EXPECT_EQ(entry->in_handle_volume(), handle);
      walk_away();
      // Leaving reports 0 even while a part moves, when entering a volume other than the handle
      // reported nothing.
      EXPECT_EQ(w.link.trigger_control, 0) << "leaving any volume";
      EXPECT_FALSE(button->active_self());
    }
  }
}

TEST_F(CarEntryTest, AnotherCarsVolumesAreNotOurs) {
  stand_at(w.find("other_car"), kHandleAt);
  // This is FakeLink's starting value, which no step since SetUp has replaced.
  EXPECT_EQ(w.link.trigger_control, -1);
  EXPECT_FALSE(button->active_self());
}

// Each handle's marker shows while getting in is offered there, and the far side's handle seats
// the player as the driver's does.
TEST_F(CarEntryTest, TheHandleInUseIsMarkedAndEitherSeats) {
  // This volume spans z 1.1 to 2.1, clear of the front right door's, which ends at 0.9, and of the
  // bonnet's, which starts at 2.3.
  constexpr Vec3 kRightHandle{1.3f, 1.0f, 1.6f};
  // Looked up before the second child of that name exists, so the name has one answer.
  Object& left = *car->child("HandleTrigger");
  Object& right = add_volume(w.scene(), *car, "HandleTrigger", kRightHandle);
  for (Object* h : {&left, &right}) w.scene().create("handle_marker", h).set_active(false);
  w.steps(2);
  auto marked = [](Object& h) { return h.child("handle_marker")->active_self(); };

  stand_at(*car, kHandleAt);
  EXPECT_TRUE(marked(left));
  EXPECT_FALSE(marked(right));
  // The game screen goes (the garage is open), the button with it: so does the mark.
  Object& screen = w.scene().create("ui_game");
  // The parent is switched off, not the button itself, so the mark has to follow the screen as
  // well; it returns without the player stepping out and in again.
  button->set_parent(&screen, false);
  screen.set_active(false);
  w.steps(1);
  EXPECT_FALSE(marked(left));
  screen.set_active(true);
  w.steps(1);
  EXPECT_TRUE(marked(left));
  walk_away();
  EXPECT_FALSE(marked(left));

  stand_at(*car, kRightHandle);
  EXPECT_TRUE(marked(right));
  EXPECT_FALSE(marked(left));
  EXPECT_TRUE(button->active_self());
  w.link.drive = true;
  w.steps(1);
  EXPECT_TRUE(entry->seated());
  EXPECT_FALSE(marked(right));
}

TEST_F(CarEntryTest, SeatsAtTheHandleAndGetsOutAtTheExitPoint) {
  auto* vc = car->get<VehicleController>();
  auto* vcam = w.find("Main Camera").get<VehicleCamera>();
  auto* pcam = w.find("Main Camera").get<PlayerCamera>();
  EXPECT_FALSE(vcam->enabled()) << "on foot at the start";

  w.link.drive = true;  // wanting to drive away from the handle does nothing
  w.steps(5);
  EXPECT_FALSE(entry->seated());
  // Left set, the request would seat the player during stand_at's three steps, and the check for 6
  // below would read 0.
  w.link.drive = false;

  stand_at(*car, kHandleAt);
  ASSERT_EQ(w.link.trigger_control, 6);
  w.link.drive = true;
  w.steps(1);
  ASSERT_TRUE(entry->seated());
  EXPECT_EQ(player->parent(), car);
  // With the motor and collider off and the body kinematic, the player is carried by its parent
  // alone and does not push against the car around it.
  EXPECT_FALSE(player->get<CharacterMotor>()->enabled());
  EXPECT_FALSE(player->get<CapsuleCollider>()->enabled());
  EXPECT_TRUE(player->get<Rigidbody>()->is_kinematic());
  EXPECT_FALSE(w.find("figure").get<SkinnedMeshRenderer>()->enabled()) << "rides hidden";
  EXPECT_FALSE(w.find("blob_shadow").get<MeshRenderer>()->enabled());
  EXPECT_TRUE(vc->has_driver());
  EXPECT_TRUE(vcam->enabled());
  EXPECT_FALSE(pcam->enabled());
  EXPECT_EQ(w.link.trigger_control, 0) << "nothing is offered from the seat";
  EXPECT_FALSE(button->active_self());

  vc->intent.throttle = 1;
  w.seconds(2);
  EXPECT_GT(car->position().z, 3);
  EXPECT_LT(distance(player->position(), car->position()), 0.01f) << "rides along";

  vc->intent.throttle = 0;
  w.seconds(4);
  // Dropping the request is what asks to get out; the link's exit_possible stays true throughout,
  // so nothing holds the player in.
  w.link.drive = false;
  w.steps(1);
  EXPECT_FALSE(entry->seated());
  EXPECT_EQ(player->parent(), nullptr);
  EXPECT_LT(distance(player->position(), w.find("exit").position()), 0.01f);
  EXPECT_TRUE(player->get<CharacterMotor>()->enabled());
  EXPECT_TRUE(player->get<CapsuleCollider>()->enabled());
  EXPECT_FALSE(player->get<Rigidbody>()->is_kinematic());
  EXPECT_TRUE(w.find("figure").get<SkinnedMeshRenderer>()->enabled());
  EXPECT_TRUE(w.find("blob_shadow").get<MeshRenderer>()->enabled());
  EXPECT_FALSE(vc->has_driver());
  EXPECT_FALSE(vcam->enabled());
  EXPECT_TRUE(pcam->enabled());
  // The exit point is 0.2 below the car's origin, about 0.1 above the floor at the car's starting
  // height, so the motor needs time to come down on the ground.
  w.seconds(1);
  EXPECT_TRUE(player->get<CharacterMotor>()->grounded()) << "stands beside the car";
}

}  // namespace
}  // namespace dv::test
