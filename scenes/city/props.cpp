// The city's ambient props, from config/props.toml: fountains that run near the camera, the
// exhaust smoke of the player's car, and street furniture (lamp posts, benches, bins, hydrants,
// cones, barriers, crates) that stands still until a car or a person knocks it loose. Each kind
// is a few shapes made by code; its mass, lifetime, who breaks it and its crash are config.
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

namespace dv {

namespace {

using namespace ranges;

constexpr const char* kFile = "props";

Object& solid_box(Object& o, Vec3 center, Vec3 size) {
  auto& box = o.add<BoxCollider>();
  box.center = center;
  box.size = size;
  return o;
}

// The shapes of a kind, on the prop's object, in its space: +z faces the street.
struct Shapes {
  Scene& s;
  Object& o;
  int layer;
  // Half the footprint of the shapes so far, for the shadow under them.
  Vec2 reach{0, 0};
  void add(const char* part, const std::shared_ptr<const MeshData>& mesh,
           const std::shared_ptr<Material>& m, Vec3 at, Vec3 size) {
    add_shape(s, o.name() + "_" + part, &o, mesh, m, at, size).set_layer(layer);
    reach.x = std::max(reach.x, std::abs(at.x) + size.x / 2);
    reach.y = std::max(reach.y, std::abs(at.z) + size.z / 2);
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
    Shapes sh{s_, o, layer_};
    k.shape(sh, k);
    add_blob_shadow(s_, o, {sh.reach.x + 0.2f, sh.reach.y + 0.2f});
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
  struct Kind {
    float mass = 1, destroytime = 1;
    bool cars = false, people = false;
    std::shared_ptr<const AudioClip> sound;
    std::shared_ptr<Material> main, second;
    Object* leaves = nullptr;
    std::function<void(Shapes&, const Kind&)> shape;
  };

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
    k.shape = shape->second;
    if (p.kind == "lamp_post") k.leaves = &stump(k);
    return kinds_.emplace(p.kind, std::move(k)).first->second;
  }

  // A lamp post knocked over leaves its foot in the pavement.
  Object& stump(const Kind& k) {
    Object& o = s_.create("lamp_post_stump", templates_);
    o.set_layer(layer_);
    Shapes sh{s_, o, layer_};
    sh.add("foot", small_cylinder_mesh(), k.main, {0, 0.2f, 0}, {0.3f, 0.2f, 0.3f});
    solid_box(o, {0, 0.2f, 0}, {0.3f, 0.4f, 0.3f});
    return o;
  }

