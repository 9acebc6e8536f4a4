// The scene renderer in both contexts: colours at chosen pixels of small known scenes.
#include "platform/render.h"

#include <stb_image.h>

#include <cmath>
#include <filesystem>

#include "engine/window/mesh_cache.h"
#include "platform/mesh.h"
#include "platform/ui.h"
#include "tests/window/window_fixture.h"

namespace dv::test {
namespace {

// The triangles the renderer draws of a mesh: those with an area.
long long drawn_triangles(const std::shared_ptr<const MeshData>& m) {
  return static_cast<long long>(oriented_indices(*m).size() / 3);
}

const Rgba kBlue{0, 0, 255, 255};

class RenderTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    w = std::make_unique<WindowFixture>(GetParam());
    ASSERT_TRUE(w->ok()) << w->error;
    // Flat light: the ambient colour alone, no sun, no fog.
    auto& s = w->gl().settings();
    s.ambient = {1, 1, 1, 1};
    s.sun_color = {0, 0, 0, 1};
    s.fog = false;
    cam_obj = &w->scene().create("Main Camera");
    cam = &cam_obj->add<Camera>();
    cam->background = {0, 0, 1, 1};
    box_obj = &w->scene().create("box");
    box_obj->set_position({0, 0, 5});
    box_obj->set_local_scale({2, 2, 2});
    box = &box_obj->add<MeshRenderer>();
    box->mesh = box_mesh();
    box->material = std::make_shared<Material>();
    box->material->color = {0.8f, 0.4f, 0.2f, 1};
  }
  std::unique_ptr<WindowFixture> w;
  Object* cam_obj = nullptr;
  Camera* cam = nullptr;
  Object* box_obj = nullptr;
  MeshRenderer* box = nullptr;
};

TEST_P(RenderTest, MaterialAmbientAndActiveShowAtBothQualities) {
  EXPECT_EQ(w->app->description().rfind("OpenGL ES", 0) == 0, GetParam()) << w->app->description();
  for (int quality : {1, 0}) {
    SCOPED_TRACE(quality);
    w->gl().set_quality(quality);
    w->gl().settings().ambient = {1, 1, 1, 1};
    box_obj->set_active(true);
    w->frame();
    EXPECT_TRUE(looks(w->center(), (Rgba{204, 102, 51})));
    EXPECT_TRUE(looks(w->pixel(2, 2), kBlue));  // the camera's background around it

    w->gl().settings().ambient = {0.5f, 0.5f, 0.5f, 1};
    w->frame();
    EXPECT_TRUE(looks(w->center(), (Rgba{102, 51, 26})));

    // A shared material: changing it changes every renderer that uses it.
    box->material->color = {0, 1, 0, 1};
    w->frame();
    EXPECT_TRUE(looks(w->center(), (Rgba{0, 128, 0})));
    box->material->color = {0.8f, 0.4f, 0.2f, 1};

    box_obj->set_active(false);
    w->frame();
    EXPECT_TRUE(looks(w->center(), kBlue));
  }
}

