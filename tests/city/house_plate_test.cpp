// The owner plate of a bought home: shown while the camera is near the door, and only for a home
// whose bought-house dressing is on.
#include <gtest/gtest.h>

#include "game/city/house_owner_plate.h"
#include "tests/city/economy_world.h"

namespace dv::test {
namespace {

struct PlateWorld : EconomyWorld {
  explicit PlateWorld(bool owned) {
    build([owned](Scene& s) {
      Object& bought = s.create("purchased_house1");
      bought.set_active(owned);
      Object& door = s.create("door", &bought);
      door.set_position({0, 0, 100});
      Object& card = s.create("house_plate_1");
      card.set_active(false);  // as the city builds it
      door.add<house_owner_plate>().plate = &card;
    });
  }
  bool plate_shown() { return shown("house_plate_1"); }
  void camera_off_door(float metres) {
    camera_at({0, 0, 100 - metres});
    h.rt.run_seconds(house_owner_plate::kCheckInterval);
  }
};

TEST(HouseOwnerPlate, ShowsNearTheDoorOfAnOwnedHome) {
  PlateWorld w(true);
  w.find("house_plate_1")->set_active(true);
  w.h.frames(1);
  EXPECT_FALSE(w.plate_shown());  // its first frame hides it until the first check
  for (auto [metres, shown] :
       {std::pair{19.9f, true}, {20.0f, false}, {5.0f, true}, {60.0f, false}}) {
    w.camera_off_door(metres);
    EXPECT_EQ(w.plate_shown(), shown) << metres;
  }
}

TEST(HouseOwnerPlate, StaysHiddenForAHomeNotOwned) {
  PlateWorld w(false);
  w.camera_off_door(2);
  w.camera_off_door(2);
  EXPECT_FALSE(w.plate_shown());
  // Bought during the visit: the dressing comes on and the plate with it.
  w.find("purchased_house1")->set_active(true);
  w.h.frames(1);
  w.camera_off_door(2);
  EXPECT_TRUE(w.plate_shown());
}

}  // namespace
}  // namespace dv::test
