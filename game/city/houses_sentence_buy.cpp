/*
 * Greets the player once, reveals the house dealers when the player answers, and brings owned
 * homes back at load. on_create applies the saved purchases and hides the dealers before their
 * first frame; on_start then either removes the agent, if the greeting was answered earlier, or
 * begins the dialogue. A routine shows the panel by camera distance, while the trigger callbacks
 * and on_update run the button. ButtonUnderstand moves the dialogue on, saves the answer and
 * starts the routine that removes the agent once the camera is far away.
 */
#include "game/city/houses_sentence_buy.h"

#include <array>
#include <string_view>

#include "game/city/economy_links.h"
#include "game/city/houses.h"
#include "game/play/pref_keys.h"
#include "game/play/shared_state.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/scene_names.h"

namespace {

using Agent = houses_sentence_buy;

// The agent's fields for each home, in the order of kHousesForSale.
struct AgentHouse {
  dv::Ref<dv::Object> Agent::*dealer;
  dv::Ref<dv::Object> Agent::*bought;
  dv::Ref<dv::Text> Agent::*plate;
};
// Rows pair with kHousesForSale by index, so the order must match: index 1 joins house_sale_02 to
// the home priced 7000 and its saved flag. The size follows that table, so a row added there
// without one here still compiles and leaves null member pointers.
constexpr std::array<AgentHouse, kHousesForSale.size()> kAgentHouses{{
    {&Agent::house_sale_01, &Agent::purchased_house1, &Agent::table_purchased_house_1},
    {&Agent::house_sale_02, &Agent::purchased_house2, &Agent::table_purchased_house_2},
    {&Agent::house_sale_03, &Agent::purchased_house3, &Agent::table_purchased_house_3},
}};

struct AroundName {
  std::string_view before, after;
};
struct Greeting {
  std::int32_t character;
  AroundName en, ru;
};
constexpr std::array<Greeting, 2> kGreetings{{
    {1,
     {"Hello handsome ",
      "! I haven't seen you here before, have you recently moved here? Several houses are for "
      "sale in our city."},
     {"Привет красавчик ",
      "! Я тебя раньше тут не видел, ты недавно переехал? В нашем городе как раз продается "
      "несколько домов."}},
    {2,
     {"Hello beauty ",
      "! I haven't seen you here before, have you recently moved here? Several houses are for "
      "sale in our city."},
     {"Привет красавица ",
      "! Я тебя раньше тут не видел, ты недавно переехала? В нашем городе как раз продается "
      "несколько домов."}},
}};
constexpr AroundName kMarkedEn{
    "Wait, now I mark them on your map ... That's it, done. I hope you find yourself a decent "
    "variant. See you again ",
    "!"};
constexpr AroundName kMarkedRu{
    "Подожди, сейчас я отмечу их на твоей карте... Вот так, готово. Надеюсь ты подберешь себе "
    "достойный вариант. Еще увидимся ",
    "!"};
constexpr std::string_view kUnderstandEn = "understand";
constexpr std::string_view kUnderstandRuMan = "понял";
constexpr std::string_view kUnderstandRuWoman = "поняла";
constexpr std::int32_t kWoman = 2;
constexpr std::int32_t kSentencePrompt = 2;

std::string around(const AroundName& t, const std::string& name) {
  return std::string(t.before) + name + std::string(t.after);
}

// A dealer counts while it is there and not on its way out.
dv::Object* present(const dv::Ref<dv::Object>& o) {
  auto* obj = o.get();
  return obj && !obj->removing() ? obj : nullptr;
}

}  // namespace

void houses_sentence_buy::bind(dv::BindingTable& b) {
  DV_METHOD(b, houses_sentence_buy, ButtonUnderstand);
  DV_METHOD(b, houses_sentence_buy, UpdateInformation);
  DV_ROUTINE(b, houses_sentence_buy, Check_player_distance);
  DV_ROUTINE(b, houses_sentence_buy, my_destroy);
}

