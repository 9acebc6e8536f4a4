/*
 * Gives the player a prompt once, on contact with the trigger. The table row picked by
 * prompt_nomber names the stored flag that remembers the giving; the flag is read at the start and
 * again on contact, and the request itself goes out through raise_prompt.
 */
#include "game/play/prompts_trigger_controller.h"

#include <array>

#include "game/play/pref_keys.h"
#include "game/play/shared_state.h"
#include "platform/fields.h"
#include "platform/physics.h"
#include "platform/scene_names.h"

namespace {

struct TriggerPrompt {
  std::int32_t own_number;
  keys::FlagKey given;
  std::int32_t prompt;
  bool replacing;
};
constexpr std::array<TriggerPrompt, 2> kTriggerPrompts{{
    {1, keys::startPrompt_save, 0, false},
    {2, keys::nearcarPrompt_save, 1, true},
}};

const TriggerPrompt* prompt_of(std::int32_t own_number) {
  for (const auto& t : kTriggerPrompts)
    if (t.own_number == own_number) return &t;
  return nullptr;
}

}  // namespace

void Prompts_trigger_controller::on_start() {
  const auto* t = prompt_of(prompt_nomber);
  if (t && keys::present(store(), t->given)) object().destroy();
}

void Prompts_trigger_controller::on_trigger_stay(dv::Collider& other) {
  if (!other.object().compare_tag(dv::names::kPlayerTag)) return;
  const auto* t = prompt_of(prompt_nomber);
  if (!t) return;
  // Another trigger with the same number may have given the prompt since on_start, so the flag is
  // read again; this object goes away in both cases.
  if (!keys::present(store(), t->given)) {
    keys::raise(store(), t->given);
    raise_prompt(t->prompt, t->replacing);
  }
  object().destroy();
}

void Prompts_trigger_controller::fields(dv::FieldTable& t) {
  DV_FIELD(t, Prompts_trigger_controller, prompt_nomber);
}
