/*
 * Checks the object tree: lookup by name, path, tag and child, and world placements worked out
 * from local values through the parents. The placement tests read a world value, change something
 * at or above the object and read again, because values kept between reads have to be renewed
 * after such a change. Later tests cover the change count, the one-shot move watches and activity
 * inherited from a parent. Scenes are made in h.build and then altered through raw pointers, which
 * hold only while the objects are in the scene.
 */
#include <gtest/gtest.h>

#include <functional>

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
    // Both dialogs have the same name, so a path through the parent is what tells them apart.
    s.create("UI_dealer_dialog", &d1).set_tag("Dialog");
    s.create("UI_dealer_dialog", &d2).set_tag("Dialog");
    s.create("car").set_tag("Vehicle");
  });
  Scene& s = h.scene();
  EXPECT_EQ(s.find("Dealer_house2/UI_dealer_dialog")->parent()->name(), "Dealer_house2");
  EXPECT_EQ(s.find("car")->tag(), "Vehicle");
  EXPECT_EQ(s.find_all_with_tag("Dialog").size(), 2u);
  EXPECT_EQ(s.find("Dealer_house1")->child("UI_dealer_dialog")->parent()->name(), "Dealer_house1");
  EXPECT_EQ(s.find("nothing"), nullptr);
  EXPECT_EQ(s.count_named("UI_dealer_dialog"), 2);
}

// The list kept for a tag follows retagging, copies and removals, in build order.
TEST(Scene, ObjectsByTagFollowTheSceneAsItChanges) {
  Harness h;
  Object *a = nullptr, *b = nullptr;
  h.build([&](Scene& s) {
    a = &s.create("a");
    a->set_tag("Vehicle");
    b = &s.create("b");
  });
  Scene& s = h.scene();
  auto names = [&] {
    std::vector<std::string> out;
    for (Object* o : s.find_all_with_tag("Vehicle")) out.push_back(o->name());
    return out;
  };
  // Read before b is tagged, so the tag has already been looked up when the changes below arrive.
  EXPECT_EQ(names(), std::vector<std::string>{"a"});
  b->set_tag("Vehicle");
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
  s.instantiate(*a).set_name("copy");
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "copy"}));
  a->set_tag("Untagged");
  // Destruction needs the frame below before the list drops b, while a change of tag, as above,
  // shows at once.
  b->destroy();
  h.frames(1);
  EXPECT_EQ(names(), std::vector<std::string>{"copy"});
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
  // The world offset of 5 along +z is local -x to a parent heading 90, hence the local position
  // (-5, 0, 0).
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

// World values are kept between reads: every way of moving an ancestor must reach the leaf.
TEST(Scene, WorldValuesFollowEveryMoveAboveThem) {
  Harness h;
  Object *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *other = nullptr;
  h.build([&](Scene& s) {
    a = &s.create("a");
    b = &s.create("b", a);
    c = &s.create("c", b);
    d = &s.create("d", c);
    other = &s.create("other");
  });
  b->set_local_position({0, 1, 0});
  c->set_local_position({0, 1, 0});
  d->set_local_position({0, 0, 1});
  expect_near(d->position(), {0, 2, 1});  // read once, so the chain holds world values
  expect_near(c->position(), {0, 2, 0});

  // d stands at (0, 2, 1) as seen from a; heading 90 swings its z of 1 round to x, giving (1, 2,
  // 0).
  a->set_local_euler_angles({0, 90, 0});
  expect_near(d->position(), {1, 2, 0});
  expect_near(d->forward(), {1, 0, 0});
  // b turns back by 90 about its own origin (0, 1, 0), so the two turns cancel for c and d.
  b->set_local_rotation(Quat::euler(0, -90, 0));
  expect_near(d->position(), {0, 2, 1});
  a->set_local_scale({2, 2, 2});
  expect_near(d->position(), {0, 4, 2});
  expect_near(d->lossy_scale(), {2, 2, 2});
  a->set_local_scale({1, 1, 1});
  a->set_position({5, 0, 0});
  expect_near(d->position(), {5, 2, 1});
  expect_near(d->transform_point({0, 0, 1}), {5, 2, 2});

  // A new parent, without keeping the world placement, and back to the root keeping it.
  other->set_position({0, 10, 0});
  expect_near(other->position(), {0, 10, 0});
  // With false the local position (0, 1, 0) is kept, so c jumps to (0, 11, 0) and d to (0, 11, 1).
  c->set_parent(other, false);
  expect_near(d->position(), {0, 11, 1});
  other->set_local_position({0, 20, 0});
  c->set_parent(nullptr);
  expect_near(d->position(), {0, 21, 1});
  // Writing a leaf's world placement under a turned parent.
  b->set_parent(other, false);
  other->set_euler_angles({0, 180, 0});
  // Seen from other at (0, 20, 0) the target is (1, -19, 1) away; undoing the half turn flips x
  // and z to give the local (-1, -19, -1).
  b->set_position({1, 1, 1});
  expect_near(b->position(), {1, 1, 1});
  expect_near(b->local_position(), {-1, -19, -1});
}