TEST_P(RenderTest, SunFogUnlitAndBlending) {
  w->gl().set_quality(0);  // no highlights
  struct Case {
    const char* name;
    std::function<void(RenderSettings&, Material&)> setup;
    Rgba want;
  };
  std::vector<Case> cases = {
      // The sun travels +z, onto the face that looks at the camera.
      {"sun on the face",
       [](RenderSettings& s, Material&) {
         s.ambient = {0, 0, 0, 1};
         s.sun_color = {1, 1, 1, 1};
         s.sun_direction = {0, 0, 1};
       },
       {204, 102, 51}},
      {"sun behind it",
       [](RenderSettings& s, Material&) {
         s.ambient = {0, 0, 0, 1};
         s.sun_color = {1, 1, 1, 1};
         s.sun_direction = {0, 0, -1};
       },
       {0, 0, 0}},
      {"thick fog",
       [](RenderSettings& s, Material&) {
         s.fog = true;
         s.fog_color = {1, 1, 1, 1};
         s.fog_start = 1;
         s.fog_end = 2;
       },
       {255, 255, 255}},
      {"unlit ignores light and fog",
       [](RenderSettings& s, Material& m) {
         s.ambient = {0, 0, 0, 1};
         s.fog = true;
         s.fog_start = 1;
         s.fog_end = 2;
         m.unlit = true;
       },
       {204, 102, 51}},
      // The face looks level: half the sky's ambient and half the ground's bounce.
      {"no bounce from the ground",
       [](RenderSettings& s, Material&) { s.ground_bounce = {0, 0, 0, 1}; },
       {102, 51, 26}},
      // The sun travels +x: the side light comes from a quarter turn round, behind the face.
      {"side light on a face the sun misses",
       [](RenderSettings& s, Material&) {
         s.ambient = {0.5f, 0.5f, 0.5f, 1};
         s.sun_direction = {1, 0, 0};
         s.side_light = 0.5f;
       },
       {153, 77, 38}},
      {"side light on the face away from it",
       [](RenderSettings& s, Material&) {
         s.ambient = {0.5f, 0.5f, 0.5f, 1};
         s.sun_direction = {-1, 0, 0};
         s.side_light = 0.5f;
       },
       {51, 26, 13}},
      {"glass over the background",
       [](RenderSettings&, Material& m) {
         m.transparent = true;
         m.color = {1, 0, 0, 0.5f};
       },
       {128, 0, 128}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    RenderSettings fresh;
    fresh.ambient = {1, 1, 1, 1};
    fresh.sun_color = {0, 0, 0, 1};
    fresh.fog = false;
    w->gl().settings() = fresh;
    Material m;
    m.color = {0.8f, 0.4f, 0.2f, 1};
    c.setup(w->gl().settings(), m);
    *box->material = m;
    w->frame();
    EXPECT_TRUE(looks(w->center(), c.want));
  }
}

TEST_P(RenderTest, TheSkyFillsOnlyWhatNothingCovers) {
  auto& s = w->gl().settings();
  s.fog_color = {1, 1, 1, 1};  // the horizon
  s.sky_top = {0, 0, 0, 1};
  s.clouds = 0;
  s.sun_direction = {0, -1, 0};  // overhead, out of view
  cam->sky = true;
  for (int quality : {1, 0}) {
    SCOPED_TRACE(quality);
    w->gl().set_quality(quality);
    w->frame();
    EXPECT_TRUE(looks(w->center(), (Rgba{204, 102, 51}))) << w->center();
    // Level at the middle of the view: the horizon's colour; darker towards the top.
    const Rgba side = w->pixel(2, w->height / 2), top = w->pixel(2, 2);
    EXPECT_TRUE(near(side, Rgba{255, 255, 255}, 8)) << side;
    EXPECT_LT(top.r, side.r - 40) << top;
  }
  // Orthographic views (the minimap) keep their background.
  cam->orthographic = true;
  w->frame();
  EXPECT_TRUE(looks(w->pixel(2, 2), kBlue));
}

// Fine detail (here paving's slabs and grain) shows on its surfaces at high quality only; a
// plain surface stays one colour.
TEST_P(RenderTest, SurfaceDetailShowsAtHighQualityOnly) {
  box_obj->set_local_scale({8, 8, 1});
  box_obj->set_position({0, 0, 5.7f});  // its face off the slabs' joints, which run along x
  for (Surface surface : {Surface::paving, Surface::plain})
    for (int quality : {1, 0}) {
      SCOPED_TRACE(testing::Message() << "surface " << static_cast<int>(surface) << ", quality "
                                      << quality);
      box->material->surface = surface;
      w->gl().set_quality(quality);
      w->frame();
      int lo = 255, hi = 0;
      for (int x = w->width / 4; x < w->width * 3 / 4; ++x) {
        lo = std::min(lo, w->pixel(x, w->height / 2).r);
        hi = std::max(hi, w->pixel(x, w->height / 2).r);
      }
      if (surface == Surface::paving && quality == 1)
        EXPECT_GT(hi - lo, 20);
      else
        EXPECT_LE(hi - lo, 1);
    }
}

TEST_P(RenderTest, TheSunCastsShadowsAtHighQualityWhereTheBlobsStandAside) {
  // Looking straight down on a lit floor with a box floating 2 m over its middle; the sunlight
  // slants along x, so the box's shadow falls 2 m to one side of it. A blob lies 3 m off the
  // other way across.
  auto& s = w->gl().settings();
  s.ambient = {0.3f, 0.3f, 0.3f, 1};
  s.sun_color = {1, 1, 1, 1};
  s.sun_direction = {1, -1, 0};
  cam_obj->set_position({0, 10, 0});
  cam_obj->look_at({0, 0, 0}, {0, 0, 1});
  box_obj->set_position({0, 2, 0});
  box_obj->set_local_scale({1, 1, 1});
  Object& floor = w->scene().create("floor");
  floor.set_position({0, -0.5f, 0});
  floor.set_local_scale({30, 1, 30});
  auto& ground = floor.add<MeshRenderer>();
  ground.mesh = box_mesh();
  ground.material = std::make_shared<Material>();
  ground.cast_shadows = false;
  Object& blob = w->scene().create("blob");
  blob.set_position({0, 0.02f, 3});
  blob.set_local_scale({1, 0.01f, 1});
  auto& dark = blob.add<MeshRenderer>();
  dark.mesh = box_mesh();
  dark.material = std::make_shared<Material>();
  dark.material->color = {0, 0, 0, 1};
  dark.material->shadow_stand_in = true;
  // Pixels a metre on the floor, 10 m below.
  const float px_per_m = w->height * 0.5f / (10 * std::tan(30 * kDegToRad));
  auto at = [&](float dx, float dy) {
    return w->pixel(static_cast<int>(w->width / 2 + dx * px_per_m),
                    static_cast<int>(w->height / 2 + dy * px_per_m));
  };
  for (int quality : {1, 0}) {
    SCOPED_TRACE(quality);
    w->gl().set_quality(quality);
    w->frame();
    w->frame();
    // Which way x and z run on screen does not matter: one side is in shadow or not.
    const int left = at(-2, 0).r, right = at(2, 0).r, up = at(0, -3).r, down = at(0, 3).r;
    if (quality == 1) {
      EXPECT_GT(std::max(left, right) - std::min(left, right), 60) << left << " " << right;
      EXPECT_LT(std::min(left, right), 100);  // the ambient light alone
      EXPECT_LE(std::abs(up - down), 6) << up << " " << down;  // no blob, and no acne
      EXPECT_GT(w->gl().last_stats().casters, 0);
      // The lit floor beside the shadow's edge is lit: no acne, no light leaking under.
      EXPECT_LE(std::abs(at(-4, 1).r - at(4, 1).r), 6);
    } else {
      EXPECT_LE(std::abs(left - right), 2) << left << " " << right;
      EXPECT_GT(std::max(up, down) - std::min(up, down), 100) << up << " " << down;
      EXPECT_EQ(w->gl().last_stats().casters, 0);
    }
  }
}

TEST_P(RenderTest, RoundMeshesShowTheirOutsideToTheSun) {
  // Culling keeps the faces that look at the camera; lit from the camera's side they show
  // the full colour, where the inside faces would be dark.
  w->gl().set_quality(0);  // no highlights
  auto& s = w->gl().settings();
  s.ambient = {0, 0, 0, 1};
  s.sun_color = {1, 1, 1, 1};
  s.sun_direction = {0, 0, 1};
  for (auto mesh : {sphere_mesh(), capsule_mesh(), cylinder_mesh(), small_cylinder_mesh()}) {
    SCOPED_TRACE(mesh->name);
    box->mesh = mesh;
    const bool cylinder = mesh == cylinder_mesh() || mesh == small_cylinder_mesh();
    box_obj->set_euler_angles({cylinder ? 90.0f : 0.0f, 0, 0});  // a cap at us
    w->frame();
    EXPECT_TRUE(looks(w->center(), (Rgba{204, 102, 51})));
  }
}

TEST_P(RenderTest, CullingByMaskLayerDistanceAndFrustum) {
  box_obj->set_layer(8);
  struct Case {
    const char* name;
    std::function<void(Camera&)> setup;
    bool drawn;
  };
  std::vector<Case> cases = {
      {"all layers", [](Camera&) {}, true},
      {"layer 8 masked out", [](Camera& c) { c.culling_mask = ~(1u << 8); }, false},
      {"another layer masked out", [](Camera& c) { c.culling_mask = ~(1u << 9); }, true},
      // The box's sphere reaches 5 - 1.73 = 3.27 m from the camera.
      {"layer distance 3", [](Camera& c) { c.layer_cull_distances[8] = 3; }, false},
      {"layer distance 4", [](Camera& c) { c.layer_cull_distances[8] = 4; }, true},
      {"another layer's distance", [](Camera& c) { c.layer_cull_distances[7] = 1; }, true},
      {"far clip short of it", [](Camera& c) { c.far_clip = 3; }, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    cam->culling_mask = 0xffffffffu;
    cam->layer_cull_distances = {};
    cam->far_clip = 1000;
    c.setup(*cam);
    w->frame();
    EXPECT_EQ(w->gl().last_stats().drawn, c.drawn ? 1 : 0);
    EXPECT_EQ(near(w->center(), kBlue), !c.drawn) << w->center();
  }
  // In the corner of a wide top-down or orthographic view: farther than the far clip in a
  // straight line, but within it along the view, so it is drawn.
  Vec3 ahead = box_obj->position();
  cam->orthographic = true;
  cam->orthographic_size = 20;
  cam->far_clip = 8;
  box_obj->set_position(ahead + cam->object().right() * 12.0f);
  w->frame();
  EXPECT_EQ(w->gl().last_stats().drawn, 1);
  cam->layer_cull_distances[8] = 8;
  w->frame();
  EXPECT_EQ(w->gl().last_stats().drawn, 1) << "layer distances are along the view too";
  cam->layer_cull_distances = {};
  cam->orthographic = false;
  cam->far_clip = 1000;
  // Behind the camera: not drawn at all.
  box_obj->set_position({0, 0, -5});
  w->frame();
  EXPECT_EQ(w->gl().last_stats().drawn, 0);
}

// Drawn single-sampled, the frame is the window's own back buffer; multisampled (a GPU at high
// quality), it is resolved into a frame of its own that is copied to the window. Both show the
// same scene and UI, and switching between them rebuilds what is drawn into.
TEST_P(RenderTest, FramesDrawnInTheWindowOrResolvedShowTheSame) {
  w->gl().multisample_in_software(true);
  Object& ui = w->scene().create("canvas");
  ui.add<Canvas>();
  auto& panel = w->scene().create("panel", &ui).add<Image>();  // a small square mid-screen
  panel.size = {40, 40};
  panel.color = {0, 1, 0, 1};
  for (int quality : {1, 0, 1}) {
    SCOPED_TRACE(quality);
    w->gl().set_quality(quality);
    w->frame(2);
    EXPECT_EQ(w->gl().multisampled(), quality == 1);
    EXPECT_TRUE(looks(w->center(), (Rgba{0, 255, 0}))) << "the UI over the scene";
    EXPECT_TRUE(looks(w->pixel(w->width / 2 + w->width / 16, w->height / 2), (Rgba{204, 102, 51})));
    EXPECT_TRUE(looks(w->pixel(w->width - 3, 3), kBlue));
  }
}

TEST_P(RenderTest, FarMeshStandsInBeyondItsDistance) {
  const auto full = drawn_triangles(box_mesh());
  const auto coarse = drawn_triangles(small_sphere_mesh());
  ASSERT_NE(full, coarse);
  box->far_mesh = small_sphere_mesh();
  // The box's sphere reaches 5 - 1.73 = 3.27 m from the camera.
  const std::pair<float, long long> cases[] = {{0, full}, {4, full}, {3, coarse}};
  for (auto [far_distance, triangles] : cases) {
    SCOPED_TRACE(far_distance);
    box->far_distance = far_distance;
    w->frame();
    EXPECT_EQ(w->gl().last_stats().drawn, 1);
    EXPECT_EQ(w->gl().last_stats().triangles, triangles);
    EXPECT_FALSE(near(w->center(), kBlue)) << "the far mesh shows where the box was";
  }
  // A small one takes its far mesh well within its distance, once it is a few pixels across:
  // 5 m off, a box's sphere has a radius of 27 pixels a metre of its size in this view.
  box->far_distance = 100;
  const std::pair<float, long long> sizes[] = {{0.25f, full}, {0.1f, coarse}};
  for (auto [size, triangles] : sizes) {
    SCOPED_TRACE(size);
    box_obj->set_local_scale({size, size, size});
    w->frame();
    EXPECT_EQ(w->gl().last_stats().triangles, triangles);
  }
  box_obj->set_local_scale({2, 2, 2});
  // One mesh near and far at once: two draws, each with its own mesh.
  Object& other = w->scene().create("far box");
  other.set_position({0, 0, 30});
  auto& r = other.add<MeshRenderer>();
  r.mesh = box->mesh;
  r.material = box->material;
  r.far_mesh = box->far_mesh;
  box->far_distance = r.far_distance = 10;
  w->frame();
  EXPECT_EQ(w->gl().last_stats().drawn, 2);
  EXPECT_EQ(w->gl().last_stats().batches, 2);
  EXPECT_EQ(w->gl().last_stats().triangles, full + coarse);
}

// A skinned mesh of two boxes, each on a bone of its own and in a colour slot of its own, 6 m
// ahead: each box goes where its bone goes, in its slot's colour, and the figure is culled by
// its bones, wherever its own object is.
TEST_P(RenderTest, ASkinnedMeshFollowsItsBonesInItsSlotsColours) {
  box_obj->set_active(false);
  auto two_boxes = [](std::uint8_t bones) {
    auto mesh = std::make_shared<MeshData>();
    const MeshData& b = *box_mesh();
    for (std::uint8_t k = 0; k < 2; ++k) {
      const auto base = static_cast<std::uint32_t>(mesh->positions.size());
      for (std::size_t i = 0; i < b.positions.size(); ++i) {
        mesh->positions.push_back(b.positions[i] + Vec3{k ? 1.0f : -1.0f, 0, 0});
        mesh->normals.push_back(b.normals[i]);
        mesh->skin.push_back({static_cast<std::uint8_t>(k * (bones - 1)), k});
      }
      for (auto i : b.indices) mesh->indices.push_back(base + i);
    }
    return mesh;
  };
  Scene& s = w->scene();
  Object& figure = s.create("figure");  // the mesh's frame, 50 m off to the side
  figure.set_position({50, 0, 0});
  Object& skeleton = s.create("skeleton");
  skeleton.set_position({0, 0, 6});
  Object& left = s.create("left", &skeleton);
  left.set_local_position({-1, 0, 0});
  Object& right = s.create("right", &skeleton);
  right.set_local_position({1, 0, 0});
  auto& r = figure.add<SkinnedMeshRenderer>();
  r.mesh = two_boxes(2);
  r.bones = {Ref<Object>(&left), Ref<Object>(&right)};
  r.rest = {{{-1, 0, 0}, {}}, {{1, 0, 0}, {}}};
  r.materials = {std::make_shared<Material>(), std::make_shared<Material>()};
  r.materials[0]->color = {1, 0, 0, 1};
  r.materials[1]->color = {0, 1, 0, 1};
  // 1 m is 26 pixels across at 6 m in this view.
  auto at = [&](float x) { return w->pixel(w->width / 2 + static_cast<int>(26 * x), w->height / 2); };
  for (int quality : {1, 0}) {
    SCOPED_TRACE(quality);
    w->gl().set_quality(quality);
    right.set_local_position({1, 0, 0});
    r.materials[1]->color = {0, 1, 0, 1};
    w->frame();
    EXPECT_EQ(w->gl().last_stats().drawn, 1);
    EXPECT_TRUE(looks(at(-1), (Rgba{255, 0, 0})));
    EXPECT_TRUE(looks(at(1), (Rgba{0, 255, 0})));
    EXPECT_TRUE(looks(at(0), kBlue)) << "a gap between the boxes";
    // The right bone moves in and turns; its slot's colour changes.
    right.set_local_position({0, 0.2f, 0});
    right.set_local_euler_angles({0, 45, 0});
    r.materials[1]->color = {1, 1, 0, 1};
    w->frame();
    EXPECT_TRUE(looks(at(0), (Rgba{255, 255, 0})));
    EXPECT_TRUE(looks(at(1.6f), kBlue));
    EXPECT_TRUE(looks(at(-1), (Rgba{255, 0, 0}))) << "the other bone's box stays";
  }
  // Culled by the bones: out of view with them, whatever the figure's own object does.
  skeleton.set_position({0, 0, -20});
  figure.set_position({0, 0, 6});
  w->frame();
  EXPECT_EQ(w->gl().last_stats().drawn, 0);
  // Back in view while its object is far off: found again within eight frames, as a tree of
  // mesh renderers is, by measuring its bones anew.
  skeleton.set_position({0, 0, 6});
  figure.set_position({50, 0, 0});
  int frames = 0;
  do w->frame();
  while (w->gl().last_stats().drawn == 0 && ++frames < 8);
  EXPECT_EQ(w->gl().last_stats().drawn, 1);
  // A mesh that names a bone the figure lacks is not drawn: its vertices would read past its
  // row, into another figure's bones.
  r.mesh = two_boxes(3);
  w->frame();
  EXPECT_EQ(w->gl().last_stats().drawn, 0);
  EXPECT_TRUE(looks(at(-1), kBlue));
  r.mesh = two_boxes(2);
  // Two figures of one mesh are one instanced call; beyond its far distance a figure draws its
  // far mesh (here the same boxes, each a sphere).
  Object& other = s.create("other");
  auto& r2 = other.add<SkinnedMeshRenderer>();
  r2.mesh = r.mesh;
  r2.rest = r.rest;
  r2.materials = r.materials;
  Object& skeleton2 = s.instantiate(skeleton, Vec3{0, 0, 12}, Quat{});
  r2.bones = {Ref<Object>(skeleton2.children()[0]), Ref<Object>(skeleton2.children()[1])};
  w->frame();
  EXPECT_EQ(w->gl().last_stats().drawn, 2);
  EXPECT_EQ(w->gl().last_stats().batches, 1);
  auto spheres = std::make_shared<MeshData>(*small_sphere_mesh());
  spheres->skin.assign(spheres->positions.size(), SkinVertex{0, 0});
  r2.far_mesh = spheres;
  r2.far_distance = 8;
  w->frame();
  EXPECT_EQ(w->gl().last_stats().batches, 2);
  EXPECT_EQ(w->gl().last_stats().triangles,
            2 * drawn_triangles(box_mesh()) + drawn_triangles(spheres));
}

// The renderer keeps each mesh renderer's buffers and placement between frames: a new mesh, a
// mesh made again (perhaps where the last one was) and a move show at the next frame.
TEST_P(RenderTest, ANewMeshOrMoveShowsAtTheNextFrame) {
  auto triangles = [&] { return w->gl().last_stats().triangles; };
  w->frame();
  EXPECT_EQ(triangles(), drawn_triangles(box_mesh()));
  box->mesh = sphere_mesh();
  w->frame();
  EXPECT_EQ(triangles(), drawn_triangles(sphere_mesh()));
  for (std::size_t quads = 1; quads <= 3; ++quads) {
    auto made = std::make_shared<MeshData>(*box_mesh());
    made->indices.resize(quads * 6);
    box->mesh = nullptr;  // the mesh before may go now and the new one take its place
    box->mesh = made;
    w->frame();
    EXPECT_EQ(triangles(), static_cast<long long>(quads * 2));
  }
  box->mesh = box_mesh();
  w->frame();
  EXPECT_FALSE(near(w->center(), kBlue));
  box_obj->set_position({0, 0, -5});  // behind the camera
  w->frame();
  EXPECT_EQ(w->gl().last_stats().drawn, 0);
  EXPECT_TRUE(near(w->center(), kBlue));
}

// A renderer that stood still waits in its cell, looked at only when a view reaches the cell,
// and one that moves out of every view is passed over: what is done to either, or to the
// camera, still shows at the next frame.
TEST_P(RenderTest, WhatStoodStillShowsEveryChangeAtTheNextFrame) {
  const auto still = static_cast<int>(GlRenderer::kStillFrames) + 2;
  auto drawn = [&] { return w->gl().last_stats().drawn; };
  w->frame(still);
  ASSERT_EQ(w->gl().waiting(), 1u);
  EXPECT_EQ(drawn(), 1);
  for (float heading : {180.0f, 0.0f}) {  // its cell out of view and back
    cam_obj->set_euler_angles({0, heading, 0});
    w->frame();
    EXPECT_EQ(drawn(), heading == 0 ? 1 : 0);
  }
  box_obj->set_position({0, 0, -5});  // behind the camera: it moves again, and is out of view
  w->frame();
  EXPECT_EQ(drawn(), 0);
  EXPECT_TRUE(near(w->center(), kBlue));
  w->frame(still);
  cam_obj->set_euler_angles({0, 180, 0});
  w->frame();
  EXPECT_EQ(drawn(), 1);
  EXPECT_FALSE(near(w->center(), kBlue));
  w->frame(still);
  EXPECT_EQ(w->gl().waiting(), 1u);
  box->mesh = sphere_mesh();
  w->frame();
  EXPECT_EQ(w->gl().last_stats().triangles, drawn_triangles(sphere_mesh()));
  box_obj->set_active(false);
  w->frame();
  EXPECT_EQ(drawn(), 0);
  box_obj->set_active(true);
  w->frame(still);
  cam->culling_mask = ~(1u << 3);
  box_obj->set_layer(3);
  w->frame();
  EXPECT_EQ(drawn(), 0);
  cam->culling_mask = ~0u;
  w->frame(still);
  ASSERT_EQ(w->gl().waiting(), 1u);
  auto& second = box_obj->add<MeshRenderer>();  // a second renderer on the object, then one less
  second.mesh = box_mesh();
  second.material = box->material;
  w->frame(still);
  EXPECT_EQ(w->gl().waiting(), 2u);
  EXPECT_EQ(drawn(), 2);
  w->scene().destroy(*box);
  w->frame();
  EXPECT_EQ(drawn(), 1);
  EXPECT_EQ(w->gl().waiting(), 1u);
  w->scene().destroy(*box_obj);
  w->frame();
  EXPECT_EQ(drawn(), 0);
  EXPECT_EQ(w->gl().waiting(), 0u);
}

// Renderers that move are passed over tree by tree when no view sees their top's sphere: one
// switched on, one handed to another tree and, within a measuring round, one that wandered off
// while no view saw its tree are drawn where they are.
TEST_P(RenderTest, TreesOutOfViewArePassedOverButWhatLeavesThemShows) {
  box_obj->set_active(false);
  Object& walker = w->scene().create("walker");
  Object& walker_part = w->scene().create("part", &walker);
  Object& hidden = w->scene().create("hidden", &walker);
  Object& other = w->scene().create("other");
  for (Object* o : {&walker_part, &hidden}) {
    auto& r = o->add<MeshRenderer>();
    r.mesh = box_mesh();
    r.material = box->material;
  }
  hidden.set_active(false);
  // The walker and the other tree keep moving, a little behind the camera.
  float step = 0;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      step += 0.001f;
      walker.set_position({step, 0, -6});
      other.set_position({step, 0, -8});
      w->frame();
    }
  };
  auto drawn = [&] { return w->gl().last_stats().drawn; };
  frames(3);
  EXPECT_EQ(drawn(), 0);
  // Switched on in front of the camera: its tree is measured again at once.
  hidden.set_active(true);
  hidden.set_local_position({0, 0, 11});
  frames(1);
  EXPECT_EQ(drawn(), 1);
  hidden.set_active(false);
  frames(3);
  EXPECT_EQ(drawn(), 0);
  w->scene().destroy(hidden);  // all of the walker is drawn when measured from now on
  frames(1);
  EXPECT_EQ(drawn(), 0);
  walker_part.set_local_position({0, 0, 11});  // wandered off into view
  int late = 0;
  while (drawn() == 0 && late <= static_cast<int>(GlRenderer::kRemeasureEvery)) {
    frames(1);
    ++late;
  }
  EXPECT_EQ(drawn(), 1);
  EXPECT_LE(late, static_cast<int>(GlRenderer::kRemeasureEvery));
  // Handed to another tree, in view, at each point of the measuring round.
  for (int phase = 0; phase < static_cast<int>(GlRenderer::kRemeasureEvery); ++phase) {
    SCOPED_TRACE(phase);
    walker_part.set_parent(&walker, false);
    walker_part.set_local_position({0, 0, 0});
    frames(3 + phase);
    EXPECT_EQ(drawn(), 0);
    walker_part.set_parent(&other, false);
    walker_part.set_local_position({0, 0, 13});
    frames(1);
    EXPECT_EQ(drawn(), 1);
  }
  // A top with nothing drawn of its own goes with its tree, and new trees take its place.
  w->scene().destroy(other);
  w->frame(2);
  EXPECT_EQ(drawn(), 0);
  for (int i = 0; i < 50; ++i) {
    Object& fresh = w->scene().create("fresh");
    Object& part = w->scene().create("fresh_part", &fresh);
    auto& r = part.add<MeshRenderer>();
    r.mesh = box_mesh();
    r.material = box->material;
    fresh.set_position({0, 0, i % 2 ? 5.0f : -5.0f});
    w->frame();
    EXPECT_EQ(drawn(), i % 2);
    w->scene().destroy(fresh);
  }
}

