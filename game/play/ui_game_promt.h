/*
 * Declares a panel behaviour that also inherits a shared-state base. Its texts are plain strings
 * kept in ru and en variants, a name and a content for each situation, and ChoosePrompt and two
 * routines work on them together with the window and text references. prompt_visible starts false,
 * so a fresh panel counts as hidden.
 */
#pragma once
// The prompt panel of the city's game screen: takes the class-wide prompt request, shows the
// prompt's title and text a second later with a notification, and hides it after 10 seconds.
#include <cstdint>
#include <memory>
#include <string>

#include "game/play/shared_state.h"
#include "platform/audio.h"
#include "platform/frame.h"
#include "platform/ui.h"

class UIGame_promt : public dv::Behaviour, public UIGame_promt_shared {
  DV_COMPONENT(UIGame_promt)
 public:
  dv::Ref<dv::Object> garage_controller;
  dv::Ref<dv::Object> prompt_window;
  dv::Ref<dv::Text> prompt_name_text;
  dv::Ref<dv::Text> prompt_content_text;
  std::string prompt_startgame_ru_name, prompt_startgame_en_name;
  std::string prompt_startgame_ru_content, prompt_startgame_en_content;
  std::string prompt_first_nearcar_ru_name, prompt_first_nearcar_en_name;
  std::string prompt_first_nearcar_ru_content, prompt_first_nearcar_en_content;
  std::string prompt_sentence_buy_house_ru_name, prompt_sentence_buy_house_en_name;
  std::string prompt_sentence_buy_house_ru_content, prompt_sentence_buy_house_en_content;
  std::string prompt_lostmycar_ru_name, prompt_lostmycar_en_name;
  std::string prompt_lostmycar_ru_content, prompt_lostmycar_en_content;
  std::string prompt_purchasedhouse_ru_name, prompt_purchasedhouse_en_name;
  // One name pair serves three numbered content pairs, so this group breaks the one-name,
  // one-content pattern of those above.
  std::string prompt_purchasedhouse1_ru_content, prompt_purchasedhouse1_en_content;
  std::string prompt_purchasedhouse2_ru_content, prompt_purchasedhouse2_en_content;
  std::string prompt_purchasedhouse3_ru_content, prompt_purchasedhouse3_en_content;
  std::shared_ptr<const dv::AudioClip> promptNotification;
  bool prompt_visible = false;

  // Both are in seconds and fixed at compile time, shared by every instance rather than stored per
  // object.
  static constexpr float kShowDelay = 1, kShowTime = 10;

  void ChoosePrompt();
  dv::Routine promptActiveBegin();
  dv::Routine promptActiveTimeToDestroy();

  void fields(dv::FieldTable& t) override;
  void on_start() override;
  void on_update() override;
  void bind(dv::BindingTable& b) override;
};
