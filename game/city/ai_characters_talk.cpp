/*
 * Picks a random template for each of two markers, copies it there and gives both copies one
 * shared talk time. on_start does all of it in a single pass: spawn makes the copies, the timer is
 * drawn once, then each existing copy is set up and only afterwards switched on.
 */
#include "game/city/ai_characters_talk.h"

#include "game/city/ai_character_control.h"
#include "platform/random.h"
#include "platform/scene.h"

void AICharacters_talk::fields(dv::FieldTable& t) {
  using dv::FieldFlag;
  DV_FIELD(t, AICharacters_talk, humansTemplates, FieldFlag::required | FieldFlag::pick_list);
  DV_FIELD(t, AICharacters_talk, AI_1_point, FieldFlag::required);
  DV_FIELD(t, AICharacters_talk, AI_2_point, FieldFlag::required);
  DV_FIELD(t, AICharacters_talk, AI_human_1);
  DV_FIELD(t, AICharacters_talk, AI_human_2);
  DV_FIELD(t, AICharacters_talk, talk_timer_random);
}

dv::Ref<dv::Object> AICharacters_talk::spawn(const dv::Object& at) {
  if (humansTemplates.empty()) return nullptr;
  // The upper bound is exclusive: with 4 templates the pick is 0 to 3, a valid index.
  const int pick = random().range_int(0, static_cast<int>(humansTemplates.size()));
  dv::Object* tmpl = humansTemplates[static_cast<std::size_t>(pick)].get();
  if (!tmpl) return nullptr;
  return scene().instantiate(*tmpl, at.position(), at.rotation());
}

void AICharacters_talk::on_start() {
  if (dv::Object* p = AI_1_point.get()) AI_human_1 = spawn(*p);
  if (dv::Object* p = AI_2_point.get()) AI_human_2 = spawn(*p);
  talk_timer_random = static_cast<float>(random().range_int(kTalkFrom, kTalkTo));
  // Set before the pedestrians' first frame, which then finds them talking; both end together.
  for (const dv::Ref<dv::Object>& human : {AI_human_1, AI_human_2}) {
    dv::Object* o = human.get();
    // A missing marker or an empty template leaves this side null; the other person is still set
    // up.
    if (!o) continue;
    if (auto* ai = o->get<AICharacterControl>()) {
      ai->talk_mode = true;
      ai->talk_timer = talk_timer_random;
    }
    o->set_active(true);
  }
  object().destroy();
}
