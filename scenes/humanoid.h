#pragma once
// A jointed humanoid made by code: a tree of named bones (platform/animation.h, `kBoneNames`)
// under the character's root, a `Skeleton` and an `Animator` on the root, and the figure drawn
// as one skinned mesh on the bones (the root's child "figure"): shaped head, hands and clothes
// by the look, near and far. The root stands at the feet and faces its local +z.
#include <array>
#include <span>
#include <string>

#include "platform/animation.h"
#include "platform/math.h"
#include "platform/render.h"

namespace dv {

enum class Hair { none, short_cut, long_hair, bun, ponytail };
enum class Clothes { trousers, skirt, dress };

// How one person looks.
struct HumanLook {
  bool woman = false;
  float height = 1;  // against a 1.78 m man (a woman is built a little smaller at 1)
  float build = 1;   // width: 0.85 slim to 1.25 heavy
  Color skin{0.93f, 0.76f, 0.62f, 1};
  Color top{0.2f, 0.4f, 0.8f, 1};       // shirt, or the whole dress
  Color bottom{0.15f, 0.15f, 0.2f, 1};  // trousers or skirt
  Color shoes{0.1f, 0.08f, 0.07f, 1};
  Color hair_color{0.3f, 0.18f, 0.1f, 1};
  Hair hair = Hair::short_cut;
  Clothes clothes = Clothes::trousers;
  bool long_sleeves = false;
};

// A few ready looks, men and women of different builds, clothes and hair, for the city's people.
std::span<const HumanLook> humanoid_looks();

// The child of a figure's root that draws it.
inline constexpr std::string_view kFigureName = "figure";

struct Humanoid {
  Object* root = nullptr;
  std::array<Object*, kBoneCount> bones{};
  Skeleton* skeleton = nullptr;
  Animator* animator = nullptr;
  // The figure's one mesh on its bones, with a material a slot: "<root>_skin", "_top",
  // "_bottom", "_shoes", "_hair" and "_eyes".
  SkinnedMeshRenderer* figure = nullptr;
  // The middle of each hand (left, right) in its bone's frame.
  std::array<Vec3, 2> palms{};
  Vec3 palm(bool right) const {
    return bone(right ? Bone::hand_right : Bone::hand_left)
        ->transform_point(palms[right ? 1 : 0]);
  }
  Object* bone(Bone b) const { return bones[static_cast<std::size_t>(bone_index(b))]; }
  // The ragdoll's root bone and the hand that holds props.
  Object* hips() const { return bone(Bone::hips); }
  Object* right_hand() const { return bone(Bone::hand_right); }
};

// Builds the figure on `root` (which keeps its name, place and components).
//
// The right hand's frame is laid out for props: a prop made a child of "hand_right" at local
// position (-0.155, -0.07, -0.02) and rotation (106.64, -39.765, 70.457) has its origin at the
// grip, with its +y along the fingers and its -z out past the thumb, so a phone built round its
// centre, long along y with its screen on -z, lies in the hand facing the eyes when looked at.
// At the bottle's local pose, (-0.124, 0.056, 0.205) and (144.65, -5.481, -14.55), the same grip
// lies at (-0.044, -0.037, 0.253) of the bottle's own frame: a bottle is built round that point.
Humanoid build_humanoid(Scene& s, Object& root, const HumanLook& look);

// Rigid bodies, capsule and box colliders and joints on the bones, for a ragdoll of about
// `mass` kilograms. They start switched off (kinematic bodies, colliders off), so the animated
// figure carries them; `set_ragdoll` switches them.
void add_ragdoll(const Humanoid& h, float mass = 70);
// On: every bone body dynamic with its collider, moving at `velocity` (a car's hit), and the
// skeleton's animator switched off so it leaves the bones to physics. Off: bodies kinematic
// and colliders off (the animator is left as it is).
void set_ragdoll(Object& hips, bool on, Vec3 velocity = {});

}  // namespace dv
