#pragma once
// The humanoid's clips as constant tables of keyframes: joint angles in degrees (Euler, applied
// z, x, y, about the parent's axes) on top of the rest pose, and an offset of the hips.
//
// The figure faces +z with +x to its right. A positive x angle swings a hanging limb backwards
// and bends the torso and head forwards; a positive z angle lifts the right arm out to the side
// (the left arm takes a negative one); y turns about the vertical.
#include <array>
#include <span>
#include <string_view>

#include "platform/animation.h"

namespace dv::anim {

constexpr Bone kNoBone = static_cast<Bone>(-1);

struct JointAngles {
  Bone bone = kNoBone;
  Vec3 euler{};
};

struct Key {
  float time = 0;
  Vec3 hips{};  // metres for the standard figure
  std::array<JointAngles, kBoneCount> joints{};
};

enum class Play {
  loop,  // locomotion, chosen by speed
  held,  // loops while its parameter is true
  once,  // starts when its parameter turns true and plays to its end
};

struct Clip {
  std::string_view parameter;  // empty for locomotion
  Play play;
  bool upper_body;  // leaves the legs and the hips to locomotion
  float length;     // seconds; a loop's last key runs back into its first
  std::span<const Key> keys;
};

// Locomotion clips, by index.
constexpr int kIdle = 0;
constexpr int kWalk = 1;
constexpr int kRun = 2;

std::span<const Clip> clips();

}  // namespace dv::anim
