// The sun's shadow map of a view, worked out without GL: the light's box round the near part of
// the view, its stability as the camera moves, and the casters drawn into it.
#include "engine/window/shadow_plan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/harness.h"

namespace dv::test {
namespace {

const GpuMesh* mesh(int i) {
  static const char marks[8] = {};
  return reinterpret_cast<const GpuMesh*>(&marks[i]);
}

const Vec3 kSun{-0.4f, -1, -0.3f};

class ShadowPlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.build([&](Scene& s) {
      cam = &s.create("camera").add<Camera>();
      cam->culling_mask = ~(1u << 3);
      cam->layer_cull_distances[4] = 20;
    });
  }
  // The camera where it is now, in a 400x300 frame.
  bool fit(int quality = 1) {
    q = quality_level(quality);
    if (!view_of(*cam, 400, 300, q, &view)) return false;
    return fit_shadow(*cam, view, 400, 300, kSun, q, &shadow);
  }
  // Where a point falls in the map, in texels from its corner, and its depth there (0 to 1).
  Vec3 in_map(Vec3 p) const {
    const Vec3 t = shadow.texture.transform_point(p);
    return {t.x * static_cast<float>(shadow.size), t.y * static_cast<float>(shadow.size), t.z};
  }
  MeshRenderer* renderer(const char* name) {
    auto* r = &h.scene().create(name).add<MeshRenderer>();
    r->material = std::make_shared<Material>();
    return r;
  }
  Prepared at(const MeshRenderer* r, Vec3 c, float radius, const GpuMesh* gpu, int layer = 0,
              const GpuMesh* far_gpu = nullptr) const {
    Mat4 model;
    model.m[12] = c.x;
    model.m[13] = c.y;
    model.m[14] = c.z;
    return {r, gpu, far_gpu, model, c, radius, layer, r->material->transparent, false};
  }

  Harness h;
  Camera* cam = nullptr;
  QualityLevel q;
  View view;
  ShadowView shadow;
};

TEST_F(ShadowPlanTest, TheMapCoversTheNearPartOfTheViewOnlyWhereOneIsDrawn) {
  cam->object().set_position({1000, 21, 900});
  cam->object().set_euler_angles({12, 37, 0});
  ASSERT_TRUE(fit());
  const float d = quality_level(1).shadow_distance;
  EXPECT_FLOAT_EQ(shadow.distance, d);
  EXPECT_FLOAT_EQ(shadow.texel, 2 * shadow.radius / static_cast<float>(shadow.size));
  // Every corner of the frustum from the near clip to the shadow distance lies in the map, with
  // room towards the sun.
  const float t = std::tan(0.5f * cam->field_of_view * kDegToRad), aspect = 400.0f / 300;
  for (float depth : {cam->near_clip, d})
    for (float sx : {-1.0f, 1.0f})
      for (float sy : {-1.0f, 1.0f}) {
        const Vec3 p = cam->object().transform_point(
            Vec3{sx * t * aspect * depth, sy * t * depth, depth});
        SCOPED_TRACE(::testing::Message() << depth << " " << sx << " " << sy);
        const Vec3 m = in_map(p);
        EXPECT_GE(m.x, 0);
        EXPECT_LE(m.x, shadow.size);
        EXPECT_GE(m.y, 0);
        EXPECT_LE(m.y, shadow.size);
        EXPECT_GT(m.z, kShadowCasterReach * 0.9f / (2 * shadow.radius + kShadowCasterReach));
        EXPECT_LT(m.z, 1);
      }
  // Not much more than the part it covers: the sphere round it.
  EXPECT_LT(shadow.radius, 1.5f * d);

  // None at the low quality, for an orthographic view (the minimap) or for an inset.
  EXPECT_FALSE(fit(0));
  cam->orthographic = true;
  EXPECT_FALSE(fit());
  cam->orthographic = false;
  cam->viewport = {0, 0, 0.3f, 0.3f};
  EXPECT_FALSE(fit());
}

