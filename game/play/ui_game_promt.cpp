/*
 * Shows one prompt window at a time, driven by the shared request that raise_prompt writes.
 * on_update takes the request and starts promptActiveBegin, which waits, plays the sound, opens
 * the window, has ChoosePrompt fill it and starts the routine that closes it. prompt_visible
 * covers that whole span, so a request made meanwhile waits in prompt_active. There is one request
 * slot and no queue: a newer number overwrites the one before.
 */
#include "game/play/ui_game_promt.h"

#include <array>

#include "game/play/language.h"
#include "platform/fields.h"

namespace {

// Title and text of each prompt number, Russian and English.
struct PromptStrings {
  // Pointers to members, so the table can be constant while the strings themselves stay in each
  // object, where the scene can set them.
  std::string UIGame_promt::*ru_name;
  std::string UIGame_promt::*en_name;
  std::string UIGame_promt::*ru_content;
  std::string UIGame_promt::*en_content;
};
using P = UIGame_promt;
// The row index is the prompt number that raise_prompt takes, so a row put in the middle would
// shift the meaning of all later numbers. Rows 3 to 5 share one title and differ only in their
// content.
constexpr std::array<PromptStrings, 7> kPrompts{{
    {&P::prompt_startgame_ru_name, &P::prompt_startgame_en_name, &P::prompt_startgame_ru_content,
     &P::prompt_startgame_en_content},
    {&P::prompt_first_nearcar_ru_name, &P::prompt_first_nearcar_en_name,
     &P::prompt_first_nearcar_ru_content, &P::prompt_first_nearcar_en_content},
    {&P::prompt_sentence_buy_house_ru_name, &P::prompt_sentence_buy_house_en_name,
     &P::prompt_sentence_buy_house_ru_content, &P::prompt_sentence_buy_house_en_content},
    {&P::prompt_purchasedhouse_ru_name, &P::prompt_purchasedhouse_en_name,
     &P::prompt_purchasedhouse1_ru_content, &P::prompt_purchasedhouse1_en_content},
    {&P::prompt_purchasedhouse_ru_name, &P::prompt_purchasedhouse_en_name,
     &P::prompt_purchasedhouse2_ru_content, &P::prompt_purchasedhouse2_en_content},
    {&P::prompt_purchasedhouse_ru_name, &P::prompt_purchasedhouse_en_name,
     &P::prompt_purchasedhouse3_ru_content, &P::prompt_purchasedhouse3_en_content},
    {&P::prompt_lostmycar_ru_name, &P::prompt_lostmycar_en_name, &P::prompt_lostmycar_ru_content,
     &P::prompt_lostmycar_en_content},
}};

}  // namespace

void UIGame_promt::bind(dv::BindingTable& b) {
  DV_METHOD(b, UIGame_promt, ChoosePrompt);
  DV_ROUTINE(b, UIGame_promt, promptActiveBegin);
  DV_ROUTINE(b, UIGame_promt, promptActiveTimeToDestroy);
}

void UIGame_promt::on_start() {
  if (prompt_window) prompt_window->set_active(false);
  // The request is shared and outlives a scene load; clearing it keeps a prompt asked for in the
  // scene before from opening in this one.
  prompt_active = false;
  prompt_visible = false;
}

void UIGame_promt::on_update() {
  // Has to come before the other checks: a replacing request sets prompt_active as well, so once
  // the old window is closed here, the same update goes on to start the new prompt.
  if (prompt_stopactive) {
    // Without this, the old prompt's closing routine would still be running and would shut the new
    // window too early.
    stop_all_routines();
    prompt_visible = false;
    if (prompt_window) prompt_window->set_active(false);
    prompt_stopactive = false;
  }
  if (prompt_visible) return;
  if (!prompt_active) {
    if (prompt_window) prompt_window->set_active(false);
    return;
  }
  start_routine("promptActiveBegin");
  // Set now and not when the window opens, so that a request arriving during the delay cannot
  // start a second routine beside the first.
  prompt_visible = true;
  // Marks the request as taken; left set, it would show the same prompt again after the window
  // closes.
  prompt_active = false;
}

