#pragma once
// The start menu: main menu over a gliding camera with a piece of advice, the character choice
// (each character dances once when chosen) and the name entry that opens the city. Methods by
// duty: start_game.cpp (first frame, every frame, texts), start_game_buttons.cpp (buttons and
// the timed routines).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/frame.h"
#include "platform/ui.h"

class Start_game : public dv::Behaviour {
  DV_COMPONENT(Start_game)
 public:
  dv::Ref<dv::Object> Main_camera;
  dv::Ref<dv::Object> MainCharacter_man, MainCharacter_woman;
  dv::Ref<dv::Animator> AnimController_man, AnimController_woman;
  dv::Ref<dv::Object> camera_default_point0, camera_default_point1;
  dv::Ref<dv::Object> camera_choosemenu_point;
  dv::Ref<dv::Object> camera_man_point, camera_woman_point;
  dv::Ref<dv::Object> UI_main_start, UI_choose_character, UI_choose_character_name;
  // Asked before a new game wipes a saved one.
  dv::Ref<dv::Object> UI_newgame_ask;
  dv::Ref<dv::Text> text_newgame_ask, text_button_newgame_yes, text_button_newgame_no;
  dv::Ref<dv::Object> input_error_text;
  dv::Ref<dv::TextField> name_field;
  dv::Ref<dv::Text> text_game_name;
  dv::Ref<dv::Text> text_button_continue, text_button_newgame, text_button_othergames;
  dv::Ref<dv::Text> text_advice;
  dv::Ref<dv::Text> text_choose_character, text_error_name, text_header_choose_name,
      text_button_name_select;
  std::vector<std::string> ru_advices, en_advices;
  bool main_menu = false, choose_menu = false, choose_menu_selected = false;
  bool newgame_ask = false;
  bool choose_man = false, choose_woman = false;
  std::string player_name;
  bool input_error = false;
  float input_error_timer = 0;
  float input_error_text_a = 0;
  float cam_move_timer = 0;
  float language_nomber = 0;
  std::int32_t advice_nomber = 0, last_advice_nomber = 0;
  std::shared_ptr<const dv::AudioClip> click_sound;
  // The store page with the maker's other games (configuration).
  std::string othergames_url;

  static constexpr float kGlideHalf = 25, kGlideFull = 50;
  static constexpr float kGlideRate = 0.04f;
  static constexpr dv::Color kContinueShade{0.783f, 0.783f, 0.783f, 1};
  static constexpr dv::Color kNoContinueShade{0.245f, 0.245f, 0.245f, 1};
  static constexpr dv::Color kErrorColor{1, 0.43f, 0.43f, 1};
  static constexpr int kMinNameLength = 3;

  void ButtonNewGame();
  // The answers to "start over and lose the saved game?".
  void ButtonNewGameYes();
  void ButtonNewGameNo();
  void ButtonContinueGame();
  void ButtonOtherGames();
  void ButtonChoose(int sexual);
  void ButtonStartGame();
  void ButtonNextAdvice();
  void InputError();

  dv::Routine Move_camera_to_human();
  dv::Routine Animation_choose_man();
  dv::Routine Animation_choose_woman();

  void fields(dv::FieldTable& t) override;
  void on_start() override;
  void on_update() override;
  void bind(dv::BindingTable& b) override;

 private:
  enum class MenuState { main, choose, selected };
  void show_state(MenuState state);
  // Wipes the saved game (the rating answer stays) and opens the character choice.
  void start_new_game();
  void set_texts();
  void glide_camera_towards(const dv::Object& point, float fraction);
  void update_error_message();
  // The text widget of the error message object, whose colour shows and fades it.
  dv::Text* error_message() const;
  // The advice list of the language in force, or none for a number that is neither.
  const std::vector<std::string>* advices() const;
  void play_click();
  dv::Routine dance(dv::Ref<dv::Animator> animator);
};
