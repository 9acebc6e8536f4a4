// Garage_controller: life cycle, the wallet display, screen changes with the fade, the drop
// panel and the house income.
#include "game/garage/garage_controller.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "game/garage/upgrade_tuning.h"
#include "game/garage/wallet.h"
#include "game/play/pref_keys.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/store.h"

namespace {

using ObjectField = dv::Ref<dv::Object> Garage_controller::*;

void set_active(const dv::Ref<dv::Object>& o, bool on) {
  if (auto* obj = o.get()) obj->set_active(on);
}

void set_cover_color(const dv::Ref<dv::Object>& cover, dv::Color c) {
  if (auto* obj = cover.get())
    if (auto* img = obj->get<dv::Image>()) img->color = c;
}

void write(const dv::Ref<dv::Text>& t, std::string s) {
  if (auto* text = t.get()) text->text = std::move(s);
}

// A house's income: the flag that starts it and the routine that pays it.
struct HouseIncome {
  bool Garage_controller::*flag;
  const char* routine;
};
constexpr std::array<HouseIncome, 3> kHouseIncome{{
    {&Garage_controller::add_money_forPurchaseHouse1, "add_moneyH_1"},
    {&Garage_controller::add_money_forPurchaseHouse2, "add_moneyH_2"},
    {&Garage_controller::add_money_forPurchaseHouse3, "add_moneyH_3"},
}};

// A part drop: its picture in the drop panel and the lock it clears.
struct PartDrop {
  std::shared_ptr<const dv::Picture> Garage_controller::*picture;
  bool Upgrade_tuning::*lock;
};
constexpr std::array<PartDrop, 5> kPartDrops{{
    {&Garage_controller::wheel03sprite, &Upgrade_tuning::unlock_wheel3},
    {&Garage_controller::wheel04sprite, &Upgrade_tuning::unlock_wheel4},
    {&Garage_controller::wheel05sprite, &Upgrade_tuning::unlock_wheel5},
    {&Garage_controller::spoiler02sprite, &Upgrade_tuning::unlock_spoiler2},
    {&Garage_controller::spoiler03sprite, &Upgrade_tuning::unlock_spoiler3},
}};

constexpr float kFadeHold = 0.1f;       // seconds of full black before clearing
constexpr float kFadeRate = 1.4f;       // opacity cleared per second
constexpr float kDropPanelTime = 5.0f;  // seconds the drop panel stays

}  // namespace

Upgrade_tuning* Garage_controller::tuning() const { return object().get<Upgrade_tuning>(); }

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
    int character = keys::read(s, keys::sexual_character);
    if (character == 2)
      avatar->picture = avatar_woman;
    else if (character == 1)
      avatar->picture = avatar_man;
  }
  write(text_player_name, keys::read(s, keys::playername_save));
  moneys = keys::read(s, keys::moneys_save);
  gold_parts = keys::read(s, keys::goldparts_save);
  power_engine_lvl = keys::read(s, keys::power_engine_lvl_save);
  maxspeed_lvl = keys::read(s, keys::maxspeed_lvl_save);
  game_quality = keys::read(s, keys::GameQuality);
  sound_volume = keys::read(s, keys::GameSoundVolume);
}

void Garage_controller::on_start() {
  set_active(main_camera, true);
  set_active(garage_camera, false);
  panelDropActive_timer = 0;
  set_active(ui_panel_find_drop, false);
  shop_slot2_give_money = kPartSaleMoney;
  write_shop_captions();
  BlackOutDisplay();
}

void Garage_controller::on_update() {
  float dt = delta_time();
  write(text_money_ingame, std::to_string(moneys));
  write(text_gold_parts_ingame, std::to_string(gold_parts));

  if (BlackOutDisplay_action) {
    set_active(blackout_garage, true);
    set_active(blackout_game, true);
    blackout_timer += dt;
    if (blackout_timer > kFadeHold) {
      set_cover_color(blackout_garage, {0, 0, 0, blackout_a});
      set_cover_color(blackout_game, {0, 0, 0, blackout_a});
      blackout_a = std::clamp(blackout_a - kFadeRate * dt, 0.0f, 1.0f);
    }
    if (blackout_a <= 0) BlackOutDisplay_action = false;
  } else {
    set_active(blackout_garage, false);
    set_active(blackout_game, false);
  }

  if (panelDropActive) {
    set_active(ui_panel_find_drop, true);
    panelDropActive_timer += dt;
    if (panelDropActive_timer > kDropPanelTime) {
      panelDropActive_timer = 0;
      set_active(ui_panel_find_drop, false);
      panelDropActive = false;
    }
  }

  runtime().audio().set_master_volume(sound_volume);
  if (auto* o = ui_settings_sound_slider.get())
    if (auto* slider = o->get<dv::Slider>()) slider->set_value_silently(sound_volume);

  for (const auto& house : kHouseIncome) {
    if (this->*house.flag) {
      start_routine(house.routine);
      this->*house.flag = false;
    }
  }
}

