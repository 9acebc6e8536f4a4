#pragma once
// The navigation backend on Recast and Detour. It builds the scene's navigation mesh from its
// NavMeshSource objects and obstacles (platform/navigation.h says how a scene marks them), keeps
// the built mesh in a file beside the saved game so the next start loads it, answers queries on
// the mesh, and walks the scene's NavAgents as a Detour crowd at the physics rate.
//
//   RecastNavigation nav(runtime, data_dir);   // follows the scene from now on, as a system
//   runtime.use({.navigation = &nav});
//
// The mesh is made at the first frame of a scene with walkable sources: loaded from the kept file
// when its key (a hash of the geometry and the build settings) matches, otherwise built in tiles on
// worker threads and kept. Until it is in, every agent reads as "path pending" (unless the
// settings say to wait for it). Path requests go
// to the crowd a few a step; an agent waiting for its turn reads as pending too.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/navigation/navmesh_build.h"
#include "platform/frame.h"
#include "platform/navigation.h"

namespace dv {

struct NavigationSettings {
  nav::BuildSettings build;
  // Relative cost of walking each area: roads cost more than pavements, so a path crosses them
  // where it must and walks along the pavement otherwise.
  float area_costs[kNavAreaCount] = {1, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  int max_agents = 512;
  int requests_per_step = 8;  // new paths handed to the crowd in one step
  int build_threads = 0;      // 0: one a core but the main thread's
  // Build on the main thread within the first frame instead of in the background.
  bool build_in_frame = false;
  // While the mesh is built in the background, an agent's step or a query waits for it instead
  // of reading "pending" or "no mesh": for runs on the fixed clock, whose frames must not depend
  // on how fast the machine builds. A scene with no agents and no queries never waits.
  bool wait_when_asked = false;
  // False where there are no threads (a page that is not cross-origin isolated): the build runs
  // on the main thread, about `slice_seconds` of it at each frame's service step.
  bool threads = true;
  double slice_seconds = 0.008;
  // With threads, the agents' path searches run on a thread of their own and their paths
  // reach the agents at the next frame's service step; otherwise within the step that asks.
  bool search_on_worker = true;
  // An agent whose body moves on between steps (moved by other means, or a dynamic body of its
  // own) and that stands farther than this from every audio listener (where the player looks
  // from) goes through the crowd only every `far_every`-th step, that many steps' time at once:
  // its avoidance is out of sight there, and the crowd's work is most of a walking city's frame.
  // A distance of 0 or `far_every` of 1 steps every agent every step. Out of sight, a far agent
  // also goes without avoidance and without looking ahead for shortcuts (the crowd's separation
  // and collisions still hold). Farther still (as far as the figures are posed least often),
  // every `farther_every`-th step; a `farther_every` no greater than `far_every` makes none.
  float far_distance = 60;
  int far_every = 4;
  float farther_distance = 120;
  int farther_every = 8;
};

class RecastNavigation : public Navigation, public System {
 public:
  // `keep_dir` is where the kept mesh lives (the saved game's folder); empty keeps nothing.
  RecastNavigation(Runtime& runtime, std::filesystem::path keep_dir,
                   NavigationSettings settings = {});
  ~RecastNavigation() override;
  RecastNavigation(const RecastNavigation&) = delete;
  RecastNavigation& operator=(const RecastNavigation&) = delete;

  // Navigation
  bool sample_position(Vec3 p, float max_distance, Vec3* out) const override;
  bool sample_position_in_areas(Vec3 p, float max_distance, std::uint32_t area_mask,
                                Vec3* out) const override;
  NavTriangulation triangulation() const override;
  bool destination_reachable(NavAgent& agent, Vec3 p) override;

  // System
  void component_added(Component& c) override;
  void component_removed(Component& c) override;
  void physics_step(float dt) override;
  void scene_unloading(Scene& scene) override;

  enum class MeshState { none, waiting, ready };
  MeshState state() const;
  enum class Origin { none, built, loaded };
  Origin origin() const;
  // Makes the mesh now if the scene has sources and none is in: what the first frame does.
  void make_mesh_now();
  // Waits for a background build and puts its mesh in.
  void wait_until_ready();
  std::filesystem::path kept_file() const;
  std::size_t agent_count() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  SystemRegistration registration_;  // last, so it ends first
};

}  // namespace dv
