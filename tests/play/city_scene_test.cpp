#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

#include "game/play/game_control.h"
#include "game/play/game_controller.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "scenes/city/city_parts.h"
#include "scenes/scenes.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

// The real city, built once for the whole suite from the project's config.
class CityScene : public ::testing::Test {
 protected:
  // The config must exist before the build, whose lambda reads it through the static pointer.
  static void SetUpTestSuite() {
    config_ = new Config(Config::load(Config::default_dir()));
    world_ = new World;
    world_->h.build([](Scene& s) { build_city(s, *config_); }, kCityScene);
  }
  // Reverse order of the set-up, so the config outlives the harness built from it.
  static void TearDownTestSuite() {
    delete world_;
    delete config_;
  }
  // Holds the harness by value, so deleting the World destroys the harness with it.
  struct World {
    Harness h;
  };
  static Scene& scene() { return world_->h.scene(); }
  static inline Config* config_ = nullptr;
  static inline World* world_ = nullptr;
};

// A lookup by name yields one object, so a second one of the same name would make the result
// depend on scene order. A count of zero, after a rename for instance, fails as well.
TEST_F(CityScene, NamesTheBehavioursAndTheAutomationRelyOnAreUnique) {
  for (const char* name :
       {"Garage_controller", "Main Camera", "carpoint_player_spawn", "main_game_car",
        "main_character_man", "main_character_woman", "minimap_car_icon", "minimap_car_backflash",
        "button_find_teleport_car", "getInVehicle", "getOutVehicle", "button_open_carElements",
        "openbut_text", "button_incar_text", "car_baggage", "car_bonnet", "car_FR_door",
        "car_BR_door", "car_BL_door", "open_baggage_trigger", "open_bonnet_trigger",
        "open_FR_door_trigger", "open_BR_door_trigger", "open_BL_door_trigger", "handle_trigger",
        "Game_controller", "GameControl", "InCarPanel", "VehicleManager"})
    EXPECT_EQ(scene().count_named(name), 1) << name;
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(world_->h.errors().empty()) << world_->h.errors().front();
}

TEST_F(CityScene, EveryFieldTheControllersReadIsWired) {
  auto* play = scene().find_component<Game_controller>();
  auto* control = scene().find_component<GameControl>();
  ASSERT_TRUE(play && control);
  EXPECT_TRUE(play->main_camera && play->main_game_car && play->main_game_player &&
              play->main_character_man && play->main_character_woman && play->minimap_car_icon &&
              play->minimap_car_backflash && play->button_find_teleport_car && play->horn &&
              play->horn_2);
  EXPECT_EQ(play->point_player_spawn_near_car.get(), scene().find("carpoint_player_spawn"));
  EXPECT_TRUE(control->garage_controller && control->main_game_car && control->main_game_camera &&
              control->getInVehicle && control->button_open_carElements && control->openbut_text &&
              control->button_incar_text && control->openDoor && control->closeDoor);
  EXPECT_EQ(control->garage_controller->name(), "Garage_controller");
  EXPECT_EQ(control->controlMode, ControlMode::touch);
  // Compares addresses: the runtime must hold the very link object GameControl hands out, not an
  // equal one.
  EXPECT_EQ(scene().runtime().car_entry_link(), &GameControl::car_entry_link());
  // Each entry carries a tag and two member pointers, so control->*p.volume reads the controller
  // field that this entry names. A part added to the table is checked here without further code.
  for (auto& p : GameControl::kParts) {
    SCOPED_TRACE(p.tag);
    Object* volume = (control->*p.volume).get();
    Object* part = (control->*p.object).get();
    ASSERT_TRUE(volume && part);
    EXPECT_EQ(volume->tag(), p.tag);
    EXPECT_TRUE(volume->is_descendant_of(*play->main_game_car));
    ASSERT_NE(volume->get<BoxCollider>(), nullptr);
    EXPECT_TRUE(volume->get<BoxCollider>()->is_trigger());
    // Compares the angle between the rotations because different Euler triples can describe the
    // same pose. The small tolerance absorbs rounding.
    EXPECT_LT(angle(part->local_rotation(), Quat::euler(GameControl::kClosedPose)), 0.01f);
  }
  EXPECT_EQ(scene().find("handle_trigger")->tag(), "HandleTrigger");
}

