#pragma once
// Keeps the city's crowd at the size it was built with. A pedestrian who died is replaced once
// its body is gone, a talking pair that broke up is formed again elsewhere, and the walkers a
// finished talk adds are taken out, all at spots no camera sees and far from every camera, so
// nobody appears or vanishes in view. Without it a long drive empties the city.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/fields.h"
#include "platform/frame.h"

namespace dv {
class Camera;
}

class CrowdKeeper : public dv::Behaviour {
  DV_COMPONENT(CrowdKeeper)
 public:
  std::vector<dv::Ref<dv::Object>> humansTemplates;  // inactive pedestrians, one a look
  dv::Ref<dv::Object> pair_template;                 // an inactive talking pair's spawner
  dv::Ref<dv::Object> walkers_group;                 // where new walkers go
  int target_walkers = 0;
  int target_pairs = 0;
  int people_layer = 0;  // the layer the pedestrians are drawn on
  // Counted at each look, for the automation and the soak.
  int walkers = 0;
  int pairs = 0;

  static constexpr float kCheckEvery = 1;    // seconds
  static constexpr float kMinDistance = 60;  // metres from every camera
  static constexpr int kTriesPerCheck = 8;   // spots tried for one new pedestrian or pair
  static constexpr int kMostPerCheck = 4;    // made or taken out of each kind at one look
  static constexpr float kClearRadius = 0.45f;
  static constexpr std::uint32_t kWalkableAreas = 1;  // the mesh's first area, as the walkers'

  void on_start() override;
  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;

  dv::Routine Keep_crowd();
  // One look: counts the crowd and makes or takes out at most one walker and one pair.
  void keep_once();

  // Whether a camera that draws the people could show someone standing at `p`, or is nearer
  // than kMinDistance to it.
  bool seen_or_near(dv::Vec3 p);

 private:
  struct Count {
    int walkers = 0;
    int talking = 0;
    int pending_pairs = 0;
    std::vector<dv::Object*> idle_walkers;  // alive, not talking, for taking out
  };
  Count count() const;
  std::optional<dv::Vec3> free_spot(float clearance);
  bool spawn_walker();
  bool spawn_pair();
  // Takes out one of `candidates` no camera sees; false when none could go.
  bool retire_walker(std::vector<dv::Object*>& candidates);
  std::vector<dv::Camera*> cameras();

  std::vector<dv::Ref<dv::Object>> spawned_pairs_;  // spawners made and not yet run
  std::vector<dv::Ref<dv::Camera>> cameras_;
  double cameras_at_ = -1;
  bool bounds_ = false;
  dv::Vec3 min_{}, max_{};
  float sample_radius_ = 1;
  int made_ = 0;
};
