// Start_game: the menu buttons, the name check and the timed routines.
#include <algorithm>
#include <array>

#include "game/play/pref_keys.h"
#include "game/play/start_game.h"
#include "platform/device.h"
#include "platform/random.h"
#include "platform/store.h"

namespace {

constexpr int kCityScene = 2;

// Dance chosen by a draw in [0, 30): the upper bound of each band, inclusive.
struct Dance {
  int last_draw;
  const char* parameter;
};
// The bounds must rise, since dance takes the first band that holds the draw: 0 to 10 is dance_1,
// 11 to 20 dance_2 and 21 to 29 dance_3, that is 11, 10 and 9 chances in 30.
constexpr std::array<Dance, 3> kDances{{{10, "dance_1"}, {20, "dance_2"}, {29, "dance_3"}}};

// What choosing a character sets in motion. The number is both the argument ButtonChoose is
// matched against and the value it stores.
struct Character {
  int sexual;
  bool Start_game::*chosen;
  const char* default_name;
  const char* dance_routine;
};
constexpr std::array<Character, 2> kCharacters{{
    {1, &Start_game::choose_man, "Tommy", "Animation_choose_man"},
    {2, &Start_game::choose_woman, "Natalia", "Animation_choose_woman"},
}};

}  // namespace

void Start_game::play_click() {
  if (auto* player = object().get<dv::AudioSource>()) player->play_one_shot(click_sound);
}

void Start_game::ButtonNewGame() {
  play_click();
  // One click must not lose a saved game for good: it asks first.
  if (keys::present(store(), keys::continue_save)) {
    // Only the flag is set; show_state swaps the panels on the next update, and the wipe waits for
    // ButtonNewGameYes.
    newgame_ask = true;
    return;
  }
  start_new_game();
}

void Start_game::ButtonNewGameYes() {
  // Yes counts only while the question is open, so a stray or second call cannot wipe the store.
  if (!newgame_ask) return;
  play_click();
  newgame_ask = false;
  start_new_game();
}

void Start_game::ButtonNewGameNo() {
  play_click();
  newgame_ask = false;
}

void Start_game::start_new_game() {
  // The rating answer outlives a new game; everything else goes.
  auto& s = store();
  // Must be read before delete_all, which would erase it too; it is then raised again in the
  // emptied store.
  const bool no_rating = keys::present(s, keys::no_rating_save);
  s.delete_all();
  if (no_rating) keys::raise(s, keys::no_rating_save);
  main_menu = false;
  choose_menu = true;
  choose_menu_selected = false;
}

void Start_game::ButtonContinueGame() {
  if (!keys::present(store(), keys::continue_save)) return;
  play_click();
  runtime().load_scene(kCityScene);
}

void Start_game::ButtonOtherGames() {
  play_click();
  runtime().device().open_url(othergames_url);
}

// For 2 this sets choose_woman, takes "Natalia" as the name, stores 2 and starts the woman's
// dance. The chosen flag has to be set before the camera routine starts, because the routine reads
// it to know which point to head for.
void Start_game::ButtonChoose(int sexual) {
  play_click();
  for (const auto& c : kCharacters) {
    if (c.sexual != sexual) continue;
    this->*c.chosen = true;
    player_name = c.default_name;
    keys::write(store(), keys::sexual_character, c.sexual);
    start_routine(c.dance_routine);
  }
  if (name_field) name_field->text = player_name;
  start_routine("Move_camera_to_human");
  main_menu = false;
  choose_menu = false;
  choose_menu_selected = true;
  // From here on there is a game to continue, even before a name is stored: ButtonNewGame will ask
  // first and ButtonContinueGame will open the city.
  keys::raise(store(), keys::continue_save);
}

void Start_game::ButtonStartGame() {
  play_click();
  if (name_field) player_name = name_field->text;
  // Spaces around a name are not part of it, so "   " is no name at all.
  const auto first = player_name.find_first_not_of(" \t");
  // For "  Bob " first is 2 and the last letter is at 4, so 4 - 2 + 1 = 3 characters are kept.
  // Once first is found, the backward search finds a character as well.
  player_name = first == std::string::npos
                    ? std::string()
                    : player_name.substr(first, player_name.find_last_not_of(" \t") - first + 1);
  // The length is counted in characters, not bytes: a Cyrillic letter takes two bytes in UTF-8, so
  // "Ян" is 4 bytes but only 2 long, and is refused.
  if (dv::utf8_length(player_name) < kMinNameLength) {
    InputError();
    return;
  }
  keys::write(store(), keys::playername_save, player_name);
  runtime().load_scene(kCityScene);
}

// Calling it again during a fade starts the fade over. The message object itself is switched on by
// update_error_message on the next update.
void Start_game::InputError() {
  input_error_timer = 0;
  input_error_text_a = 1;
  if (auto* message = error_message()) message->color = kErrorColor;
  input_error = true;
}

void Start_game::ButtonNextAdvice() {
  play_click();
  const auto* list = advices();
  if (!list || list->empty()) return;
  const int count = static_cast<int>(list->size());
  advice_nomber = random().range_int(0, count);
  // Up to four draws in all, so a list of one item cannot loop forever. If they all repeat the
  // last advice, the text stays as it is.
  for (int retry = 0; retry < 3 && advice_nomber == last_advice_nomber; ++retry)
    advice_nomber = random().range_int(0, count);
  if (advice_nomber == last_advice_nomber) return;
  if (text_advice) text_advice->text = (*list)[advice_nomber];
  last_advice_nomber = advice_nomber;
}

dv::Routine Start_game::dance(dv::Ref<dv::Animator> animator) {
  const int r = random().range_int(0, 30);
  const char* parameter = kDances.back().parameter;
  for (const auto& d : kDances)
    if (r <= d.last_draw) {
      parameter = d.parameter;
      break;
    }
  // The parameter is held for 0.1 seconds and then dropped, so it does not stay set in the
  // animator after the dance has been asked for.
  if (animator) animator->set_bool(parameter, true);
  co_await dv::seconds(0.1f);
  if (animator) animator->set_bool(parameter, false);
}

dv::Routine Start_game::Animation_choose_man() { return dance(AnimController_man); }
dv::Routine Start_game::Animation_choose_woman() { return dance(AnimController_woman); }

// Moves in about 50 steps of 0.02, at least 0.01 seconds apart, so it takes half a second or more.
// Each step is measured from the fixed start point, which makes the move even, unlike
// glide_camera_towards.
dv::Routine Start_game::Move_camera_to_human() {
  float t = 0;
  do {
    if (Main_camera && camera_choosemenu_point) {
      const float f = std::min(std::max(t, 0.0f), 1.0f);
      const dv::Vec3 from = camera_choosemenu_point->position();
      if (choose_man && camera_man_point)
        Main_camera->set_position(dv::lerp(from, camera_man_point->position(), f));
      if (choose_woman && camera_woman_point)
        Main_camera->set_position(dv::lerp(from, camera_woman_point->position(), f));
    }
    t += 0.02f;
    co_await dv::seconds(0.01f);
  } while (t < 1);
}
