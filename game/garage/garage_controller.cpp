// Garage_controller: life cycle, the wallet display, screen changes with the fade, the drop
// panel and the house income.
#include "game/garage/garage_controller.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "game/city/houses.h"
#include "game/garage/garage_rows.h"
#include "game/garage/upgrade_tuning.h"
#include "game/play/pref_keys.h"
#include "game/play/wallet.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/fields.h"
#include "platform/store.h"

namespace {

using ObjectField = dv::Ref<dv::Object> Garage_controller::*;

// An unset reference is skipped, so callers can switch a list of objects without checking each
// one.
void set_active(const dv::Ref<dv::Object>& o, bool on) {
  if (auto* obj = o.get()) obj->set_active(on);
}

// Needs both the object and an Image on it; if either is absent the colour is dropped without
// notice.
void set_cover_color(const dv::Ref<dv::Object>& cover, dv::Color c) {
  if (auto* obj = cover.get())
    if (auto* img = obj->get<dv::Image>()) img->color = c;
}

void write(const dv::Ref<dv::Text>& t, std::string s) {
  if (auto* text = t.get()) text->text = std::move(s);
}

// A part drop: its picture in the drop panel and the lock it clears.
struct PartDrop {
  // The picture is a plain member, so a member pointer names it. The lock sits inside an array
  // element of Upgrade_tuning, which a member pointer cannot reach, so a small function returns
  // it.
  std::shared_ptr<const dv::Picture> Garage_controller::*picture;
  Upgrade_tuning::Lock& (*lock)(Upgrade_tuning&);
};
// Row order is a contract: GiveDropToMe uses identifier - 1 both as the row here and as the index
// into keys::unlock_save. Identifier 4, for example, takes row 3: spoiler02sprite, spoilers[1] and
// unlock_save[3]. Moving a row would clear one lock and save another.
constexpr std::array<PartDrop, 5> kPartDrops{{
    {&Garage_controller::wheel03sprite,
     [](Upgrade_tuning& t) -> Upgrade_tuning::Lock& { return t.wheel_sets[2].lock; }},
    {&Garage_controller::wheel04sprite,
     [](Upgrade_tuning& t) -> Upgrade_tuning::Lock& { return t.wheel_sets[3].lock; }},
    {&Garage_controller::wheel05sprite,
     [](Upgrade_tuning& t) -> Upgrade_tuning::Lock& { return t.wheel_sets[4].lock; }},
    {&Garage_controller::spoiler02sprite,
     [](Upgrade_tuning& t) -> Upgrade_tuning::Lock& { return t.spoilers[1].lock; }},
    {&Garage_controller::spoiler03sprite,
     [](Upgrade_tuning& t) -> Upgrade_tuning::Lock& { return t.spoilers[2].lock; }},
}};

// With these two values a fade lasts about 0.81 seconds: 0.1 held, then 1 / 1.4, or about 0.71, to
// clear.
constexpr float kFadeHold = 0.1f;       // seconds of full black before clearing
constexpr float kFadeRate = 1.4f;       // opacity cleared per second
constexpr float kDropPanelTime = 5.0f;  // seconds the drop panel stays

}  // namespace

// Looks on the controller's own object and may give null, so each caller tests the result.
Upgrade_tuning* Garage_controller::tuning() const { return object().get<Upgrade_tuning>(); }

// The object has one audio player, so a new clip replaces the one set before it, whichever class
// asked for that.
void Garage_controller::play_clip(const std::shared_ptr<const dv::AudioClip>& clip) {
  auto* player = object().get<dv::AudioSource>();
  if (!player || !clip) return;
  player->clip = clip;
  player->play();
}

void Garage_controller::on_create() {
  auto& s = store();
  language_nomber = language_rule(s, runtime().device());
  if (auto* avatar = avatar_image.get()) {
    // A saved value other than 1 or 2 leaves the picture the image already has.
    int character = keys::read(s, keys::sexual_character);
    if (character == 2)
      avatar->picture = avatar_woman;
    else if (character == 1)
      avatar->picture = avatar_man;
  }
  write(text_player_name, keys::read(s, keys::playername_save));
  Wallet::load(s);
  upgrade_lines[kPowerLine].level = keys::read(s, keys::power_engine_lvl_save);
  upgrade_lines[kSpeedLine].level = keys::read(s, keys::maxspeed_lvl_save);
  game_quality = keys::read(s, keys::GameQuality);
  sound_volume = keys::read(s, keys::GameSoundVolume);
  // The renderer starts at the saved level, not at its own default until the garage is opened.
  apply_quality();
}

