// Each camera's plan, worked out without GL: what it sees, in which detail and order, by which
// lights, and the instance data its draws read.
#include "engine/window/view_plan.h"

#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace dv::test {
namespace {

TEST(ViewRulesTest, LightsForViewKeepTheNearestThatReachIt) {
  // A camera at the origin looking +z (60 degrees, square, 0.3 to 100 m).
  const auto planes = frustum_planes(Mat4::perspective(60, 1, 0.3f, 100) * Mat4::view({}, {}));
  const std::vector<PointLightReach> lights = {
      {{0, 0, 50}, 5},    // 0: ahead, far
      {{0, 0, -4}, 2},    // 1: behind, reaching -6 to -2: out of view
      {{0, 0, 10}, 1},    // 2: ahead, near
      {{0, 0, -1}, 3},    // 3: behind, but reaching into the view
      {{0, 0, 104}, 2},   // 4: past the far clip, its reach short of it
      {{40, 0, 10}, 35},  // 5: off to the side, its reach into the view
  };
  struct Case {
    int max;
    std::vector<std::size_t> want;
  };
  const Case cases[] = {
      {8, {3, 2, 5, 0}},
      {2, {3, 2}},
      {0, {}},
      {-1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    EXPECT_EQ(lights_for_view(lights, {}, planes, c.max), c.want);
  }
}

TEST(ViewRulesTest, TooSmallOnScreen) {
  struct Case {
    float radius, depth;
    bool small;
  };
  // 100 pixels per metre at a metre's depth, half a pixel the least radius drawn.
  const Case cases[] = {
      {1, 10, false},         // 10 px
      {0.05f, 10, false},     // exactly half a pixel
      {0.04f, 10, true},      // 0.4 px
      {0.04f, 0.03f, false},  // the camera stands in it
      {0.04f, -10, false},    // behind: the frustum's business
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.radius << " at " << c.depth);
    EXPECT_EQ(too_small_on_screen(c.radius, c.depth, 100, 0.5f), c.small);
  }
}

TEST(ViewRulesTest, FarMeshOnlyWhenTheWholeSphereIsBeyondItsDistance) {
  struct Case {
    bool has;
    float far_distance, dist, radius;
    bool far;
  };
  const Case cases[] = {
      {true, 100, 150, 40, true},   // its near side 110 m away
      {true, 100, 130, 40, false},  // its near side within 100 m
      {true, 100, 140, 40, false},  // exactly at the distance
      {true, 0, 1000, 1, false},    // no distance set
      {true, -5, 1000, 1, false},
      {false, 100, 1000, 1, false},  // nothing to stand in
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.far_distance << " " << c.dist << " " << c.radius);
    EXPECT_EQ(draws_far_mesh(c.has, c.far_distance, c.dist, c.radius), c.far);
  }
}

// Meshes stand for the GL side's buffers: planning only tells them apart.
const GpuMesh* mesh(int i) {
  static const char marks[8] = {};
  return reinterpret_cast<const GpuMesh*>(&marks[i]);
}

class PlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.build([&](Scene& s) {
      cam = &s.create("camera").add<Camera>();  // at the origin, looking +z
      cam->culling_mask = ~(1u << 3);
      cam->layer_cull_distances[4] = 20;
      thing = &s.create("thing").add<MeshRenderer>();
      thing->material = std::make_shared<Material>();
      thing->material->color = {0.25f, 0.5f, 0.75f, 1};
      thing->far_distance = 50;
    });
  }
  // A prepared mesh renderer: its sphere at (0, 0, z).
  Prepared at(float z, const GpuMesh* gpu, float radius = 1, int layer = 0,
              bool transparent = false, const GpuMesh* far_gpu = nullptr) const {
    Mat4 model;
    model.m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, z, 1};
    return {thing, gpu, far_gpu, model, {0, 0, z}, radius, layer, transparent, false};
  }
  Pass plan(int quality, bool shadow_map = false) {
    q = quality_level(quality);
    EXPECT_TRUE(view_of(*cam, 400, 300, q, &view));
    const PlanInputs in{settings, q, lights, prepared, particle_order, particles};
    Pass pass;
    pass.shadow_map = shadow_map;
    frame.plan_view(*cam, view, in, &pass);
    return pass;
  }
  std::vector<int> order(const std::vector<Item>& items) const {
    std::vector<int> out;
    for (const Item& i : items) out.push_back(static_cast<int>(i.p - prepared.data()));
    return out;
  }

  Harness h;
  Camera* cam = nullptr;
  MeshRenderer* thing = nullptr;
  RenderSettings settings;
  QualityLevel q;
  View view;
  std::vector<Light*> lights;
  std::vector<Prepared> prepared;
  std::vector<ParticleSystem*> particle_order;
  std::unordered_map<const ParticleSystem*, ParticleState> particles;
  FramePlan frame;
};

TEST_F(PlanTest, MeshesCulledByLayerDistanceFrustumAndSizeThenOrderedInRuns) {
  prepared = {
      at(10, mesh(1)),                            // 0
      at(5, mesh(1)),                             // 1: same mesh, nearer: first in its run
      at(3, mesh(2)),                             // 2: its run is the nearest
      at(-10, mesh(2)),                           // 3: behind the camera
      at(10, mesh(2), 1, 3),                      // 4: a layer the camera leaves out
      at(30, mesh(2), 1, 4),                      // 5: past its layer's cull distance
      at(15, mesh(2), 1, 4),                      // 6: within it
      at(80, mesh(1), 1, 0, false, mesh(3)),      // 7: beyond its far distance: the far mesh
      at(40, mesh(1), 1, 0, false, mesh(3)),      // 8: within it
      at(8, mesh(4), 1, 0, true),                 // 9: glass, near
      at(15, mesh(4), 1, 0, true),                // 10: glass, far: drawn first
      at(90, mesh(1), 0.001f),                    // 11: under a pixel
  };
  Pass pass = plan(1);
  EXPECT_EQ(order(pass.opaque), (std::vector<int>{2, 6, 1, 0, 8, 7}));
  EXPECT_EQ(pass.opaque.back().gpu, mesh(3));
  EXPECT_EQ(pass.opaque[4].gpu, mesh(1));
  EXPECT_EQ(order(pass.blended), (std::vector<int>{10, 9}));
  EXPECT_EQ(run_end(pass.opaque, 0), 2u);  // mesh 2: the two nearest
  EXPECT_EQ(run_end(pass.opaque, 2), 5u);  // mesh 1, the far one apart
  EXPECT_EQ(frame.drawn(), 8);

  // Instances in the order drawn: model, normal matrix, colour, emission and unlit.
  const auto& data = frame.instance_data();
  ASSERT_EQ(data.size(), 8u * kInstanceFloats);
  EXPECT_EQ(pass.first_instance, 0u);
  EXPECT_FLOAT_EQ(data[14], 3);  // the first is prepared 2, at z = 3
  EXPECT_FLOAT_EQ(data[kInstanceFloats + 14], 15);
  EXPECT_FLOAT_EQ(data[25], 0.25f);
  EXPECT_FLOAT_EQ(data[27], 0.75f);
  EXPECT_FLOAT_EQ(data[32], 0);

  // A second view's instances follow the first's.
  Pass second = plan(1);
  EXPECT_EQ(second.first_instance, 8u);
  EXPECT_EQ(frame.drawn(), 16);
}

