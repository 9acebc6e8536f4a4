#pragma once
// The garage as the city builds it, with the city car and its physics wheels, a game camera and
// a canvas; and small readers for its widgets by name.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/garage/garage_controller.h"
#include "game/garage/upgrade_tuning.h"
#include "game/play/pref_keys.h"
#include "game/play/wallet.h"
#include "platform/render.h"
#include "platform/vehicle.h"
#include "scenes/build_util.h"
#include "scenes/city/city_parts.h"
#include "scenes/city/garage_build.h"
#include "scenes/scenes.h"
#include "tests/support/harness.h"

namespace dv::test {

struct GarageWorld {
  // Declared first and so destroyed last, after the references into its scene.
  Harness h;
  Config config = Config::load(Config::default_dir());
  CityParts parts;
  Ref<Garage_controller> g;
  Ref<Upgrade_tuning> t;
  Ref<VehicleController> car;

  // Builds the city's garage; `store` fills the store first, `city` adds to the city before the
  // garage is built.
  void build(std::function<void(MemoryStore&)> store = {},
             std::function<void(Scene&, CityParts&)> city = {}) {
    // Filled before the scene is built, because the garage takes its saved state from the store at
    // creation.
    if (store) store(h.store());
    h.build(
        [&](Scene& s) {
          parts = {};
          Object& cam = s.create("Main Camera");
          cam.add<Camera>();
          parts.main_camera = &cam;
          parts.canvas = &add_canvas(s, "City_canvas");
          parts.car = build_car_model(s, "main_game_car", nullptr, {1131, 20, 926});
          car = &add_vehicle_controller(*parts.car.root);
          if (city) city(s, parts);
          build_city_garage(s, config, parts);
          g = parts.garage->get<Garage_controller>();
          t = parts.garage->get<Upgrade_tuning>();
        },
        kCityScene);
  }
  // Builds and runs the first frame.
  void start(std::function<void(MemoryStore&)> store = {}) {
    build(std::move(store));
    h.frames(1);
  }

  Object& obj(const std::string& name) {
    Object* o = h.scene().find(name);
    if (!o) ADD_FAILURE() << "no object " << name;
    return o ? *o : *parts.garage;
  }
  bool active(const std::string& name) { return obj(name).active_in_hierarchy(); }
  bool self_active(const std::string& name) { return obj(name).active_self(); }
  std::string text(const std::string& name) {
    auto* t = obj(name).get<Text>();
    return t ? t->text : "<no text>";
  }
  Color text_color(const std::string& name) {
    auto* t = obj(name).get<Text>();
    return t ? t->color : Color{-1, -1, -1, -1};
  }
  void click(const std::string& name) {
    auto* b = obj(name).get<Button>();
    if (!b)
      ADD_FAILURE() << name << " is not a button";
    else
      b->click();
  }
  std::vector<std::string> clips() { return h.audio().clip_names(); }
  void clear_clips() { h.audio().played.clear(); }
  int money() { return Garage_controller_shared::moneys; }
  int gold() { return Garage_controller_shared::gold_parts; }
  // The money a purchase left in the store: an absent key fails rather than reading as 0.
  int saved_money() {
    EXPECT_TRUE(h.store().has_key("moneys_save"));
    return h.store().get_int("moneys_save");
  }
  void set_wallet(int money, int gold) { Wallet::load(money, gold); }
  static void clear_flags() {
    rotator_reclam_shared::reclam_on_easy = false;
    rotator_reclam_shared::reclam_on_hard = false;
  }
  float suspension(const char* wheel) {
    Object* w = parts.car.root->child(wheel);
    auto* c = w ? w->get<WheelCollider>() : nullptr;
    return c ? c->suspension_distance : -1;
  }
};

// A mismatch is reported at these lines, not at the caller's.
inline void expect_color(Color a, Color b, float tol = 1e-4f) {
  EXPECT_NEAR(a.r, b.r, tol);
  EXPECT_NEAR(a.g, b.g, tol);
  EXPECT_NEAR(a.b, b.b, tol);
  EXPECT_NEAR(a.a, b.a, tol);
}

inline void expect_vec(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace dv::test
