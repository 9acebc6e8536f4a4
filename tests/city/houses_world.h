#pragma once
// The estate agent, the three house dealers and their homes, built as the city would: every UI
// piece and home a plain object, names suffixed with the house number.
#include <string>

#include "game/city/house_sale.h"
#include "game/city/houses_sentence_buy.h"
#include "tests/city/economy_world.h"

namespace dv::test {

// Where they stand: far apart, so that one camera position speaks to one of them.
inline Vec3 dealer_place(int n) { return {1000.0f * static_cast<float>(n), 0, 0}; }
inline const Vec3 kAgentPlace{0, 0, 1000};

inline void add_homes(Scene& s) {
  for (int n = 1; n <= 3; ++n) {
    s.create("purchased_house" + std::to_string(n)).set_active(false);
    add_text_object(s, "table_purchased_house_" + std::to_string(n));
  }
}

inline house_sale& add_dealer(Scene& s, int n) {
  const std::string k = std::to_string(n);
  Object& d = s.create("house_sale_0" + k);
  d.set_position(dealer_place(n));
  d.add<BoxCollider>().set_trigger(true);
  d.add<AudioSource>();
  auto& sale = d.add<house_sale>();
  sale.count_this_house = n;
  Object& panel = s.create("UI_dealer_dialog_" + k);
  panel.set_active(false);
  sale.UI_dealer_dialog = &panel;
  sale.text_dialog = &add_text_object(s, "text_dialog_" + k, &panel);
  Object& button = s.create("UI_game_buttonBuyHouse_" + k);
  sale.UI_game_buttonBuyHouse = &button;
  sale.UI_game_buttonBuyHouse_text =
      &add_text_object(s, "UI_game_buttonBuyHouse_text_" + k, &button);
  sale.mission_round = &s.create("mission_round_" + k);
  sale.purchased_house1 = s.find("purchased_house1");
  sale.purchased_house2 = s.find("purchased_house2");
  sale.purchased_house3 = s.find("purchased_house3");
  sale.click = named_clip("click");
  sale.buy_house = named_clip("buy_house");
  return sale;
}

inline houses_sentence_buy& add_agent(Scene& s) {
  Object& a = s.create("estate_agent");
  a.set_position(kAgentPlace);
  a.add<BoxCollider>().set_trigger(true);
  auto& agent = a.add<houses_sentence_buy>();
  Object& panel = s.create("UI_dealer_dialog_agent");
  panel.set_active(false);
  agent.UI_dealer_dialog = &panel;
  agent.text_dialog = &add_text_object(s, "text_dialog_agent", &panel);
  Object& button = s.create("UI_game_buttonBuyHouse_agent");
  agent.UI_game_buttonBuyHouse = &button;
  agent.UI_game_buttonBuyHouse_text =
      &add_text_object(s, "UI_game_buttonBuyHouse_text_agent", &button);
  return agent;
}

// The agent's references to the dealers and homes, once both are built.
inline void link_agent(Scene& s, houses_sentence_buy& agent) {
  agent.house_sale_01 = s.find("house_sale_01");
  agent.house_sale_02 = s.find("house_sale_02");
  agent.house_sale_03 = s.find("house_sale_03");
  agent.purchased_house1 = s.find("purchased_house1");
  agent.purchased_house2 = s.find("purchased_house2");
  agent.purchased_house3 = s.find("purchased_house3");
  agent.table_purchased_house_1 = s.find("table_purchased_house_1")->get<Text>();
  agent.table_purchased_house_2 = s.find("table_purchased_house_2")->get<Text>();
  agent.table_purchased_house_3 = s.find("table_purchased_house_3")->get<Text>();
}

// The whole estate; the agent built before the dealers, as the city builds it, or after.
inline void add_estate(Scene& s, bool agent_first = true) {
  add_homes(s);
  houses_sentence_buy* agent = agent_first ? &add_agent(s) : nullptr;
  for (int n = 1; n <= 3; ++n) add_dealer(s, n);
  if (!agent) agent = &add_agent(s);
  link_agent(s, *agent);
}

}  // namespace dv::test
