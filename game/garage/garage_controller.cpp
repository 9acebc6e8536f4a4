// Garage_controller: life cycle, the wallet display, screen changes with the fade, the drop
// panel and the house income.
#include "game/garage/garage_controller.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "game/city/houses.h"
#include "game/garage/upgrade_tuning.h"
#include "game/play/pref_keys.h"
#include "game/play/wallet.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/fields.h"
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
  Wallet::load(s);
  power_engine_lvl = keys::read(s, keys::power_engine_lvl_save);
  maxspeed_lvl = keys::read(s, keys::maxspeed_lvl_save);
  game_quality = keys::read(s, keys::GameQuality);
  sound_volume = keys::read(s, keys::GameSoundVolume);
  // The renderer starts at the saved level, not at its own default until the garage is opened.
  apply_quality();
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

  for (const auto& house : kHousesForSale) {
    if (this->*house.income) {
      start_routine(house.income_routine);
      this->*house.income = false;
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

dv::Routine Garage_controller::pay_income(std::size_t house) {
  const HouseForSale& row = kHousesForSale[house];
  for (;;) {
    co_await dv::seconds(row.income_period);
    Wallet::earn_income(row.income_pay);
  }
}

dv::Routine Garage_controller::add_moneyH_1() { return pay_income(0); }
dv::Routine Garage_controller::add_moneyH_2() { return pay_income(1); }
dv::Routine Garage_controller::add_moneyH_3() { return pay_income(2); }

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

void Garage_controller::fields(dv::FieldTable& t) {
  t.add("ui_game", &Garage_controller::ui_game);
  t.add("ui_garage", &Garage_controller::ui_garage);
  t.add("ui_mainpanel", &Garage_controller::ui_mainpanel);
  t.add("ui_upgradepanel", &Garage_controller::ui_upgradepanel);
  t.add("ui_tuningpanel", &Garage_controller::ui_tuningpanel);
  t.add("ui_leftfeaturepanel", &Garage_controller::ui_leftfeaturepanel);
  t.add("ui_shoppanel", &Garage_controller::ui_shoppanel);
  t.add("ui_settingpanel", &Garage_controller::ui_settingpanel);
  t.add("ui_panel_find_drop", &Garage_controller::ui_panel_find_drop);
  t.add("image_drop_panel", &Garage_controller::image_drop_panel);
  t.add("text_drop_unlock", &Garage_controller::text_drop_unlock);
  t.add("panelDropActive", &Garage_controller::panelDropActive);
  t.add("panelDropActive_timer", &Garage_controller::panelDropActive_timer);
  t.add("textobj_button_upgrade_power_maxlvl",
        &Garage_controller::textobj_button_upgrade_power_maxlvl);
  t.add("buttonpanel_cost_powerupgrade", &Garage_controller::buttonpanel_cost_powerupgrade);
  t.add("green_powerengine_lvl_1", &Garage_controller::green_powerengine_lvl_1);
  t.add("green_powerengine_lvl_2", &Garage_controller::green_powerengine_lvl_2);
  t.add("green_powerengine_lvl_3", &Garage_controller::green_powerengine_lvl_3);
  t.add("green_powerengine_lvl_4", &Garage_controller::green_powerengine_lvl_4);
  t.add("green_powerengine_lvl_5", &Garage_controller::green_powerengine_lvl_5);
  t.add("green_powerengine_lvl_6", &Garage_controller::green_powerengine_lvl_6);
  t.add("textobj_button_upgrade_speed_maxlvl",
        &Garage_controller::textobj_button_upgrade_speed_maxlvl);
  t.add("buttonpanel_cost_speedupgrade", &Garage_controller::buttonpanel_cost_speedupgrade);
  t.add("green_maxspeed_lvl_1", &Garage_controller::green_maxspeed_lvl_1);
  t.add("green_maxspeed_lvl_2", &Garage_controller::green_maxspeed_lvl_2);
  t.add("green_maxspeed_lvl_3", &Garage_controller::green_maxspeed_lvl_3);
  t.add("green_maxspeed_lvl_4", &Garage_controller::green_maxspeed_lvl_4);
  t.add("green_maxspeed_lvl_5", &Garage_controller::green_maxspeed_lvl_5);
  t.add("green_maxspeed_lvl_6", &Garage_controller::green_maxspeed_lvl_6);
  t.add("feature_power_line", &Garage_controller::feature_power_line);
  t.add("feature_speed_line", &Garage_controller::feature_speed_line);
  t.add("feature_control_line", &Garage_controller::feature_control_line);
  t.add("ui_settings_sound_slider", &Garage_controller::ui_settings_sound_slider);
  t.add("my_garage_text", &Garage_controller::my_garage_text);
  t.add("shop_text", &Garage_controller::shop_text);
  t.add("setting_text", &Garage_controller::setting_text);
  t.add("my_garage_avatar", &Garage_controller::my_garage_avatar);
  t.add("shop_avatar", &Garage_controller::shop_avatar);
  t.add("setting_avatar", &Garage_controller::setting_avatar);
  t.add("avatar_image", &Garage_controller::avatar_image);
  t.add("maingarage_image", &Garage_controller::maingarage_image);
  t.add("selector_garage_names", &Garage_controller::selector_garage_names);
  t.add("current_cost_money_upgrade_powerengine",
        &Garage_controller::current_cost_money_upgrade_powerengine);
  t.add("current_cost_goldparts_upgrade_powerengine",
        &Garage_controller::current_cost_goldparts_upgrade_powerengine);
  t.add("current_cost_money_upgrade_maxspeed",
        &Garage_controller::current_cost_money_upgrade_maxspeed);
  t.add("current_cost_goldparts_upgrade_maxspeed",
        &Garage_controller::current_cost_goldparts_upgrade_maxspeed);
  t.add("shop_slot2_give_money", &Garage_controller::shop_slot2_give_money);
  t.add("feature_power_float", &Garage_controller::feature_power_float);
  t.add("feature_speed_float", &Garage_controller::feature_speed_float);
  t.add("feature_control_float", &Garage_controller::feature_control_float);
  t.add("sound_volume", &Garage_controller::sound_volume);
  t.add("power_engine_lvl", &Garage_controller::power_engine_lvl);
  t.add("maxspeed_lvl", &Garage_controller::maxspeed_lvl);
  t.add("main_car", &Garage_controller::main_car);
  t.add("main_camera", &Garage_controller::main_camera);
  t.add("garage_camera", &Garage_controller::garage_camera);
  t.add("text_money_ingame", &Garage_controller::text_money_ingame);
  t.add("text_gold_parts_ingame", &Garage_controller::text_gold_parts_ingame);
  t.add("text_player_name", &Garage_controller::text_player_name);
  t.add("text_money", &Garage_controller::text_money);
  t.add("text_gold_parts", &Garage_controller::text_gold_parts);
  t.add("text_menugarage_name", &Garage_controller::text_menugarage_name);
  t.add("text_menugarage_name_shop", &Garage_controller::text_menugarage_name_shop);
  t.add("text_menugarage_name_setting", &Garage_controller::text_menugarage_name_setting);
  t.add("text_button_back_to_game", &Garage_controller::text_button_back_to_game);
  t.add("text_button_back_to_maingarage", &Garage_controller::text_button_back_to_maingarage);
  t.add("text_button_back_to_menuupgrades", &Garage_controller::text_button_back_to_menuupgrades);
  t.add("text_button_menuupgrades", &Garage_controller::text_button_menuupgrades);
  t.add("text_button_menutuning", &Garage_controller::text_button_menutuning);
  t.add("text_button_menushop", &Garage_controller::text_button_menushop);
  t.add("text_feature_power", &Garage_controller::text_feature_power);
  t.add("text_feature_power_float", &Garage_controller::text_feature_power_float);
  t.add("text_feature_speed", &Garage_controller::text_feature_speed);
  t.add("text_feature_speed_float", &Garage_controller::text_feature_speed_float);
  t.add("text_feature_control", &Garage_controller::text_feature_control);
  t.add("text_feature_control_float", &Garage_controller::text_feature_control_float);
  t.add("text_upgrade_powerengine_name", &Garage_controller::text_upgrade_powerengine_name);
  t.add("text_upgrade_maxspeed_name", &Garage_controller::text_upgrade_maxspeed_name);
  t.add("text_upgrade_tuning_name", &Garage_controller::text_upgrade_tuning_name);
  t.add("text_button_upgrade_power_money_cost",
        &Garage_controller::text_button_upgrade_power_money_cost);
  t.add("text_button_upgrade_power_goldpart_cost",
        &Garage_controller::text_button_upgrade_power_goldpart_cost);
  t.add("text_button_upgrade_speed_money_cost",
        &Garage_controller::text_button_upgrade_speed_money_cost);
  t.add("text_button_upgrade_speed_goldpart_cost",
        &Garage_controller::text_button_upgrade_speed_goldpart_cost);
  t.add("text_button_upgrade_power_maxlvl", &Garage_controller::text_button_upgrade_power_maxlvl);
  t.add("text_button_upgrade_speed_maxlvl", &Garage_controller::text_button_upgrade_speed_maxlvl);
  t.add("text_shop_slot1_name", &Garage_controller::text_shop_slot1_name);
  t.add("text_shop_slot1_prize_money_count", &Garage_controller::text_shop_slot1_prize_money_count);
  t.add("text_shop_slot1_button", &Garage_controller::text_shop_slot1_button);
  t.add("text_shop_slot2_name", &Garage_controller::text_shop_slot2_name);
  t.add("text_shop_slot2_prize_money_count", &Garage_controller::text_shop_slot2_prize_money_count);
  t.add("text_shop_slot2_button", &Garage_controller::text_shop_slot2_button);
  t.add("text_shop_slot3_name", &Garage_controller::text_shop_slot3_name);
  t.add("text_shop_slot3_prize_part_count", &Garage_controller::text_shop_slot3_prize_part_count);
  t.add("text_shop_slot3_button", &Garage_controller::text_shop_slot3_button);
  t.add("text_shop_button_back", &Garage_controller::text_shop_button_back);
  t.add("text_changewheels", &Garage_controller::text_changewheels);
  t.add("text_changecolors", &Garage_controller::text_changecolors);
  t.add("text_changetinted", &Garage_controller::text_changetinted);
  t.add("text_changesuspension", &Garage_controller::text_changesuspension);
  t.add("text_changespoiler", &Garage_controller::text_changespoiler);
  t.add("text_quality_graphic", &Garage_controller::text_quality_graphic);
  t.add("text_button_quality_low", &Garage_controller::text_button_quality_low);
  t.add("text_button_quality_high", &Garage_controller::text_button_quality_high);
  t.add("text_language_game", &Garage_controller::text_language_game);
  t.add("text_button_language_en", &Garage_controller::text_button_language_en);
  t.add("text_button_language_ru", &Garage_controller::text_button_language_ru);
  t.add("text_sound_volume", &Garage_controller::text_sound_volume);
  t.add("text_privacypolicy", &Garage_controller::text_privacypolicy);
  t.add("text_button_settings_back", &Garage_controller::text_button_settings_back);
  t.add("blackout_garage", &Garage_controller::blackout_garage);
  t.add("blackout_game", &Garage_controller::blackout_game);
  t.add("BlackOutDisplay_action", &Garage_controller::BlackOutDisplay_action);
  t.add("blackout_timer", &Garage_controller::blackout_timer);
  t.add("blackout_a", &Garage_controller::blackout_a);
  t.add("language_nomber", &Garage_controller::language_nomber);
  t.add("add_money_forPurchaseHouse1", &Garage_controller::add_money_forPurchaseHouse1);
  t.add("add_money_forPurchaseHouse2", &Garage_controller::add_money_forPurchaseHouse2);
  t.add("add_money_forPurchaseHouse3", &Garage_controller::add_money_forPurchaseHouse3);
  t.add("privacy_policy_url", &Garage_controller::privacy_policy_url);
}
