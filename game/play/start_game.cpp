// Start_game: the first frame, the menu states every frame and the menu texts.
#include "game/play/start_game.h"

#include <algorithm>
#include <array>

#include "game/play/pref_keys.h"
#include "game/play/shared_state.h"
#include "platform/device.h"
#include "platform/fields.h"
#include "platform/random.h"
#include "platform/store.h"

namespace {

struct MenuText {
  dv::Ref<dv::Text> Start_game::*widget;
  const char* en;
  const char* ru;
};

constexpr std::array<MenuText, 11> kMenuTexts{{
    {&Start_game::text_game_name, "Drivolta", "Drivolta"},
    {&Start_game::text_button_continue, "continue", "продолжить"},
    {&Start_game::text_button_newgame, "new game", "новая игра"},
    {&Start_game::text_button_othergames, "other games", "другие игры"},
    {&Start_game::text_choose_character, "choose a character", "выбери персонажа"},
    {&Start_game::text_error_name, "enter your name", "введите имя"},
    {&Start_game::text_header_choose_name, "choose a name", "выбери имя"},
    {&Start_game::text_button_name_select, "select", "выбрать"},
    {&Start_game::text_newgame_ask,
     "Start over? The saved game will be lost: money, houses and tuning.",
     "Начать заново? Сохранённая игра будет потеряна: деньги, дома и тюнинг."},
    {&Start_game::text_button_newgame_yes, "yes, start over", "да, начать заново"},
    {&Start_game::text_button_newgame_no, "no", "нет"},
}};

}  // namespace

void Start_game::bind(dv::BindingTable& b) {
  b.method("ButtonNewGame", &Start_game::ButtonNewGame);
  b.method("ButtonNewGameYes", &Start_game::ButtonNewGameYes);
  b.method("ButtonNewGameNo", &Start_game::ButtonNewGameNo);
  b.method("ButtonContinueGame", &Start_game::ButtonContinueGame);
  b.method("ButtonOtherGames", &Start_game::ButtonOtherGames);
  b.method("ButtonChoose", &Start_game::ButtonChoose);
  b.method("ButtonStartGame", &Start_game::ButtonStartGame);
  b.method("ButtonNextAdvice", &Start_game::ButtonNextAdvice);
  b.method("InputError", &Start_game::InputError);
  b.routine("Move_camera_to_human", &Start_game::Move_camera_to_human);
  b.routine("Animation_choose_man", &Start_game::Animation_choose_man);
  b.routine("Animation_choose_woman", &Start_game::Animation_choose_woman);
}

const std::vector<std::string>* Start_game::advices() const {
  if (language_nomber == 1) return &ru_advices;
  if (language_nomber == 0) return &en_advices;
  return nullptr;
}

void Start_game::set_texts() {
  const auto* list = advices();
  if (!list) return;  // a number that is neither language sets nothing
  // An empty list has nothing to draw from; the advice line keeps what the scene put there.
  if (!list->empty()) {
    advice_nomber = random().range_int(0, static_cast<int>(list->size()));
    last_advice_nomber = advice_nomber;
    if (text_advice) text_advice->text = (*list)[advice_nomber];
  }
  const bool ru = language_nomber == 1;
  for (const auto& t : kMenuTexts)
    if (auto& w = this->*t.widget) w->text = ru ? t.ru : t.en;
}

void Start_game::on_start() {
  language_nomber = language_rule(store(), runtime().device());
  set_texts();
  main_menu = true;
  choose_menu = choose_menu_selected = choose_man = choose_woman = newgame_ask = false;
  if (text_button_continue)
    text_button_continue->color =
        keys::present(store(), keys::continue_save) ? kContinueShade : kNoContinueShade;
  cam_move_timer = 0;
  if (Main_camera && camera_default_point0) {
    Main_camera->set_position(camera_default_point0->position());
    Main_camera->set_rotation(camera_default_point0->rotation());
  }
  if (input_error_text) input_error_text->set_active(false);
}

void Start_game::show_state(MenuState state) {
  const bool characters = state != MenuState::main;
  const bool asking = state == MenuState::main && newgame_ask;
  if (UI_main_start) UI_main_start->set_active(state == MenuState::main && !asking);
  if (UI_newgame_ask) UI_newgame_ask->set_active(asking);
  if (UI_choose_character) UI_choose_character->set_active(state == MenuState::choose);
  if (UI_choose_character_name) UI_choose_character_name->set_active(state == MenuState::selected);
  if (MainCharacter_man) MainCharacter_man->set_active(characters);
  if (MainCharacter_woman) MainCharacter_woman->set_active(characters);
}

void Start_game::glide_camera_towards(const dv::Object& point, float fraction) {
  Main_camera->set_position(dv::lerp(Main_camera->position(), point.position(), fraction));
  Main_camera->set_rotation(dv::lerp(Main_camera->rotation(), point.rotation(), fraction));
}

