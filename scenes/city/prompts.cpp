// The city's prompts: the panel on the game screen with UIGame_promt, and the two tip volumes
// (the start tip where the player first stands, the near-car tip round the car's parking place).
#include <array>
#include <memory>

#include "game/play/prompts_trigger_controller.h"
#include "game/play/shared_state.h"
#include "game/play/ui_game_promt.h"
#include "platform/physics.h"
#include "platform/scene_names.h"
#include "scenes/build_util.h"
#include "scenes/city/city_build.h"
#include "scenes/placement.h"

namespace dv {

namespace {

constexpr const char* kFile = "prompts";

using Strings = std::string UIGame_promt::*;
struct PromptText {
  Strings field;
  const char* key;
};
#define DV_PROMPT_TEXT(name) \
  PromptText { &UIGame_promt::name, "texts." #name }
constexpr std::array<PromptText, 24> kPromptTexts{{
    DV_PROMPT_TEXT(prompt_startgame_ru_name),
    DV_PROMPT_TEXT(prompt_startgame_en_name),
    DV_PROMPT_TEXT(prompt_startgame_ru_content),
    DV_PROMPT_TEXT(prompt_startgame_en_content),
    DV_PROMPT_TEXT(prompt_first_nearcar_ru_name),
    DV_PROMPT_TEXT(prompt_first_nearcar_en_name),
    DV_PROMPT_TEXT(prompt_first_nearcar_ru_content),
    DV_PROMPT_TEXT(prompt_first_nearcar_en_content),
    DV_PROMPT_TEXT(prompt_sentence_buy_house_ru_name),
    DV_PROMPT_TEXT(prompt_sentence_buy_house_en_name),
    DV_PROMPT_TEXT(prompt_sentence_buy_house_ru_content),
    DV_PROMPT_TEXT(prompt_sentence_buy_house_en_content),
    DV_PROMPT_TEXT(prompt_lostmycar_ru_name),
    DV_PROMPT_TEXT(prompt_lostmycar_en_name),
    DV_PROMPT_TEXT(prompt_lostmycar_ru_content),
    DV_PROMPT_TEXT(prompt_lostmycar_en_content),
    DV_PROMPT_TEXT(prompt_purchasedhouse_ru_name),
    DV_PROMPT_TEXT(prompt_purchasedhouse_en_name),
    DV_PROMPT_TEXT(prompt_purchasedhouse1_ru_content),
    DV_PROMPT_TEXT(prompt_purchasedhouse1_en_content),
    DV_PROMPT_TEXT(prompt_purchasedhouse2_ru_content),
    DV_PROMPT_TEXT(prompt_purchasedhouse2_en_content),
    DV_PROMPT_TEXT(prompt_purchasedhouse3_ru_content),
    DV_PROMPT_TEXT(prompt_purchasedhouse3_en_content),
}};
#undef DV_PROMPT_TEXT

// A tip volume: a box trigger that shows its prompt once.
Object& tip_volume(Scene& s, const Placement& p, Object* parent) {
  Object& o = s.create(p.name, parent);
  auto& box = o.add<BoxCollider>();
  box.size = p.vec3("size", ranges::kSize);
  box.set_trigger(true);
  o.add<Prompts_trigger_controller>().prompt_nomber = p.whole("prompt", {1, 2});
  return o;
}

}  // namespace

void build_city_prompts(Scene& s, const Config& c, CityParts& parts) {
  Object* canvas = parts.canvas ? parts.canvas : &add_canvas(s, "UI_prompts");

  // A full-screen container, so a layout can shift the whole card by moving it. It belongs to the
  // game screen and hides with it while the garage is open; its behaviour stays on the canvas, so
  // a prompt's delay and time on screen run on meanwhile.
  Object* game_screen = canvas->child("ui_game");
  Object& window = s.create(std::string(names::kPromptWindow), game_screen ? game_screen : canvas);
  const Vec2 pos = c.get_vec2(kFile, "panel.card_position", ranges::kScreen);
  // Room for the title and a line of text inside the card.
  const Vec2 card_size = c.get_vec2(kFile, "panel.card_size", {61, 2000});
  Object& card =
      add_panel(s, "prompt_card", &window, pos, card_size, c.get_color(kFile, "panel.card_color"));
  Text& title = add_text(s, "prompt_name_text", &card, {0, card_size.y / 2 - 28}, "", 26,
                         c.get_color(kFile, "panel.title_color"), {card_size.x - 30, 36});
  Text& content = add_text(s, "prompt_content_text", &card, {0, -18}, "", 19, {1, 1, 1, 1},
                           {card_size.x - 30, card_size.y - 60});
  content.align = TextAlign::left;

  Object& host = s.create("UIGame_promt", canvas);
  add_audio(host, nullptr);
  auto& prompt = host.add<UIGame_promt>();
  Object* garage = parts.garage ? parts.garage : s.find(names::kGarage);
  prompt.garage_controller = garage;
  prompt.prompt_window = &window;
  prompt.prompt_name_text = &title;
  prompt.prompt_content_text = &content;
  for (const auto& t : kPromptTexts) prompt.*t.field = c.get_string(kFile, t.key);
  prompt.promptNotification = synth_clip("notification");
  window.set_active(false);

  build_placements(s, c, kFile, "places", city::city_space(c), {0, 100}, {{"tip", tip_volume}});
}

}  // namespace dv