// Beyond its distance a block draws its far mesh, culled by the full mesh's bounds: it must be
// lighter and lie within them, or it would pop in and out at the screen's edges. So do its
// street trees' crowns. An open square's bulk is its kerbs alone, four boxes, with no far mesh.
TEST_F(CityScene, BlocksFarMeshesAreLighterAndInsideTheirBlocks) {
  int blocks = 0, crowns = 0;
  auto ends = [](const std::string& n, const std::string& end) {
    return n.size() >= end.size() && n.substr(n.size() - end.size()) == end;
  };
  for (Object* o : scene().objects()) {
    const std::string& n = o->name();
    const bool crown = ends(n, "_tree_leaves");
    if (n.rfind("block_", 0) != 0 || !(ends(n, "_scenery") || crown)) continue;
    SCOPED_TRACE(n);
    auto* r = o->get<MeshRenderer>();
    ASSERT_TRUE(r && r->mesh);
    if (!crown && r->mesh->indices.size() <= 4 * 36) {
      EXPECT_FALSE(r->far_mesh);
      continue;
    }
    ASSERT_TRUE(r->far_mesh);
    EXPECT_GT(r->far_distance, 0);
    EXPECT_LT(r->far_mesh->indices.size(), r->mesh->indices.size());
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (Vec3 p : r->mesh->positions) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    for (Vec3 p : r->far_mesh->positions) {
      EXPECT_TRUE(p.x >= lo.x - 0.01f && p.y >= lo.y - 0.01f && p.z >= lo.z - 0.01f &&
                  p.x <= hi.x + 0.01f && p.y <= hi.y + 0.01f && p.z <= hi.z + 0.01f)
          << p.x << " " << p.y << " " << p.z;
    }
    ++(crown ? crowns : blocks);
  }
  EXPECT_GT(blocks, 20);
  EXPECT_GT(crowns, 20);
}

// The figures, coins, cars and wheels draw coarser meshes far off too, culled by the near mesh's
// sphere: every far mesh in the city must be lighter and lie within that sphere.
TEST_F(CityScene, EveryFarMeshIsLighterAndInsideItsMeshesSphere) {
  std::set<std::string> kinds;
  for (Object* o : scene().objects()) {
    auto* r = o->get<MeshRenderer>();
    if (!r || !r->mesh || !r->far_mesh) continue;
    SCOPED_TRACE(o->name());
    EXPECT_GT(r->far_distance, 0);
    EXPECT_LT(r->far_mesh->indices.size(), r->mesh->indices.size());
    Vec3 lo = r->mesh->positions[0], hi = lo;
    for (Vec3 p : r->mesh->positions) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const Vec3 c = (lo + hi) * 0.5f;
    float radius = 0;
    for (Vec3 p : r->mesh->positions) radius = std::max(radius, distance(p, c));
    for (Vec3 p : r->far_mesh->positions) EXPECT_LE(distance(p, c), radius * 1.0001f + 1e-4f);
    kinds.insert(r->mesh->name);
  }
  // The figures' far meshes, likewise, within the sphere of their near mesh at rest.
  int figures = 0;
  for (Object* o : scene().objects()) {
    auto* r = o->get<SkinnedMeshRenderer>();
    if (!r) continue;
    SCOPED_TRACE(o->name());
    ASSERT_TRUE(r->mesh && r->far_mesh);
    EXPECT_GT(r->far_distance, 0);
    EXPECT_LT(r->far_mesh->indices.size(), r->mesh->indices.size());
    Vec3 lo = r->mesh->positions[0], hi = lo;
    for (Vec3 p : r->mesh->positions) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const Vec3 c = (lo + hi) * 0.5f;
    float radius = 0;
    for (Vec3 p : r->mesh->positions) radius = std::max(radius, distance(p, c));
    for (const auto* far : {r->far_mesh.get(), r->distant_mesh.get()}) {
      ASSERT_TRUE(far);
      for (Vec3 p : far->positions) EXPECT_LE(distance(p, c), radius * 1.0001f + 1e-4f);
    }
    EXPECT_LT(r->distant_mesh->indices.size(), r->far_mesh->indices.size());
    ++figures;
  }
  EXPECT_GT(figures, 8) << "the two characters and a template of each look";
  for (const char* k : {"coin", "car_wheel1_tyre"}) EXPECT_TRUE(kinds.count(k)) << k;
}

