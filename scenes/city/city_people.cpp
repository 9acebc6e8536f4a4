// The main camera and the two playable characters, made to be told apart at a glance: the man
// in a blue shirt and dark trousers, the woman in a pink dress with her hair down her back.
// And the pedestrians' template, with every part their behaviour drives.
#include "game/city/ai_character_control.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/character.h"
#include "platform/navigation.h"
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

// ---- Pedestrians --------------------------------------------------------------------------

namespace {

struct Bone {
  const char* name;
  const char* parent;  // null: the body's root
  Vec3 local;
  Vec3 size;  // the collider's, and the box that shows it
  bool shirt;
};
// Hips to head in a chain; the ragdoll is the three, the arms ride on the chest.
constexpr Bone kBones[] = {
    {"hips", nullptr, {0, 0.95f, 0}, {0.34f, 0.9f, 0.22f}, false},
    {"chest", "hips", {0, 0.45f, 0}, {0.44f, 0.55f, 0.25f}, true},
    {"head", "chest", {0, 0.5f, 0}, {0.24f, 0.26f, 0.24f}, false},
};
constexpr Vec3 kRightHand{0.3f, -0.28f, 0.05f};  // on the chest
constexpr float kBoneMass = 10;

}  // namespace

PedestrianBody simple_pedestrian_body(Scene& s, const std::string& name,
                                      const PedestrianLook& look) {
  PedestrianBody out;
  Object& root = s.create(name);
  out.root = &root;
  auto skin = make_material(name + "_skin", look.skin);
  auto shirt = make_material(name + "_shirt", look.shirt);
  auto trousers = make_material(name + "_trousers", look.trousers);
  Object* parent = &root;
  Rigidbody* above = nullptr;
  for (const Bone& b : kBones) {
    Object& bone = s.create(name + "_" + b.name, parent);
    bone.set_local_position(b.local);
    add_shape(s, bone.name() + "_shape", &bone, box_mesh(),
              b.shirt ? shirt : (above ? skin : trousers), {}, b.size);
    auto& box = bone.add<BoxCollider>();
    box.size = b.size;
    box.set_enabled(false);
    auto& rb = bone.add<Rigidbody>();
    rb.mass = kBoneMass;
    rb.set_kinematic(true);
    if (above) bone.add<Joint>().connected_body = above;
    if (!above) out.ragdoll_root = &bone;
    above = &rb;
    parent = &bone;
    if (std::string_view(b.name) == "chest") {
      for (float x : {-1.0f, 1.0f})
        add_shape(s, bone.name() + (x < 0 ? "_arm_left" : "_arm_right"), &bone, box_mesh(), shirt,
                  {x * 0.29f, -0.05f, 0}, {0.1f, 0.55f, 0.11f});
      Object& hand = s.create(name + "_hand_R", &bone);
      hand.set_local_position(kRightHand);
      out.right_hand = &hand;
    }
  }
  return out;
}

PedestrianProps build_pedestrian_props(Scene& s) {
  PedestrianProps props;
  Object& phone = s.create("phone_pref");
  add_shape(s, "phone_pref_shape", &phone, box_mesh(),
            make_material("phone_pref", {0.08f, 0.08f, 0.1f, 1}), {}, {0.07f, 0.14f, 0.01f});
  phone.set_active(false);
  props.phone = &phone;
  Object& bottle = s.create("bootle_pref");
  add_shape(s, "bootle_pref_shape", &bottle, cylinder_mesh(),
            make_material("bootle_pref", {0.2f, 0.5f, 0.25f, 1}), {}, {0.06f, 0.12f, 0.06f});
  bottle.set_active(false);
  props.bottle = &bottle;
  return props;
}

Object& build_pedestrian_template(Scene& s, const std::string& name, const PedestrianLook& look,
                                  const PedestrianProps& props, const PedestrianBodyBuilder& body) {
  const PedestrianBody b = body(s, name, look);
  Object& p = *b.root;
  p.set_tag("Human");
  // The body the cars hit and the motor moves; the ragdoll takes over from it at death.
  auto& rb = p.add<Rigidbody>();
  rb.mass = 70;
  rb.freeze_rotation = true;
  p.add<CapsuleCollider>();
  p.add<NavAgent>().stopping_distance = 0.3f;
  p.add<CharacterMotor>();
  p.add<Animator>();
  auto& voice = add_audio(p, nullptr, false, 1);
  voice.max_distance = 40;
  auto& ai = p.add<AICharacterControl>();
  ai.playerRoot = b.ragdoll_root;
  ai.my_right_hand = b.right_hand;
  ai.phone_pref = props.phone;
  ai.bootle_pref = props.bottle;
  ai.deathSoundClips = {synth_clip("death")};
  p.set_active(false);
  return p;
}

}  // namespace dv::city
