/*
 * Runs a terminal where the player can rate the game, refuse, or have the terminal removed.
 * dialog_stage drives the display: a button handler sets it, then UpdateInformation writes the
 * texts and switches the objects to match. Two routines run beside this, one showing the terminal
 * by camera distance, the other probing the connection while the player is near and the dialogue
 * is open. no_rating_save is raised when review info arrives, when the player removes the
 * terminal, or when the store page opens.
 */
#include "game/city/rating_terminal.h"

#include <optional>

#include "game/city/economy_links.h"
#include "game/play/language.h"
#include "game/play/pref_keys.h"
#include "game/play/shared_state.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/scene_names.h"
#include "platform/web.h"

namespace {

// Both tables fill these by position, and as the members are all const char*, a swapped pair would
// compile and put the wrong caption on a button.
struct Captions {
  const char* term_display;
  const char* button_no;
  const char* button_delete;
  const char* button_rating;
  const char* button_changemind;
  const char* no_connect;
  const char* button_to_gp;
};
constexpr Captions kCaptionsRu{"Поставить оценку в Google Play",
                               "Нет",
                               "Убрать",
                               "Оценить",
                               "Передумать",
                               "НЕТ ИНТЕРНЕТ СОЕДИНЕНИЯ",
                               "Перейти в Google Play"};
constexpr Captions kCaptionsEn{
    "Rate game on Google Play", "Not", "Remove", "Rate", "Change mind", "NO INTERNET CONNECTION",
    "Go to Google Play"};

// A line around the player's name.
struct Line {
  const char* before;
  const char* after;
  std::string with(const std::string& name) const { return before + name + after; }
};
struct Dialog {
  Line hello_man, hello_woman, sorry, goodbye, thanks;
};
constexpr Dialog kDialogRu{
    {"Привет красавчик ", "! В этом терминале ты можешь оценить игру"},
    {"Привет красавица ", "! В этом терминале ты можешь оценить игру"},
    {"", "! Мне так жаль... Найди меня снова, если ты передумаешь..."},
    {"Прощай ", "! Это твой выбор, больше мы с тобой не увидимся..."},
    {"Спасибо ", "! Твое мнение очень важно для нас."},
};
constexpr Dialog kDialogEn{
    {"Hello handsome ", "! In this terminal you can rate the game"},
    {"Hello beauty ", "! In this terminal you can rate the game"},
    {"", "! I'm so sorry... Find me again if you change your mind..."},
    {"Goodbye ", "! It's your choice, we'll never meet again..."},
    {"Thanks ", "! Your opinion is very important to us."},
};

// Which of the dialogue's objects each stage shows: the rate, no, change-mind and remove
// buttons, the dialogue display and the thank-you display.
struct Shown {
  bool rating, no, changemind, remove, display, success;
};
// Indexed by dialog_stage, so the rows must keep the order of the stages: greeting, sorry,
// removed, thanked. The second row, for example, offers change-mind and remove in place of rate
// and no.
constexpr Shown kShownByStage[] = {
    {true, true, false, false, true, false},
    {false, false, true, true, true, false},
    {false, false, false, false, false, false},
    {false, false, false, false, false, true},
};

constexpr const char* kConnectionFailed = "Ошибка подключения";

}  // namespace

void Rating_terminal::bind(dv::BindingTable& b) {
  DV_METHOD(b, Rating_terminal, ButtonReview);
  DV_METHOD(b, Rating_terminal, ButtonNo);
  DV_METHOD(b, Rating_terminal, ButtonDelete);
  DV_METHOD(b, Rating_terminal, ButtonGoToGP);
  DV_METHOD(b, Rating_terminal, UpdateInformation);
  DV_ROUTINE(b, Rating_terminal, Check_player_distance);
  DV_ROUTINE(b, Rating_terminal, _netChecker);
  DV_ROUTINE(b, Rating_terminal, RequestReviews);
  DV_ROUTINE(b, Rating_terminal, DeleteTerminal);
}

