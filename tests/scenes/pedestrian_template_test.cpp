// The pedestrian template: every part the behaviour drives, wired so that each copy drives its
// own body, ragdoll and hand.
#include <gtest/gtest.h>

#include "game/city/ai_character_control.h"
#include "scenes/city/city_build.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

// Builds the template, copies it and checks after one frame that the copy's references lead to its
// own components and children. A hit sent to the copy then has to turn its bones loose and leave
// those of the template alone.
TEST(PedestrianTemplate, ACopyDrivesItsOwnPartsAndDiesAsItsOwnRagdoll) {
  Harness h;
  h.build([](Scene& s) {
    const city::PedestrianProps props = city::build_pedestrian_props(s);
    city::build_pedestrian_template(s, "pedestrian", humanoid_looks()[4], props);
    Object& car = s.create("car");
    car.set_tag("Vehicle");
    // A hundred metres below the pedestrian, so the car takes part only through the hit filled in
    // by hand further down.
    car.set_position({0, -100, 0});
    car.add<Rigidbody>();
    car.add<BoxCollider>();
  });  // the build's field check passed: references set, death sounds listed
  Object& tmpl = *h.scene().find("pedestrian");
  Object& copy = h.scene().instantiate(tmpl, {5, 0, 5}, Quat::identity());
  copy.set_active(true);
  h.frames(1);

  auto& ai = *copy.get<AICharacterControl>();
  EXPECT_EQ(ai.agent.get(), copy.get<NavAgent>());
  EXPECT_EQ(ai.character.get(), copy.get_by_type_name("CharacterMotor"));
  EXPECT_EQ(ai.m_AnimController.get(), copy.get<Animator>());
  ASSERT_TRUE(ai.playerRoot);
  ASSERT_TRUE(ai.my_right_hand);
  EXPECT_TRUE(ai.playerRoot->is_descendant_of(copy));
  EXPECT_TRUE(ai.my_right_hand->is_descendant_of(*ai.playerRoot));
  // The props are not parts of the body: the copy refers to the same scene objects the template
  // was given, found here by name.
  EXPECT_EQ(ai.phone_pref.get(), h.scene().find("phone_pref"));
  EXPECT_EQ(ai.bootle_pref.get(), h.scene().find("bootle_pref"));
  EXPECT_FALSE(ai.deathSoundClips.empty());
  EXPECT_EQ(copy.tag(), "Human");

  std::vector<Rigidbody*> bones, template_bones;
  ai.playerRoot->get_all_in_children(bones);
  tmpl.get<AICharacterControl>()->playerRoot->get_all_in_children(template_bones);
  ASSERT_GE(bones.size(), 3u);
  std::vector<Joint*> joints;
  ai.playerRoot->get_all_in_children(joints);
  // A ragdoll is a tree, so its topmost bone has no joint: 3 bones would give 2 joints.
  EXPECT_EQ(joints.size(), bones.size() - 1) << "each bone joined to the one above";
  for (Rigidbody* rb : bones) EXPECT_TRUE(rb->is_kinematic());

  // The contact is filled in directly and handed to the copy, so the result does not depend on the
  // physics step bringing the two together.
  Collision hit;
  Object& car = *h.scene().find("car");
  hit.other = &car;
  hit.collider = car.get<Collider>();
  hit.rigidbody = car.get<Rigidbody>();
  hit.other_velocity = {0, 0, 15};
  h.rt.send_collision(copy, hit);
  for (Rigidbody* rb : bones) EXPECT_FALSE(rb->is_kinematic());
  for (Rigidbody* rb : template_bones) EXPECT_TRUE(rb->is_kinematic()) << "the template stays";
  const auto played = h.audio().clip_names();
  ASSERT_EQ(played.size(), 1u) << "one cry";
  EXPECT_TRUE(played[0] == "death" || played[0] == "death_2" || played[0] == "death_3") << played[0];
}

}  // namespace
}  // namespace dv::test
