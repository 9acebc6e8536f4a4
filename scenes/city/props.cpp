// The city's ambient props, from config/props.toml: fountains that run near the camera, the
// exhaust smoke of the player's car, and street furniture (lamp posts, benches, bins, hydrants,
// cones, barriers, crates) that stands still until a car or a person knocks it loose. Each kind
// is a few shapes made by code; its mass, lifetime, who breaks it and its crash are config.
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "game/city/body_for_objects_and_destroy.h"
#include "game/city/exhaust_gas_control.h"
#include "game/city/fountain_distance.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "scenes/build_util.h"
#include "scenes/city/city_build.h"
#include "scenes/placement.h"
#include "scenes/shapes.h"

namespace dv {

namespace {

using namespace ranges;

// Turns placement lists from the config into scene objects, in three passes run by
// build_city_props: fountains, the car's two exhausts, then street props. build_placements picks a
// builder function by kind name, and that function creates the object and sets up its components.
// Street props go on to PropBuilder, which reads a kind's settings at its first placement and
// keeps them, so later props of that kind share their materials and crash sound. The main camera
// and the car must exist before the passes run.
constexpr const char* kFile = "props";

Object& solid_box(Object& o, Vec3 center, Vec3 size) {
  auto& box = o.add<BoxCollider>();
  box.center = center;
  box.size = size;
  return o;
}

// The shapes of a kind in its space (+z faces the street), made once and shared by every prop
// of the kind, so they draw instanced: what takes the kind's main colour and what takes its
// second, each one mesh of bevelled parts, and the one box that makes it solid.
struct Shapes {
  MeshData main, second;
  Vec3 solid_center, solid_size;
  // Half the footprint of the shapes so far, for the shadow under them.
  Vec2 reach{0, 0};
  MeshData& of(bool second_color) { return second_color ? second : main; }
  void grow(Vec3 at, Vec3 size) {
    reach.x = std::max(reach.x, std::abs(at.x) + size.x / 2);
    reach.y = std::max(reach.y, std::abs(at.z) + size.z / 2);
  }
  void box(bool second_color, Vec3 at, Vec3 size, float bevel, Color tone = shapes::kWhite) {
    shapes::add_bevel_box(of(second_color), at, size, bevel, tone);
    grow(at, size);
  }
  // An upright round part standing on `base`, eight sides.
  void post(bool second_color, Vec3 base, float radius, float height, float bevel) {
    shapes::add_bevel_cylinder(of(second_color), base, radius, height, bevel, 8);
    grow(base, {2 * radius, 0, 2 * radius});
  }
  void lathe(bool second_color, Vec3 base, const std::vector<Vec2>& profile, int sides = 8) {
    shapes::add_lathe(of(second_color), base, profile, sides);
    float r = 0;
    for (Vec2 p : profile) r = std::max(r, p.x);
    grow(base, {2 * r, 0, 2 * r});
  }
  void solid(Vec3 center, Vec3 size) {
    solid_center = center;
    solid_size = size;
  }
};

class PropBuilder {
 public:
  PropBuilder(Scene& s, const Config& c) : s_(s), c_(c) {
    layer_ = c.get_int(kFile, "props.layer", kLayer);
    templates_ = &s.create("prop_templates");
    templates_->set_active(false);  // what a prop leaves behind, copied from here
  }

  Object& build(const Placement& p, Object* parent) {
    const Kind& k = kind(p);
    Object& o = s_.create(p.name, parent);
    o.set_layer(layer_);
    dress(o, k.look, k);
    auto& prop = o.add<Body_forObjects_and_destroy>();
    prop.vehicle_s = k.cars;
    prop.humans_s = k.people;
    prop.destroytime = k.destroytime;
    prop.mass_object = k.mass;
    prop.DestroySound = k.sound;
    if (k.leaves) {
      prop.template_instantiate = true;
      prop.template_object = k.leaves;
    }
    return o;
  }