  using Shape = std::function<void(Shapes&, const Kind&)>;
  static const std::map<std::string, Shape, std::less<>>& shapes() {
    static const std::map<std::string, Shape, std::less<>> table{
        {"lamp_post",
         [](Shapes& sh, const Kind& k) {
           sh.add("foot", small_cylinder_mesh(), k.main, {0, 0.2f, 0}, {0.3f, 0.2f, 0.3f});
           sh.add("pole", small_cylinder_mesh(), k.main, {0, 2.6f, 0}, {0.14f, 2.6f, 0.14f});
           sh.add("arm", box_mesh(), k.main, {0, 5.1f, 0.55f}, {0.08f, 0.08f, 1.2f});
           sh.add("lamp", box_mesh(), k.second, {0, 5.0f, 1.1f}, {0.35f, 0.12f, 0.5f});
           solid_box(sh.o, {0, 2.6f, 0}, {0.3f, 5.2f, 0.3f});
         }},
        {"bench",
         [](Shapes& sh, const Kind& k) {
           sh.add("seat", box_mesh(), k.main, {0, 0.45f, 0}, {1.8f, 0.07f, 0.45f});
           sh.add("back", box_mesh(), k.main, {0, 0.75f, -0.22f}, {1.8f, 0.35f, 0.06f});
           for (float x : {-0.8f, 0.8f})
             sh.add(x < 0 ? "leg_left" : "leg_right", box_mesh(), k.second, {x, 0.3f, -0.05f},
                    {0.06f, 0.6f, 0.5f});
           solid_box(sh.o, {0, 0.45f, 0}, {1.8f, 0.9f, 0.5f});
         }},
        {"bin",
         [](Shapes& sh, const Kind& k) {
           sh.add("body", small_cylinder_mesh(), k.main, {0, 0.45f, 0}, {0.5f, 0.45f, 0.5f});
           sh.add("lid", small_cylinder_mesh(), k.main, {0, 0.92f, 0}, {0.56f, 0.03f, 0.56f});
           solid_box(sh.o, {0, 0.47f, 0}, {0.5f, 0.95f, 0.5f});
         }},
        {"hydrant",
         [](Shapes& sh, const Kind& k) {
           sh.add("body", small_cylinder_mesh(), k.main, {0, 0.35f, 0}, {0.26f, 0.35f, 0.26f});
           sh.add("cap", small_sphere_mesh(), k.main, {0, 0.72f, 0}, {0.28f, 0.22f, 0.28f});
           sh.add("nozzles", box_mesh(), k.main, {0, 0.5f, 0}, {0.44f, 0.1f, 0.1f});
           solid_box(sh.o, {0, 0.4f, 0}, {0.35f, 0.8f, 0.35f});
         }},
        {"cone",
         [](Shapes& sh, const Kind& k) {
           sh.add("base", box_mesh(), k.main, {0, 0.02f, 0}, {0.4f, 0.04f, 0.4f});
           sh.add("low", small_cylinder_mesh(), k.main, {0, 0.16f, 0}, {0.3f, 0.12f, 0.3f});
           sh.add("band", small_cylinder_mesh(), k.second, {0, 0.38f, 0}, {0.21f, 0.1f, 0.21f});
           sh.add("top", small_cylinder_mesh(), k.main, {0, 0.58f, 0}, {0.12f, 0.1f, 0.12f});
           solid_box(sh.o, {0, 0.35f, 0}, {0.4f, 0.7f, 0.4f});
         }},
        {"barrier",
         [](Shapes& sh, const Kind& k) {
           sh.add("board", box_mesh(), k.main, {0, 0.8f, 0}, {2, 0.3f, 0.08f});
           for (float x : {-0.5f, 0.5f})
             sh.add(x < 0 ? "stripe_left" : "stripe_right", box_mesh(), k.second, {x, 0.8f, 0},
                    {0.3f, 0.31f, 0.09f});
           for (float x : {-0.9f, 0.9f})
             sh.add(x < 0 ? "leg_left" : "leg_right", box_mesh(), k.second, {x, 0.4f, 0},
                    {0.06f, 0.8f, 0.5f});
           solid_box(sh.o, {0, 0.5f, 0}, {2, 1, 0.5f});
         }},
        {"crate",
         [](Shapes& sh, const Kind& k) {
           sh.add("box", box_mesh(), k.main, {0, 0.4f, 0}, {0.8f, 0.8f, 0.8f});
           solid_box(sh.o, {0, 0.4f, 0}, {0.8f, 0.8f, 0.8f});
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
  Object& o = s.create(p.name, parent);
  add_shape(s, p.name + "_basin", &o, cylinder_mesh(), stone, {0, 0.3f, 0}, {6, 0.3f, 6});
  add_shape(s, p.name + "_pool", &o, cylinder_mesh(), water, {0, 0.61f, 0}, {5.4f, 0.01f, 5.4f});
  add_shape(s, p.name + "_column", &o, cylinder_mesh(), stone, {0, 1.2f, 0}, {0.5f, 0.9f, 0.5f});
  add_shape(s, p.name + "_bowl", &o, cylinder_mesh(), stone, {0, 2.1f, 0}, {1.8f, 0.1f, 1.8f});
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
  auto need = [&](const char* name) -> Object* {
    auto it = smoke.find(name);
    if (it == smoke.end() || it->second->parent() != car)
      Config::fail(kFile, "exhaust.places",
                   std::string("the list must place \"") + name + "\" on main_game_car");
    return it->second;
  };
  exhaust.normalExhaustGas1 = need("normalExhaustGas1");
  exhaust.normalExhaustGas2 = need("normalExhaustGas2");

  PropBuilder props(s, c);
  PlaceKinds kinds;
  for (const char* k : {"lamp_post", "bench", "bin", "hydrant", "cone", "barrier", "crate"})
    kinds.emplace(k, [&props](Scene&, const Placement& p, Object* parent) -> Object& {
      return props.build(p, parent);
    });
  build_placements(s, c, kFile, "props.places", space, {0, 5000}, kinds);
}

}  // namespace dv
