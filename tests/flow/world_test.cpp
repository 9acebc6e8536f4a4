// The small world behaviours on small scenes: doors, no-exit volumes, culling distances, the
// two layouts, the spinning marker, re-parenting, timed removal and the fade from black.
#include <gtest/gtest.h>

#include "game/play/game_controller.h"
#include "game/play/world/car_noexit_collider_controll.h"
#include "game/play/world/int_teleport_point.h"
#include "game/play/world/layer_distance.h"
#include "game/play/world/spin_and_timers.h"
#include "game/play/world/ui_ratio_size.h"
#include "platform/render.h"
#include "tests/flow/flow_support.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

using Notice = Runtime::Notice;

// A door with its arrival point and lights, the player and the garage stand-in.
struct DoorScene {
  // The harness owns the scene, so the pointers below are only borrowed views into it. They are
  // filled while the scene is built and are good for as long as this struct lives.
  Harness h;
  Int_teleport_point* door = nullptr;
  FakeGarage* garage = nullptr;
  Object* player = nullptr;
  Object* lights = nullptr;
  static constexpr Vec3 kArrival{50, 60, 50};

  // With the default positions the player stands 60 units below the lights, well outside the range
  // that switches them on, so a test that cares about the lights has to place the player itself.
  DoorScene(bool to_int, bool to_city, Vec3 player_at = {0, 0, 0}, Vec3 lights_at = {0, 60, 0}) {
    h.build([&](Scene& s) {
      garage = &add_fake_garage(s);
      player = &add_body(s, "player", "Player", player_at).object();
      add_body(s, "pedestrian", "Human", {});
      Object& gc = add_play_stand_in(s, *player);  // only its player is read
      lights = &s.create("Int_lights");
      lights->set_position(lights_at);
      Object& arrival = s.create("arrival");
      arrival.set_position(kArrival);
      Object& o = s.create("door");
      o.add<BoxCollider>().set_trigger(true);
      door = &o.add<Int_teleport_point>();
      door->teleport_to_int = to_int;
      door->teleport_to_city = to_city;
      door->game_controller_object = &gc;
      door->garage_controller_object = &garage->object();
      door->int_lights = lights;
      door->teleport_point = &arrival;
    });
    // The door picks the starting state of the lights during this frame.
    // InteriorLightsStartOnOnlyNearThePlayer reads the result straight after construction, so the
    // frame has to run here.
    h.frames(1);
  }
  // Hands the enter notice straight to the door instead of moving a body into it, so positions
  // play no part in whether it fires. The name must belong to an object in the scene that carries
  // a collider, because both lookups are dereferenced unchecked.
  void enter(const char* who) {
    h.rt.send_trigger(door->object(), Notice::trigger_enter, *h.scene().find(who)->get<Collider>());
  }
  Color ambient() { return h.renderer().settings().ambient; }
};

TEST(Doors, ThePlayerOnFootIsTakenThroughWithTheFadeAndTheLighting) {
  struct Case {
    bool to_int, to_city;
    Color ambient;
    bool lights_on;
  };
  const Case cases[] = {
      {true, false, Int_teleport_point::kInteriorAmbient, true},
      {false, true, Int_teleport_point::kCityAmbient, false},
      {true, true, Int_teleport_point::kCityAmbient, false},  // the city wins
  };
  // Each case gets a fresh scene, so neither the fade count nor the ambient colour carries over
  // from the case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.to_int) + std::to_string(c.to_city));
    DoorScene d(c.to_int, c.to_city);
    // Start the lights in the opposite state, so the check below passes only if the door really
    // switches them.
    d.lights->set_active(!c.lights_on);
    d.enter("player");
    EXPECT_EQ(d.player->position(), DoorScene::kArrival);
    EXPECT_EQ(d.garage->fades, 1);
    EXPECT_EQ(d.ambient(), c.ambient);
    EXPECT_EQ(d.lights->active_self(), c.lights_on);
  }
}

TEST(Doors, OthersAndTheDrivingPlayerAreIgnored) {
  DoorScene d(true, false);
  // The colour is taken after the first frame, so whatever start-up does to it is not mistaken for
  // an effect of the door.
  const Color before = d.ambient();
  // The pedestrian comes first, while driving is still off, so it can only be refused for not
  // being the player. The player is then refused only for driving.
  d.enter("pedestrian");
  GameControl_shared::driving = true;
  d.enter("player");
  // The flag is shared by the whole program, not held by this scene. Left on, it would make the
  // doors ignore the player in later tests too.
  GameControl_shared::driving = false;
  EXPECT_EQ(d.player->position(), (Vec3{0, 0, 0}));
  EXPECT_EQ(d.garage->fades, 0);
  EXPECT_EQ(d.ambient(), before);
}