TEST_F(ShadowPlanTest, EdgesStayPutAsTheCameraMovesAndTurns) {
  // A point on the ground: where it falls within its texel never changes, so the edges of the
  // shadows on it do not crawl.
  const Vec3 ground{1003.3f, 20.2f, 911.7f};
  cam->object().set_position({1000, 22, 900});
  ASSERT_TRUE(fit());
  const Vec3 first = in_map(ground);
  const float texel = shadow.texel;
  struct Move {
    Vec3 by;
    float yaw, pitch;
  };
  const Move moves[] = {
      {{0.013f, 0, 0}, 0, 0},     {{0, 0, 0.21f}, 0, 0},   {{0.5f, 0.02f, -0.3f}, 0, 0},
      {{0, 0, 0}, 17, 0},         {{1.1f, 0, 2.9f}, 95, 8}, {{-3.7f, 0.4f, 0.05f}, 200, -5},
  };
  for (const Move& m : moves) {
    cam->object().set_position(cam->object().position() + m.by);
    cam->object().set_euler_angles({m.pitch, m.yaw, 0});
    SCOPED_TRACE(::testing::Message() << m.yaw << " " << m.by.x << " " << m.by.z);
    ASSERT_TRUE(fit());
    EXPECT_FLOAT_EQ(shadow.texel, texel);
    const Vec3 now = in_map(ground);
    for (float k : {now.x - first.x, now.y - first.y})
      EXPECT_NEAR(k, std::round(k), 2e-3f);
  }
}

TEST_F(ShadowPlanTest, CastersAreWhatCastsIntoTheBoxAndIsBigEnough) {
  // Looking down -z; the sunlight goes down towards -x and -z, so a tower behind the camera
  // shades the view.
  cam->object().set_euler_angles({0, 180, 0});
  ASSERT_TRUE(fit());
  MeshRenderer* body = renderer("body");
  MeshRenderer* glass = renderer("glass");
  glass->material->transparent = true;
  MeshRenderer* icon = renderer("icon");
  icon->material->unlit = true;
  MeshRenderer* blob = renderer("blob");
  blob->material->shadow_stand_in = true;
  MeshRenderer* ground = renderer("ground");
  ground->cast_shadows = false;
  const std::vector<Prepared> prepared = {
      at(body, {0, 1, -10}, 1, mesh(1)),              // 0: in view
      at(body, {0, 30, 25}, 30, mesh(2)),             // 1: a tower behind the camera
      at(body, {300, 1, -10}, 1, mesh(1)),            // 2: far off to the side
      at(body, {0, 1, -20}, 0.01f, mesh(1)),          // 3: too small for the map
      at(glass, {0, 1, -10}, 1, mesh(1)),             // 4: see-through
      at(icon, {0, 1, -10}, 1, mesh(1)),              // 5: unlit
      at(blob, {0, 0, -10}, 1, mesh(1)),              // 6: a blob standing in
      at(ground, {0, 0, -10}, 50, mesh(1)),           // 7: casts nothing
      at(body, {0, 1, -10}, 1, mesh(1), 3),           // 8: a layer the camera leaves out
      at(body, {0, 1, -30}, 1, mesh(1), 4),           // 9: past its layer's cull distance
      at(body, {1, 1, -12}, 1, mesh(3), 0, mesh(4)),  // 10: drawn by its far mesh
      at(body, {0, 1, -5}, 1, mesh(1)),               // 11: one run with 0
  };
  std::vector<Item> casters;
  std::vector<float> models;
  choose_casters(*cam, view, shadow, quality_level(1), prepared, &casters, &models);
  std::vector<int> chosen;
  for (const Item& c : casters) chosen.push_back(static_cast<int>(c.p - prepared.data()));
  // The tower is nearest the sun; the others' runs follow by their nearest to it.
  ASSERT_EQ(chosen.size(), 4u);
  EXPECT_EQ(chosen[0], 1);
  EXPECT_EQ(run_end(casters, 1), 3u);
  EXPECT_EQ(casters[3].gpu, mesh(4));
  EXPECT_EQ(std::vector<int>(chosen.begin() + 1, chosen.end()), (std::vector<int>{11, 0, 10}))
      << "a run ordered nearest the sun first";
  ASSERT_EQ(models.size(), 16u * 4);
  EXPECT_FLOAT_EQ(models[14], 25);  // the tower's z
  EXPECT_FLOAT_EQ(models[16 + 14], -5);
}

}  // namespace
}  // namespace dv::test