TEST_F(PlanTest, LowQualityDrawsLessFarAndInLessDetail) {
  prepared = {at(15, mesh(2), 1, 4), at(40, mesh(1), 1, 0, false, mesh(3)),
              at(400, mesh(1), 20)};
  Pass pass = plan(0);
  // 20 m of cull distance is 12 at the low level; the far mesh comes at 30 m; the view ends at
  // 300 m, and the fog with it.
  ASSERT_EQ(order(pass.opaque), (std::vector<int>{1}));
  EXPECT_EQ(pass.opaque[0].gpu, mesh(3));
  EXPECT_FLOAT_EQ(view.far_clip, 300);
  EXPECT_FLOAT_EQ(pass.fog_end, 300);
  EXPECT_FLOAT_EQ(pass.fog_start, 150);
}

TEST_F(PlanTest, TheSunIsTheFirstDirectionalLightAndPointLightsTheNearestInView) {
  auto light = [&](const char* name, Light::Kind kind, Vec3 at, int layer = 0) {
    Object& o = h.scene().create(name);
    o.set_position(at);
    o.set_layer(layer);
    Light& l = o.add<Light>();
    l.kind = kind;
    l.range = 3;
    lights.push_back(&l);
    return &l;
  };
  Pass plain = plan(1);
  EXPECT_FLOAT_EQ(plain.sun.r, settings.sun_color.r);

  Light* off = light("off", Light::Kind::directional, {});
  off->object().set_active(false);
  Light* sun = light("sun", Light::Kind::directional, {});
  sun->object().set_euler_angles({90, 0, 0});
  sun->intensity = 0.5f;
  light("second sun", Light::Kind::directional, {});
  Light* far = light("far", Light::Kind::point, {0, 0, 40});
  Light* near = light("near", Light::Kind::point, {0, 0, 10});
  light("masked", Light::Kind::point, {0, 0, 5}, 3);
  light("behind", Light::Kind::point, {0, 0, -20});
  Light* mid = light("mid", Light::Kind::point, {0, 0, 20});

  Pass high = plan(1);
  EXPECT_NEAR(high.sun_dir.y, -1, 1e-5f);
  EXPECT_FLOAT_EQ(high.sun.r, 0.5f);
  EXPECT_EQ(high.points, (std::vector<const Light*>{near, mid, far}));
  Pass low = plan(0);
  EXPECT_EQ(low.points, (std::vector<const Light*>{near, mid}));

  // A run is lit by the lights that reach one of its meshes.
  prepared = {at(12, mesh(1)), at(30, mesh(1)), at(41, mesh(1))};
  Pass lit = plan(1);
  ASSERT_EQ(lit.opaque.size(), 3u);
  EXPECT_EQ(lights_reaching(lit.points, lit.opaque, 0, 1), 1u);       // near
  EXPECT_EQ(lights_reaching(lit.points, lit.opaque, 1, 2), 0u);       // none
  EXPECT_EQ(lights_reaching(lit.points, lit.opaque, 0, 3), 1u | 4u);  // near and far
}

TEST_F(PlanTest, BlobShadowsStandAsideInAViewWithAShadowMap) {
  auto blob = std::make_shared<Material>(*thing->material);
  blob->shadow_stand_in = true;
  MeshRenderer* under = &h.scene().create("blob").add<MeshRenderer>();
  under->material = blob;
  prepared = {at(10, mesh(1)), at(10, mesh(2))};
  prepared[1].renderer = under;
  EXPECT_EQ(order(plan(1, true).opaque), (std::vector<int>{0}));
  EXPECT_EQ(order(plan(1, false).opaque).size(), 2u);
}

TEST_F(PlanTest, AViewportWithNoPixelHasNoView) {
  cam->viewport = {0.5f, 0, 0.001f, 1};
  View v;
  EXPECT_FALSE(view_of(*cam, 400, 300, quality_level(1), &v));
  cam->viewport = {0.5f, 0.5f, 1, 1};  // half of it off the frame
  ASSERT_TRUE(view_of(*cam, 400, 300, quality_level(1), &v));
  EXPECT_EQ(v.px, 200);
  EXPECT_EQ(v.pw, 200);
  EXPECT_EQ(v.ph, 150);
}

}  // namespace
}  // namespace dv::test