TEST_F(CityScene, CarModelKeepsItsContract) {
  Object* car = scene().find("main_game_car");
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->tag(), "Vehicle");
  Object* body = car->child("main_game_car_body");
  ASSERT_NE(body, nullptr);
  // Taken as a pointer, since the parts must share one material object; separate materials of
  // equal colour would drift apart at the first repaint.
  auto* paint = scene().find("car_bonnet_panel")->get<MeshRenderer>()->material.get();
  // One paint for the shell and every opening part, so a colour change reaches them all.
  for (const char* n : {"main_game_car_roof", "car_baggage_panel", "car_FR_door_panel",
                        "car_BL_door_panel"})
    EXPECT_EQ(scene().find(n)->get<MeshRenderer>()->material.get(), paint) << n;
  EXPECT_TRUE(scene().find("main_game_car_front_glass")->get<MeshRenderer>()->material->transparent);
  // Each of the five wheel sets needs its own group with exactly four direct children.
  for (int set = 1; set <= 5; ++set) {
    Object* group = scene().find("main_game_car_wheels" + std::to_string(set));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->children().size(), 4u);
  }
  // The spoilers are in the scene from the start but inactive.
  for (int i = 1; i <= 3; ++i)
    EXPECT_FALSE(scene().find("main_game_car_spoiler" + std::to_string(i))->active_self());
}

// The opening parts are modelled in the car's space and hung on pivots at their hinges: closed,
// each panel lies exactly where it was modelled, and opened it swings about its hinge.
TEST_F(CityScene, OpeningPanelsLieWhereModelledAndSwingAboutTheirHinges) {
  Object* body = scene().find("main_game_car_body");
  ASSERT_NE(body, nullptr);
  for (const char* part : {"car_bonnet", "car_baggage", "car_FR_door", "car_BR_door", "car_BL_door"}) {
    SCOPED_TRACE(part);
    Object* pivot = scene().find(part);
    Object* panel = scene().find(std::string(part) + "_panel");
    ASSERT_TRUE(pivot && panel);
    const auto& mesh = *panel->get<MeshRenderer>()->mesh;
    float moved = 0;
    const Quat closed = pivot->local_rotation();
    for (Vec3 p : mesh.positions) {
      const Vec3 modelled = body->transform_point(p);
      EXPECT_LT(distance(panel->transform_point(p), modelled), 1e-3f);
    }
    pivot->set_local_rotation(closed * Quat::euler(0, 0, 30));
    for (Vec3 p : mesh.positions) moved = std::max(moved, distance(panel->transform_point(p), body->transform_point(p)));
    // The hinge stays put; the far edge moves by a good part of the panel's length.
    EXPECT_LT(distance(panel->transform_point(body->inverse_transform_point(pivot->position())),
                       pivot->position()), 1e-3f);
    EXPECT_GT(moved, 0.2f);
    pivot->set_local_rotation(closed);
  }
}