// Starts in the game view under a fade: the game camera on, the garage camera off, the drop panel
// hidden.
void Garage_controller::on_start() {
  set_active(main_camera, true);
  set_active(garage_camera, false);
  panelDropActive_timer = 0;
  set_active(ui_panel_find_drop, false);
  // Set from the constant here, so a value loaded into the field earlier does not survive the
  // start.
  shop_slot2_give_money = kPartSaleMoney;
  write_shop_captions();
  BlackOutDisplay();
}

// Other code asks for work by raising flags, which are polled here each frame:
// BlackOutDisplay_action for the fade, panelDropActive for the drop panel and one income flag a
// house. The in-game counters are rewritten each frame too, so a wallet change shows without a
// refresh.
void Garage_controller::on_update() {
  float dt = delta_time();
  write(text_money_ingame, std::to_string(moneys));
  write(text_gold_parts_ingame, std::to_string(gold_parts));

  if (BlackOutDisplay_action) {
    set_active(blackout_garage, true);
    set_active(blackout_game, true);
    blackout_timer += dt;
    // The colour is written before the opacity is lowered, so the covers lag one step behind
    // blackout_a. With frames of 0.25 s the first paints 1 and leaves 0.65, the second paints 0.65
    // and leaves 0.3, the third paints 0.3 and leaves 0, which ends the fade; the fourth hides the
    // covers.
    if (blackout_timer > kFadeHold) {
      set_cover_color(blackout_garage, {0, 0, 0, blackout_a});
      set_cover_color(blackout_game, {0, 0, 0, blackout_a});
      // The clamp matters on the last step: 0.3 - 0.35 would give a negative opacity.
      blackout_a = std::clamp(blackout_a - kFadeRate * dt, 0.0f, 1.0f);
    }
    if (blackout_a <= 0) BlackOutDisplay_action = false;
  } else {
    // Repeated on each frame without a fade, so a cover switched on elsewhere goes off again; to
    // show one, call BlackOutDisplay.
    set_active(blackout_garage, false);
    set_active(blackout_game, false);
  }

  if (panelDropActive) {
    set_active(ui_panel_find_drop, true);
    panelDropActive_timer += dt;
    if (panelDropActive_timer > kDropPanelTime) {
      // Zeroed on closing, so the next drop gets its full five seconds.
      panelDropActive_timer = 0;
      set_active(ui_panel_find_drop, false);
      panelDropActive = false;
    }
  }

  // sound_volume is the master copy, pushed to the audio and the slider each frame. A new slider
  // position must therefore reach sound_volume before this runs, or the slider is put back. The
  // silent setter keeps this write from counting as a change made by the player.
  runtime().audio().set_master_volume(sound_volume);
  if (auto* o = ui_settings_sound_slider.get())
    if (auto* slider = o->get<dv::Slider>()) slider->set_value_silently(sound_volume);

  // The flag is a one-shot request. It is cleared as soon as the routine starts, because a flag
  // left up would start another endless routine each frame and multiply the income.
  for (const auto& house : kHousesForSale) {
    if (this->*house.income) {
      start_routine(house.income_routine);
      this->*house.income = false;
    }
  }
}

// May be called during a fade, which then restarts from full black. The colours are set at once
// because on_update does not write them until the hold has passed; the covers themselves are
// switched on by on_update.
void Garage_controller::BlackOutDisplay() {
  blackout_timer = 0;
  blackout_a = 1;
  set_cover_color(blackout_garage, {0, 0, 0, 1});
  set_cover_color(blackout_game, {0, 0, 0, 1});
  BlackOutDisplay_action = true;
}