void Garage_controller::BlackOutDisplay() {
  blackout_timer = 0;
  blackout_a = 1;
  set_cover_color(blackout_garage, {0, 0, 0, 1});
  set_cover_color(blackout_game, {0, 0, 0, 1});
  BlackOutDisplay_action = true;
}

dv::Routine Garage_controller::add_moneyH_1() {
  for (;;) {
    co_await dv::seconds(2.4f);
    moneys = wallet_add(moneys, 3);
  }
}

dv::Routine Garage_controller::add_moneyH_2() {
  for (;;) {
    co_await dv::seconds(1.3f);
    moneys = wallet_add(moneys, 1);
  }
}

dv::Routine Garage_controller::add_moneyH_3() {
  for (;;) {
    co_await dv::seconds(1.9f);
    moneys = wallet_add(moneys, 1);
  }
}

void Garage_controller::GiveDropToMe(int identifier) {
  if (identifier < 1 || identifier > static_cast<int>(kPartDrops.size())) return;
  const auto& drop = kPartDrops[static_cast<std::size_t>(identifier - 1)];
  if (auto* img = image_drop_panel.get()) img->picture = this->*drop.picture;
  panelDropActive = true;
  if (auto* t = tuning()) t->*drop.lock = false;
  keys::raise(store(), keys::unlock_save[static_cast<std::size_t>(identifier - 1)]);
}

// ---- Screen changes ----------------------------------------------------------------------

void Garage_controller::refresh() {
  if (auto* t = tuning()) t->InsertAllParametrs();
  InsertAllText();
}

namespace {

void switch_panels(Garage_controller& g,
                   std::initializer_list<std::pair<ObjectField, bool>> steps) {
  for (const auto& [field, on] : steps) set_active(g.*field, on);
}

using G = Garage_controller;

}  // namespace

// One of the three headers (title and picture) shown, the other two hidden.
void Garage_controller::show_header(ObjectField shown) {
  constexpr std::array<std::pair<ObjectField, ObjectField>, 3> kHeaders{{
      {&G::my_garage_text, &G::my_garage_avatar},
      {&G::shop_text, &G::shop_avatar},
      {&G::setting_text, &G::setting_avatar},
  }};
  for (const auto& [title, _] : kHeaders) set_active(this->*title, title == shown);
  for (const auto& [title, avatar] : kHeaders) set_active(this->*avatar, title == shown);
}

void Garage_controller::button_shop_clicksound() { click(); }

void Garage_controller::button_garage_enter() {
  click();
  set_active(main_camera, false);
  set_active(garage_camera, true);
  selector_garage_names = 1;
  refresh();
  BlackOutDisplay();
  switch_panels(*this, {{&G::ui_game, false},
                        {&G::ui_garage, true},
                        {&G::ui_mainpanel, true},
                        {&G::ui_leftfeaturepanel, true},
                        {&G::ui_upgradepanel, false},
                        {&G::ui_tuningpanel, false},
                        {&G::ui_shoppanel, false},
                        {&G::ui_settingpanel, false}});
  show_header(&G::my_garage_text);
}

void Garage_controller::button_garage_exit() {
  click();
  set_active(main_camera, true);
  set_active(garage_camera, false);
  rotator_reclam_shared::reclam_on_hard = true;
  BlackOutDisplay();
  switch_panels(*this, {{&G::ui_game, true}, {&G::ui_garage, false}});
}

void Garage_controller::button_upgrade_enter() {
  click();
  selector_garage_names = 2;
  refresh();
  BlackOutDisplay();
  switch_panels(*this, {{&G::ui_mainpanel, false},
                        {&G::ui_leftfeaturepanel, true},
                        {&G::ui_upgradepanel, true},
                        {&G::ui_tuningpanel, false}});
}

