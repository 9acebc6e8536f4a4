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

// One row for each fixed text of the menu. The widget is a pointer to a member, so the table can
// be constant and set_texts can apply it to its own object in one loop.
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

// ButtonChoose starts the routines by name, partly through the strings of its character table, so
// renaming a routine here means changing those strings too.
void Start_game::bind(dv::BindingTable& b) {
  DV_METHOD(b, Start_game, ButtonNewGame);
  DV_METHOD(b, Start_game, ButtonNewGameYes);
  DV_METHOD(b, Start_game, ButtonNewGameNo);
  DV_METHOD(b, Start_game, ButtonContinueGame);
  DV_METHOD(b, Start_game, ButtonOtherGames);
  DV_METHOD(b, Start_game, ButtonChoose);
  DV_METHOD(b, Start_game, ButtonStartGame);
  DV_METHOD(b, Start_game, ButtonNextAdvice);
  DV_METHOD(b, Start_game, InputError);
  DV_ROUTINE(b, Start_game, Move_camera_to_human);
  DV_ROUTINE(b, Start_game, Animation_choose_man);
  DV_ROUTINE(b, Start_game, Animation_choose_woman);
}

// The language number is a float, but 0 and 1 are held exactly, so comparing with == is sound.
// Another value, such as 2, gives null, and callers then leave the texts as they are.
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
    // The upper bound is not drawn: a list of 5 gives 0 to 4, all valid indexes. Recording the
    // draw as the last one lets ButtonNextAdvice avoid repeating the advice shown first.
    advice_nomber = random().range_int(0, static_cast<int>(list->size()));
    last_advice_nomber = advice_nomber;
    if (text_advice) text_advice->text = (*list)[advice_nomber];
  }
  const bool ru = language_nomber == 1;
  for (const auto& t : kMenuTexts)
    if (auto& w = this->*t.widget) w->text = ru ? t.ru : t.en;
}

void Start_game::on_start() {
  // The language must be settled before set_texts, which picks both the advice list and the menu
  // column by it.
  language_nomber = language_rule(store(), runtime().device());
  set_texts();
  main_menu = true;
  choose_menu = choose_menu_selected = choose_man = choose_woman = newgame_ask = false;
  // The shade follows the same flag that ButtonContinueGame checks. It is only a colour: the
  // button can still be pressed, and the check there is what turns the press down.
  if (text_button_continue)
    text_button_continue->color =
        keys::present(store(), keys::continue_save) ? kContinueShade : kNoContinueShade;
  cam_move_timer = 0;
  // The camera starts exactly on point 0, because the glide in on_update moves on from wherever
  // the camera stands.
  if (Main_camera && camera_default_point0) {
    Main_camera->set_position(camera_default_point0->position());
    Main_camera->set_rotation(camera_default_point0->rotation());
  }
  if (input_error_text) input_error_text->set_active(false);
}

// Sets every panel and both characters on each call, so a change of state needs no clean-up of the
// one before. The new-game question counts only in the main state, where it takes the place of the
// main panel: with newgame_ask true, UI_main_start is off, UI_newgame_ask is on and the characters
// stay hidden.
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

// Covers a fraction of the distance still left, not of the whole path, so the camera slows down as
// it nears the point. Main_camera is used unchecked here; the caller must have tested it.
void Start_game::glide_camera_towards(const dv::Object& point, float fraction) {
  Main_camera->set_position(dv::lerp(Main_camera->position(), point.position(), fraction));
  Main_camera->set_rotation(dv::lerp(Main_camera->rotation(), point.rotation(), fraction));
}

dv::Text* Start_game::error_message() const {
  return input_error_text ? input_error_text->get<dv::Text>() : nullptr;
}

// Runs on each frame while input_error is set. InputError sets the timer to 0 and the opacity to
// 1, and this method carries the fade on from there.
void Start_game::update_error_message() {
  if (input_error_text) input_error_text->set_active(true);
  const float dt = delta_time();
  input_error_timer += dt;
  // The message keeps its full colour for the first 0.1 seconds and then loses 0.6 of opacity a
  // second, so it is gone after about 1.8 seconds. The clamp stops the value at exactly 0 on the
  // last step.
  if (input_error_timer > 0.1f) {
    if (auto* message = error_message())
      message->color = {kErrorColor.r, kErrorColor.g, kErrorColor.b, input_error_text_a};
    input_error_text_a = std::clamp(input_error_text_a - 0.6f * dt, 0.0f, 1.0f);
  }
  // Clearing input_error ends the calls from on_update until the next InputError.
  if (input_error_text_a <= 0) {
    if (input_error_text) input_error_text->set_active(false);
    input_error = false;
  }
}

