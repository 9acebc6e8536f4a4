// Upgrade_tuning: the five tabs of the tuning panel and the option buttons.
#include "game/garage/garage_controller.h"
#include "game/garage/upgrade_tuning.h"
#include "game/garage/upgrade_tuning_tables.h"
#include "game/play/shared_state.h"
#include "game/play/wallet.h"
#include "platform/random.h"

using namespace tuning_tables;

namespace {

constexpr dv::Color kTabChosen{1, 1, 1, 1};
constexpr dv::Color kTabOther{0.5f, 0.5f, 0.5f, 1};

}  // namespace

// Does nothing when the object has no audio source or the clip is unset, so callers need not test
// their sounds. All sounds of the panel share this one source, so a new clip takes the place of
// the one set before.
void Upgrade_tuning::play(const std::shared_ptr<const dv::AudioClip>& clip) {
  auto* player = object().get<dv::AudioSource>();
  if (!player || !clip) return;
  player->clip = clip;
  player->play();
}

void Upgrade_tuning::refresh_all() {
  InsertAllParametrs();
  if (auto* g = garage()) g->InsertAllText();
}

// ---- Tabs ---------------------------------------------------------------------------------

void Upgrade_tuning::open_tab(int tab) {
  // The index follows the order of kTabNames: 0 wheels, 1 colour, 2 tint, 3 suspension, 4 spoiler.
  // A number outside 0 to 4 matches no entry, so every page would be switched off and every tab
  // greyed.
  auto chosen = static_cast<std::size_t>(tab);
  play(click_sound);
  for (std::size_t i = 0; i < tabs.size(); ++i) set_active(tabs[i].page, i == chosen);
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (auto* icon = tabs[i].icon.get()) icon->color = i == chosen ? kTabChosen : kTabOther;
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (auto* caption = tabs[i].caption.get())
      caption->color = i == chosen ? kTabChosen : kTabOther;
  refresh_all();
  rotator_reclam_shared::reclam_on_easy = true;
}

void Upgrade_tuning::button_select_menu_changewheels() { open_tab(0); }
void Upgrade_tuning::button_select_menu_changecolors() { open_tab(1); }
void Upgrade_tuning::button_select_menu_changetinted() { open_tab(2); }
void Upgrade_tuning::button_select_menu_changesuspens() { open_tab(3); }
void Upgrade_tuning::button_select_menu_changespoiler() { open_tab(4); }

// ---- Paying ---------------------------------------------------------------------------------

bool Upgrade_tuning::pay_once(Sale& sale, keys::FlagKey key) {
  // An item already owned costs nothing more: the caller gets true and fits it, with the install
  // sound instead of the purchase sound.
  if (sale.purchased) {
    play(install_sound);
    return true;
  }
  std::int32_t price = sale.cost;
  // The test and the payment are one call here. When it fails, the shop opens, and false tells the
  // caller to fit nothing, so the car and the saved choice stay as they were.
  if (!Wallet::spend_money(store(), price)) {
    if (auto* g = garage()) g->button_shop_enter();
    return false;
  }
  // The record in memory and the stored flag change together. Without the first, a second press in
  // this session would charge again; without the second, the purchase would not be stored.
  sale.purchased = true;
  keys::raise(store(), key);
  play(purchased_sound);
  return true;
}

// Only tests the balance and opens the shop when it is too low. A caller that gets true must still
// take the same price itself with Wallet::spend_money.
bool Upgrade_tuning::pay_each_time(std::int32_t price) {
  if (!Wallet::can_afford({price, 0})) {
    if (auto* g = garage()) g->button_shop_enter();
    return false;
  }
  return true;
}

// ---- Options ------------------------------------------------------------------------------

void Upgrade_tuning::fit_wheels(int set) {
  my_wheels = set;
  keys::write(store(), keys::my_wheels_save, my_wheels);
  DapCar();
  refresh_all();
}

// Sets count from 1 and the tables from 0: set 3 uses row 2, whose purchase key is
// wheel_purchased_save[1]. Set 1 must not come here, because its row has a null purchase key and
// this line dereferences it.
void Upgrade_tuning::buy_wheels(int set) {
  auto i = static_cast<std::size_t>(set - 1);
  if (pay_once(wheel_sets[i].sale, *kWheelRows[i].purchase)) fit_wheels(set);
}

// Set 1 is free, so it skips pay_once and has to play the install sound itself.
void Upgrade_tuning::button_select_wheel_01() {
  play(install_sound);
  fit_wheels(1);
}
void Upgrade_tuning::button_select_wheel_02() {
  buy_wheels(2);
}
void Upgrade_tuning::button_select_wheel_03() {
  buy_wheels(3);
}
void Upgrade_tuning::button_select_wheel_04() {
  buy_wheels(4);
}
void Upgrade_tuning::button_select_wheel_05() {
  buy_wheels(5);
}

