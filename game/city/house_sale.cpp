/*
 * Runs one house's sale, from the dealer's panel to the dealer's removal. on_start drops the
 * dealer if the house is already owned, otherwise it fills the dialog and starts the distance
 * check. The trigger calls show and hide the buy button, ButtonBuyHouse takes the money and
 * records the purchase, and my_destroy then waits for the camera to leave. dialog_stage picks the
 * text: the house's own number before the sale, kSoldStage after it.
 */
#include "game/city/house_sale.h"

#include <array>
#include <string_view>

#include "game/city/economy_links.h"
#include "game/city/houses.h"
#include "game/play/pref_keys.h"
#include "game/play/shared_state.h"
#include "game/play/wallet.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/scene_names.h"

namespace {

// A text around the player's name.
struct NamedText {
  std::string_view before, after;
  std::string with(const std::string& name) const {
    return std::string(before) + name + std::string(after);
  }
};

constexpr NamedText kFarewellEn{"Great deal, here are your keys. Good by ", "!"};
constexpr NamedText kFarewellRu{"Отличная сделка, вот ваши ключи. До встречи ", "!"};
constexpr std::string_view kNoMoneyEn = "Not enough money";
constexpr std::string_view kNoMoneyRu = "Не хватает денег";
// Must differ from every house number, since both share dialog_stage. The sale's three dressings
// go with numbers 1 to 3, so 4 is free.
constexpr std::int32_t kSoldStage = 4;

}  // namespace

void house_sale::bind(dv::BindingTable& b) {
  DV_METHOD(b, house_sale, ButtonBuyHouse);
  DV_METHOD(b, house_sale, UpdateInformation);
  DV_ROUTINE(b, house_sale, Check_player_distance);
  DV_ROUTINE(b, house_sale, my_destroy);
}

void house_sale::fields(dv::FieldTable& t) {
  DV_FIELD(t, house_sale, UI_dealer_dialog, dv::FieldFlag::required);
  DV_FIELD(t, house_sale, UI_game_buttonBuyHouse, dv::FieldFlag::required);
  DV_FIELD(t, house_sale, mission_round, dv::FieldFlag::required);
  DV_FIELD(t, house_sale, count_this_house);
  DV_FIELD(t, house_sale, text_dialog, dv::FieldFlag::required);
  DV_FIELD(t, house_sale, UI_game_buttonBuyHouse_text, dv::FieldFlag::required);
  DV_FIELD(t, house_sale, purchased_house1, dv::FieldFlag::required);
  DV_FIELD(t, house_sale, purchased_house2, dv::FieldFlag::required);
  DV_FIELD(t, house_sale, purchased_house3, dv::FieldFlag::required);
  DV_FIELD(t, house_sale, garage_controller);
  DV_FIELD(t, house_sale, main_camera);
  DV_FIELD(t, house_sale, player_name);
  DV_FIELD(t, house_sale, dialog_stage);
}

void house_sale::on_start() {
  const HouseForSale* house = house_for_sale(count_this_house);
  if (!house) {
    log().error("house_sale: no house " + std::to_string(count_this_house));
    return;
  }
  // The same key that a purchase raises: an owned house loses its dealer and buy button at the
  // next start, before any routine is running.
  if (keys::present(store(), house->saved)) {
    economy::remove(UI_game_buttonBuyHouse);
    object().destroy();
    return;
  }
  // From here the stage selects this house's offer; the name and garage must be read before
  // UpdateInformation uses them.
  dialog_stage = house->number;
  garage_controller = scene().find(dv::names::kGarage);
  main_camera = scene().find(dv::names::kMainCamera);
  player_name = keys::read(store(), keys::playername_save);
  economy::set_active(UI_game_buttonBuyHouse, false);
  UpdateInformation();
  start_routine("Check_player_distance");
}

void house_sale::UpdateInformation() {
  const bool ru = economy::russian(garage_controller);
  // Tested first, because the sold stage is no house number and has its own farewell text.
  if (dialog_stage == kSoldStage) {
    economy::write(text_dialog, (ru ? kFarewellRu : kFarewellEn).with(player_name));
  } else if (const auto* house = house_for_sale(dialog_stage)) {
    economy::write(text_dialog,
                   house_text(ru ? house->offer.ru : house->offer.en, *house, player_name));
  }
}

