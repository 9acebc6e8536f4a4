#pragma once
// Static scenery merged at build: many shapes, each with its own colour, become one mesh that
// draws in one call, instead of one object per window, kerb or roof.
#include <memory>
#include <string>

#include "platform/mesh.h"

namespace dv {

class MeshMerge {
 public:
  // A shape placed by position, rotation and scale, in one colour (times its own, if it has them).
  void add(const MeshData& mesh, Vec3 position, Quat rotation, Vec3 scale, Color color);
  void add_box(Vec3 center, Vec3 size, Color color, Quat rotation = {});
  // A flat rectangle seen from the side `normal` points to; `half_a` and `half_b` run from its
  // centre to its edges.
  void add_quad(Vec3 center, Vec3 half_a, Vec3 half_b, Vec3 normal, Color color);
  void add_triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 normal, Color color);
  // A row of `cells` windows as one quad (see WindowCell): along `half_a` the cells count from
  // `first_cell`, which picks the row's pattern of lit and shaded windows.
  void add_window_row(Vec3 center, Vec3 half_a, Vec3 half_b, Vec3 normal, Color color,
                      int first_cell, int cells, Vec3 lit);
  bool empty() const { return mesh_.positions.empty(); }
  std::size_t vertex_count() const { return mesh_.positions.size(); }
  // The merged mesh; the merge starts empty again.
  std::shared_ptr<const MeshData> take(std::string name);

 private:
  MeshData mesh_;
};

}  // namespace dv
