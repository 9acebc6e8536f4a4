// The shape builders: what they make is closed and faces outwards (the renderer turns each
// triangle to agree with its normals and culls back faces, so a normal pointing in hides a face),
// flat where edges are hard and smooth where it is rounded; the rims sit inside their tyres on
// the side they face.
#include "scenes/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace dv::test {
namespace {

Vec3 face_of(const MeshData& m, std::size_t t) {
  const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
             c = m.positions[m.indices[t + 2]];
  return cross(b - a, c - a);
}

// The area vectors of a closed surface add up to nothing; each is turned as the renderer turns
// it, to agree with the triangle's vertex normals.
Vec3 oriented_area_sum(const MeshData& m) {
  Vec3 sum{};
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    Vec3 f = face_of(m, t);
    const Vec3 vn =
        m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
    if (dot(f, vn) < 0) f = -f;
    sum += f;
  }
  return sum;
}

Vec3 centre_of(const MeshData& m) {
  Vec3 c{};
  for (Vec3 p : m.positions) c += p;
  return c / static_cast<float>(m.positions.size());
}

TEST(Shapes, FlatSolidsAreClosedFaceOutwardsAndKeepHardEdges) {
  struct Case {
    const char* name;
    std::function<void(MeshData&)> make;
  };
  const Case cases[] = {
      {"bevel box",
       [](MeshData& m) {
         shapes::add_bevel_box(m, {1, 2, 3}, {0.6f, 1.2f, 2}, 0.1f, shapes::kWhite,
                               Quat::euler(20, 35, -10));
       }},
      {"box without bevel",
       [](MeshData& m) {
         shapes::add_bevel_box(m, {}, {1, 1, 1}, 0);
       }},
      // A bevel deeper than the box allows is held inside it.
      {"bevel too deep",
       [](MeshData& m) {
         shapes::add_bevel_box(m, {}, {0.2f, 2, 2}, 0.5f);
       }},
      {"prism",
       [](MeshData& m) {
         shapes::add_prism_x(m, {{0, 0}, {1, 0}, {1.2f, 0.5f}, {0.5f, 1}, {-0.1f, 0.6f}}, -0.4f,
                             0.3f);
       }},
      {"beam",
       [](MeshData& m) {
         shapes::add_beam(m, {0, 0, 0}, {0.3f, 1, -0.2f}, {1, 0, 0}, 0.1f, 0.05f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshData m;
    c.make(m);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.colors.size(), m.positions.size());
    const Vec3 centre = centre_of(m);
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      const Vec3 f = face_of(m, t).normalized();
      const Vec3 a = m.positions[m.indices[t]];
      for (int k = 0; k < 3; ++k)
        EXPECT_GT(dot(m.normals[m.indices[t + k]], f) * dot(a - centre, f), 0.0f);
      // Flat: every corner of a face has the face's normal.
      for (int k = 0; k < 3; ++k) EXPECT_GT(std::fabs(dot(m.normals[m.indices[t + k]], f)), 0.999f);
    }
    EXPECT_LT(oriented_area_sum(m).length(), 1e-4f);
  }
}

TEST(Shapes, LoftsAreClosedShadeSmoothRoundAndCreaseWhereAPointRepeats) {
  MeshData m;
  std::vector<std::vector<Vec3>> rings;
  for (float z : {1.0f, 0.9f, 0.0f, -0.8f, -1.0f})
    rings.push_back(
        shapes::rounded_ring(z, 0.2f, 1.0f, 0.9f - 0.1f * std::fabs(z), 0.8f, 0.15f, 0.05f, 3));
  shapes::add_loft(m, rings);
  ASSERT_FALSE(m.indices.empty());
  EXPECT_LT(oriented_area_sum(m).length(), 1e-4f);
  // Every normal points away from the loft's middle line, and round the top corner it turns
  // gradually: neighbours on the rounded edge differ by less than a right angle.
  const std::size_t np = rings[0].size();
  for (std::size_t i = 0; i < rings.size() * np; ++i) {
    const Vec3 p = m.positions[i];
    EXPECT_GT(dot(m.normals[i], Vec3{p.x, p.y - 0.6f, 0}), 0.0f) << i;
  }
  const std::size_t mid = 2 * np;  // the ring at z = 0
  for (std::size_t j = 3; j + 1 < np / 2; ++j)
    EXPECT_GT(dot(m.normals[mid + j], m.normals[mid + j + 1]), 0.5f) << j;

  // A panel's top corner is given twice: one copy shades with the top, the other with the edge.
  MeshData panel;
  std::vector<std::vector<Vec3>> panel_rings;
  for (float z : {0.0f, 0.5f, 1.0f})
    panel_rings.push_back(shapes::panel_ring(z, 1, 0.8f, 0.05f, 0.04f, 4));
  shapes::add_loft(panel, panel_rings);
  EXPECT_LT(oriented_area_sum(panel).length(), 1e-4f);
  const std::size_t row = panel_rings[0].size();  // the middle ring's points
  ASSERT_EQ(panel.positions[row], panel.positions[row + 1]);
  EXPECT_GT(panel.normals[row + 1].y, 0.9f);  // the top
  EXPECT_GT(-panel.normals[row].x, 0.9f);     // the left edge
}

TEST(Shapes, RimsSitInsideTheirTyresOnTheSideTheyFace) {
  const float radius = 0.34f, rim = 0.24f, width = 0.25f;
  const auto tyre = shapes::tyre_mesh("tyre", radius, rim - 0.01f, width, 18);
  EXPECT_LT(oriented_area_sum(*tyre).length(), 1e-4f);
  for (Vec3 p : tyre->positions) EXPECT_LE(std::hypot(p.x, p.z), radius + 1e-5f);
  for (const shapes::RimStyle& style :
       {shapes::RimStyle{5, 0.55f, 0.25f, false, 0.26f, 0.02f, 0.09f},
        shapes::RimStyle{5, 0.5f, 0.34f, true, 0.24f, 0.05f, 0.18f}}) {
    for (float out : {1.0f, -1.0f}) {
      SCOPED_TRACE(out);
      const auto m = shapes::rim_mesh("rim", style, rim, width, out, 18);
      float lo = 1e9f, hi = -1e9f;
      for (Vec3 p : m->positions) {
        EXPECT_LE(std::hypot(p.x, p.z), rim + 1e-4f);
        lo = std::min(lo, p.y * out);
        hi = std::max(hi, p.y * out);
      }
      // Within the tyre's width, the face towards `out` and the well behind it.
      EXPECT_LE(hi, width / 2 + 1e-4f);
      EXPECT_GT(hi, width / 2 - 0.02f);
      EXPECT_GE(lo, -width / 2);
      // What faces the outer side is seen: more of its area looks out than in.
      float facing = 0;
      for (std::size_t t = 0; t + 2 < m->indices.size(); t += 3) {
        Vec3 f = face_of(*m, t);
        const Vec3 vn = m->normals[m->indices[t]] + m->normals[m->indices[t + 1]] +
                        m->normals[m->indices[t + 2]];
        if (dot(f, vn) < 0) f = -f;
        facing += f.y * out;
      }
      EXPECT_GT(facing, 0.0f);
    }
  }
}

}  // namespace
}  // namespace dv::test