// The low level draws the distance's detail nearer: layer cull distances and far meshes'
// distances at 0.6 of what the scene gives, the high level at what it gives.
TEST_P(RenderTest, LowQualityShortensLayerAndFarMeshDistances) {
  const auto full = drawn_triangles(box_mesh());
  box->far_mesh = small_sphere_mesh();
  const auto coarse = drawn_triangles(small_sphere_mesh());
  // The box's sphere reaches 3.27 m from the camera: within 5 m, beyond 0.6 * 5 = 3 m.
  struct Case {
    int quality;
    float layer_distance, far_distance;
    int drawn;
    long long triangles;
  };
  const Case cases[] = {{1, 5, 0, 1, full}, {0, 5, 0, 0, 0},      {0, 6, 0, 1, full},
                        {1, 0, 5, 1, full}, {0, 0, 5, 1, coarse}, {0, 0, 6, 1, full}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", layer " << c.layer_distance
                                    << ", far " << c.far_distance);
    w->gl().set_quality(c.quality);
    cam->layer_cull_distances = {};
    cam->layer_cull_distances[box_obj->layer()] = c.layer_distance;
    box->far_distance = c.far_distance;
    w->frame();
    EXPECT_EQ(w->gl().last_stats().drawn, c.drawn);
    EXPECT_EQ(w->gl().last_stats().triangles, c.triangles);
  }
}

