#pragma once
// A talking pair's spot: at its first frame it creates two random pedestrians at its two
// markers, puts both into talk mode for the same random time, and removes itself.
#include <vector>

#include "platform/fields.h"
#include "platform/frame.h"

class AICharacters_talk : public dv::Behaviour {
  DV_COMPONENT(AICharacters_talk)
 public:
  std::vector<dv::Ref<dv::Object>> humansTemplates;  // each carries AICharacterControl
  dv::Ref<dv::Object> AI_1_point;
  dv::Ref<dv::Object> AI_2_point;
  dv::Ref<dv::Object> AI_human_1;
  dv::Ref<dv::Object> AI_human_2;
  float talk_timer_random = 0;

  // The talk lasts a whole number of seconds in [12, 45).
  static constexpr int kTalkFrom = 12, kTalkTo = 45;

  void on_start() override;
  void fields(dv::FieldTable& t) override;

 private:
  dv::Ref<dv::Object> spawn(const dv::Object& at);
};