 private:
  // A kind's shapes as built: its meshes, its solid box and its shadow's size.
  struct Look {
    std::shared_ptr<const MeshData> main, second;
    Vec3 solid_center, solid_size;
    Vec2 reach;
  };
  struct Kind {
    float mass = 1, destroytime = 1;
    bool cars = false, people = false;
    std::shared_ptr<const AudioClip> sound;
    std::shared_ptr<Material> main, second;
    Object* leaves = nullptr;
    Look look;
  };

  static Look made(Shapes& sh, const std::string& name) {
    Look l;
    if (!sh.main.indices.empty()) l.main = shapes::finish(std::move(sh.main), "prop_" + name);
    if (!sh.second.indices.empty())
      l.second = shapes::finish(std::move(sh.second), "prop_" + name + "_second");
    l.solid_center = sh.solid_center;
    l.solid_size = sh.solid_size;
    l.reach = sh.reach;
    return l;
  }

  // A prop's object gets its kind's meshes, its solid box and a shadow.
  void dress(Object& o, const Look& l, const Kind& k) {
    if (l.main) add_shape(s_, o.name() + "_body", &o, l.main, k.main, {}).set_layer(layer_);
    if (l.second && k.second)
      add_shape(s_, o.name() + "_detail", &o, l.second, k.second, {}).set_layer(layer_);
    solid_box(o, l.solid_center, l.solid_size);
    add_blob_shadow(s_, o, {l.reach.x + 0.2f, l.reach.y + 0.2f});
  }

