#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace dv::test {
namespace {

void expect_near(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Scene, FindByNamePathTagAndChild) {
  Harness h;
  h.build([&](Scene& s) {
    Object& d1 = s.create("Dealer_house1");
    Object& d2 = s.create("Dealer_house2");
    s.create("UI_dealer_dialog", &d1).set_tag("Dialog");
    s.create("UI_dealer_dialog", &d2).set_tag("Dialog");
    s.create("car").set_tag("Vehicle");
  });
  Scene& s = h.scene();
  EXPECT_EQ(s.find("Dealer_house2/UI_dealer_dialog")->parent()->name(), "Dealer_house2");
  EXPECT_EQ(s.find("car")->tag(), "Vehicle");
  EXPECT_EQ(s.find_all_with_tag("Dialog").size(), 2u);
  EXPECT_EQ(s.find("Dealer_house1")->child("UI_dealer_dialog")->parent()->name(),
            "Dealer_house1");
  EXPECT_EQ(s.find("nothing"), nullptr);
  EXPECT_EQ(s.count_named("UI_dealer_dialog"), 2);
}

TEST(Scene, TransformsAndParentingKeepTheWorldPlacement) {
  Harness h;
  Object *parent = nullptr, *child = nullptr;
  h.build([&](Scene& s) {
    parent = &s.create("parent");
    child = &s.create("child");
  });
  parent->set_position({10, 0, 0});
  parent->set_euler_angles({0, 90, 0});  // heading 90 faces +x
  expect_near(parent->forward(), {1, 0, 0});
  child->set_position({10, 0, 5});
  child->set_parent(parent);
  expect_near(child->position(), {10, 0, 5});
  expect_near(child->local_position(), {-5, 0, 0});
  parent->set_position({0, 0, 0});
  expect_near(child->position(), {0, 0, 5});
  child->set_parent(nullptr);
  expect_near(child->position(), {0, 0, 5});

  child->set_position({0, 0, 0});
  child->look_at({0, 0, -3});
  EXPECT_NEAR(child->heading(), 180, 1e-3);
}

TEST(Scene, ParentScaleAppliesToChildren) {
  Harness h;
  Object *parent = nullptr, *child = nullptr;
  h.build([&](Scene& s) {
    parent = &s.create("parent");
    child = &s.create("child", parent);
  });
  parent->set_local_scale({2, 2, 2});
  child->set_local_position({1, 0, 0});
  expect_near(child->position(), {2, 0, 0});
  expect_near(child->lossy_scale(), {2, 2, 2});
}

TEST(Scene, DeactivatingAParentHidesTheTree) {
  Harness h;
  Object *parent = nullptr, *child = nullptr;
  h.build([&](Scene& s) {
    parent = &s.create("parent");
    child = &s.create("child", parent);
  });
  parent->set_active(false);
  EXPECT_TRUE(child->active_self());
  EXPECT_FALSE(child->active_in_hierarchy());
  parent->set_active(true);
  EXPECT_TRUE(child->active_in_hierarchy());
}

}  // namespace
}  // namespace dv::test