dv::Routine house_sale::Check_player_distance() {
  for (;;) {
    co_await dv::seconds(0.5f);
    float d = 0;
    // A missing camera counts as far away, so the panel is hidden. This loop goes on after the
    // sale, which keeps the farewell readable while the camera stays near.
    const bool near = economy::distance_between(object(), main_camera, d) && d < kDialogDistance;
    economy::set_active(UI_dealer_dialog, near);
  }
}

// Uses the stay notice rather than the enter one, so the label follows the player's money while
// they stand here, and the button comes back after they step out of the car inside the volume.
void house_sale::on_trigger_stay(dv::Collider& other) {
  if (!economy::is_player_on_foot(other)) return;
  const HouseForSale* house = house_for_sale(count_this_house);
  if (!house) return;
  const bool ru = economy::russian(garage_controller);
  const bool covered = Wallet::can_afford({house->price, 0});
  // The button appears even when the money is short; its label then gives the reason, and pressing
  // it leads to the refusal in ButtonBuyHouse.
  economy::write(UI_game_buttonBuyHouse_text,
                 covered ? house_text(ru ? kBuyHouseLabel.ru : kBuyHouseLabel.en, *house, "")
                         : std::string(ru ? kNoMoneyRu : kNoMoneyEn));
  economy::set_active(UI_game_buttonBuyHouse, true);
}

void house_sale::on_trigger_exit(dv::Collider& other) {
  if (other.object().compare_tag(dv::names::kPlayerTag))
    economy::set_active(UI_game_buttonBuyHouse, false);
}

void house_sale::on_update() {
  // Getting into the car inside the volume sends no leave notice.
  if (economy::player_driving()) economy::set_active(UI_game_buttonBuyHouse, false);
}

void house_sale::play(const std::shared_ptr<const dv::AudioClip>& clip) {
  auto* player = object().get<dv::AudioSource>();
  if (!player) return;
  player->clip = clip;
  player->play();
}

void house_sale::ButtonBuyHouse() {
  const HouseForSale* house = house_for_sale(count_this_house);
  if (!house) return;
  // The payment decides the sale, whatever the label said. On refusal nothing is saved or switched
  // on; the click sound plays and the shared flag is raised.
  if (!Wallet::spend_money(store(), house->price)) {
    play(click);
    rotator_reclam_shared::reclam_on_easy = true;
    return;
  }
  keys::raise(store(), house->saved);
  // The house record names which garage flag to set through a member pointer, so one line serves
  // every house.
  if (auto* garage = economy::garage_of(garage_controller)) garage->*house->income = true;
  const std::array<const dv::Ref<dv::Object>*, 3> bought{&purchased_house1, &purchased_house2,
                                                         &purchased_house3};
  // House numbers start at 1 and the array at 0: house 3 uses index 2. A house numbered outside 1
  // to 3 would read past the array, so a new one needs an entry here.
  economy::set_active(*bought[static_cast<std::size_t>(house->number - 1)], true);

  // The stage must change before UpdateInformation, which would otherwise write the offer again
  // instead of the farewell.
  dialog_stage = kSoldStage;
  UpdateInformation();
  play(buy_house);
  // With the volume still on, the next stay notice would bring the buy button back.
  if (auto* box = object().get<dv::BoxCollider>()) box->set_enabled(false);
  economy::set_active(mission_round, false);
  economy::set_active(UI_game_buttonBuyHouse, false);
  start_routine("my_destroy");
  raise_prompt(house->prompt, true);
}

// Keeps the dealer until the camera is more than kRemoveDistance away, looking every 2.5 seconds,
// so the farewell can be read and the dealer does not vanish at the moment of sale.
dv::Routine house_sale::my_destroy() {
  for (;;) {
    co_await dv::seconds(2.5f);
    float d = 0;
    if (economy::distance_between(object(), main_camera, d) && d > kRemoveDistance) {
      // The panel lives on the game screen: a check that last saw the camera near must not
      // leave it there once the dealer is gone.
      economy::set_active(UI_dealer_dialog, false);
      // The button is a separate object, so it is removed explicitly, as on_start does for a house
      // already owned.
      economy::remove(UI_game_buttonBuyHouse);
      object().destroy();
      co_return;
    }
  }
}