// Waits before it pays, so the first income comes one full period after the start. The loop has no
// exit of its own, and the index is not checked: it must be a valid row of kHousesForSale.
dv::Routine Garage_controller::pay_income(std::size_t house) {
  const HouseForSale& row = kHousesForSale[house];
  for (;;) {
    co_await dv::seconds(row.income_period);
    Wallet::earn_income(row.income_pay);
  }
}

// These take no argument, so each house has its own routine that fixes its row in kHousesForSale.
dv::Routine Garage_controller::add_moneyH_1() { return pay_income(0); }
dv::Routine Garage_controller::add_moneyH_2() { return pay_income(1); }
dv::Routine Garage_controller::add_moneyH_3() { return pay_income(2); }

// Takes identifiers 1 to 5; any other number, such as 0 or 6, returns before anything changes. The
// panel is only requested here, and on_update shows and closes it.
void Garage_controller::GiveDropToMe(int identifier) {
  if (identifier < 1 || identifier > static_cast<int>(kPartDrops.size())) return;
  const auto& drop = kPartDrops[static_cast<std::size_t>(identifier - 1)];
  if (auto* img = image_drop_panel.get()) img->picture = this->*drop.picture;
  panelDropActive = true;
  if (auto* t = tuning()) drop.lock(*t).locked = false;
  // Stored even when the object has no Upgrade_tuning, so the unlock is not lost with the missing
  // lock.
  keys::raise(store(), keys::unlock_save[static_cast<std::size_t>(identifier - 1)]);
}

// ---- Screen changes ----------------------------------------------------------------------

void Garage_controller::refresh() {
  if (auto* t = tuning()) t->InsertAllParametrs();
  InsertAllText();
}

namespace {

// Applies the steps in list order. A panel that is not listed keeps its state, so a caller must
// name each one it needs changed.
void switch_panels(Garage_controller& g,
                   std::initializer_list<std::pair<ObjectField, bool>> steps) {
  for (const auto& [field, on] : steps) set_active(g.*field, on);
}

using G = Garage_controller;

}  // namespace

// One of the three headers (title and picture) shown, the other two hidden.
void Garage_controller::show_header(std::size_t shown) {
  // An index past the last header would hide all three.
  for (std::size_t i = 0; i < headers.size(); ++i) set_active(headers[i].title, i == shown);
  for (std::size_t i = 0; i < headers.size(); ++i) set_active(headers[i].avatar, i == shown);
}

void Garage_controller::button_shop_clicksound() { click(); }

void Garage_controller::button_garage_enter() {
  click();
  set_active(main_camera, false);
  set_active(garage_camera, true);
  // Must be set before refresh, which writes the screen's name from it.
  selector_garage_names = 1;
  refresh();
  BlackOutDisplay();
  // Sets each garage panel afresh, because leaving the garage hides only ui_garage and keeps the
  // inner panels as they were.
  switch_panels(*this, {{&G::ui_game, false},
                        {&G::ui_garage, true},
                        {&G::ui_mainpanel, true},
                        {&G::ui_leftfeaturepanel, true},
                        {&G::ui_upgradepanel, false},
                        {&G::ui_tuningpanel, false},
                        {&G::ui_shoppanel, false},
                        {&G::ui_settingpanel, false}});
  show_header(kGarageHeader);
}

// Needs no refresh, since on_update keeps the in-game counters current. The flag raised here
// differs from the one the two inner back buttons raise, reclam_on_easy.
void Garage_controller::button_garage_exit() {
  click();
  set_active(main_camera, true);
  set_active(garage_camera, false);
  rotator_reclam_shared::reclam_on_hard = true;
  BlackOutDisplay();
  switch_panels(*this, {{&G::ui_game, true}, {&G::ui_garage, false}});
}

// A screen of the garage: the name it shows (selector_garage_names) and which panels are on.
struct Garage_controller::Screen {
  // The rows below fill these members by position, so a new member or a changed order means
  // editing each row.
  std::int32_t selector;
  bool main, features, upgrades, tuning;
};

namespace {

// Read by position: kUpgradeScreen {2, false, true, true, false} shows name 2 with the feature
// bars and the upgrade panel on, and the main and tuning panels off.
constexpr G::Screen kMainScreen{1, true, true, false, false};
constexpr G::Screen kUpgradeScreen{2, false, true, true, false};
constexpr G::Screen kTuningScreen{4, false, false, false, true};

}  // namespace

