/*
 * Builds a small world with just the objects the game controller refers to, then drives it by
 * stored preferences, elapsed time and calls to its button handlers. Preferences have to be
 * written before the build, since the controller reads them as it is created; objects are moved
 * after it. The time-based tests then step the clock just past a check, every 2 s for the wallet
 * and the distance to the car and every 2.5 s for positions, and look at the store, the scene, the
 * log and the sounds. Their waits add up, so changing one shifts the checks that the later ones
 * meet.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/play/game_controller.h"
#include "game/play/pref_keys.h"
#include "game/play/wallet.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "scenes/config.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

// Each axis is compared on its own, so a failure shows which one is off.
void expect_near(Vec3 a, Vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// A heading as the engine reads it back, in [0, 360).
float heading_of(float deg) { return std::fmod(deg + 360.0f, 360.0f); }

// Goes by the object that played, not by the clip. Both horns sit on the object "horns", so
// telling them apart takes the clip names or the sources themselves.
bool played(Harness& h, const std::string& object) {
  for (auto& p : h.audio().played)
    if (p.object == object) return true;
  return false;
}

// The city in small: the objects Game_controller refers to, nothing else.
struct PlayWorld {
  // Declared first, so it is destroyed last, after the references below that point into its scene.
  Harness h;
  Ref<Game_controller> gc;
  Ref<Object> camera, car, player, man, woman, icon, flash, find_button, spawn;
  Ref<PlayerCamera> player_camera;
  Ref<VehicleCamera> vehicle_camera;
  Ref<AudioSource> horn, horn_2;

  // `extra` runs before the controller is created, so it can add points and drops.
  void build(std::function<void(Scene&, Game_controller&)> extra = {}) {
    h.build([&](Scene& s) {
      Object& cam = s.create("Main Camera");
      // The teleport tests place their points relative to this position, so moving the camera
      // changes which of them are in reach.
      cam.set_position({1124, 22, 895});
      player_camera = &cam.add<PlayerCamera>();
      Object& rig = s.create("VehicleManager");
      Object& vcam = s.create("VehicleCamera", &rig);
      vehicle_camera = &vcam.add<VehicleCamera>();
      // Off, as when the player is on foot; the minimap test switches it on to see the icon hide.
      vehicle_camera->set_enabled(false);
      rig.add<VehicleManager>().vehicle_camera = vehicle_camera;
      car = &s.create("car");
      // A child of the car, so it moves and turns with it. It is not handed to the controller
      // below, which has to find it by itself.
      spawn = &s.create("carpoint_player_spawn", car.get());
      spawn->set_local_position({-1.5f, 0, 0});
      player = &s.create("default_player");
      man = &s.create("man");
      woman = &s.create("woman");
      icon = &s.create("minimap_car_icon");
      flash = &s.create("minimap_car_backflash");
      find_button = &s.create("button_find_teleport_car");
      Object& horns = s.create("horns");
      horn = &add_audio(horns, "horn");
      horn_2 = &add_audio(horns, "horn_2");

      Object& o = s.create("Game_controller");
      auto& g = o.add<Game_controller>();
      g.main_camera = camera = &cam;
      g.main_game_car = car;
      g.main_game_player = player;
      g.main_character_man = man;
      g.main_character_woman = woman;
      g.minimap_car_icon = icon;
      g.minimap_car_backflash = flash;
      g.button_find_teleport_car = find_button;
      g.horn = horn;
      g.horn_2 = horn_2;
      // The city box and rescue points as the city scene sets them.
      static const Config config = Config::load(Config::default_dir());
      g.city_min = config.get_vec3("city", "world.min", ranges::kWorld);
      g.city_max = config.get_vec3("city", "world.max", ranges::kWorld);
      g.player_rescue_point = config.get_vec3("city", "world.player_rescue", ranges::kWorld);
      g.car_rescue_point = config.get_vec3("city", "world.car_rescue", ranges::kWorld);
      // Runs once the references are set, so a test can still change any of them, and before the
      // check for teleport points, so a point added here keeps the spare one out.
      if (extra) extra(s, g);
      if (g.teleport_points.empty()) {  // the scene must give some; this one is never in reach
        Object& far = s.create("far_teleport_point");
        far.set_position({-5000, 0, -5000});
        g.teleport_points.push_back(&far);
      }
      // Taken inside the build callback; the tests can use it once build() has returned.
      gc = &g;
    });
  }

  // The clip's name is what the harness reports when the source plays, so each source gets a clip
  // of its own.
  static AudioSource& add_audio(Object& o, const char* clip_name) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = clip_name;
    auto& a = o.add<AudioSource>();
    a.clip = clip;
    return a;
  }
};

// ---- Restoring at creation -------------------------------------------------------------------

TEST(GameControllerRestore, PlacesPlayerAndCarFromTheStoreOrTheDefaults) {
  // The expected places are those after the lifts. A player saved at height 30 is kept as 30.5 and
  // stands at 31; a car saved at 40 is kept and placed at 40.5. The default heights, 20.8 and
  // 20.35, are where the objects end up.
  struct Case {
    const char* name;
    std::function<void(PreferenceStore&)> saved;
    Vec3 player;
    float player_heading;
    Vec3 car;
    float car_heading;
  };
  const Case cases[] = {
      {"no saved state", [](PreferenceStore&) {}, {1124.4f, 20.8f, 900.68f}, 21,
       {1131.1f, 20.35f, 925.98f}, -90},
      {"saved on foot: heights get 1.0 and 0.5",
       [](PreferenceStore& s) {
         s.set_float("player_posX", 1000);
         s.set_float("player_posY", 30);
         s.set_float("player_posZ", 700);
         s.set_float("player_rotY", 45);
         s.set_int("player_incar", 0);
         s.set_float("maincar_posX", 1010);
         s.set_float("maincar_posY", 40);
         s.set_float("maincar_posZ", 710);
         s.set_float("maincar_rotY", 180);
       },
       {1000, 31, 700}, 45, {1010, 40.5f, 710}, 180},
      {"only the height missing falls back to the default height",
       [](PreferenceStore& s) {
         s.set_float("player_posX", 1000);
         s.set_float("maincar_posX", 1010);
       },
       {1000, 20.8f, 900.68f}, 21, {1010, 20.35f, 925.98f}, -90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayWorld w;
    // Before the build, as the controller reads the store while it is being created.
    c.saved(w.h.store());
    w.build();
    expect_near(w.player->position(), c.player);
    // The object gives its angle back in [0, 360), so an expected -90 is compared as 270.
    EXPECT_NEAR(w.player->euler_angles().y, heading_of(c.player_heading), 1e-3f);
    expect_near(w.car->position(), c.car);
    EXPECT_NEAR(w.car->euler_angles().y, heading_of(c.car_heading), 1e-3f);
    // The read values are kept (with the read lift) for the quit save.
    EXPECT_NEAR(w.gc->player_position.y, c.player.y - 0.5f, 1e-3f);
    // The kept heading is the number as read from the store or the defaults, so -90 stays -90
    // here.
    EXPECT_NEAR(w.gc->maincar_rotation.y, c.car_heading, 1e-3f);
  }
}

// The player's place comes from the car's, so the car has to be placed and turned first. The
// height is the car's own 20.35, without the lift that a player saved on foot gets.
TEST(GameControllerRestore, SavedInTheCarStartsOnFootAtTheSpawnPointFacingTheCarsWay) {
  PlayWorld w;
  w.h.store().set_int("player_incar", 1);
  w.h.store().set_float("maincar_rotY", 90);
  w.build();
  // The spawn point is 1.5 to the car's left; the car faces +x, so its left is +z.
  expect_near(w.player->position(), Vec3{1131.1f, 20.35f, 925.98f + 1.5f});
  EXPECT_NEAR(w.player->euler_angles().y, 90, 1e-3f);
  // The test world never sets this field, so the controller must have looked the spawn point up.
  EXPECT_EQ(w.gc->point_player_spawn_near_car.get(), w.spawn.get());
}

// Neither 0 nor 1, so no placement is made. The test world creates the player without a position,
// which leaves it at the origin.
TEST(GameControllerRestore, AnUnknownInCarValueLeavesThePlayerWhereTheSceneHasIt) {
  PlayWorld w;
  w.h.store().set_int("player_incar", 7);
  w.build();
  expect_near(w.player->position(), Vec3{});
}

TEST(GameControllerRestore, ChoosesTheSavedCharacterAndRemovesTheOther) {
  struct Case {
    int saved;  // -1: absent
    const char* chosen;
    const char* removed;
  };
  for (const auto& c : {Case{2, "woman", "man"}, Case{1, "man", "woman"},
                        Case{-1, "default_player", nullptr}, Case{3, "default_player", nullptr}}) {
    SCOPED_TRACE(c.saved);
    PlayWorld w;
    if (c.saved >= 0) w.h.store().set_int("sexual_character", c.saved);
    w.build();
    // The scene is searched a frame after the build, so a removal that waits for the end of the
    // frame has been carried out.
    w.h.frames(1);
    ASSERT_TRUE(w.gc->main_game_player);
    EXPECT_EQ(w.gc->main_game_player->name(), c.chosen);
    if (c.removed) {
      EXPECT_EQ(w.h.scene().find(c.removed), nullptr);
      // The camera has to follow the chosen character, not the default player the field held
      // before.
      EXPECT_EQ(w.player_camera->target.get(), w.gc->main_game_player.get());
    } else {
      // With no valid choice both characters stay, and the controller gives the camera no target.
      EXPECT_NE(w.h.scene().find("man"), nullptr);
      EXPECT_NE(w.h.scene().find("woman"), nullptr);
      EXPECT_FALSE(w.player_camera->target);
    }
  }
}

TEST(GameControllerRestore, SetsTheFrameRateHidesTheFindButtonAndRemovesFoundDrops) {
  PlayWorld w;
  // A rate other than the expected 60, so that the check below can only pass if the controller set
  // it.
  w.h.rt.set_target_frame_rate(30);
  w.h.store().set_int("unlock_wheel4_save", 1);
  w.h.store().set_int("unlock_spoiler3_save", 1);
  w.build([](Scene& s, Game_controller&) {
    for (auto name : keys::drop_objects) s.create(std::string(name));
  });
  EXPECT_EQ(w.h.rt.target_frame_rate(), 60);
  EXPECT_FALSE(w.find_button->active_self());
  w.h.frames(1);
  for (auto name : keys::drop_objects) {
    // The keys and the objects number the parts differently: unlock_wheel4_save belongs to
    // Drop_wheel04. Every other drop must still be there, so a removal that goes too far fails as
    // well.
    bool found = name == "Drop_wheel04" || name == "Drop_spoiler03";
    EXPECT_EQ(w.h.scene().find(name) == nullptr, found) << name;
  }
  EXPECT_TRUE(w.h.errors().empty());
}

TEST(GameControllerRestore, AMissingSceneObjectStopsTheBuildNamingIt) {
  Harness h;
  try {
    // None of the references is set, and the message must name main_camera. The whole text is
    // compared, so renaming the component or the field changes what is expected here. An exception
    // of another type is not caught and fails the test.
    h.build([](Scene& s) { s.create("Game_controller").add<Game_controller>(); });
    FAIL() << "the build went through";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(
        e.what(),
        "object Game_controller: Game_controller has no reference set in field main_camera");
  }
}

// ---- Timed saves and checks ------------------------------------------------------------------

TEST(GameControllerSaves, WalletEveryTwoSecondsFromTwoSecondsOn) {
  PlayWorld w;
  w.build();
  Wallet::load(150, 3);
  // Just short of the first save at 2 s. The next step of 0.1 s crosses it.
  w.h.seconds(1.95);
  EXPECT_FALSE(w.h.store().has_key("moneys_save"));
  w.h.seconds(0.1);
  EXPECT_EQ(w.h.store().get_int("moneys_save"), 150);
  EXPECT_EQ(w.h.store().get_int("goldparts_save"), 3);
  // Earned after the first save; the one at 4 s must then write 150 + 25 = 175.
  Wallet::earn_income(25);
  w.h.seconds(2);
  EXPECT_EQ(w.h.store().get_int("moneys_save"), 175);
}

TEST(GameControllerSaves, FarFromTheCarOffersTheFindButtonAndTheLostCarPromptOnce) {
  PlayWorld w;
  w.build();
  w.player->set_position(w.car->position() + Vec3{80, 0, 0});  // exactly 80: still near
  // Stops 0.05 s after the check at 2 s. Each later wait of 2 s then crosses exactly one more
  // check, at 4, 6 and 8 s.
  w.h.seconds(2.05);
  EXPECT_FALSE(w.find_button->active_self());
  EXPECT_FALSE(UIGame_promt_shared::prompt_active);

  w.player->set_position(w.car->position() + Vec3{80.5f, 0, 0});
  w.h.seconds(2);
  EXPECT_TRUE(w.find_button->active_self());
  EXPECT_TRUE(UIGame_promt_shared::prompt_active);
  EXPECT_TRUE(UIGame_promt_shared::prompt_stopactive);
  EXPECT_EQ(UIGame_promt_shared::prompt_nomber, 6);
  EXPECT_TRUE(w.h.store().has_key("lostMyCarPrompt_save"));

  // Cleared by hand, as if the player had closed the prompt. The player is still too far away at
  // the next check, so only the stored lostMyCarPrompt_save can keep it from coming back.
  UIGame_promt_shared::prompt_active = false;
  w.h.seconds(2);
  EXPECT_FALSE(UIGame_promt_shared::prompt_active);  // once per saved game

  w.player->set_position(w.car->position() + Vec3{0, 0, 10});
  w.h.seconds(2);
  EXPECT_FALSE(w.find_button->active_self());
}

TEST(GameControllerSaves, PositionCheckRescuesButSavesWhatItRead) {
  struct Case {
    const char* name;
    Vec3 player_at;     // placed before the first check
    Vec3 player_after;  // after the check
    Vec3 car_at;
    Vec3 car_after;
  };
  // Inside the city a fall keeps x and z and sets the height to 21. Outside it the object goes to
  // its rescue point, also at 21. The limits are shown from both sides: x 1450.5 and z 599 are out
  // while 1450 and 600 are in, and a height of 14 is too low while 15 is not.
  const Case cases[] = {
      {"fell through the ground", {1000, 10, 700}, {1000, 21, 700}, {1100, 20, 900},
       {1100, 20, 900}},
      {"left the city", {1450.5f, 20, 900}, {1124.4f, 21, 900.68f}, {1100, 14, 900},
       {1100, 21, 900}},
      {"fell outside the city", {700, 3, 900}, {1124.4f, 21, 900.68f}, {1100, 20, 599},
       {1131.07f, 21, 925.98f}},
      {"on the city's edge", {780, 15, 1200}, {780, 15, 1200}, {1450, 15, 600}, {1450, 15, 600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayWorld w;
    w.build();
    w.player->set_position(c.player_at);
    w.car->set_position(c.car_at);
    // Found falling: a rescued body must not keep its speed.
    auto& body = w.car->add<Rigidbody>();
    body.set_velocity({0, -25, 3});
    // Just past the first position check at 2.5 s.
    w.h.seconds(2.55);
    expect_near(w.player->position(), c.player_after);
    expect_near(w.car->position(), c.car_after);
    // Only a car that was moved loses its speed. One left in place must keep the velocity it was
    // given, so stopping the body at every check would fail the last row.
    const bool rescued = !(c.car_after == c.car_at);
    EXPECT_EQ(body.velocity() == Vec3{}, rescued);
    auto& s = w.h.store();
    // The store gets the place as it was read, before the rescue, so even a player moved to the
    // rescue point is first saved where it was found.
    EXPECT_NEAR(s.get_float("player_posX"), c.player_at.x, 1e-3f);
    EXPECT_NEAR(s.get_float("player_posY"), c.player_at.y, 1e-3f);
    EXPECT_NEAR(s.get_float("player_posZ"), c.player_at.z, 1e-3f);
    EXPECT_EQ(s.get_int("player_incar"), 0);
    EXPECT_NEAR(s.get_float("maincar_posY"), c.car_at.y, 1e-3f);
    EXPECT_NEAR(s.get_float("maincar_posZ"), c.car_at.z, 1e-3f);
    EXPECT_NEAR(s.get_float("maincar_rotY"), 270, 1e-3f);  // read back in [0, 360)
    // The next check reads (and saves) the corrected place.
    w.h.seconds(2.5);
    // By the check at 5 s the corrected place is what is read, so the store catches up one check
    // later.
    EXPECT_NEAR(s.get_float("player_posY"), c.player_after.y, 1e-3f);
  }
}

TEST(GameControllerSaves, NearTheCarOrDrivingThePlayerKeysKeepTheirLastValues) {
  PlayWorld w;
  w.build();
  w.player->set_position(w.car->position() + Vec3{6, 0, 0});  // within 6: not read
  w.player->set_local_euler_angles({0, 33, 0});
  w.h.seconds(2.55);
  auto& s = w.h.store();
  EXPECT_NEAR(s.get_float("player_posY"), 20.3f, 1e-3f);  // the restored value, as read
  EXPECT_NEAR(s.get_float("player_rotY"), 21, 1e-3f);
  // Both saves ran although the player was too near the car to be read; the player keys were
  // written again with their old values.
  EXPECT_EQ(w.h.log().lines().size(), 2u);
  EXPECT_EQ(w.h.log().lines()[0].text, "save_player_position");
  EXPECT_EQ(w.h.log().lines()[1].text, "save_car_position");

  // Far from the car, so that only the driving flag can keep this new position out of the store.
  w.player->set_position({1000, 25, 800});
  GameControl_shared::driving = true;
  w.car->set_position({1010, 22, 810});
  w.h.seconds(2.5);
  EXPECT_EQ(s.get_int("player_incar"), 1);
  EXPECT_NEAR(s.get_float("player_posX"), 1124.4f, 1e-3f);
  EXPECT_NEAR(s.get_float("maincar_posX"), 1010, 1e-3f);
  EXPECT_EQ(w.h.log().lines().back().text, "save_car_position");
  // One line more than before, and it is the car's: while driving the player's save is left out,
  // not repeated with old values.
  EXPECT_EQ(w.h.log().lines().size(), 3u);
}

TEST(GameControllerSaves, QuitWritesTheLastReadValuesButNotTheInCarFlag) {
  PlayWorld w;
  w.h.store().set_float("player_posY", 30);
  w.h.store().set_float("maincar_posY", 40);
  w.build();
  Wallet::load(42, 0);
  // Before the first wallet save at 2 s and the first position check at 2.5 s, so all that is
  // stored afterwards comes from the quit.
  w.h.seconds(1);
  w.h.rt.application_quit();
  auto& s = w.h.store();
  // Before any check, the restored values go back with the lift they got when read.
  EXPECT_NEAR(s.get_float("player_posY"), 30.5f, 1e-3f);
  EXPECT_NEAR(s.get_float("maincar_posY"), 40.5f, 1e-3f);
  EXPECT_NEAR(s.get_float("player_posX"), 1124.4f, 1e-3f);
  // The restored number, not an angle read back from the car, so it is -90 here and not 270.
  EXPECT_NEAR(s.get_float("maincar_rotY"), -90, 1e-3f);
  EXPECT_EQ(s.get_int("moneys_save"), 42);
  EXPECT_TRUE(s.has_key("goldparts_save"));
  // The timed position check writes this key; none has run yet, so it must still be absent.
  EXPECT_FALSE(s.has_key("player_incar"));
}

// ---- Teleport, minimap and horns -------------------------------------------------------------

TEST(GameControllerTeleport, TakesARandomPointStrictlyBetweenTenAndFortyFromTheCamera) {
  PlayWorld w;
  std::vector<Ref<Object>> points;
  w.build([&](Scene& s, Game_controller& g) {
    // Only 25, 39.9 and 10.1 are eligible, in that order: 5 and 10 are too near and 40 is too far,
    // as both limits are excluded. The scripted index 1 therefore picks 39.9, which is points[4].
    for (float d : {5.0f, 10.0f, 25.0f, 40.0f, 39.9f, 10.1f}) {
      Object& p = s.create("point");
      p.set_position(Vec3{1124, 22, 895} + Vec3{d, 0, 0});
      // Each point's heading equals its distance, so the car's angle alone shows which point was
      // taken.
      p.set_local_euler_angles({0, d, 0});
      g.teleport_points.push_back(&p);
      points.push_back(&p);
    }
  });
  w.h.random().script_int(1);  // the second eligible point: 39.9
  auto& body = w.car->add<Rigidbody>();
  // A car teleported while falling must arrive at rest.
  body.set_velocity({0, -25, 0});
  w.h.rt.call(*w.gc, "ButtonTeleportMainCar");
  expect_near(w.car->position(), points[4]->position());
  EXPECT_EQ(body.velocity(), Vec3{});
  EXPECT_NEAR(w.car->euler_angles().y, 39.9f, 1e-3f);
  // The list of candidates is emptied again, so points from one teleport are not offered to the
  // next.
  EXPECT_TRUE(w.gc->near_teleport_points.empty());
  EXPECT_TRUE(w.gc->visible_button_teleport);

  // The horn sounds 1 s after the teleport: still silent at 0.95 s, heard by 1.05 s. It is the
  // clip "horn", not the one the player's own button plays.
  w.h.seconds(0.95);
  EXPECT_FALSE(played(w.h, "horns"));
  w.h.seconds(0.1);
  ASSERT_EQ(w.h.audio().clip_names(), std::vector<std::string>{"horn"});
}

TEST(GameControllerTeleport, NoEligiblePointDoesNothing) {
  PlayWorld w;
  w.build([](Scene& s, Game_controller& g) {
    Object& p = s.create("point");
    // Exactly 40 from the camera, so just out of reach. As the list is not empty, build() adds no
    // spare point.
    p.set_position({1124 + 40, 22, 895});
    g.teleport_points.push_back(&p);
  });
  const Vec3 before = w.car->position();
  w.h.rt.call(*w.gc, "ButtonTeleportMainCar");
  expect_near(w.car->position(), before);
  EXPECT_FALSE(w.gc->visible_button_teleport);
  // Well past the 1 s after which a teleport that went through would sound the horn.
  w.h.seconds(2);
  EXPECT_TRUE(w.h.audio().played.empty());
}

TEST(GameControllerTeleport, HighlightFiveSecondsAndNoFindButtonForTen) {
  PlayWorld w;
  w.build([](Scene& s, Game_controller& g) {
    Object& p = s.create("point");
    p.set_position({1124 + 20, 22, 895});
    g.teleport_points.push_back(&p);
  });
  w.h.frames(1);
  EXPECT_FALSE(w.flash->active_self());
  w.h.rt.call(*w.gc, "ButtonTeleportMainCar");
  // About 258 from the car's new place, far beyond the 80 at which a distance check would
  // otherwise show the find button. Only the wait after a teleport can keep it hidden.
  w.player->set_position({1300, 20, 1100});  // walks far away at once
  w.h.frames(1);
  EXPECT_TRUE(w.flash->active_self());
  w.h.seconds(4.9);
  EXPECT_TRUE(w.flash->active_self());
  // Past 5 s since the call, so the highlight has ended, while the find button still has about as
  // long to wait.
  w.h.seconds(0.2);
  EXPECT_FALSE(w.flash->active_self());
  w.h.seconds(4.7);  // 9.8 s: the distance checks at 2, 4, 6 and 8 s keep the button hidden
  EXPECT_FALSE(w.find_button->active_self());
  w.h.seconds(2.2);  // the check at 12 s may show it again
  EXPECT_TRUE(w.find_button->active_self());
}

TEST(GameControllerMinimap, IconFollowsTheCarAndHidesWhileTheVehicleCameraRuns) {
  PlayWorld w;
  w.build();
  w.car->set_position({1200, 25, 1000});
  // Pitch and heading both differ from zero, so the checks below show that the icon takes the
  // camera's heading of 135 and leaves out its pitch of 10.
  w.camera->set_local_euler_angles({10, 135, 0});
  w.h.frames(1);
  expect_near(w.icon->local_position(), Vec3{1200, -62.3f, 1000});
  EXPECT_NEAR(w.icon->local_euler_angles().y, 135, 1e-3f);
  EXPECT_NEAR(w.icon->local_euler_angles().x, 0, 1e-3f);
  EXPECT_TRUE(w.icon->active_self());
  // The enabled state of this camera is what hides the icon; the driving flag is not touched here.
  w.vehicle_camera->set_enabled(true);
  w.h.frames(1);
  EXPECT_FALSE(w.icon->active_self());
}

// The player's horn is the second source. The first, which sounds after a teleport, must stay
// silent.
TEST(GameControllerHorn, PressPlaysReleaseStops) {
  PlayWorld w;
  w.build();
  w.h.rt.call(*w.gc, "HornOn");
  EXPECT_TRUE(w.horn_2->is_playing());
  EXPECT_FALSE(w.horn->is_playing());
  w.h.rt.call(*w.gc, "HornOff");
  EXPECT_FALSE(w.horn_2->is_playing());
}

}  // namespace
}  // namespace dv::test
