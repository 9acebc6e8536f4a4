#pragma once
// The economy area's pieces, shared by its files: the people, the homes, the coin and drop
// models, the pickup effect and the sounds, all made by code.
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/render.h"
#include "scenes/placement.h"

namespace dv::economy_scene {

constexpr const char* kFile = "economy";

// Materials of one colour, made once per name.
std::shared_ptr<Material> paint(const std::string& name, Color color, bool glow = false);

// ---- People (economy_models.cpp) ---------------------------------------------------------------

// A standing person under `root`, feet at its origin, facing its +z: clothes, hair and what
// they carry from the placement ("top", "legs", "hair", optional "hat" and "tie", "carry" one
// of "none", "clipboard", "briefcase", "keys"), and a solid body so nobody walks through them.
void build_person(Scene& s, const Config& c, const Placement& p, Object& root);

// ---- Homes (economy_models.cpp) ----------------------------------------------------------------

struct Home {
  Object* root = nullptr;
  Object* bought = nullptr;  // "purchased_houseN": the dressing of an owned home, inactive
  Vec3 door{};               // world point in front of the door
};
// The two-floor country house with its garden ("size" = [width, depth]).
Home build_country_house(Scene& s, const Config& c, const Placement& p, int number);
// A tower ("apartment") or a low block of rooms ("dorm") that takes the place of the city's
// building on the lot under the placement's position: same footprint, its own height ("floors")
// and look; the lot's own building is switched off.
Home build_lot_home(Scene& s, const Config& c, const Placement& p, int number);

// ---- Coins, drops and the pickup effect (economy_models.cpp) ----------------------------------

// The coin template (inactive, "money_coin"): its trigger, animation controller, both models with
// their lights, wired to `effect`.
Object& build_coin_template(Scene& s, const Config& c, Object& effect);
// A drop: its trigger, a glowing pedestal and the item turning over it ("item": "wheel" or
// "spoiler").
Object& build_drop(Scene& s, const Config& c, const Placement& p, Object& effect);
// The pickup effect template (inactive, "ring_sound_destroy"): the ring and a burst of sparks.
Object& build_effect_template(Scene& s, const Config& c);

// ---- Sounds (economy_models.cpp) ---------------------------------------------------------------

std::shared_ptr<const AudioClip> money_ring_clip();

}  // namespace dv::economy_scene