void Rating_terminal::fields(dv::FieldTable& t) {
  using dv::FieldFlag;
  using T = Rating_terminal;
  DV_FIELD(t, T, _reviewManager);
  DV_FIELD(t, T, _playReviewInfo);
  DV_FIELD(t, T, UI_rating_terminal, FieldFlag::required);
  DV_FIELD(t, T, UI_terminal_display, FieldFlag::required);
  DV_FIELD(t, T, UI_display_no_connection, FieldFlag::required);
  DV_FIELD(t, T, UI_display_success, FieldFlag::required);
  DV_FIELD(t, T, Button_rating, FieldFlag::required);
  DV_FIELD(t, T, Button_changemind, FieldFlag::required);
  DV_FIELD(t, T, Button_no, FieldFlag::required);
  DV_FIELD(t, T, Button_delete, FieldFlag::required);
  DV_FIELD(t, T, text_dialog, FieldFlag::required);
  DV_FIELD(t, T, text_term_display, FieldFlag::required);
  DV_FIELD(t, T, text_button_rating, FieldFlag::required);
  DV_FIELD(t, T, text_button_changemind, FieldFlag::required);
  DV_FIELD(t, T, text_button_no, FieldFlag::required);
  DV_FIELD(t, T, text_button_delete, FieldFlag::required);
  DV_FIELD(t, T, text_button_to_gp, FieldFlag::required);
  DV_FIELD(t, T, text_no_connect, FieldFlag::required);
  DV_FIELD(t, T, AnimController_human);
  DV_FIELD(t, T, click);
  DV_FIELD(t, T, garage_controller);
  DV_FIELD(t, T, main_camera);
  DV_FIELD(t, T, effect_obj);
  DV_FIELD(t, T, player_name);
  DV_FIELD(t, T, dialog_stage);
  DV_FIELD(t, T, sex_charact);
  DV_FIELD(t, T, check_connection);
  DV_FIELD(t, T, connection_probe_url);
}

// UpdateInformation depends on the garage for the language and on the stage, character and name,
// so these are set before it is called.
void Rating_terminal::on_start() {
  sex_charact = keys::read(store(), keys::sexual_character);
  dialog_stage = kGreeting;
  check_connection = false;
  garage_controller = scene().find(dv::names::kGarage);
  main_camera = scene().find(dv::names::kMainCamera);
  effect_obj = scene().find(dv::names::kDarkEffect);
  player_name = keys::read(store(), keys::playername_save);
  UpdateInformation();
  start_routine("Check_player_distance");
  start_routine("_netChecker");
}

// Brings captions, dialogue and visible objects in line with dialog_stage, so callers set the
// stage first. A garage language other than 0 or 1 changes nothing, not even the buttons.
void Rating_terminal::UpdateInformation() {
  const float language = language_of(garage_controller.get());
  if (language != 0 && language != 1) return;
  const bool ru = language == 1;
  const Captions& c = ru ? kCaptionsRu : kCaptionsEn;
  economy::write(text_term_display, c.term_display);
  economy::write(text_button_no, c.button_no);
  economy::write(text_button_delete, c.button_delete);
  economy::write(text_button_rating, c.button_rating);
  economy::write(text_button_changemind, c.button_changemind);
  economy::write(text_no_connect, c.no_connect);
  economy::write(text_button_to_gp, c.button_to_gp);

  // Protects the index into kShownByStage; the captions have already been written by this point.
  if (dialog_stage < kGreeting || dialog_stage > kThanked) return;
  const Dialog& d = ru ? kDialogRu : kDialogEn;
  switch (dialog_stage) {
    case kGreeting:
      if (sex_charact == 1) economy::write(text_dialog, d.hello_man.with(player_name));
      if (sex_charact == 2) economy::write(text_dialog, d.hello_woman.with(player_name));
      break;
    case kSorry:
      economy::write(text_dialog, d.sorry.with(player_name));
      break;
    case kRemoved:
      economy::write(text_dialog, d.goodbye.with(player_name));
      break;
    case kThanked:
      economy::write(text_dialog, d.thanks.with(player_name));
      break;
  }
  const Shown& s = kShownByStage[dialog_stage];
  economy::set_active(Button_rating, s.rating);
  economy::set_active(Button_no, s.no);
  economy::set_active(Button_changemind, s.changemind);
  economy::set_active(Button_delete, s.remove);
  economy::set_active(UI_terminal_display, s.display);
  economy::set_active(UI_display_success, s.success);
}

// Camera distance sets three things: effect_obj is on only from kEffectDistance outward, and below
// kShowDistance the terminal is shown and _netChecker may probe. When the distance cannot be
// measured, all three stay as they were.
dv::Routine Rating_terminal::Check_player_distance() {
  for (;;) {
    co_await dv::seconds(kDistanceInterval);
    if (!main_camera) main_camera = scene().find(dv::names::kMainCamera);
    float d = 0;
    if (!economy::distance_between(object(), main_camera, d)) continue;
    economy::set_active(effect_obj, d >= kEffectDistance);
    check_connection = d < kShowDistance;
    economy::set_active(UI_rating_terminal, d < kShowDistance);
  }
}