dv::Routine UIGame_promt::promptActiveBegin() {
  co_await dv::seconds(kShowDelay);
  if (auto* player = object().get<dv::AudioSource>()) {
    player->clip = promptNotification;
    player->play();
  }
  if (prompt_window) prompt_window->set_active(true);
  ChoosePrompt();
  start_routine("promptActiveTimeToDestroy");
}

dv::Routine UIGame_promt::promptActiveTimeToDestroy() {
  co_await dv::seconds(kShowTime);
  // Lets on_update take a waiting request on its next run.
  prompt_visible = false;
  if (prompt_window) prompt_window->set_active(false);
}

void UIGame_promt::ChoosePrompt() {
  // A number outside the table, such as 7, leaves the texts of the previous prompt in place.
  if (prompt_nomber < 0 || prompt_nomber >= static_cast<std::int32_t>(kPrompts.size())) return;
  const auto& p = kPrompts[static_cast<std::size_t>(prompt_nomber)];
  const bool ru = language_of(garage_controller.get()) == 1;
  // The inner brackets pick the member pointer by language first; only then is it applied to this
  // object.
  if (prompt_name_text) prompt_name_text->text = this->*(ru ? p.ru_name : p.en_name);
  if (prompt_content_text) prompt_content_text->text = this->*(ru ? p.ru_content : p.en_content);
}

void UIGame_promt::fields(dv::FieldTable& t) {
  DV_FIELD(t, UIGame_promt, garage_controller);
  DV_FIELD(t, UIGame_promt, prompt_window);
  DV_FIELD(t, UIGame_promt, prompt_name_text);
  DV_FIELD(t, UIGame_promt, prompt_content_text);
  DV_FIELD(t, UIGame_promt, prompt_startgame_ru_name);
  DV_FIELD(t, UIGame_promt, prompt_startgame_en_name);
  DV_FIELD(t, UIGame_promt, prompt_startgame_ru_content);
  DV_FIELD(t, UIGame_promt, prompt_startgame_en_content);
  DV_FIELD(t, UIGame_promt, prompt_first_nearcar_ru_name);
  DV_FIELD(t, UIGame_promt, prompt_first_nearcar_en_name);
  DV_FIELD(t, UIGame_promt, prompt_first_nearcar_ru_content);
  DV_FIELD(t, UIGame_promt, prompt_first_nearcar_en_content);
  DV_FIELD(t, UIGame_promt, prompt_sentence_buy_house_ru_name);
  DV_FIELD(t, UIGame_promt, prompt_sentence_buy_house_en_name);
  DV_FIELD(t, UIGame_promt, prompt_sentence_buy_house_ru_content);
  DV_FIELD(t, UIGame_promt, prompt_sentence_buy_house_en_content);
  DV_FIELD(t, UIGame_promt, prompt_lostmycar_ru_name);
  DV_FIELD(t, UIGame_promt, prompt_lostmycar_en_name);
  DV_FIELD(t, UIGame_promt, prompt_lostmycar_ru_content);
  DV_FIELD(t, UIGame_promt, prompt_lostmycar_en_content);
  DV_FIELD(t, UIGame_promt, prompt_purchasedhouse_ru_name);
  DV_FIELD(t, UIGame_promt, prompt_purchasedhouse_en_name);
  DV_FIELD(t, UIGame_promt, prompt_purchasedhouse1_ru_content);
  DV_FIELD(t, UIGame_promt, prompt_purchasedhouse1_en_content);
  DV_FIELD(t, UIGame_promt, prompt_purchasedhouse2_ru_content);
  DV_FIELD(t, UIGame_promt, prompt_purchasedhouse2_en_content);
  DV_FIELD(t, UIGame_promt, prompt_purchasedhouse3_ru_content);
  DV_FIELD(t, UIGame_promt, prompt_purchasedhouse3_en_content);
  DV_FIELD(t, UIGame_promt, prompt_visible);
}