// The selector goes in before refresh so that the texts match the new screen. The shop panel, the
// settings panel and the header are not touched, as these screens all lie under the garage header.
void Garage_controller::open_screen(const Screen& screen) {
  click();
  selector_garage_names = screen.selector;
  refresh();
  BlackOutDisplay();
  switch_panels(*this, {{&G::ui_mainpanel, screen.main},
                        {&G::ui_leftfeaturepanel, screen.features},
                        {&G::ui_upgradepanel, screen.upgrades},
                        {&G::ui_tuningpanel, screen.tuning}});
}

void Garage_controller::button_upgrade_enter() { open_screen(kUpgradeScreen); }

void Garage_controller::button_upgrade_exit_to_maingarage() {
  open_screen(kMainScreen);
  rotator_reclam_shared::reclam_on_easy = true;
}

void Garage_controller::button_tuning_enter() {
  open_screen(kTuningScreen);
  // Comes after the screen is open and runs the wheel menu's own button handler, so tuning starts
  // there whatever was chosen last time.
  if (auto* t = tuning()) t->button_select_menu_changewheels();
}

// Goes back one step, to the upgrades, not to the main screen.
void Garage_controller::button_tuning_exit_to_upgrademenu() {
  open_screen(kUpgradeScreen);
  rotator_reclam_shared::reclam_on_easy = true;
}

// The shop lies over the current screen: the panels beneath stay on, so there is no fade, no
// refresh and no change of selector.
void Garage_controller::button_shop_enter() {
  click();
  set_active(ui_shoppanel, true);
  show_header(kShopHeader);
}

void Garage_controller::button_shop_exit() {
  click();
  set_active(ui_shoppanel, false);
  show_header(kGarageHeader);
}

// Closes the shop as well, so opening the settings from it leaves one overlay and one header.
void Garage_controller::button_setting_enter() {
  click();
  switch_panels(*this, {{&G::ui_settingpanel, true}, {&G::ui_shoppanel, false}});
  show_header(kSettingHeader);
}

void Garage_controller::button_setting_exit() {
  click();
  switch_panels(*this, {{&G::ui_settingpanel, false}, {&G::ui_shoppanel, false}});
  show_header(kGarageHeader);
}

// ---- The refresh ----------------------------------------------------------------------------

void Garage_controller::InsertAllText() {
  // on_update writes only the in-game counters. These two belong to the garage, so a wallet change
  // made while it is open shows here once this method runs.
  write(text_money, std::to_string(moneys));
  write(text_gold_parts, std::to_string(gold_parts));
  refresh_upgrades();
  shade_setting_buttons();
  apply_quality();
  write_texts();
}

// The income methods are bound as routines because they return a dv::Routine that goes on over
// many frames, while the others finish within the call.
void Garage_controller::bind(dv::BindingTable& b) {
  DV_METHOD(b, G, InsertAllText);
  DV_METHOD(b, G, BlackOutDisplay);
  DV_METHOD(b, G, GiveDropToMe);
  DV_METHOD(b, G, button_shop_clicksound);
  DV_METHOD(b, G, button_garage_enter);
  DV_METHOD(b, G, button_garage_exit);
  DV_METHOD(b, G, button_upgrade_enter);
  DV_METHOD(b, G, button_upgrade_exit_to_maingarage);
  DV_METHOD(b, G, button_tuning_enter);
  DV_METHOD(b, G, button_tuning_exit_to_upgrademenu);
  DV_METHOD(b, G, button_shop_enter);
  DV_METHOD(b, G, button_shop_exit);
  DV_METHOD(b, G, button_setting_enter);
  DV_METHOD(b, G, button_setting_exit);
  DV_METHOD(b, G, button_upgrade_powerengine);
  DV_METHOD(b, G, button_upgrade_maxspeed);
  DV_METHOD(b, G, button_shop_change_parts_to_money);
  DV_METHOD(b, G, button_shop_change_money_to_parts);
  DV_METHOD(b, G, button_quality);
  DV_METHOD(b, G, button_language);
  DV_METHOD(b, G, ChangeVol);
  DV_METHOD(b, G, button_privacy_policy);
  DV_ROUTINE(b, G, add_moneyH_1);
  DV_ROUTINE(b, G, add_moneyH_2);
  DV_ROUTINE(b, G, add_moneyH_3);
}