// Probes only while the player is near and has chosen neither rating nor removal. Connected means
// no network error and an empty error text, and that result decides which of the two displays is
// on.
dv::Routine Rating_terminal::_netChecker() {
  for (;;) {
    if (check_connection && dialog_stage < kRemoved) {
      auto probe = runtime().web().get(connection_probe_url);
      while (!probe->done) co_await dv::seconds(0);
      // A rating or a removal while the probe was out has put up its own display.
      if (dialog_stage < kRemoved) {
        const bool connected = !probe->network_error && probe->error.empty();
        // Pressing rate during a probe, for example, sets kThanked and hides the terminal display;
        // a late success would otherwise put it back beside the thanks.
        economy::set_active(UI_display_no_connection, !connected);
        economy::set_active(UI_terminal_display, connected);
        log().info(connected ? "connection" : "no connection");
      }
    }
    // Stands outside the condition so that the loop also waits when there is nothing to probe;
    // otherwise it would spin without yielding.
    co_await dv::seconds(kProbeInterval);
  }
}

void Rating_terminal::play_click() {
  auto* player = object().get<dv::AudioSource>();
  if (!player) return;
  player->clip = click;
  player->play();
}

void Rating_terminal::set_pose(std::string_view parameter) {
  if (auto* anim = AnimController_human.get()) anim->set_bool(parameter, true);
}

// Thanks the player at once without waiting for the review request, so a failed request shows only
// in the log.
void Rating_terminal::ButtonReview() {
  start_routine("RequestReviews");
  set_pose("dialog_success_pose");
  dialog_stage = kThanked;
  UpdateInformation();
  play_click();
}

void Rating_terminal::ButtonNo() {
  set_pose("dialog_next_pose");
  dialog_stage = kSorry;
  UpdateInformation();
  play_click();
}

// The flag is raised right away and not after the delay, so the choice is recorded even if the
// game ends before DeleteTerminal does.
void Rating_terminal::ButtonDelete() {
  set_pose("dialog_next_pose");
  dialog_stage = kRemoved;
  UpdateInformation();
  keys::raise(store(), keys::no_rating_save);
  start_routine("DeleteTerminal");
  play_click();
}

void Rating_terminal::ButtonGoToGP() {
  const std::string link = std::string(kStoreLink) + runtime().device().package_id();
  // The terminal ends for good only once the player has really reached the store page.
  if (runtime().device().open_url(link))
    keys::raise(store(), keys::no_rating_save);
  else
    log().error("Rating_terminal: the store page did not open: " + link);
  play_click();
}

dv::Routine Rating_terminal::RequestReviews() {
  _reviewManager = dv::ReviewManager(runtime().review());
  // Shared with the callback, which can then still write its answer if this routine is gone by
  // that time. An empty optional means no answer yet.
  auto answer = std::make_shared<std::optional<std::pair<dv::ReviewErrorCode, dv::ReviewInfo>>>();
  _reviewManager.request_review_flow(*this,
                                     [answer](dv::ReviewErrorCode code, dv::ReviewInfo info) {
                                       *answer = std::pair{code, info};
                                     });
  while (!answer->has_value()) co_await dv::seconds(0);
  if ((*answer)->first != dv::ReviewErrorCode::none) {
    log().info(kConnectionFailed);
    co_return;
  }
  _playReviewInfo = (*answer)->second;
  // Reached only with review info in hand; the error path above returns first and leaves the flag
  // unraised.
  keys::raise(store(), keys::no_rating_save);
  ShowReviews();
}

// After the delay it launches the flow with the info RequestReviews stored and waits for the
// answer. An error is just logged, and no_rating_save stays raised.
dv::Routine Rating_terminal::ShowReviews() {
  co_await dv::seconds(kShowReviewsDelay);
  auto answer = std::make_shared<std::optional<dv::ReviewErrorCode>>();
  _reviewManager.launch_review_flow(*this, _playReviewInfo,
                                    [answer](dv::ReviewErrorCode code) { *answer = code; });
  while (!answer->has_value()) co_await dv::seconds(0);
  // Dropped after success and failure alike, so one info serves a single launch.
  _playReviewInfo = {};
  if (**answer != dv::ReviewErrorCode::none) log().info(kConnectionFailed);
}

// The delay leaves time for the click from ButtonDelete, whose AudioSource belongs to the object
// destroyed here.
dv::Routine Rating_terminal::DeleteTerminal() {
  co_await dv::seconds(kRemoveAfter);
  object().destroy();
}