void Upgrade_tuning::fit_spoiler(int choice) {
  my_spoiler = choice;
  keys::write(store(), keys::my_spoiler_save, my_spoiler);
  AssignSpoiler();
  DapCar();
  refresh_all();
}

// Spoiler, table row and saved choice differ by one each: spoiler 2 is sold from row 1 and saved
// as choice 3, because choice 1 stands for no spoiler.
void Upgrade_tuning::buy_spoiler(int spoiler) {
  auto i = static_cast<std::size_t>(spoiler - 1);
  if (pay_once(spoilers[i].sale, *kSpoilerRows[i].purchase)) fit_spoiler(spoiler + 1);
}

void Upgrade_tuning::button_select_no_spoiler() {
  play(install_sound);
  fit_spoiler(1);
}
void Upgrade_tuning::button_select_spoiler_1() {
  buy_spoiler(1);
}
void Upgrade_tuning::button_select_spoiler_2() {
  buy_spoiler(2);
}
void Upgrade_tuning::button_select_spoiler_3() {
  buy_spoiler(3);
}

// Each accepted choice is charged, even for a colour already on the car. The balance is tested
// before anything changes, so a refused choice leaves colour and store untouched.
void Upgrade_tuning::button_select_color(int nomber_color) {
  if (!pay_each_time(cost_all_colors)) return;
  play(painting_sound);
  Wallet::spend_money(store(), cost_all_colors);
  // Only choice 5 draws new components. They are saved beside the choice because the number 5
  // alone could not bring the same colour back.
  if (nomber_color == kRandomColor) {
    random_color_r = static_cast<float>(random().range_int(0, 100));
    random_color_g = static_cast<float>(random().range_int(0, 100));
    random_color_b = static_cast<float>(random().range_int(0, 100));
    keys::write(store(), keys::random_color_r_save, random_color_r);
    keys::write(store(), keys::random_color_g_save, random_color_g);
    keys::write(store(), keys::random_color_b_save, random_color_b);
  }
  my_color = nomber_color;
  keys::write(store(), keys::my_color_save, my_color);
  AssignColor();
  DapCar();
  refresh_all();
}

// Takes the same path as the colour: test, pay, save the choice, then apply it to the cars and
// refresh the texts.
void Upgrade_tuning::button_select_tinted(int nomber_tinted) {
  if (!pay_each_time(cost_all_tinted)) return;
  play(click_sound);
  Wallet::spend_money(store(), cost_all_tinted);
  my_tinted = nomber_tinted;
  keys::write(store(), keys::my_tinted_save, my_tinted);
  AssignTinted();
  DapCar();
  refresh_all();
}

void Upgrade_tuning::button_select_suspension(int nomber_suspens) {
  if (!pay_each_time(cost_all_suspens)) return;
  play(install_sound);
  Wallet::spend_money(store(), cost_all_suspens);
  my_suspension = nomber_suspens;
  keys::write(store(), keys::my_suspension_save, my_suspension);
  AssignSuspension();
  DapCar();
  refresh_all();
}

// Lists the handlers and the steps that apply choices, but not the paying helpers, which need a
// Sale record or a price from their caller.
void Upgrade_tuning::bind(dv::BindingTable& b) {
  using T = Upgrade_tuning;
  DV_METHOD(b, T, InsertAllParametrs);
  DV_METHOD(b, T, AssignColor);
  DV_METHOD(b, T, AssignTinted);
  DV_METHOD(b, T, AssignSuspension);
  DV_METHOD(b, T, AssignSpoiler);
  DV_METHOD(b, T, SearchWheelsCollidersOnScene);
  DV_METHOD(b, T, DapCar);
  DV_METHOD(b, T, button_select_menu_changewheels);
  DV_METHOD(b, T, button_select_menu_changecolors);
  DV_METHOD(b, T, button_select_menu_changetinted);
  DV_METHOD(b, T, button_select_menu_changesuspens);
  DV_METHOD(b, T, button_select_menu_changespoiler);
  DV_METHOD(b, T, button_select_wheel_01);
  DV_METHOD(b, T, button_select_wheel_02);
  DV_METHOD(b, T, button_select_wheel_03);
  DV_METHOD(b, T, button_select_wheel_04);
  DV_METHOD(b, T, button_select_wheel_05);
  DV_METHOD(b, T, button_select_color);
  DV_METHOD(b, T, button_select_tinted);
  DV_METHOD(b, T, button_select_suspension);
  DV_METHOD(b, T, button_select_no_spoiler);
  DV_METHOD(b, T, button_select_spoiler_1);
  DV_METHOD(b, T, button_select_spoiler_2);
  DV_METHOD(b, T, button_select_spoiler_3);
}
