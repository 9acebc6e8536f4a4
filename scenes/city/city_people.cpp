// The main camera and the two playable characters, made to be told apart at a glance: the man
// in a blue shirt and dark trousers, the woman in a pink dress with her hair down her back.
// And the pedestrians' template, with every part their behaviour drives.
#include <cmath>

#include "game/city/ai_character_control.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/character.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene_names.h"
#include "scenes/build_util.h"
#include "scenes/city/city_build.h"
#include "scenes/humanoid.h"

namespace dv::city {

Object& build_main_camera(Scene& s, const Config& c, Vec3 player) {
  Object& cam = s.create(std::string(names::kMainCamera));
  cam.set_tag(std::string(names::kMainCameraTag));
  // Behind the default player, looking the way it faces, until the player camera takes over.
  cam.set_position(player + Vec3{-1.6f, 2.2f, -4.2f});
  cam.look_at(player + Vec3{0, 1.4f, 0});
  auto& camera = cam.add<Camera>();
  camera.field_of_view = 60;
  camera.far_clip = 600;
  camera.culling_mask = ~(1u << c.get_int(kCityFile, "minimap.layer", ranges::kLayer));
  camera.background = c.get_color(kCityFile, "world.sky_color");
  camera.sky = true;
  cam.add<AudioListener>();
  return cam;
}

Object& build_character(Scene& s, const Config& c, const Placement& spot) {
  if (spot.kind != "man" && spot.kind != "woman")
    Config::fail(spot.file(), spot.key("kind"), "a character is a \"man\" or a \"woman\"");
  const bool woman = spot.kind == "woman";
  Object& body = s.create(spot.name);
  body.set_tag(std::string(names::kPlayerTag));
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

// ---- Pedestrians --------------------------------------------------------------------------

namespace {

// The bottle's grip in the bottle's own frame (scenes/humanoid.h), and the way through the fist
// there: across the fingers (the hand frame's x at the phone's pose), seen from the bottle.
constexpr Vec3 kBottleGrip{-0.044f, -0.037f, 0.253f};
Vec3 bottle_axis() {
  const Quat phone = Quat::euler(AICharacterControl::kPhonePose.euler);
  const Quat bottle = Quat::euler(AICharacterControl::kBottlePose.euler);
  return (bottle.inverse() * (phone * Vec3{1, 0, 0})).normalized();
}

// Only what is drawn: the bones' bodies keep the layer physics sorts them by.
void set_mesh_layer(Object& o, int layer) {
  if (o.get<MeshRenderer>() || o.get<SkinnedMeshRenderer>()) o.set_layer(layer);
  for (Object* c : o.children()) set_mesh_layer(*c, layer);
}

}  // namespace

PedestrianProps build_pedestrian_props(Scene& s) {
  PedestrianProps props;
  Object& phone = s.create("phone_pref");
  // Round its centre, long along y, the screen on -z: the hand's frame holds it that way.
  add_shape(s, "phone_pref_shape", &phone, box_mesh(),
            make_material("phone_pref", {0.08f, 0.08f, 0.1f, 1}), {}, {0.07f, 0.14f, 0.01f});
  phone.set_active(false);
  props.phone = &phone;
  Object& bottle = s.create("bootle_pref");
  // The cylinder's middle at the grip and its axis through the fist, so the fingers close on it.
  const Vec3 axis = bottle_axis();
  const Vec3 side = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  const Quat along = Quat::look_rotation(cross(side, axis).normalized(), axis);
  add_shape(s, "bootle_pref_shape", &bottle, cylinder_mesh(),
            make_material("bootle_pref", {0.2f, 0.5f, 0.25f, 1}), kBottleGrip,
            {0.065f, 0.12f, 0.065f})
      .set_local_rotation(along);
  bottle.set_active(false);
  props.bottle = &bottle;
  return props;
}

Object& build_pedestrian_template(Scene& s, const std::string& name, const HumanLook& look,
                                  const PedestrianProps& props, int layer) {
  Object& p = s.create(name);
  p.set_tag(std::string(names::kHumanTag));
  const Humanoid body = build_humanoid(s, p, look);
  add_ragdoll(body, kPedestrianMass);
  set_mesh_layer(p, layer);
  // The body the cars hit and the motor moves; the ragdoll takes over from it at death.
  auto& rb = p.add<Rigidbody>();
  rb.mass = kPedestrianMass;
  rb.freeze_rotation = true;
  p.add<CapsuleCollider>();
  auto& agent = p.add<NavAgent>();
  agent.stopping_distance = 0.3f;
  agent.speed = AICharacterControl::kWalkSpeed;
  p.add<CharacterMotor>().height = 1.75f * look.height;
  auto& voice = add_audio(p, nullptr, false, 1);
  voice.max_distance = 40;
  auto& ai = p.add<AICharacterControl>();
  ai.playerRoot = body.hips();
  ai.my_right_hand = body.right_hand();
  ai.phone_pref = props.phone;
  ai.bootle_pref = props.bottle;
  ai.deathSoundClips = {synth_clip("death"), synth_clip("death_2"), synth_clip("death_3")};
  p.set_active(false);
  return p;
}

}  // namespace dv::city