dv::Text* Start_game::error_message() const {
  return input_error_text ? input_error_text->get<dv::Text>() : nullptr;
}

void Start_game::update_error_message() {
  if (input_error_text) input_error_text->set_active(true);
  const float dt = delta_time();
  input_error_timer += dt;
  if (input_error_timer > 0.1f) {
    if (auto* message = error_message())
      message->color = {kErrorColor.r, kErrorColor.g, kErrorColor.b, input_error_text_a};
    input_error_text_a = std::clamp(input_error_text_a - 0.6f * dt, 0.0f, 1.0f);
  }
  if (input_error_text_a <= 0) {
    if (input_error_text) input_error_text->set_active(false);
    input_error = false;
  }
}

void Start_game::on_update() {
  if (input_error) update_error_message();

  if (main_menu) {
    cam_move_timer += delta_time();
    const float f = std::min(1.0f, kGlideRate * delta_time());
    if (Main_camera && camera_default_point1 && cam_move_timer <= kGlideHalf)
      glide_camera_towards(*camera_default_point1, f);
    if (Main_camera && camera_default_point0 && cam_move_timer >= kGlideHalf &&
        cam_move_timer < kGlideFull)
      glide_camera_towards(*camera_default_point0, f);
    if (cam_move_timer > kGlideFull) cam_move_timer = 0;
    show_state(MenuState::main);
  }

  if (choose_menu) {
    show_state(MenuState::choose);
    if (Main_camera && camera_choosemenu_point) {
      if (!choose_man && !choose_woman)
        Main_camera->set_position(camera_choosemenu_point->position());
      Main_camera->set_local_euler_angles(camera_choosemenu_point->local_euler_angles());
    }
  }

  if (choose_menu_selected) show_state(MenuState::selected);
}

void Start_game::fields(dv::FieldTable& t) {
  t.add("Main_camera", &Start_game::Main_camera);
  t.add("MainCharacter_man", &Start_game::MainCharacter_man);
  t.add("MainCharacter_woman", &Start_game::MainCharacter_woman);
  t.add("AnimController_man", &Start_game::AnimController_man);
  t.add("AnimController_woman", &Start_game::AnimController_woman);
  t.add("camera_default_point0", &Start_game::camera_default_point0);
  t.add("camera_default_point1", &Start_game::camera_default_point1);
  t.add("camera_choosemenu_point", &Start_game::camera_choosemenu_point);
  t.add("camera_man_point", &Start_game::camera_man_point);
  t.add("camera_woman_point", &Start_game::camera_woman_point);
  t.add("UI_main_start", &Start_game::UI_main_start);
  t.add("UI_choose_character", &Start_game::UI_choose_character);
  t.add("UI_choose_character_name", &Start_game::UI_choose_character_name);
  t.add("UI_newgame_ask", &Start_game::UI_newgame_ask);
  t.add("text_newgame_ask", &Start_game::text_newgame_ask);
  t.add("text_button_newgame_yes", &Start_game::text_button_newgame_yes);
  t.add("text_button_newgame_no", &Start_game::text_button_newgame_no);
  t.add("newgame_ask", &Start_game::newgame_ask);
  t.add("input_error_text", &Start_game::input_error_text);
  t.add("name_field", &Start_game::name_field);
  t.add("text_game_name", &Start_game::text_game_name);
  t.add("text_button_continue", &Start_game::text_button_continue);
  t.add("text_button_newgame", &Start_game::text_button_newgame);
  t.add("text_button_othergames", &Start_game::text_button_othergames);
  t.add("text_advice", &Start_game::text_advice);
  t.add("text_choose_character", &Start_game::text_choose_character);
  t.add("text_error_name", &Start_game::text_error_name);
  t.add("text_header_choose_name", &Start_game::text_header_choose_name);
  t.add("text_button_name_select", &Start_game::text_button_name_select);
  t.add("ru_advices", &Start_game::ru_advices, dv::FieldFlag::pick_list);
  t.add("en_advices", &Start_game::en_advices, dv::FieldFlag::pick_list);
  t.add("main_menu", &Start_game::main_menu);
  t.add("choose_menu", &Start_game::choose_menu);
  t.add("choose_menu_selected", &Start_game::choose_menu_selected);
  t.add("choose_man", &Start_game::choose_man);
  t.add("choose_woman", &Start_game::choose_woman);
  t.add("player_name", &Start_game::player_name);
  t.add("input_error", &Start_game::input_error);
  t.add("input_error_timer", &Start_game::input_error_timer);
  t.add("input_error_text_a", &Start_game::input_error_text_a);
  t.add("cam_move_timer", &Start_game::cam_move_timer);
  t.add("language_nomber", &Start_game::language_nomber);
  t.add("advice_nomber", &Start_game::advice_nomber);
  t.add("last_advice_nomber", &Start_game::last_advice_nomber);
  t.add("othergames_url", &Start_game::othergames_url);
}
