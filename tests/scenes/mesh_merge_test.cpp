// Merging scenery: rows of windows keep their cells, and the shapes merged around them stay plain.
#include "scenes/mesh_merge.h"

#include <gtest/gtest.h>

namespace dv::test {
namespace {

TEST(MeshMerge, WindowRowsCountTheirCellsAndTheRestStaysPlain) {
  MeshMerge m;
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  m.add_quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, grey);
  m.add_window_row({0, 2, 0}, {3, 0, 0}, {0, 0.5f, 0}, {0, 0, -1}, grey, 7, 3, {2, 2, 2});
  m.add_box({0, 5, 0}, {1, 1, 1}, grey);
  auto mesh = m.take("facade");
  ASSERT_EQ(mesh->windows.size(), mesh->positions.size());
  for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
    const bool row = i >= 4 && i < 8;
    EXPECT_EQ(mesh->windows[i].lit.x >= 0, row) << i;
    if (!row) continue;
    // Cell 7 at the row's -x end, 10 at its +x end.
    EXPECT_FLOAT_EQ(mesh->windows[i].cell, mesh->positions[i].x < 0 ? 7.0f : 10.0f) << i;
    EXPECT_FLOAT_EQ(mesh->windows[i].lit.y, 2.0f);
  }
  // A merge without rows has no window data, and the next one starts empty.
  m.add_quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, grey);
  EXPECT_TRUE(m.take("plain")->windows.empty());
}

}  // namespace
}  // namespace dv::test