// Single members are bound under their own names. Those held in arrays of records have no such
// name, so add_record_fields builds one for each.
void Garage_controller::fields(dv::FieldTable& t) {
  DV_FIELD(t, Garage_controller, ui_game);
  DV_FIELD(t, Garage_controller, ui_garage);
  DV_FIELD(t, Garage_controller, ui_mainpanel);
  DV_FIELD(t, Garage_controller, ui_upgradepanel);
  DV_FIELD(t, Garage_controller, ui_tuningpanel);
  DV_FIELD(t, Garage_controller, ui_leftfeaturepanel);
  DV_FIELD(t, Garage_controller, ui_shoppanel);
  DV_FIELD(t, Garage_controller, ui_settingpanel);
  DV_FIELD(t, Garage_controller, ui_panel_find_drop);
  DV_FIELD(t, Garage_controller, image_drop_panel);
  DV_FIELD(t, Garage_controller, text_drop_unlock);
  DV_FIELD(t, Garage_controller, panelDropActive);
  DV_FIELD(t, Garage_controller, panelDropActive_timer);
  DV_FIELD(t, Garage_controller, ui_settings_sound_slider);
  DV_FIELD(t, Garage_controller, avatar_image);
  DV_FIELD(t, Garage_controller, maingarage_image);
  DV_FIELD(t, Garage_controller, selector_garage_names);
  DV_FIELD(t, Garage_controller, shop_slot2_give_money);
  DV_FIELD(t, Garage_controller, sound_volume);
  DV_FIELD(t, Garage_controller, main_car);
  DV_FIELD(t, Garage_controller, main_camera);
  DV_FIELD(t, Garage_controller, garage_camera);
  DV_FIELD(t, Garage_controller, text_money_ingame);
  DV_FIELD(t, Garage_controller, text_gold_parts_ingame);
  DV_FIELD(t, Garage_controller, text_player_name);
  DV_FIELD(t, Garage_controller, text_money);
  DV_FIELD(t, Garage_controller, text_gold_parts);
  DV_FIELD(t, Garage_controller, text_menugarage_name);
  DV_FIELD(t, Garage_controller, text_menugarage_name_shop);
  DV_FIELD(t, Garage_controller, text_menugarage_name_setting);
  DV_FIELD(t, Garage_controller, text_button_back_to_game);
  DV_FIELD(t, Garage_controller, text_button_back_to_maingarage);
  DV_FIELD(t, Garage_controller, text_button_back_to_menuupgrades);
  DV_FIELD(t, Garage_controller, text_button_menuupgrades);
  DV_FIELD(t, Garage_controller, text_button_menutuning);
  DV_FIELD(t, Garage_controller, text_button_menushop);
  DV_FIELD(t, Garage_controller, text_upgrade_tuning_name);
  DV_FIELD(t, Garage_controller, text_shop_button_back);
  DV_FIELD(t, Garage_controller, text_changewheels);
  DV_FIELD(t, Garage_controller, text_changecolors);
  DV_FIELD(t, Garage_controller, text_changetinted);
  DV_FIELD(t, Garage_controller, text_changesuspension);
  DV_FIELD(t, Garage_controller, text_changespoiler);
  DV_FIELD(t, Garage_controller, text_quality_graphic);
  DV_FIELD(t, Garage_controller, text_button_quality_low);
  DV_FIELD(t, Garage_controller, text_button_quality_high);
  DV_FIELD(t, Garage_controller, text_language_game);
  DV_FIELD(t, Garage_controller, text_button_language_en);
  DV_FIELD(t, Garage_controller, text_button_language_ru);
  DV_FIELD(t, Garage_controller, text_sound_volume);
  DV_FIELD(t, Garage_controller, text_privacypolicy);
  DV_FIELD(t, Garage_controller, text_button_settings_back);
  DV_FIELD(t, Garage_controller, blackout_garage);
  DV_FIELD(t, Garage_controller, blackout_game);
  DV_FIELD(t, Garage_controller, BlackOutDisplay_action);
  DV_FIELD(t, Garage_controller, blackout_timer);
  DV_FIELD(t, Garage_controller, blackout_a);
  DV_FIELD(t, Garage_controller, language_nomber);
  DV_FIELD(t, Garage_controller, add_money_forPurchaseHouse1);
  DV_FIELD(t, Garage_controller, add_money_forPurchaseHouse2);
  DV_FIELD(t, Garage_controller, add_money_forPurchaseHouse3);
  DV_FIELD(t, Garage_controller, privacy_policy_url);
  add_record_fields(t);
}

