#pragma once
// The garage: the wallet and its display, the garage screens with their fade, the drop panel,
// the house income, the engine and speed upgrades, the exchange, the settings and every garage
// text. One behaviour on the object "Garage_controller"; its methods live in files by duty:
// garage_controller.cpp (life cycle, wallet, screens, fade, drops, income), _upgrades.cpp,
// _exchange.cpp (exchange and settings) and _texts.cpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/play/garage_link.h"
#include "game/play/language.h"
#include "game/play/shared_state.h"
#include "platform/audio.h"
#include "platform/frame.h"
#include "platform/ui.h"

class Upgrade_tuning;

class Garage_controller : public dv::Behaviour,
                          public Garage_controller_shared,
                          public LanguageSource,
                          public GarageFade {
  DV_COMPONENT(Garage_controller)
 public:
  dv::Ref<dv::Object> ui_game;
  dv::Ref<dv::Object> ui_garage;
  dv::Ref<dv::Object> ui_mainpanel;
  dv::Ref<dv::Object> ui_upgradepanel;
  dv::Ref<dv::Object> ui_tuningpanel;
  dv::Ref<dv::Object> ui_leftfeaturepanel;
  dv::Ref<dv::Object> ui_shoppanel;
  dv::Ref<dv::Object> ui_settingpanel;
  dv::Ref<dv::Object> ui_panel_find_drop;
  dv::Ref<dv::Image> image_drop_panel;
  std::shared_ptr<const dv::Picture> wheel03sprite, wheel04sprite, wheel05sprite, spoiler02sprite,
      spoiler03sprite;
  dv::Ref<dv::Text> text_drop_unlock;
  bool panelDropActive = false;
  float panelDropActive_timer = 0;
  // Engine-power and top-speed levels bought, each up to this.
  static constexpr std::int32_t kMaxLevel = 6;
  // An upgrade line: its level, the next level's price and its widgets. The rows (names, texts)
  // are in garage_rows.h, the levels' values in garage_controller_upgrades.cpp.
  struct UpgradeLine {
    std::int32_t level = 0;
    std::int32_t cost_money = 0;  // of the next level, as the last refresh put it up
    std::int32_t cost_gold = 0;
    dv::Ref<dv::Text> name;                            // the line's name and its level
    std::array<dv::Ref<dv::Object>, kMaxLevel> lamps;  // one lit a level
    dv::Ref<dv::Object> cost_panel;                    // holds the buy button
    dv::Ref<dv::Text> money_cost, gold_cost;
    dv::Ref<dv::Object> maxlvl_label;  // in place of the price panel at the top level
    dv::Ref<dv::Text> maxlvl_text;
  };
  static constexpr std::size_t kPowerLine = 0, kSpeedLine = 1;
  std::array<UpgradeLine, 2> upgrade_lines;
  // A feature bar, 0 to 10: power, speed, control.
  struct Feature {
    float value = 0;
    dv::Ref<dv::Object> line;
    dv::Ref<dv::Text> name;
    dv::Ref<dv::Text> value_text;
  };
  static constexpr std::size_t kControlFeature = 2;
  std::array<Feature, 3> features;
  dv::Ref<dv::Object> ui_settings_sound_slider;
  // The garage's headers, one shown at a time: my garage, the shop, the settings.
  struct Header {
    dv::Ref<dv::Object> title;
    dv::Ref<dv::Object> avatar;
  };
  static constexpr std::size_t kGarageHeader = 0, kShopHeader = 1, kSettingHeader = 2;
  std::array<Header, 3> headers;
  dv::Ref<dv::Image> avatar_image;
  dv::Ref<dv::Image> maingarage_image;
  std::shared_ptr<const dv::Picture> avatar_man, avatar_woman;
  std::shared_ptr<const dv::Picture> maingarage_icon, upgrademenu_icon, tuningmenu_icon;
  // moneys, gold_parts: class-wide (Garage_controller_shared).
  std::int32_t selector_garage_names = 1;  // 1 main, 2 upgrades, 4 tuning
  std::int32_t shop_slot2_give_money = 0;
  // The exchange's sums, fixed by the game's rules; the shop's cards show them.
  static constexpr std::int32_t kPartSaleMoney = 500;   // paid for one gold part (slot 2)
  static constexpr std::int32_t kGoldPartPrice = 800;   // money for one gold part (slot 3)
  static constexpr std::int32_t kPartsPerPurchase = 1;  // gold parts a purchase gives or takes
  // What a completed rewarded video pays (slot 1); the ad controller's operation pays it.
  static constexpr std::int32_t kRewardedVideoMoney = 400;
  float sound_volume = 0.7f;
  // game_quality: class-wide.
  dv::Ref<dv::Object> main_car;
  dv::Ref<dv::Object> main_camera;
  dv::Ref<dv::Object> garage_camera;
  dv::Ref<dv::Text> text_money_ingame, text_gold_parts_ingame;
  dv::Ref<dv::Text> text_player_name;
  dv::Ref<dv::Text> text_money, text_gold_parts;
  // The garage's labels, in the order of the texts table.
  dv::Ref<dv::Text> text_menugarage_name, text_menugarage_name_shop, text_menugarage_name_setting,
      text_button_back_to_game, text_button_back_to_maingarage, text_button_back_to_menuupgrades,
      text_button_menuupgrades, text_button_menutuning, text_button_menushop,
      text_upgrade_tuning_name, text_shop_button_back, text_changewheels, text_changecolors,
      text_changetinted, text_changesuspension, text_changespoiler, text_quality_graphic,
      text_button_quality_low, text_button_quality_high, text_language_game,
      text_button_language_en, text_button_language_ru, text_sound_volume, text_privacypolicy,
      text_button_settings_back;
  // A card of the shop: its name, what it gives and its button's caption.
  struct ShopSlot {
    dv::Ref<dv::Text> name;
    dv::Ref<dv::Text> prize;
    dv::Ref<dv::Text> button;
  };
  std::array<ShopSlot, 3> shop_slots;
  dv::Ref<dv::Object> blackout_garage, blackout_game;
  bool BlackOutDisplay_action = false;
  float blackout_timer = 0;
  float blackout_a = 0;
  float language_nomber = 0;
  bool add_money_forPurchaseHouse1 = false, add_money_forPurchaseHouse2 = false,
       add_money_forPurchaseHouse3 = false;
  std::shared_ptr<const dv::AudioClip> click_sound;
  // The privacy-policy document, a web address from the configuration.
  std::string privacy_policy_url;

  void fields(dv::FieldTable& t) override;
  void on_create() override;
  void on_start() override;
  void on_update() override;
  void bind(dv::BindingTable& b) override;

  float language_number() const override { return language_nomber; }

  // Wallet and screens.
  void InsertAllText();
  void BlackOutDisplay() override;
  void GiveDropToMe(int identifier);
  void button_shop_clicksound();
  void button_garage_enter();
  void button_garage_exit();
  void button_upgrade_enter();
  void button_upgrade_exit_to_maingarage();
  void button_tuning_enter();
  void button_tuning_exit_to_upgrademenu();
  void button_shop_enter();
  void button_shop_exit();
  void button_setting_enter();
  void button_setting_exit();
  dv::Routine add_moneyH_1();
  dv::Routine add_moneyH_2();
  dv::Routine add_moneyH_3();
  // The income of house kHousesForSale[house], for as long as the routine runs.
  dv::Routine pay_income(std::size_t house);

  // Upgrades.
  void button_upgrade_powerengine();
  void button_upgrade_maxspeed();

  // Exchange and settings.
  void button_shop_change_parts_to_money();
  void button_shop_change_money_to_parts();
  void button_quality(int qual_int);
  void button_language(int lang_int);
  void ChangeVol();
  void button_privacy_policy();

  // A garage screen, in garage_controller.cpp.
  struct Screen;

  // Plays a clip on the garage object's audio player (shared with Upgrade_tuning).
  void play_clip(const std::shared_ptr<const dv::AudioClip>& clip);

 private:
  Upgrade_tuning* tuning() const;
  void refresh();
  void click() { play_clip(click_sound); }
  void show_header(std::size_t shown);
  void open_screen(const Screen& screen);
  void add_record_fields(dv::FieldTable& t);
  // InsertAllText steps, by duty.
  void refresh_upgrades();  // steps 2 to 5: both lines, the prices, the feature bars
  void buy_upgrade(std::size_t line);
  void shade_setting_buttons();
  void apply_quality();
  void write_texts();
  void write_shop_captions();
};