TEST(Doors, InteriorLightsStartOnOnlyNearThePlayer) {
  struct Case {
    float distance;
    bool on;
  };
  // The limit itself counts as far: 17.9 lights the room, 18 does not.
  for (const Case c : {Case{0, true}, Case{17.9f, true}, Case{18, false}, Case{40, false}}) {
    SCOPED_TRACE(c.distance);
    // The lights hang at height 60, so a player at 60 - 17.9 = 42.1 is exactly that far below
    // them.
    DoorScene d(true, false, {0, 60 - c.distance, 0});
    EXPECT_EQ(d.lights->active_self(), c.on);
  }
}

TEST(NoExit, AnyBodyInsideForbidsGettingOutUntilOneLeaves) {
  Harness h;
  Object* volume = nullptr;
  h.build([&](Scene& s) {
    volume = &s.create("noexit");
    volume->add<BoxCollider>().set_trigger(true);
    volume->add<Car_noexit_collider_controll>();
    add_body(s, "car", "Vehicle", {});
    add_body(s, "pedestrian", "Human", {});
  });
  h.frames(1);
  EXPECT_TRUE(Car_noexit_collider_controll::outcat_possible);
  auto& car = *h.scene().find("car")->get<Collider>();
  auto& human = *h.scene().find("pedestrian")->get<Collider>();
  // Human in closes the exit, car in keeps it closed, and human out opens it although the car has
  // not left. A version that counted bodies would fail on the third step.
  h.rt.send_trigger(*volume, Notice::trigger_enter, human);
  EXPECT_FALSE(Car_noexit_collider_controll::outcat_possible);
  h.rt.send_trigger(*volume, Notice::trigger_enter, car);
  h.rt.send_trigger(*volume, Notice::trigger_exit, human);
  EXPECT_TRUE(Car_noexit_collider_controll::outcat_possible);  // bodies are not counted

  // No leave notice comes for a body switched off or removed inside: the exit opens once
  // nothing that entered is still there.
  auto& car_body = *h.scene().find("car");
  // Both go in again, so that switching off one still leaves the other to hold the exit closed.
  h.rt.send_trigger(*volume, Notice::trigger_enter, human);
  h.rt.send_trigger(*volume, Notice::trigger_enter, car);
  // Only the collider is switched off. The object stays in the scene, which makes this a different
  // case from the removal below.
  human.set_enabled(false);
  h.frames(2);
  EXPECT_FALSE(Car_noexit_collider_controll::outcat_possible);  // the car is still inside
  // From here on neither car nor car_body may be used, as both refer to the object being removed.
  h.scene().destroy(car_body);
  h.frames(2);
  EXPECT_TRUE(Car_noexit_collider_controll::outcat_possible);
}

TEST(LayerDistance, TheCameraKeepsTheDistancesOfTheScene) {
  Harness h;
  Camera* camera = nullptr;
  Layer_Distance* layers = nullptr;
  h.build([&](Scene& s) {
    Object& o = s.create("Main Camera");
    camera = &o.add<Camera>();
    layers = &o.add<Layer_Distance>();
    layers->distances[9] = 30;
    layers->distances[31] = 250;
  });
  h.frames(1);
  EXPECT_EQ(camera->layer_cull_distances[9], 30);
  EXPECT_EQ(camera->layer_cull_distances[31], 250);
  // Spoil one value on the camera and change another on the component. Both being right a frame
  // later shows that the distances are copied again while running, and not just once at the start.
  camera->layer_cull_distances[9] = 0;
  layers->distances[3] = 80;
  h.frames(1);
  EXPECT_EQ(camera->layer_cull_distances[9], 30);
  EXPECT_EQ(camera->layer_cull_distances[3], 80);
}