// While driving, every control on screen can be seen and pressed: none lies under another, and
// the walking stick and jump, which stay on the canvas, are covered by the in-car panel drawn
// over them, so nothing shows through between the steering buttons.
TEST_F(CityScene, DrivingControlsStayClearOfEachOtherAndCoverTheWalkingOnes) {
  struct Rect {
    float x0, y0, x1, y1;
    // Strict comparison lets neighbours touch: spans 0 to 10 and 10 to 20 do not overlap. The
    // containment below accepts equal edges, so a cover of exactly the same size is enough.
    bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool contains(const Rect& o) const {
      return x0 <= o.x0 && o.x1 <= x1 && y0 <= o.y0 && o.y1 <= y1;
    }
  };
  // Uses the first widget among the components. Position and scale are the final ones on screen: a
  // width of 100 at scale 2, centred on 300, spans 200 to 400.
  auto rect = [](const Object& o) {
    for (auto& c : o.components())
      if (auto* w = dynamic_cast<const Widget*>(c.get())) {
        const Vec2 at = w->screen_center(), k = w->screen_scale();
        const float hw = w->size.x * k.x / 2, hh = w->size.y * k.y / 2;
        return Rect{at.x - hw, at.y - hh, at.x + hw, at.y + hh};
      }
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and an empty rectangle returned.
    ADD_FAILURE() << o.name() << " has no widget";
    return Rect{};
  };
  auto find = [](const char* name) -> Object& {
    Object* o = scene().find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  };
  const char* while_driving[] = {
      "button_accel_forward", "button_accel_back", "button_steer_left", "button_steer_right",
      "button_hand_brake",    "button_shift",      "button_camera_switch", "getOutVehicle",
      "button_horn",          "button_find_teleport_car", "button_garage_enter"};
  // Starting j after i tests each pair once and no control against itself: 11 controls give 55
  // pairs.
  for (std::size_t i = 0; i < std::size(while_driving); ++i)
    for (std::size_t j = i + 1; j < std::size(while_driving); ++j)
      EXPECT_FALSE(rect(find(while_driving[i])).overlaps(rect(find(while_driving[j]))))
          << while_driving[i] << " and " << while_driving[j];

  Object& panel = find("in_car_controls");
  const auto& screen = panel.parent()->children();
  // Place among the siblings on the canvas. It means something only for objects with the panel's
  // parent, which is why the loop asserts that parent before comparing.
  auto order = [&](const Object& o) {
    return std::find(screen.begin(), screen.end(), &o) - screen.begin();
  };
  for (const char* on_foot : {"joystick", "button_jump"}) {
    SCOPED_TRACE(on_foot);
    Object& o = find(on_foot);
    ASSERT_EQ(o.parent(), panel.parent());
    EXPECT_LT(order(o), order(panel));  // drawn, and hit, below the panel
    bool covered = false;
    // One child of the panel must cover the whole control; two that cover half each do not count.
    for (Object* w : panel.children()) covered = covered || rect(*w).contains(rect(o));
    EXPECT_TRUE(covered);
  }
}

// The minimap follows the player, so what it must reach is the corners of its own view: the
// car's icon and the map's roads there are within the far clip (the renderer culls by straight
// distance from the camera), however the map is turned.
TEST_F(CityScene, MinimapCameraReachesTheCornersOfItsView) {
  Object* cam = scene().find("minimap_camera");
  ASSERT_NE(cam, nullptr);
  const Camera* camera = cam->get<Camera>();
  ASSERT_NE(camera, nullptr);
  Object* icon = scene().find("minimap_car_icon");
  ASSERT_TRUE(icon && camera->culling_mask & (1u << icon->layer()));
  const Viewport vp = camera->viewport;
  const float half_h = camera->orthographic_size;
  const float half_w = half_h * (vp.w * kUiWidth) / (vp.h * kUiHeight);
  const float map_y = scene().find("minimap_ground")->position().y;
  const float corner = std::hypot(half_w, half_h);
  for (float y : {Game_controller::kMinimapIconHeight, map_y}) {
    const float depth = cam->position().y - y;
    EXPECT_GT(depth, camera->near_clip);
    EXPECT_LT(std::hypot(corner, depth), camera->far_clip) << y;
  }
}