// A row of windows is one quad: the middle of each cell is glass, a shade of the row's colour
// or, lit, its lit colour, in a frame; between the cells what lies behind shows.
TEST_P(RenderTest, WindowRowDrawsGlassInItsCellsAndLetsTheGapsThrough) {
  box_obj->set_active(false);
  auto row = std::make_shared<MeshData>();
  row->name = "row";
  // Three cells of a metre across at 4 m, facing the camera; lit windows come out green.
  for (Vec3 p :
       {Vec3{-1.5f, -0.5f, 4}, Vec3{1.5f, -0.5f, 4}, Vec3{1.5f, 0.5f, 4}, Vec3{-1.5f, 0.5f, 4}}) {
    row->positions.push_back(p);
    row->normals.push_back({0, 0, -1});
    row->colors.push_back({0.4f, 0.4f, 0.4f, 1});
    row->windows.push_back({p.x < 0 ? 0.0f : 3.0f, {0, 2.5f, 0}});
  }
  row->indices = {0, 1, 2, 0, 2, 3};
  Object& o = w->scene().create("row");
  auto& r = o.add<MeshRenderer>();
  r.mesh = row;
  r.material = std::make_shared<Material>();
  const float px_per_m = static_cast<float>(w->height) / (2 * 4 * std::tan(30 * 3.14159265f / 180));
  auto at = [&](float x) {
    return w->pixel(static_cast<int>(w->width / 2 + x * px_per_m), w->height / 2);
  };
  for (int quality : {1, 0}) {
    SCOPED_TRACE(quality);
    w->gl().set_quality(quality);
    w->frame();
    // A little off each cell's middle, where high quality draws the glass's bar.
    for (float x : {-1.0f, 0.0f, 1.0f}) {
      SCOPED_TRACE(x);
      const Rgba c = at(x + 0.1f);
      const bool lit = near(c, Rgba{0, 255, 0}, 3);
      const bool shaded = c.r >= 84 && c.r <= 120 && c.g == c.r && c.b == c.r;
      EXPECT_TRUE(lit || shaded) << c;
    }
    for (float x : {-0.5f, 0.5f}) EXPECT_TRUE(looks(at(x), kBlue)) << x;
    EXPECT_TRUE(looks(at(-2.0f), kBlue));  // beyond the row
  }
}