TEST(Layouts, GarageScreensFollowTheAspectRatio) {
  struct Case {
    int width, height;
    int type;
    Vec3 upgrade, buttons, down;
    Vec3 prompt;
    const char* line;
  };
  // The ratios are 1.78, 2, 2.22 and 1.33. The two wide screens share one layout, so being wider
  // than 2:1 changes nothing more.
  const Case cases[] = {
      {1920, 1080, 1, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, "Normal_display"},
      {2160,
       1080,
       2,
       {0.75f, 0.75f, 1},
       {0.8f, 0.75f, 1},
       {1, 0.8f, 1},
       {-65, -36, 0},
       "Long_display"},
      {2400,
       1080,
       2,
       {0.75f, 0.75f, 1},
       {0.8f, 0.75f, 1},
       {1, 0.8f, 1},
       {-65, -36, 0},
       "Long_display"},
      {1024, 768, 3, {1.1f, 1.1f, 1}, {1.15f, 1.15f, 1}, {1, 1, 1}, {40, 15, 0}, "Pad_display"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Harness h;
    // The size has to be set before the scene is built, as the layout is chosen by the end of the
    // first frame.
    h.renderer().width = c.width;
    h.renderer().height = c.height;
    UI_ratio_size* layout = nullptr;
    h.build([&](Scene& s) {
      Object& prompt = s.create("UI_game_prompt");
      // An odd starting place, so that the expected (0, 0, 0) of the normal layout shows the
      // prompt was moved and not merely left alone.
      prompt.set_local_position({7, 7, 0});
      layout = &s.create("UI_garage").add<UI_ratio_size>();
      layout->Panel_upgrade_elements = &s.create("Panel_upgrade_elements");
      layout->Panel_buttons_group = &s.create("Panel_buttons_group");
      layout->Panel_DOWN_mainpanel_garage = &s.create("Panel_DOWN_mainpanel_garage");
      layout->int_shop_panel = &s.create("int_shop_panel");  // the others left unset
    });
    h.frames(1);
    EXPECT_EQ(layout->ratio_type, c.type);
    EXPECT_EQ(h.scene().find("Panel_upgrade_elements")->local_scale(), c.upgrade);
    EXPECT_EQ(h.scene().find("Panel_buttons_group")->local_scale(), c.buttons);
    EXPECT_EQ(h.scene().find("Panel_DOWN_mainpanel_garage")->local_scale(), c.down);
    EXPECT_EQ(h.scene().find("UI_game_prompt")->local_position(), c.prompt);
    // The test never assigns this field, so the layout must have found the prompt by its name.
    EXPECT_EQ(layout->UIgamePromt.get(), h.scene().find("UI_game_prompt"));
    // Stops here on an empty log, because back() on an empty container is undefined.
    ASSERT_FALSE(h.log().lines().empty());
    EXPECT_EQ(h.log().lines().back().text, c.line);
    // The panels left unset must be skipped without an error.
    EXPECT_TRUE(h.errors().empty());
  }
}

TEST(Layouts, StartMenuPanelsFollowTheAspectRatio) {
  struct Case {
    int width, height;
    int type;
    float scale;  // 0: left as built
  };
  // The type numbers do not match those of the garage layout: 16:9 is type 2 here and type 1
  // there. Ratios between the layouts, and a height of zero, give type 0 and leave the panels
  // alone.
  const Case cases[] = {
      {1920, 1080, 2, 1.0f},  // 16:9
      {2160, 1080, 1, 0.9f},  // 2:1
      {1024, 768, 3, 1.1f},   // 4:3
      {1885, 1000, 0, 0},     // r = 1.895, between the layouts
      {1495, 1000, 0, 0},     // r = 1.505
      {1280, 0, 0, 0},        // no screen yet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Harness h;
    h.renderer().width = c.width;
    h.renderer().height = c.height;
    UI_ratio_size_startmenu* layout = nullptr;
    h.build([&](Scene& s) {
      layout = &s.create("UI_start_menu").add<UI_ratio_size_startmenu>();
      layout->right_panel_main = &s.create("right_panel_main");
      layout->right_panel_advice = &s.create("right_panel_advice");
      // Scale 2 is not a result of any layout, so an untouched panel can be told from one that was
      // set to 1.
      layout->right_panel_main->set_local_scale({2, 2, 2});
      layout->right_panel_advice->set_local_scale({2, 2, 2});
    });
    h.frames(1);
    EXPECT_EQ(layout->ratio_type, c.type);
    const Vec3 expected = c.scale > 0 ? Vec3{c.scale, c.scale, 1} : Vec3{2, 2, 2};
    EXPECT_EQ(h.scene().find("right_panel_main")->local_scale(), expected);
    EXPECT_EQ(h.scene().find("right_panel_advice")->local_scale(), expected);
  }
}

TEST(Markers, SpinAboutTheVerticalAtTheirSpeed) {
  Harness h;
  Miss_check_rotate* spin = nullptr;
  h.build([&](Scene& s) { spin = &s.create("marker").add<Miss_check_rotate>(); });
  h.seconds(1);
  EXPECT_NEAR(spin->rotate_y, 50, 1e-3f);
  EXPECT_NEAR(spin->object().euler_angles().y, 50, 1e-2f);
  // The angle carries on from 50, and 50 - 90 = -40 is read back as 320.
  spin->spin_speed = -90;
  h.seconds(1);
  EXPECT_NEAR(spin->object().euler_angles().y, 320, 1e-2f);
  EXPECT_NEAR(spin->object().euler_angles().x, 0, 1e-3f);
}

TEST(Props, ReparentingByNameKeepsTheWorldPlacement) {
  Harness h;
  h.build([&](Scene& s) {
    Object& room = s.create("Interior_cafe");
    room.set_position({100, 50, 0});
    // The turned and shifted room matters: if the lamp kept its local numbers instead of its world
    // place, it would end up more than a hundred units away.
    room.set_euler_angles({0, 90, 0});
    Object& lamp = s.create("lamp");
    lamp.set_position({101, 54, 3});
    lamp.add<Parent_to_SceneObject>().Parent_name = "Interior_cafe";
    Object& stray = s.create("stray");
    stray.set_position({1, 2, 3});
    // No object has this name, so the stray must stay without a parent and where it was.
    stray.add<Parent_to_SceneObject>().Parent_name = "nowhere";
  });
  h.frames(1);
  Object& lamp = *h.scene().find("lamp");
  EXPECT_EQ(lamp.parent(), h.scene().find("Interior_cafe"));
  EXPECT_LT(distance(lamp.position(), {101, 54, 3}), 1e-3f);
  EXPECT_EQ(h.scene().find("stray")->parent(), nullptr);
  EXPECT_EQ(h.scene().find("stray")->position(), (Vec3{1, 2, 3}));
}

TEST(Props, RemovedAfterTheirTime) {
  Harness h;
  h.build([&](Scene& s) {
    s.create("default").add<DestroyTimeObject>();
    s.create("short").add<DestroyTimeObject>().destroy_time = 0.5f;
  });
  h.seconds(0.45);
  EXPECT_NE(h.scene().find("short"), nullptr);
  h.seconds(0.1);
  EXPECT_EQ(h.scene().find("short"), nullptr);
  // The steps add up to 9.85 s here and to 10.05 s after the next one, which brackets the default
  // time of ten seconds. The short one was bracketed the same way, at 0.45 and 0.55 s.
  h.seconds(9.3);
  EXPECT_NE(h.scene().find("default"), nullptr);
  h.seconds(0.2);
  EXPECT_EQ(h.scene().find("default"), nullptr);
}

TEST(Props, BlackoutFadesAfterATenthAndGoesAtTwoSeconds) {
  Harness h;
  Image* image = nullptr;
  h.build([&](Scene& s) {
    Object& o = s.create("blackout_display");
    image = &o.add<Image>();
    image->color = {0, 0, 0, 1};
    o.add<blackout_display>();
  });
  h.frames(1);
  h.seconds(0.05);
  EXPECT_EQ(image->color.a, 1);
  h.seconds(0.95);  // about 1 s since the first frame: 0.9 s of fading
  // That is 0.46. At 60 frames a second one frame of fading is 0.01, so the tolerance allows for
  // about three frames.
  EXPECT_NEAR(image->color.a, 1 - 0.6f * 0.9f, 0.03f);
  EXPECT_EQ(image->color.r, 0);
  // About 1.9 s in all. Fading at 0.6 a second from 0.1 s ends near 1.77 s, so the image is
  // already clear, and its alpha stopped at exactly 0, while the object waits for its removal at 2
  // s.
  h.seconds(0.9);
  EXPECT_NE(h.scene().find("blackout_display"), nullptr);
  EXPECT_EQ(image->color.a, 0);
  h.seconds(0.15);
  EXPECT_EQ(h.scene().find("blackout_display"), nullptr);
}

}  // namespace
}  // namespace dv::test
