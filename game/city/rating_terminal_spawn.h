#pragma once
// Places one rating terminal at the start of the city, at a place drawn at random, unless the
// player has rated the game or dismissed the terminal for good.
#include <vector>

#include "platform/fields.h"
#include "platform/frame.h"

class Rating_terminal_spawn : public dv::Behaviour {
  DV_COMPONENT(Rating_terminal_spawn)
 public:
  dv::Ref<dv::Object> rate_terminal_template;
  std::vector<dv::Ref<dv::Object>> spawn_terminal_points;  // places: position and rotation
  dv::Ref<dv::Object> spawn_point;                         // the place chosen

  void on_start() override;
  void fields(dv::FieldTable& t) override;
};