TEST_P(RenderTest, CamerasDrawInDepthOrderInTheirViewports) {
  auto& left = w->scene().create("left").add<Camera>();
  left.viewport = {0, 0, 0.5f, 1};
  left.background = {1, 0, 0, 1};
  left.depth = 2;
  cam->depth = 1;  // the full-screen camera first, then the left half over it
  w->frame();
  EXPECT_EQ(w->gl().last_stats().cameras, 2);
  EXPECT_TRUE(looks(w->pixel(20, 90), (Rgba{255, 0, 0})));
  EXPECT_TRUE(looks(w->pixel(300, 90), kBlue));
  // The left camera draws the box too, in the middle of its own half.
  EXPECT_TRUE(looks(w->pixel(80, 90), (Rgba{204, 102, 51})));

  left.depth = 0;  // now the full screen one comes last and covers it
  w->frame();
  EXPECT_TRUE(looks(w->pixel(20, 90), kBlue));

  cam->set_enabled(false);
  left.set_enabled(false);
  w->frame();
  EXPECT_TRUE(looks(w->pixel(20, 90), (Rgba{0, 0, 0})));  // no camera: black
}

// Every camera's meshes and particles go to the GPU together: each view must find its own.
TEST_P(RenderTest, EachCameraDrawsItsOwnMeshesAndParticles) {
  auto& left = w->scene().create("left").add<Camera>();
  left.viewport = {0, 0, 0.5f, 1};
  left.depth = 2;
  left.culling_mask = 1u << 9;
  cam->culling_mask = ~(1u << 9);
  Object& green_obj = w->scene().create("green box");
  green_obj.set_layer(9);
  green_obj.set_position({0, 0, 5});
  green_obj.set_local_scale({2, 2, 2});
  auto& green = green_obj.add<MeshRenderer>();
  green.mesh = box_mesh();
  green.material = std::make_shared<Material>();
  green.material->color = {0.2f, 0.8f, 0.2f, 1};
  // Sparks that stand still where they start, one effect for each view.
  auto sparks = [&](const char* name, Vec3 at, int layer, Color c) {
    Object& o = w->scene().create(name);
    o.set_layer(layer);
    o.set_position(at);
    auto& fx = o.add<ParticleSystem>();
    fx.kind = ParticleSystem::Kind::sparks;
    fx.color = c;
    fx.speed = 0;
    fx.rate = 50;
    fx.lifetime = 10;
  };
  sparks("red sparks", {0.3f, 0, 2}, 0, {1, 0, 0, 1});
  sparks("yellow sparks", {0, 0, 2}, 9, {1, 1, 0, 1});
  w->frame(10);
  EXPECT_EQ(w->gl().last_stats().cameras, 2);
  EXPECT_EQ(w->gl().last_stats().drawn, 2);
  EXPECT_TRUE(looks(w->pixel(105, 90), (Rgba{51, 204, 51}))) << w->pixel(105, 90);
  EXPECT_TRUE(looks(w->pixel(80, 90), (Rgba{255, 255, 0}))) << w->pixel(80, 90);
  EXPECT_TRUE(looks(w->pixel(195, 90), (Rgba{204, 102, 51}))) << w->pixel(195, 90);
  EXPECT_TRUE(looks(w->pixel(183, 90), (Rgba{255, 0, 0}))) << w->pixel(183, 90);
}

