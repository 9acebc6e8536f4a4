// The city's people, from config/people.toml: a pedestrian template for each of the humanoid's
// looks, built once and copied to every walker's place, and the talking pairs' spawners.
#include <string>

#include "game/city/ai_characters_talk.h"
#include "game/city/crowd_keeper.h"
#include "scenes/city/city_build.h"
#include "scenes/humanoid.h"
#include "scenes/placement.h"

namespace dv::city {

namespace {

constexpr const char* kFile = "people";

}  // namespace

People build_people(Scene& s, const Config& c) {
  People out;
  const Range3 space = city_space(c);
  const int layer = c.get_int(kFile, "people.layer", ranges::kLayer);
  const float spacing = c.get_float(kFile, "people.pair_spacing", {0.6, 4});

  const PedestrianProps props = build_pedestrian_props(s);
  Object& templates = s.create("pedestrian_templates");
  int n = 0;
  for (const HumanLook& look : humanoid_looks()) {
    Object& t =
        build_pedestrian_template(s, "pedestrian_look_" + std::to_string(++n), look, props, layer);
    t.set_parent(&templates, false);
    out.templates.push_back(&t);
  }

  Object& group = s.create("pedestrians");
  const PlaceKinds walkers{
      {"pedestrian", [&](Scene& sc, const Placement& p, Object*) -> Object& {
         // The looks in a stride that visits all of them, so neighbours differ.
         const std::size_t i = out.walkers.size();
         Object& tmpl = *out.templates[(i * 5 + i / out.templates.size()) % out.templates.size()];
         Object& o = sc.instantiate(tmpl, &group);
         o.set_name(p.name);
         o.set_active(true);
         out.walkers.push_back(&o);
         return o;
       }}};
  build_placements(s, c, kFile, "people.walkers", space, {0, 2000}, walkers);

  // A talking pair's spot, face to face across it.
  const auto make_pair = [&](Scene& sc, const std::string& name) -> Object& {
    Object& o = sc.create(name);
    auto& talk = o.add<AICharacters_talk>();
    for (Object* t : out.templates) talk.humansTemplates.push_back(t);
    for (int k = 0; k < 2; ++k) {
      Object& at = sc.create(name + (k ? "_2" : "_1"), &o);
      at.set_local_position({(k ? 0.5f : -0.5f) * spacing, 0, 0});
      at.set_local_euler_angles({0, k ? -90.0f : 90.0f, 0});
      (k ? talk.AI_2_point : talk.AI_1_point) = &at;
    }
    return o;
  };
  const PlaceKinds pairs{{"pair", [&](Scene& sc, const Placement& p, Object*) -> Object& {
                            Object& o = make_pair(sc, p.name);
                            out.pairs.push_back(&o);
                            return o;
                          }}};
  build_placements(s, c, kFile, "people.pairs", space, {0, 200}, pairs);

  // The crowd keeps the size it starts with: the walkers placed and the pairs.
  Object& pair_template = make_pair(s, "pair_template");
  pair_template.set_parent(&templates, false);
  pair_template.set_active(false);
  auto& keeper = s.create("crowd_keeper").add<CrowdKeeper>();
  for (Object* t : out.templates) keeper.humansTemplates.push_back(t);
  keeper.pair_template = &pair_template;
  keeper.walkers_group = &group;
  keeper.target_walkers = static_cast<int>(out.walkers.size());
  keeper.target_pairs = static_cast<int>(out.pairs.size());
  keeper.people_layer = layer;
  return out;
}

}  // namespace dv::city