void Garage_controller::button_upgrade_exit_to_maingarage() {
  click();
  selector_garage_names = 1;
  refresh();
  BlackOutDisplay();
  switch_panels(*this, {{&G::ui_mainpanel, true},
                        {&G::ui_leftfeaturepanel, true},
                        {&G::ui_upgradepanel, false},
                        {&G::ui_tuningpanel, false}});
  rotator_reclam_shared::reclam_on_easy = true;
}

void Garage_controller::button_tuning_enter() {
  click();
  selector_garage_names = 4;
  refresh();
  BlackOutDisplay();
  switch_panels(*this, {{&G::ui_mainpanel, false},
                        {&G::ui_leftfeaturepanel, false},
                        {&G::ui_upgradepanel, false},
                        {&G::ui_tuningpanel, true}});
  if (auto* t = tuning()) t->button_select_menu_changewheels();
}

void Garage_controller::button_tuning_exit_to_upgrademenu() {
  click();
  selector_garage_names = 2;
  refresh();
  BlackOutDisplay();
  switch_panels(*this, {{&G::ui_mainpanel, false},
                        {&G::ui_leftfeaturepanel, true},
                        {&G::ui_upgradepanel, true},
                        {&G::ui_tuningpanel, false}});
  rotator_reclam_shared::reclam_on_easy = true;
}

void Garage_controller::button_shop_enter() {
  click();
  set_active(ui_shoppanel, true);
  show_header(&G::shop_text);
}

void Garage_controller::button_shop_exit() {
  click();
  set_active(ui_shoppanel, false);
  show_header(&G::my_garage_text);
}

void Garage_controller::button_setting_enter() {
  click();
  switch_panels(*this, {{&G::ui_settingpanel, true}, {&G::ui_shoppanel, false}});
  show_header(&G::setting_text);
}

void Garage_controller::button_setting_exit() {
  click();
  switch_panels(*this, {{&G::ui_settingpanel, false}, {&G::ui_shoppanel, false}});
  show_header(&G::my_garage_text);
}

// ---- The refresh ----------------------------------------------------------------------------

void Garage_controller::InsertAllText() {
  write(text_money, std::to_string(moneys));
  write(text_gold_parts, std::to_string(gold_parts));
  refresh_upgrades();
  shade_setting_buttons();
  apply_quality();
  write_texts();
}

void Garage_controller::bind(dv::BindingTable& b) {
  b.method("InsertAllText", &G::InsertAllText);
  b.method("BlackOutDisplay", &G::BlackOutDisplay);
  b.method("GiveDropToMe", &G::GiveDropToMe);
  b.method("button_shop_clicksound", &G::button_shop_clicksound);
  b.method("button_garage_enter", &G::button_garage_enter);
  b.method("button_garage_exit", &G::button_garage_exit);
  b.method("button_upgrade_enter", &G::button_upgrade_enter);
  b.method("button_upgrade_exit_to_maingarage", &G::button_upgrade_exit_to_maingarage);
  b.method("button_tuning_enter", &G::button_tuning_enter);
  b.method("button_tuning_exit_to_upgrademenu", &G::button_tuning_exit_to_upgrademenu);
  b.method("button_shop_enter", &G::button_shop_enter);
  b.method("button_shop_exit", &G::button_shop_exit);
  b.method("button_setting_enter", &G::button_setting_enter);
  b.method("button_setting_exit", &G::button_setting_exit);
  b.method("button_upgrade_powerengine", &G::button_upgrade_powerengine);
  b.method("button_upgrade_maxspeed", &G::button_upgrade_maxspeed);
  b.method("button_shop_change_parts_to_money", &G::button_shop_change_parts_to_money);
  b.method("button_shop_change_money_to_parts", &G::button_shop_change_money_to_parts);
  b.method("button_quality", &G::button_quality);
  b.method("button_language", &G::button_language);
  b.method("ChangeVol", &G::ChangeVol);
  b.method("button_privacy_policy", &G::button_privacy_policy);
  b.routine("add_moneyH_1", &G::add_moneyH_1);
  b.routine("add_moneyH_2", &G::add_moneyH_2);
  b.routine("add_moneyH_3", &G::add_moneyH_3);
}