TEST_P(RenderTest, PointLightsInViewNearestFirstUpToTheQualitysCount) {
  auto& s = w->gl().settings();
  s.ambient = {0, 0, 0, 1};
  box->material->color = {1, 1, 1, 1};
  auto light = [&](const char* name, Vec3 at, Color c, float range) -> Light& {
    Object& o = w->scene().create(name);
    o.set_position(at);
    auto& l = o.add<Light>();
    l.color = c;
    l.range = range;
    return l;
  };
  // Before the box's face (at z = 4), nearest first: red, green, blue. Nearer still, behind the
  // camera, a light whose reach stops short of the view: it lights nothing there, so it must
  // not take a place from the others.
  Light& red = light("red", {0, 0.3f, 2}, {1, 0, 0, 1}, 10);
  Light& green = light("green", {0, -0.3f, 2.5f}, {0, 1, 0, 1}, 10);
  Light& blue = light("blue", {0, 0, 3}, {0, 0, 1, 1}, 10);
  light("behind", {0, 0, -1.5f}, {1, 1, 1, 1}, 1);
  // In view, but its reach ends short of the box: the box is drawn without it.
  Light& yellow = light("yellow", {0, 3, 5}, {1, 1, 0, 1}, 1);
  struct Case {
    int quality;
    bool lit;
    int lights;
    bool red, green, blue;
  };
  const Case cases[] = {
      {0, true, 2, true, true, false},  // low: the two nearest in view
      {1, true, 3, true, true, true},   // high: up to four, and three reach the box
      {0, false, 0, false, false, false},
      {1, false, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "quality " << c.quality << (c.lit ? " lit" : " dark"));
    for (Light* l : {&red, &green, &blue, &yellow}) l->set_enabled(c.lit);
    w->gl().set_quality(c.quality);
    w->frame();
    EXPECT_EQ(w->gl().last_program().level, c.quality);
    EXPECT_EQ(w->gl().last_program().lights, c.lights);
    const Rgba got = w->center();
    EXPECT_EQ(got.r > 40, c.red) << got;
    EXPECT_EQ(got.g > 40, c.green) << got;
    EXPECT_EQ(got.b > 40, c.blue) << got;
  }
}