void houses_sentence_buy::fields(dv::FieldTable& t) {
  DV_FIELD(t, houses_sentence_buy, UI_dealer_dialog, dv::FieldFlag::required);
  DV_FIELD(t, houses_sentence_buy, UI_game_buttonBuyHouse, dv::FieldFlag::required);
  DV_FIELD(t, houses_sentence_buy, text_dialog, dv::FieldFlag::required);
  DV_FIELD(t, houses_sentence_buy, UI_game_buttonBuyHouse_text, dv::FieldFlag::required);
  DV_FIELD(t, houses_sentence_buy, house_sale_01, dv::FieldFlag::required);
  DV_FIELD(t, houses_sentence_buy, house_sale_02, dv::FieldFlag::required);
  DV_FIELD(t, houses_sentence_buy, house_sale_03, dv::FieldFlag::required);
  DV_FIELD(t, houses_sentence_buy, purchased_house1, dv::FieldFlag::required);
  DV_FIELD(t, houses_sentence_buy, purchased_house2, dv::FieldFlag::required);
  DV_FIELD(t, houses_sentence_buy, purchased_house3, dv::FieldFlag::required);
  DV_FIELD(t, houses_sentence_buy, table_purchased_house_1, dv::FieldFlag::required);
  DV_FIELD(t, houses_sentence_buy, table_purchased_house_2, dv::FieldFlag::required);
  DV_FIELD(t, houses_sentence_buy, table_purchased_house_3, dv::FieldFlag::required);
  DV_FIELD(t, houses_sentence_buy, garage_controller);
  DV_FIELD(t, houses_sentence_buy, main_camera);
  DV_FIELD(t, houses_sentence_buy, player_name);
  DV_FIELD(t, houses_sentence_buy, sentence_buy_house);
  DV_FIELD(t, houses_sentence_buy, dialog_stage);
  DV_FIELD(t, houses_sentence_buy, sex_charact);
}

// Skips dealers that are gone or going, so on_create may remove an owned home's dealer and call
// this right after, and ButtonUnderstand brings back only homes still for sale.
void houses_sentence_buy::show_dealers(bool on) {
  for (const auto& h : kAgentHouses)
    if (auto* dealer = present(this->*h.dealer)) dealer->set_active(on);
}

// With only home 2 owned and the greeting unanswered, its income flag becomes true and the other
// two false, purchased_house2 is shown, dealer 2 is removed, and dealers 1 and 3 are hidden.
void houses_sentence_buy::on_create() {
  garage_controller = scene().find(dv::names::kGarage);
  auto* garage = economy::garage_of(garage_controller);
  for (std::size_t i = 0; i < kAgentHouses.size(); ++i) {
    const auto& h = kAgentHouses[i];
    const HouseForSale& house = kHousesForSale[i];
    const bool owned = keys::present(store(), house.saved);
    // Written for unowned homes too, so each flag matches the save; without a garage only this
    // step is skipped.
    if (garage) garage->*house.income = owned;
    economy::set_active(this->*h.bought, owned);
    if (owned) economy::remove(this->*h.dealer);
  }
  // Hidden dealers must not have had their first frame, or the routine that shows their panel
  // would be gone when "understand" brings them back: hide them before any first frame runs.
  if (!keys::present(store(), keys::sentence_buy_house_save)) show_dealers(false);
}

void houses_sentence_buy::on_start() {
  sex_charact = keys::read(store(), keys::sexual_character);
  main_camera = scene().find(dv::names::kMainCamera);
  player_name = keys::read(store(), keys::playername_save);
  // Needs sex_charact and player_name from above. It also writes the owner plates, so it must run
  // even when the agent is about to be destroyed below.
  UpdateInformation();
  if (keys::present(store(), keys::sentence_buy_house_save)) {
    show_dealers(true);
    sentence_buy_house = 1;
    economy::remove(UI_game_buttonBuyHouse);
    object().destroy();
  } else {
    show_dealers(false);
    sentence_buy_house = 0;
    dialog_stage = 0;
  }
  economy::set_active(UI_game_buttonBuyHouse, false);
  start_routine("Check_player_distance");
}

