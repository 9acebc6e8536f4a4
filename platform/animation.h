#pragma once
// Animation: a controller per character with boolean parameters by name and a few floats, and
// the skeleton that the animation system poses from them.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame.h"

namespace dv {

class Animator : public Component {
  DV_COMPONENT(Animator)
 public:
  void set_bool(std::string_view name, bool value) {
    params_[std::string(name)] = value;
    // The last changes only: a pedestrian sets parameters all session long.
    if (history_.size() >= kHistoryLength) history_.erase(history_.begin());
    history_.push_back({std::string(name), value});
    ++revision_;
  }
  bool get_bool(std::string_view name) const {
    auto it = params_.find(std::string(name));
    return it != params_.end() && it->second;
  }
  const std::map<std::string, bool>& params() const { return params_; }
  // Floats such as "speed" (metres a second), which the animation system fills from the
  // character's body when it has one. They change every frame, so they keep no history.
  void set_float(std::string_view name, float value) { floats_[std::string(name)] = value; }
  float get_float(std::string_view name) const {
    auto it = floats_.find(std::string(name));
    return it != floats_.end() ? it->second : 0.0f;
  }
  const std::map<std::string, float>& floats() const { return floats_; }
  // Counts the boolean changes, so a reader can tell cheaply that nothing changed.
  std::uint32_t revision() const { return revision_; }
  struct Change {
    std::string name;
    bool value;
  };
  // The last kHistoryLength changes in order, for tests.
  static constexpr std::size_t kHistoryLength = 64;
  const std::vector<Change>& history() const { return history_; }

 private:
  std::map<std::string, bool> params_;
  std::map<std::string, float> floats_;
  std::vector<Change> history_;
  std::uint32_t revision_ = 0;
};

// The bones of a humanoid, parents before children.
enum class Bone : int {
  hips,
  torso,
  neck,
  head,
  upper_arm_left,
  lower_arm_left,
  hand_left,
  upper_arm_right,
  lower_arm_right,
  hand_right,
  upper_leg_left,
  lower_leg_left,
  foot_left,
  upper_leg_right,
  lower_leg_right,
  foot_right,
};
constexpr int kBoneCount = 16;
constexpr std::array<std::string_view, kBoneCount> kBoneNames = {
    "hips",       "torso",           "neck",
    "head",       "upper_arm_left",  "lower_arm_left",
    "hand_left",  "upper_arm_right", "lower_arm_right",
    "hand_right", "upper_leg_left",  "lower_leg_left",
    "foot_left",  "upper_leg_right", "lower_leg_right",
    "foot_right"};
constexpr int bone_index(Bone b) { return static_cast<int>(b); }

// What the animation system keeps of one skeleton between frames.
struct PoseState {
  static constexpr int kTracks = 4;
  struct Track {
    int clip = -1;  // an index into the system's clips; -1 is a free slot
    float time = 0;
    float weight = 0;
    bool leaving = false;
  };
  std::array<Track, kTracks> tracks{};
  float speed = 0;  // smoothed, metres a second
  float phase = 0;  // of the walk and run cycles, 0 to 1
  float idle_time = 0;
  float waited = 0;  // seconds since the last pose
  std::uint32_t seen_revision = ~0u;
  std::uint64_t raised = 0;  // the one-shot parameters that were true at the last look
  bool posed = false;
};

// A humanoid's bones, posed every frame by the animation system from the Animator on the same
// object. Each bone's local rotation becomes its rest rotation turned by the pose's angles; the
// hips also move by the pose's offset. With the Animator switched off the bones are left alone,
// so physics can carry them (a ragdoll).
class Skeleton final : public Component {
  DV_COMPONENT(Skeleton)
 public:
  void fields(FieldTable& t) override;
  std::array<Ref<Object>, kBoneCount> bones;
  std::array<Quat, kBoneCount> rest_rotations{};
  Vec3 hips_rest{};  // the hips' local position when standing
  float size = 1;    // the figure's height against the standard one: offsets and strides scale
  PoseState state;   // the system's
  Object* bone(Bone b) const { return bones[static_cast<std::size_t>(bone_index(b))].get(); }
};

}  // namespace dv