TEST_P(RenderTest, ParticlesFollowPlayStopAndQuality) {
  auto& fx_obj = w->scene().create("smoke");
  fx_obj.set_position({0, 0, 3});
  auto& fx = fx_obj.add<ParticleSystem>();
  fx.rate = 100;
  fx.lifetime = 0.5f;
  fx.speed = 0.5f;
  fx.play_on_awake = true;
  w->frame();  // plays on awake at the first frame
  EXPECT_TRUE(fx.is_playing());
  w->frame(30);
  int high = w->gl().last_stats().particles;
  EXPECT_GT(high, 20);

  w->gl().set_quality(0);
  w->frame(40);
  int low = w->gl().last_stats().particles;
  EXPECT_GT(low, 0);
  EXPECT_LT(low, high / 2);

  fx.stop();
  w->frame(40);  // the last ones live out their lifetime
  EXPECT_EQ(w->gl().last_stats().particles, 0);

  fx.play();
  w->frame(10);
  EXPECT_GT(w->gl().last_stats().particles, 0);
  fx_obj.set_active(false);  // a hidden effect takes its particles with it
  w->frame();
  EXPECT_EQ(w->gl().last_stats().particles, 0);
}

TEST_P(RenderTest, ScreenshotIsThePngOfTheLastFrame) {
  auto path = std::filesystem::temp_directory_path() /
              ("dv_shot_" + std::to_string(::getpid()) + (GetParam() ? "_es.png" : "_gl.png"));
  EXPECT_FALSE(w->gl().screenshot(path.string()));  // nothing drawn yet
  w->frame();
  ASSERT_TRUE(w->gl().screenshot(path.string()));
  int iw = 0, ih = 0, n = 0;
  unsigned char* img = stbi_load(path.string().c_str(), &iw, &ih, &n, 4);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(iw, 320);
  EXPECT_EQ(ih, 180);
  auto at = [&](int x, int y) {
    unsigned char* p = img + (y * iw + x) * 4;
    return Rgba{p[0], p[1], p[2], p[3]};
  };
  EXPECT_TRUE(looks(at(160, 90), (Rgba{204, 102, 51})));
  EXPECT_TRUE(looks(at(2, 2), kBlue));
  EXPECT_EQ(at(2, 2).a, 255);
  stbi_image_free(img);
  std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Contexts, RenderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "gles30" : "gl33"; });

