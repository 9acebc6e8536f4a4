#pragma once
// A skinned mesh made of rounded parts, each carried by one bone and painted by one colour
// slot (SkinVertex), with smooth normals: the figure's parts are closed surfaces that overlap
// at the joints, so a part follows its bone rigidly and no seam opens as the joint turns.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mesh.h"

namespace dv {

class FigureMesh {
 public:
  explicit FigureMesh(std::string name);
  // The parts from here on are carried by `bone`, painted by `slot`, and given in the frame
  // at `origin` turned by `rotation` (in the mesh's frame).
  void carry(int bone, int slot, Vec3 origin = {}, Quat rotation = {});
  void paint(int slot) { slot_ = static_cast<std::uint8_t>(slot); }
  // A superellipsoid round `at` with semi-axes `radii` (2 an ellipsoid, more towards a rounded
  // box), turned by `turn`, in `rings` steps from top to bottom and `round` steps round y. Only
  // the share of it from the top down to `down` (0 to 1 of the way, for a cap) is made.
  void blob(Vec3 at, Vec3 radii, int rings, int round, float squareness = 2, Quat turn = {},
            float down = 1);
  // A surface of revolution about y from (radius, height) points, bottom to top, its radius
  // along z scaled by `depth` (an oval section), at `at` turned by `turn`. An end with a
  // radius of 0 is closed.
  void lathe(const std::vector<Vec2>& profile, int round, float depth = 1, Vec3 at = {},
             Quat turn = {});
  // A limb hanging from `top` along -y for `length`: radius `r_top` to `r_bottom`, `rings`
  // steps along it (at least 2), its ends reaching a little past the joints, rounded or cut.
  void limb(Vec3 top, float length, float r_top, float r_bottom, int rings, int round,
            bool rounded = true, float depth = 1, Quat turn = {});
  std::shared_ptr<MeshData> take();
  std::size_t vertices() const { return mesh_->positions.size(); }

 private:
  // A grid of points (rows from top to bottom, each `cols` round and closed) as one part.
  void grid(const std::vector<Vec3>& points, int rows, int cols);
  std::shared_ptr<MeshData> mesh_;
  std::uint8_t bone_ = 0, slot_ = 0;
  Vec3 origin_{};
  Quat rotation_{};
};

}  // namespace dv
