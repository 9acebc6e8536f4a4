#pragma once
// A small walkable world for navigation tests: a 40 m square of the first area with a road strip
// of the second area along its north edge, and a wall 20 m long across its middle (a static
// collider, so an obstacle by itself). The kept mesh goes to a folder of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/navigation/recast_navigation.h"
#include "engine/physics/bullet_physics.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace dv::test {

inline std::filesystem::path fresh_dir(const std::string& name) {
  static std::atomic<int> n{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("dv_nav_" + std::to_string(::getpid()) + "_" + name + "_" + std::to_string(n++));
  std::filesystem::remove_all(dir);
  return dir;
}

struct NavLayout {
  float wall_x = 0;  // where the wall stands
  bool wall = true;
  bool road = true;
  bool island = false;  // a pad of floor 10 m south of the square, with no way to it
  int strips = 0;       // a walk east from the square's east edge of this many 1 m strips of
                        // the two areas in turn, one polygon each at least
  bool physics = false;  // bodies fall, collide and are pushed
};

class NavWorld {
 public:
  explicit NavWorld(std::filesystem::path dir, NavLayout layout = {},
                    NavigationSettings settings = in_frame())
      : layout_(layout) {
    rt_.register_scene(0, [this](Scene& s) { build(s); });
    nav_ = std::make_unique<RecastNavigation>(rt_, std::move(dir), settings);
    if (layout.physics) phys_ = std::make_unique<BulletPhysics>(rt_);
    rt_.use({.physics = phys_.get(), .navigation = nav_.get()});
  }
  ~NavWorld() {
    nav_.reset();
    phys_.reset();
  }

  static NavigationSettings in_frame() {
    NavigationSettings s;
    s.build_in_frame = true;
    s.build.tile_size = 48;  // several tiles even on a small square
    return s;
  }

  // Loads the scene and runs its first frame, which makes the mesh.
  void load() {
    rt_.load_scene_now(0);
    step();
    nav_->wait_until_ready();
  }
  // One frame of exactly one physics step.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) rt_.frame(kPhysicsStep);
  }

  NavAgent& agent(const std::string& name, Vec3 at) {
    Object& o = rt_.scene().create(name);
    o.set_position(at);
    return o.add<NavAgent>();
  }

  Runtime& rt() { return rt_; }
  RecastNavigation& nav() { return *nav_; }

 private:
  void build(Scene& s) {
    Object& ground = s.create("ground");
    ground.set_position({0, -0.1f, 0});
    ground.add<BoxCollider>().size = {40, 0.2f, 40};
    ground.add<NavMeshSource>();
    if (layout_.road) {
      Object& road = s.create("road");
      road.set_position({0, -0.1f, 23});
      road.add<BoxCollider>().size = {40, 0.2f, 6};
      road.add<NavMeshSource>().area = 1;
    }
    if (layout_.island) {
      Object& island = s.create("island");
      island.set_position({0, -0.1f, -32});
      island.add<BoxCollider>().size = {4, 0.2f, 4};
      island.add<NavMeshSource>();
    }
    for (int i = 0; i < layout_.strips; ++i) {
      Object& strip = s.create("strip_" + std::to_string(i));
      strip.set_position({20.5f + static_cast<float>(i), -0.1f, 0});
      strip.add<BoxCollider>().size = {1, 0.2f, 3};
      strip.add<NavMeshSource>().area = i % 2;
    }
    if (layout_.wall) {
      Object& wall = s.create("wall");
      wall.set_position({layout_.wall_x, 1.5f, 0});
      wall.add<BoxCollider>().size = {1, 3, 20};
    }
  }

  NavLayout layout_;
  Runtime rt_;
  std::unique_ptr<RecastNavigation> nav_;
  std::unique_ptr<BulletPhysics> phys_;
};

}  // namespace dv::test