// The buttons keep one of the three menu flags true at a time, and that flag decides the panels
// and who moves the camera. The error message fades on its own, whichever menu is open.
void Start_game::on_update() {
  if (input_error) update_error_message();

  if (main_menu) {
    cam_move_timer += delta_time();
    // At 0.02 seconds a frame this is 0.0008 of the remaining way. Over the 25 seconds of one leg
    // it adds up to about 63 percent, so the camera turns back before it reaches the point. The
    // limit of 1 keeps a very long frame from overshooting.
    const float f = std::min(1.0f, kGlideRate * delta_time());
    if (Main_camera && camera_default_point1 && cam_move_timer <= kGlideHalf)
      glide_camera_towards(*camera_default_point1, f);
    // The second leg, from 25 to 50 seconds, heads back to point 0.
    if (Main_camera && camera_default_point0 && cam_move_timer >= kGlideHalf &&
        cam_move_timer < kGlideFull)
      glide_camera_towards(*camera_default_point0, f);
    // The new cycle sets out from where the camera is now, so there is no jump.
    if (cam_move_timer > kGlideFull) cam_move_timer = 0;
    show_state(MenuState::main);
  }

  if (choose_menu) {
    show_state(MenuState::choose);
    if (Main_camera && camera_choosemenu_point) {
      // Once a character is chosen, the position belongs to Move_camera_to_human; setting it here
      // as well would pull the camera back to the start of that move.
      if (!choose_man && !choose_woman)
        Main_camera->set_position(camera_choosemenu_point->position());
      // The routine changes only the position, so the angles set here are the ones the camera
      // keeps during the move to the character.
      Main_camera->set_local_euler_angles(camera_choosemenu_point->local_euler_angles());
    }
  }

  // Only the panels are left to do here, as the routine started by ButtonChoose moves the camera.
  if (choose_menu_selected) show_state(MenuState::selected);
}

// The menu's running state (flags, timers, opacity, advice numbers) is listed along with the scene
// references. on_start sets the menu flags, the language and the camera timer afresh, so values
// given to those here do not last past it.
void Start_game::fields(dv::FieldTable& t) {
  DV_FIELD(t, Start_game, Main_camera);
  DV_FIELD(t, Start_game, MainCharacter_man);
  DV_FIELD(t, Start_game, MainCharacter_woman);
  DV_FIELD(t, Start_game, AnimController_man);
  DV_FIELD(t, Start_game, AnimController_woman);
  DV_FIELD(t, Start_game, camera_default_point0);
  DV_FIELD(t, Start_game, camera_default_point1);
  DV_FIELD(t, Start_game, camera_choosemenu_point);
  DV_FIELD(t, Start_game, camera_man_point);
  DV_FIELD(t, Start_game, camera_woman_point);
  DV_FIELD(t, Start_game, UI_main_start);
  DV_FIELD(t, Start_game, UI_choose_character);
  DV_FIELD(t, Start_game, UI_choose_character_name);
  DV_FIELD(t, Start_game, UI_newgame_ask);
  DV_FIELD(t, Start_game, text_newgame_ask);
  DV_FIELD(t, Start_game, text_button_newgame_yes);
  DV_FIELD(t, Start_game, text_button_newgame_no);
  DV_FIELD(t, Start_game, newgame_ask);
  DV_FIELD(t, Start_game, input_error_text);
  DV_FIELD(t, Start_game, name_field);
  DV_FIELD(t, Start_game, text_game_name);
  DV_FIELD(t, Start_game, text_button_continue);
  DV_FIELD(t, Start_game, text_button_newgame);
  DV_FIELD(t, Start_game, text_button_othergames);
  DV_FIELD(t, Start_game, text_advice);
  DV_FIELD(t, Start_game, text_choose_character);
  DV_FIELD(t, Start_game, text_error_name);
  DV_FIELD(t, Start_game, text_header_choose_name);
  DV_FIELD(t, Start_game, text_button_name_select);
  DV_FIELD(t, Start_game, ru_advices, dv::FieldFlag::pick_list);
  DV_FIELD(t, Start_game, en_advices, dv::FieldFlag::pick_list);
  DV_FIELD(t, Start_game, main_menu);
  DV_FIELD(t, Start_game, choose_menu);
  DV_FIELD(t, Start_game, choose_menu_selected);
  DV_FIELD(t, Start_game, choose_man);
  DV_FIELD(t, Start_game, choose_woman);
  DV_FIELD(t, Start_game, player_name);
  DV_FIELD(t, Start_game, input_error);
  DV_FIELD(t, Start_game, input_error_timer);
  DV_FIELD(t, Start_game, input_error_text_a);
  DV_FIELD(t, Start_game, cam_move_timer);
  DV_FIELD(t, Start_game, language_nomber);
  DV_FIELD(t, Start_game, advice_nomber);
  DV_FIELD(t, Start_game, last_advice_nomber);
  DV_FIELD(t, Start_game, othergames_url);
}
