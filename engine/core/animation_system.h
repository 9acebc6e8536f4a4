#pragma once
// Poses every humanoid's bones after the frame calls, from its Animator's parameters and speed.
#include <cstdint>
#include <vector>

#include "platform/animation.h"

namespace dv {

class AnimationSystem : public System {
 public:
  explicit AnimationSystem(Runtime& runtime);
  void component_added(Component& c) override;
  void component_removed(Component& c) override;
  void late_frame(float dt) override;
  // A scene's objects go without their components being removed one by one.
  void scene_unloading(Scene&) override {
    skeletons_.clear();
    eye_ = nullptr;
  }

  // Seconds over which one pose gives way to the next.
  static constexpr float kBlendSeconds = 0.25f;
  // Speeds (m/s): standing still below the first, fully walking from the second, running
  // from the fourth, with walk and run mixed in between.
  static constexpr float kStill = 0.05f;
  static constexpr float kWalking = 0.5f;
  static constexpr float kRunFrom = 1.6f;
  static constexpr float kRunning = 2.4f;

  // Figures farther than these from the main camera are posed every second, fourth and eighth
  // frame, by the time that went by: at that distance a pose a few frames old looks the same.
  // From 150 m the people are not drawn at all (their layer's distance): past the last one,
  // with some slack, a pose half a second old is one nobody sees, and the figure that comes
  // back within it is posed at the eighth-frame rate again.
  static constexpr float kHalfRateFrom = 30;  // metres
  static constexpr float kQuarterRateFrom = 60;
  static constexpr float kEighthRateFrom = 120;
  static constexpr float kUnseenFrom = 170;
  static constexpr std::uint64_t kUnseenEvery = 32;

  // Moves one skeleton on by dt; its Animator is on the same object.
  static void pose(Skeleton& skeleton, Animator& animator, float dt);

 private:
  // The main camera's object, looked for again now and then while there is none.
  const Object* viewer(Scene& scene);

  std::vector<Skeleton*> skeletons_;
  Ref<Object> eye_;
  std::uint64_t frames_ = 0;
  SystemRegistration registration_;
};

}  // namespace dv
