// The main camera and the two playable characters, made to be told apart at a glance: the man
// in a blue shirt and dark trousers, the woman in a pink dress with her hair down her back.
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "scenes/build_util.h"
#include "scenes/city/city_build.h"
#include "scenes/humanoid.h"

namespace dv::city {

Object& build_main_camera(Scene& s, const Config& c, Vec3 player) {
  Object& cam = s.create("Main Camera");
  cam.set_tag("MainCamera");
  // Behind the default player, looking the way it faces, until the player camera takes over.
  cam.set_position(player + Vec3{-1.6f, 2.2f, -4.2f});
  cam.look_at(player + Vec3{0, 1.4f, 0});
  auto& camera = cam.add<Camera>();
  camera.field_of_view = 60;
  camera.far_clip = 600;
  camera.culling_mask = ~(1u << c.get_int(kCityFile, "minimap.layer", ranges::kLayer));
  camera.background = c.get_color(kCityFile, "world.sky_color");
  cam.add<AudioListener>();
  return cam;
}

Object& build_character(Scene& s, const Config& c, const Placement& spot) {
  if (spot.kind != "man" && spot.kind != "woman")
    Config::fail(spot.file(), spot.key("kind"), "a character is a \"man\" or a \"woman\"");
  const bool woman = spot.kind == "woman";
  Object& body = s.create(spot.name);
  body.set_tag("Player");
  body.set_position(spot.position);
  body.set_local_euler_angles(spot.rotation);
  HumanLook look;
  look.woman = woman;
  look.skin = c.get_color(kCityFile, "characters.skin");
  if (woman) {
    look.top = look.bottom = c.get_color(kCityFile, "characters.woman_dress");
    look.hair_color = c.get_color(kCityFile, "characters.woman_hair");
    look.hair = Hair::long_hair;
    look.clothes = Clothes::dress;
    look.shoes = {0.55f, 0.12f, 0.25f, 1};
  } else {
    look.top = c.get_color(kCityFile, "characters.man_shirt");
    look.bottom = c.get_color(kCityFile, "characters.man_trousers");
    look.hair = Hair::short_cut;
  }
  build_humanoid(s, body, look);
  return body;
}

}  // namespace dv::city