// Maps flat field names, put together from the row tables, onto the records in the arrays. Entry i
// of an array always goes with row i of its table, so the two must keep the same order and length.
// A changed stem or key changes the field names with it.
void Garage_controller::add_record_fields(dv::FieldTable& t) {
  using namespace garage_rows;
  for (std::size_t i = 0; i < upgrade_lines.size(); ++i) {
    const UpgradeLineRow& row = kUpgradeLines[i];
    // Two stems are needed because the names differ in form: the costs, the label and the lamps
    // use the long one, the button widgets the short one.
    const std::string stem = row.stem, short_stem = row.short_stem;
    auto r = t.record(&G::upgrade_lines, i);
    r.add(row.level_field, &UpgradeLine::level);
    r.add("current_cost_money_upgrade_" + stem, &UpgradeLine::cost_money);
    r.add("current_cost_goldparts_upgrade_" + stem, &UpgradeLine::cost_gold);
    r.add("text_upgrade_" + stem + "_name", &UpgradeLine::name);
    // Lamp names count from 1 and the array from 0: k = 0 gives "_lvl_1" and k = 5 gives "_lvl_6",
    // the last, as kMaxLevel is 6.
    for (std::size_t k = 0; k < kMaxLevel; ++k)
      r.add("green_" + stem + "_lvl_" + std::to_string(k + 1), &UpgradeLine::lamps, k);
    r.add("buttonpanel_cost_" + short_stem + "upgrade", &UpgradeLine::cost_panel);
    r.add("text_button_upgrade_" + short_stem + "_money_cost", &UpgradeLine::money_cost);
    r.add("text_button_upgrade_" + short_stem + "_goldpart_cost", &UpgradeLine::gold_cost);
    r.add("textobj_button_upgrade_" + short_stem + "_maxlvl", &UpgradeLine::maxlvl_label);
    r.add("text_button_upgrade_" + short_stem + "_maxlvl", &UpgradeLine::maxlvl_text);
  }
  // One key yields four names; the number and its text differ only by prefix, "feature_" against
  // "text_feature_", both ending in "_float".
  for (std::size_t i = 0; i < features.size(); ++i) {
    const std::string key = kFeatures[i].key;
    auto r = t.record(&G::features, i);
    r.add("feature_" + key + "_float", &Feature::value);
    r.add("feature_" + key + "_line", &Feature::line);
    r.add("text_feature_" + key, &Feature::name);
    r.add("text_feature_" + key + "_float", &Feature::value_text);
  }
  // Slots are also named from 1, so shop_slots[2] is bound as "text_shop_slot3_name" and
  // "text_shop_slot3_button". The prize name carries a word from the row as well, since it varies
  // by slot.
  for (std::size_t i = 0; i < shop_slots.size(); ++i) {
    const std::string slot = "text_shop_slot" + std::to_string(i + 1);
    auto r = t.record(&G::shop_slots, i);
    r.add(slot + "_name", &ShopSlot::name);
    r.add(slot + "_prize_" + kShopSlots[i].prize + "_count", &ShopSlot::prize);
    r.add(slot + "_button", &ShopSlot::button);
  }
  // Here the table entry is the key itself, and the order must match kGarageHeader, kShopHeader
  // and kSettingHeader, by which show_header picks.
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const std::string key = kHeaders[i];
    auto r = t.record(&G::headers, i);
    r.add(key + "_text", &Header::title);
    r.add(key + "_avatar", &Header::avatar);
  }
}