// Rewrites the dialogue for the current stage and the plates of all homes, owned or not, in the
// garage's language. Callers set dialog_stage first.
void houses_sentence_buy::UpdateInformation() {
  const bool ru = economy::russian(garage_controller);
  if (dialog_stage == 0) {
    // A character value that matches no row leaves the dialogue text as it was.
    for (const auto& g : kGreetings)
      if (g.character == sex_charact)
        economy::write(text_dialog, around(ru ? g.ru : g.en, player_name));
  } else if (dialog_stage == 1) {
    economy::write(text_dialog, around(ru ? kMarkedRu : kMarkedEn, player_name));
  }
  for (std::size_t i = 0; i < kAgentHouses.size(); ++i) {
    const HouseTexts& plate = kHousesForSale[i].plate;
    economy::write(this->*kAgentHouses[i].plate,
                   std::string(ru ? plate.ru : plate.en) + player_name);
  }
}

// The comparison is strict, so at exactly 20 the panel is hidden; a distance that cannot be
// measured hides it too.
dv::Routine houses_sentence_buy::Check_player_distance() {
  for (;;) {
    co_await dv::seconds(0.5f);
    float d = 0;
    const bool near = economy::distance_between(object(), main_camera, d) && d < kDialogDistance;
    economy::set_active(UI_dealer_dialog, near);
  }
}

// Runs while a body stays in the volume, so the button comes back after on_update hid it, once the
// player is on foot again. After the answer sentence_buy_house is 1 and this does nothing.
void houses_sentence_buy::on_trigger_stay(dv::Collider& other) {
  if (sentence_buy_house != 0 || !economy::is_player_on_foot(other)) return;
  economy::set_active(UI_game_buttonBuyHouse, true);
  const std::string_view label = !economy::russian(garage_controller) ? kUnderstandEn
                                 : sex_charact == kWoman              ? kUnderstandRuWoman
                                                                      : kUnderstandRuMan;
  economy::write(UI_game_buttonBuyHouse_text, std::string(label));
}

void houses_sentence_buy::on_trigger_exit(dv::Collider& other) {
  if (other.object().compare_tag(dv::names::kPlayerTag))
    economy::set_active(UI_game_buttonBuyHouse, false);
}

void houses_sentence_buy::on_update() {
  // Getting into the car inside the volume sends no leave notice.
  if (economy::player_driving()) economy::set_active(UI_game_buttonBuyHouse, false);
}

// The stage changes before UpdateInformation so that the text becomes the marked-houses line. The
// saved flag makes the next on_start remove the agent, and sentence_buy_house keeps
// on_trigger_stay from showing the button again in this session.
void houses_sentence_buy::ButtonUnderstand() {
  dialog_stage = 1;
  UpdateInformation();
  show_dealers(true);
  sentence_buy_house = 1;
  keys::raise(store(), keys::sentence_buy_house_save);
  raise_prompt(kSentencePrompt, true);
  start_routine("my_destroy");
  economy::set_active(UI_game_buttonBuyHouse, false);
}

// Looks every 2.5 seconds and ends the agent only when the camera is more than 40 away: at 39 it
// stays, at 41 it goes. An unmeasured distance also keeps it.
dv::Routine houses_sentence_buy::my_destroy() {
  for (;;) {
    co_await dv::seconds(2.5f);
    float d = 0;
    if (economy::distance_between(object(), main_camera, d) && d > kRemoveDistance) {
      economy::set_active(UI_dealer_dialog, false);  // see house_sale::my_destroy
      economy::remove(UI_game_buttonBuyHouse);
      object().destroy();
      co_return;
    }
  }
}
