#pragma once
// The pause menu of the city: resume, the keys (each action's key and gamepad button, changed by
// picking one and pressing the new key), the sound volume, the graphics quality, the language,
// the look's sensitivity and invert, full screen, and quit. While it shows, the game's time
// stands still (the runtime is held for it) and the world is drawn dimmed beneath it. Sound,
// quality and language go through the garage's own settings, so each shows the other's changes.
// It also writes the help panel's text (F1) from the bindings in force.
//
// Opened by its on-screen button, which the pause key (Escape) and the gamepad's Back work;
// while it shows, the pause key goes back a page, then resumes.
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/input.h"
#include "platform/ui.h"

class Pause_menu : public dv::Behaviour {
  DV_COMPONENT(Pause_menu)
 public:
  struct Label {
    dv::Ref<dv::Text> text;
    std::string english;
    std::string russian;
  };
  // One row of the keys page: the action's key and pad button captions.
  struct Row {
    dv::Ref<dv::Text> key_text;
    dv::Ref<dv::Text> pad_text;
  };
  dv::Ref<dv::Object> menu;  // shown while paused: the dimming and the pages
  dv::Ref<dv::Object> main_page;
  dv::Ref<dv::Object> keys_page;
  dv::Ref<dv::Object> garage_controller;  // its settings, and the language number
  dv::Ref<dv::Slider> garage_volume_slider;
  dv::Ref<dv::Slider> volume_slider;
  dv::Ref<dv::Slider> sensitivity_slider;
  dv::Ref<dv::Text> text_quality_high, text_quality_low, text_language_en, text_language_ru;
  dv::Ref<dv::Text> text_invert, text_fullscreen, text_status;
  dv::Ref<dv::Text> help_text;  // the help panel's keys
  std::vector<Label> labels;    // fixed captions, in both languages
  std::vector<Row> rows;        // one a dv::Action, in order

  void fields(dv::FieldTable& t) override;
  void bind(dv::BindingTable& b) override;
  void on_start() override;
  void on_update() override;
  void on_paused_update() override;

  // Buttons.
  void Open();
  void Resume();
  void ShowKeys();
  void HideKeys();
  void Quality(int qual_int);
  void Language(int lang_int);
  void Volume();
  void Sensitivity();
  void ToggleInvert();
  void ToggleFullscreen();
  void Quit();
  void ChooseKey(int action);
  void ChoosePad(int action);
  void Defaults();

  bool shown() const;
  // The action waiting for its new key or button (dv::Action::count: none).
  dv::Action choosing() const { return choosing_; }

  // The help panel's text for these bindings, in the language given (1 Russian).
  static std::string help_for(const dv::KeyBindings& b, float language);
  // An action's name as the menu and the help show it.
  static const std::string& action_name(dv::Action a, float language);

 private:
  float language() const;
  void write_texts();
  void write_help();
  void take_choice();
  void status(const std::string& english, const std::string& russian);
  dv::Action choosing_ = dv::Action::count;
  bool choosing_pad_ = false;
  unsigned help_version_ = ~0u;
  float help_language_ = -1;
};