  const Kind& kind(const Placement& p) {
    if (auto it = kinds_.find(p.kind); it != kinds_.end()) return it->second;
    const auto shape = shapes().find(p.kind);
    if (shape == shapes().end())
      Config::fail(p.file(), p.key("kind"), "\"" + p.kind + "\" is no kind of prop");
    const std::string key = "props.kinds." + p.kind + ".";
    Kind k;
    k.mass = c_.get_float(kFile, key + "mass", {0.1, 100'000});
    k.destroytime = c_.get_float(kFile, key + "destroytime", {0.1, 3600});
    k.cars = c_.get_bool(kFile, key + "cars");
    k.people = c_.get_bool(kFile, key + "people");
    const std::string sound = c_.get_string(kFile, key + "sound");
    k.sound = city::prop_crash_clip(sound);
    if (!k.sound)
      Config::fail(kFile, key + "sound",
                   "\"" + sound + "\" is no crash: \"metal\", \"wood\" or \"plastic\"");
    k.main = make_material("prop_" + p.kind, c_.get_color(kFile, key + "color"));
    for (const char* second : {"stripe_color", "frame_color", "light_color"})
      if (c_.has(kFile, key + second)) {
        k.second =
            make_material("prop_" + p.kind + "_" + second, c_.get_color(kFile, key + second));
        if (std::string(second) == "light_color") k.second->emission = k.second->color;
      }
    Shapes sh;
    shape->second(sh);
    k.look = made(sh, p.kind);
    if (p.kind == "lamp_post") k.leaves = &stump(k);
    return kinds_.emplace(p.kind, std::move(k)).first->second;
  }

  // A lamp post knocked over leaves its foot in the pavement.
  Object& stump(const Kind& k) {
    Object& o = s_.create("lamp_post_stump", templates_);
    o.set_layer(layer_);
    Shapes sh;
    sh.post(false, {0, 0, 0}, 0.16f, 0.42f, 0.04f);
    sh.lathe(false, {0, 0.42f, 0}, {{0.09f, 0}, {0.06f, 0.1f}, {0.055f, 0.16f}});
    sh.solid({0, 0.2f, 0}, {0.3f, 0.4f, 0.3f});
    static const Look look = made(sh, "lamp_post_stump");
    dress(o, look, k);
    return o;
  }

  using Shape = std::function<void(Shapes&)>;
  static const std::map<std::string, Shape, std::less<>>& shapes() {
    static const std::map<std::string, Shape, std::less<>> table{
        {"lamp_post",
         [](Shapes& sh) {
           sh.post(false, {0, 0, 0}, 0.16f, 0.42f, 0.04f);
           sh.lathe(false, {0, 0.42f, 0},
                    {{0.1f, 0}, {0.065f, 0.16f}, {0.065f, 4.95f}, {0.09f, 5.04f}, {0.0f, 5.16f}});
           // The arm rises a little to the head; the head's lens glows under it.
           MeshData& m = sh.main;
           shapes::add_beam(m, {0, 5.04f, 0}, {0, 5.12f, 0.95f}, {1, 0, 0}, 0.08f, 0.07f);
           sh.box(false, {0, 5.1f, 1.1f}, {0.4f, 0.12f, 0.56f}, 0.04f);
           sh.box(true, {0, 5.03f, 1.1f}, {0.3f, 0.03f, 0.44f}, 0);
           sh.solid({0, 2.6f, 0}, {0.3f, 5.2f, 0.3f});
         }},
        {"bench",
         [](Shapes& sh) {
           // Two slats to sit on and two to lean on, on two frames.
           for (int i = 0; i < 2; ++i)
             sh.box(false, {0, 0.45f, 0.12f - 0.2f * static_cast<float>(i)}, {1.8f, 0.06f, 0.18f},
                    0.02f);
           for (int i = 0; i < 2; ++i)
             sh.box(false, {0, 0.66f + 0.16f * static_cast<float>(i), -0.22f}, {1.8f, 0.12f, 0.05f},
                    0.02f);
           for (float x : {-0.8f, 0.8f}) {
             sh.box(true, {x, 0.21f, 0.12f}, {0.07f, 0.42f, 0.07f}, 0);
             sh.box(true, {x, 0.21f, -0.18f}, {0.07f, 0.42f, 0.07f}, 0);
             sh.box(true, {x, 0.41f, -0.02f}, {0.07f, 0.05f, 0.5f}, 0);
             shapes::add_beam(sh.second, {x, 0.41f, -0.22f}, {x, 0.9f, -0.27f}, {1, 0, 0}, 0.07f,
                              0.06f);
           }
           sh.solid({0, 0.45f, 0}, {1.8f, 0.9f, 0.5f});
         }},
        {"bin",
         [](Shapes& sh) {
           sh.lathe(false, {0, 0, 0},
                    {{0.2f, 0},
                     {0.24f, 0.04f},
                     {0.25f, 0.86f},
                     {0.28f, 0.88f},
                     {0.28f, 0.93f},
                     {0.0f, 0.97f}},
                    10);
           sh.solid({0, 0.47f, 0}, {0.5f, 0.95f, 0.5f});
         }},
        {"hydrant",
         [](Shapes& sh) {
           sh.lathe(false, {0, 0, 0},
                    {{0.17f, 0},
                     {0.17f, 0.06f},
                     {0.12f, 0.08f},
                     {0.12f, 0.6f},
                     {0.15f, 0.63f},
                     {0.13f, 0.72f},
                     {0.07f, 0.82f},
                     {0.0f, 0.87f}});
           for (float x : {-1.0f, 1.0f})
             shapes::add_beam(sh.main, {0, 0.48f, 0}, {x * 0.22f, 0.48f, 0}, {0, 0, 1}, 0.09f,
                              0.09f);
           sh.box(false, {0, 0.48f, 0.14f}, {0.1f, 0.1f, 0.12f}, 0);
           sh.grow({}, {0.44f, 0, 0.35f});
           sh.solid({0, 0.4f, 0}, {0.35f, 0.8f, 0.35f});
         }},
        {"cone",
         [](Shapes& sh) {
           sh.box(false, {0, 0.02f, 0}, {0.4f, 0.04f, 0.4f}, 0);
           sh.lathe(false, {0, 0.04f, 0}, {{0.17f, 0}, {0.125f, 0.26f}});
           sh.lathe(true, {0, 0.3f, 0}, {{0.125f, 0}, {0.085f, 0.2f}});
           sh.lathe(false, {0, 0.5f, 0}, {{0.085f, 0}, {0.04f, 0.2f}, {0.0f, 0.21f}});
           sh.solid({0, 0.35f, 0}, {0.4f, 0.7f, 0.4f});
         }},
        {"barrier",
         [](Shapes& sh) {
           sh.box(false, {0, 0.8f, 0}, {2, 0.3f, 0.08f}, 0.025f);
           for (float x : {-0.5f, 0.5f}) sh.box(true, {x, 0.8f, 0}, {0.3f, 0.31f, 0.09f}, 0);
           // A-frame legs either end.
           for (float x : {-0.9f, 0.9f})
             for (float z : {-0.25f, 0.25f})
               shapes::add_beam(sh.second, {x, 0, z}, {x, 0.95f, 0}, {1, 0, 0}, 0.06f, 0.05f);
           sh.grow({}, {2, 0, 0.5f});
           sh.solid({0, 0.5f, 0}, {2, 1, 0.5f});
         }},
        {"crate",
         [](Shapes& sh) {
           // Planks with dark gaps between, and a frame on every edge.
           sh.box(false, {0, 0.4f, 0}, {0.76f, 0.76f, 0.76f}, 0, shapes::tone(0.55f));
           for (int i = 0; i < 3; ++i) {
             const float y = 0.15f + 0.25f * static_cast<float>(i);
             sh.box(false, {0, y, 0}, {0.78f, 0.21f, 0.78f}, 0.01f,
                    shapes::tone(i == 1 ? 0.9f : 1.0f));
           }
           for (float a : {-0.37f, 0.37f})
             for (float b : {-0.37f, 0.37f}) {
               sh.box(false, {a, 0.4f, b}, {0.08f, 0.8f, 0.08f}, 0, shapes::tone(0.8f));
               sh.box(false, {a, 0.4f + b, 0}, {0.08f, 0.08f, 0.8f}, 0, shapes::tone(0.8f));
               sh.box(false, {0, 0.4f + a, b}, {0.8f, 0.08f, 0.08f}, 0, shapes::tone(0.8f));
             }
           sh.solid({0, 0.4f, 0}, {0.8f, 0.8f, 0.8f});
         }},
    };
    return table;
  }

  Scene& s_;
  const Config& c_;
  int layer_ = 0;
  Object* templates_ = nullptr;
  std::map<std::string, Kind, std::less<>> kinds_;
};

// A basin with a column and a bowl; the water runs from the bowl, near the camera only.
Object& build_fountain(Scene& s, const Config& c, const Placement& p, Object* parent,
                       Object& main_camera) {
  static const char* const kSection = "fountains";
  auto stone =
      make_material("fountain_stone", c.get_color(kFile, std::string(kSection) + ".stone_color"));
  auto water_color = c.get_color(kFile, std::string(kSection) + ".water_color");
  auto water = make_material("fountain_water", water_color, water_color.a < 1);
  // The stone in one mesh, shared by every fountain: a basin with a rounded rim, a column on a
  // plinth and a flared bowl; the water a disc inside the rim.
  static const auto stone_mesh = [] {
    MeshData m;
    shapes::add_lathe(m, {},
                      {{0, 0},
                       {3.0f, 0},
                       {3.0f, 0},
                       {3.0f, 0.48f},
                       {2.97f, 0.58f},
                       {2.88f, 0.63f},
                       {2.78f, 0.6f},
                       {2.74f, 0.52f},
                       {2.74f, 0.52f},
                       {2.74f, 0.4f},
                       {2.74f, 0.4f},
                       {0, 0.4f}},
                      32);
    shapes::add_lathe(m, {0, 0.4f, 0},
                      {{0.5f, 0},
                       {0.5f, 0.18f},
                       {0.5f, 0.18f},
                       {0.34f, 0.26f},
                       {0.26f, 0.4f},
                       {0.24f, 1.4f},
                       {0.3f, 1.5f},
                       {0.3f, 1.5f},
                       {0, 1.52f}},
                      12);
    shapes::add_lathe(m, {0, 1.9f, 0},
                      {{0.22f, 0},
                       {0.6f, 0.1f},
                       {0.88f, 0.22f},
                       {0.92f, 0.3f},
                       {0.86f, 0.33f},
                       {0.86f, 0.33f},
                       {0, 0.25f}},
                      20);
    return shapes::finish(std::move(m), "fountain_stone");
  }();
  static const auto water_mesh = [] {
    MeshData m;
    std::vector<Vec3> disc;
    for (int k = 0; k < 32; ++k) {
      const float a = 6.2831853f * static_cast<float>(k) / 32;
      disc.push_back({2.75f * std::sin(a), 0, 2.75f * std::cos(a)});
    }
    shapes::add_face(m, disc, {0, -1, 0});
    return shapes::finish(std::move(m), "fountain_water");
  }();
  Object& o = s.create(p.name, parent);
  add_shape(s, p.name + "_basin", &o, stone_mesh, stone, {});
  add_shape(s, p.name + "_pool", &o, water_mesh, water, {0, 0.5f, 0});
  solid_box(o, {0, 0.3f, 0}, {5.6f, 0.6f, 5.6f});
  Object& spout = s.create(p.name + "_water", &o);
  spout.set_local_position({0, 2.25f, 0});
  auto& fx = spout.add<ParticleSystem>();
  fx.kind = ParticleSystem::Kind::fountain;
  fx.color = {water_color.r, water_color.g, water_color.b, 0.8f};
  fx.rate = 90;
  fx.speed = 4.5f;
  fx.lifetime = 1.1f;
  fx.play_on_awake = false;  // the fountain's own check starts it when the camera is near
  spout.add<fountain_distance>().main_camera = &main_camera;
  return o;
}

Object& build_smoke(Scene& s, const Placement& p, Object* parent) {
  Object& o = s.create(p.name, parent);
  auto& fx = o.add<ParticleSystem>();
  fx.kind = ParticleSystem::Kind::smoke;
  fx.color = {0.55f, 0.55f, 0.58f, 0.35f};
  fx.rate = 16;
  fx.speed = 1.2f;
  fx.lifetime = 1.4f;
  fx.play_on_awake = true;
  o.set_active(false);  // shown while the player drives
  return o;
}

}  // namespace

void build_city_props(Scene& s, const Config& c, CityParts& parts) {
  const Range3 space = city::city_space(c);
  Object& camera = *parts.main_camera;
  build_placements(s, c, kFile, "fountains.places", space, {0, 100},
                   {{"fountain", [&](Scene& sc, const Placement& p, Object* parent) -> Object& {
                       return build_fountain(sc, c, p, parent, camera);
                     }}});

  auto smoke =
      build_placements(s, c, kFile, "exhaust.places", kLocal, {2, 2}, {{"smoke", build_smoke}});
  Object* car = parts.car.root;
  auto& exhaust = car->add<Exhaust_Gas_control>();
  // Finds a placed smoke by name and checks that it hangs directly on the car. A wrong name or
  // another parent is reported as a config error, so the exhaust component does not get a null or
  // a smoke that stays behind.
  auto need = [&](const char* name) -> Object* {
    auto it = smoke.find(name);
    if (it == smoke.end() || it->second->parent() != car)
      Config::fail(kFile, "exhaust.places",
                   std::string("the list must place \"") + name + "\" on main_game_car");
    return it->second;
  };
  exhaust.normalExhaustGas1 = need("normalExhaustGas1");
  exhaust.normalExhaustGas2 = need("normalExhaustGas2");

  // The functions in kinds hold this builder by reference, so it has to live until
  // build_placements returns. The props and stump templates belong to the scene and stay after it.
  PropBuilder props(s, c);
  PlaceKinds kinds;
  for (const char* k : {"lamp_post", "bench", "bin", "hydrant", "cone", "barrier", "crate"})
    kinds.emplace(k, [&props](Scene&, const Placement& p, Object* parent) -> Object& {
      return props.build(p, parent);
    });
  build_placements(s, c, kFile, "props.places", space, {0, 5000}, kinds);
}

}  // namespace dv