// What is derived from a placement (the renderer's matrices) is kept while the count stands.
TEST(Scene, PlacementCountChangesWithAMoveAtOrAboveTheObjectOnly) {
  Harness h;
  Object *a = nullptr, *b = nullptr, *other = nullptr;
  h.build([&](Scene& s) {
    a = &s.create("a");
    b = &s.create("b", a);
    other = &s.create("other");
  });
  auto count = b->placement_count();
  EXPECT_EQ(b->placement_count(), count) << "reading it moves nothing";
  other->set_position({3, 0, 0});
  // Read after the unrelated move, since fetching a world value must not change the count either.
  b->position();
  EXPECT_EQ(b->placement_count(), count) << "a move elsewhere";
  const std::function<void()> moves[] = {
      [&] {
        a->set_position({1, 0, 0});
      },
      [&] {
        a->set_local_euler_angles({0, 45, 0});
      },
      [&] {
        b->set_local_scale({2, 1, 1});
      },
      [&] { b->set_parent(other); },
  };
  for (const auto& move : moves) {
    move();
    EXPECT_NE(b->placement_count(), count);
    // Taken anew so that the next move is compared with this one's count.
    count = b->placement_count();
  }
}

// A watched object is listed once for each watch, whatever moved it, and only for its watcher.
TEST(Scene, WatchedObjectsAreListedOnceWhenTheyOrTheirParentsMoveOrChangeLayer) {
  Harness h;
  Object *a = nullptr, *b = nullptr, *other = nullptr, *apart = nullptr;
  h.build([&](Scene& s) {
    a = &s.create("a");
    b = &s.create("b", a);
    other = &s.create("other");
    apart = &s.create("apart");
  });
  Scene& s = h.rt.scene();
  std::vector<Object*> moves;
  const std::function<void()> changes[] = {
      [&] {
        b->set_position({1, 0, 0});
      },
      [&] {
        a->set_local_euler_angles({0, 45, 0});
      },
      [&] { b->set_parent(other); },
      [&] { b->set_layer(5); },
  };
  for (const auto& change : changes) {
    // Set again in each round, because the change made in the round before has used it up.
    b->watch_move(MoveWatcher::physics);
    apart->set_position(apart->position() + Vec3{0, 1, 0});  // not watched
    b->set_layer(b->layer());                                // no change
    // take_moves() replaces what moves held: the b left by the previous round is gone here.
    s.take_moves(MoveWatcher::physics, moves);
    EXPECT_TRUE(moves.empty());
    change();
    b->set_position({0, 2, 0});  // a second change in the same watch
    // Taking the renderer's list must leave the physics entry in place for the next call.
    s.take_moves(MoveWatcher::renderer, moves);
    EXPECT_TRUE(moves.empty()) << "another watcher's list";
    s.take_moves(MoveWatcher::physics, moves);
    EXPECT_EQ(moves, std::vector<Object*>{b});
  }
  b->set_position({0, 3, 0});
  s.take_moves(MoveWatcher::physics, moves);
  EXPECT_TRUE(moves.empty()) << "the watch ends with the first change";
}

TEST(Scene, DeactivatingAParentHidesTheTree) {
  Harness h;
  Object *parent = nullptr, *child = nullptr;
  h.build([&](Scene& s) {
    parent = &s.create("parent");
    child = &s.create("child", parent);
  });
  parent->set_active(false);
  // The child's own flag is untouched; the hierarchy flag also depends on the parent, so one call
  // on the parent brings the child back.
  EXPECT_TRUE(child->active_self());
  EXPECT_FALSE(child->active_in_hierarchy());
  parent->set_active(true);
  EXPECT_TRUE(child->active_in_hierarchy());
}

}  // namespace
}  // namespace dv::test