// Teleport points lie so that almost anywhere one can walk, the find-car button has a point
// strictly between 10 and 40 metres away.
TEST_F(CityScene, MostWalkablePlacesHaveATeleportPointInReach) {
  auto* play = scene().find_component<Game_controller>();
  std::vector<Vec3> points;
  for (auto& p : play->teleport_points) points.push_back(p->position());
  ASSERT_GT(points.size(), 100u);
  struct Box {
    float x0, z0, x1, z1;
  };
  std::vector<Box> buildings;
  for (Object* o : scene().objects()) {
    const std::string& n = o->name();
    // The window objects share the building_ prefix and are left out, as are buildings without a
    // box collider, which do not block walking.
    if (n.rfind("building_", 0) == 0 && n.find("_windows") == std::string::npos &&
        o->get<BoxCollider>()) {
      // Position is read as the centre and scale as the full size, so a centre of 100 with a size
      // of 20 spans 90 to 110. This holds for unit boxes aligned with the axes; a turned building
      // would get the wrong footprint.
      Vec3 c = o->position(), sz = o->lossy_scale();
      buildings.push_back({c.x - sz.x / 2, c.z - sz.z / 2, c.x + sz.x / 2, c.z + sz.z / 2});
    }
  }
  ASSERT_GT(buildings.size(), 50u);
  int walkable = 0, covered = 0;
  // Samples the city every 10 metres, starting 5 metres inside its edges: 67 by 60 places before
  // those in buildings are dropped.
  for (float x = 785; x <= 1445; x += 10)
    for (float z = 605; z <= 1195; z += 10) {
      bool inside = false;
      for (auto& b : buildings) inside = inside || (x > b.x0 && x < b.x1 && z > b.z0 && z < b.z1);
      if (inside) continue;
      ++walkable;
      // Two metres above the ground's top at 20. The distance below includes height, so raising
      // the camera or the points changes the coverage.
      const Vec3 camera{x, 22, z};
      for (Vec3 p : points) {
        float d = distance(camera, p);
        if (d > 10 && d < 40) {
          ++covered;
          // One point in reach is enough; without leaving the loop, a place would be counted once
          // per point.
          break;
        }
      }
    }
  // Integer arithmetic, multiplied before dividing, since 95 / 100 alone would be 0. With 3000
  // walkable places, at least 2851 must be covered.
  EXPECT_GT(covered, walkable * 95 / 100) << covered << " of " << walkable;
}

TEST_F(CityScene, GroundAndRoadsCoverTheCityBoxAtHeightTwenty) {
  Object* ground = scene().find("ground");
  ASSERT_NE(ground, nullptr);
  ASSERT_NE(ground->get<BoxCollider>(), nullptr);
  const Vec3 c = ground->position(), sz = ground->lossy_scale();
  // The top face is the centre plus half the height: a slab 1 thick must be centred at 19.5.
  EXPECT_NEAR(c.y + sz.y / 2, 20, 1e-3f);
  EXPECT_LE(c.x - sz.x / 2, 780);
  EXPECT_GE(c.x + sz.x / 2, 1450);
  EXPECT_LE(c.z - sz.z / 2, 600);
  EXPECT_GE(c.z + sz.z / 2, 1200);
  // Every road reaches across the box and is solid.
  int roads = 0;
  for (Object* o : scene().objects())
    if (o->name().rfind("road_", 0) == 0 && o->get<BoxCollider>()) {
      ++roads;
      const Vec3 s = o->lossy_scale();
      // The box measures 670 along x (780 to 1450) and 600 along z (600 to 1200), so a road must
      // span one of them in full.
      EXPECT_TRUE(s.x >= 670 || s.z >= 600) << o->name();
    }
  // An exact count, so adding or removing a solid road means changing this number too.
  EXPECT_EQ(roads, 17);
}

}  // namespace
}  // namespace dv::test