TEST(ViewRulesTest, SoftwareRasterizersAreKnownByName) {
  const std::pair<const char*, bool> cases[] = {
      {"llvmpipe (LLVM 15.0.7, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer (swrast)", true},
      {"Google SwiftShader", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"Mali-G78", false},
      {"", false},
  };
  for (auto [name, software] : cases) EXPECT_EQ(software_rasterizer(name), software) << name;
}

TEST(MeshCacheTest, TrianglesAreTurnedToAgreeWithTheirNormals) {
  MeshData m;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1e-7f, 0, 0}, {0, 1e-9f, 0}, {2, 0, 0}};
  m.normals.assign(m.positions.size(), {0, 0, 1});
  // The second wound the other way, the third broken; then a pole's triangle with two points
  // a rounding error apart, one point thrice, three points in a line, and a nanometre sliver.
  m.indices = {0, 1, 2, 0, 2, 1, 0, 1, 7, 0, 3, 2, 2, 2, 2, 0, 1, 5, 0, 5, 4};
  auto out = oriented_indices(m);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 1, 2, 0, 1, 2}));
  m.positions[4] = {0, 1e-4f, 0};  // 0.1 mm across 2 m still shows from near enough
  EXPECT_EQ(oriented_indices(m).size(), 9u);
}

}  // namespace
}  // namespace dv::test
