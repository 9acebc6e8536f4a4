// Garage_controller: every garage label in English and in Russian.
#include <array>
#include <string>

#include "game/garage/garage_controller.h"

namespace {

using G = Garage_controller;
using TextField = dv::Ref<dv::Text> G::*;
using PictureField = std::shared_ptr<const dv::Picture> G::*;

// One row per label, holding a pointer to member rather than a widget, so the table can be
// constexpr and is resolved against the controller when write_texts runs. The array's size is
// written out, so it must change together with the rows: a row too few would leave an entry with a
// null member pointer.
struct Label {
  TextField widget;
  const char* english;
  const char* russian;
};

// The labels the refresh writes in the language in force.
constexpr std::array<Label, 33> kLabels{{
    {&G::text_menugarage_name_shop, "shop", "магазин"},
    {&G::text_menugarage_name_setting, "settings", "настройки"},
    {&G::text_button_back_to_game, "to game", "в игру"},
    {&G::text_button_back_to_maingarage, "back", "назад"},
    {&G::text_button_back_to_menuupgrades, "back", "назад"},
    {&G::text_button_menuupgrades, "upgrades", "улучшения"},
    {&G::text_button_menutuning, "open", "открыть"},
    {&G::text_button_menushop, "shop", "магазин"},
    {&G::text_feature_power, "power", "мощность"},
    {&G::text_feature_speed, "speed", "скорость"},
    {&G::text_feature_control, "control", "управление"},
    {&G::text_upgrade_tuning_name, "tuning", "тюнинг"},
    {&G::text_button_upgrade_power_maxlvl, "max lvl", "макс. уровень"},
    {&G::text_button_upgrade_speed_maxlvl, "max lvl", "макс. уровень"},
    {&G::text_shop_slot1_name, "free", "бесплатно"},
    {&G::text_shop_slot2_name, "exchange", "пункт обмена"},
    {&G::text_shop_slot3_name, "exchange", "пункт обмена"},
    {&G::text_shop_button_back, "back", "назад"},
    {&G::text_changewheels, "change wheels", "изменить колеса"},
    {&G::text_changecolors, "change color", "изменить цвет"},
    {&G::text_changetinted, "tinting the glass", "затонировать"},
    {&G::text_changesuspension, "suspension", "подвеска"},
    {&G::text_changespoiler, "spoiler", "спойлер"},
    {&G::text_quality_graphic, "graphics quality", "качество графики"},
    {&G::text_button_quality_low, "low", "низкое"},
    {&G::text_button_quality_high, "high", "высокое"},
    {&G::text_language_game, "language", "язык игры"},
    {&G::text_button_language_en, "english", "английский"},
    {&G::text_button_language_ru, "russian", "русский"},
    {&G::text_sound_volume, "volume of sounds", "громкость звуков"},
    {&G::text_privacypolicy, "privacy policy", "политика конфеденциальности"},
    {&G::text_button_settings_back, "back", "назад"},
    {&G::text_drop_unlock, "unlocked !", "разблокировано !"},
}};

// The upgrade lines' names, followed by the level in force and ")".
struct LevelLabel {
  TextField widget;
  // Points at the live level in the controller, so the text shows the value at the moment of
  // writing.
  std::int32_t G::*level;
  const char* english;
  const char* russian;
};
constexpr std::array<LevelLabel, 2> kLevelLabels{{
    {&G::text_upgrade_powerengine_name, &G::power_engine_lvl, "power (", "мощность ("},
    {&G::text_upgrade_maxspeed_name, &G::maxspeed_lvl, "speed (", "скорость ("},
}};

// The garage screen's name and icon, by selector_garage_names.
struct ScreenName {
  // Only 1, 2 and 4 are listed; with another selector, such as 3, write_texts keeps the name and
  // icon already on screen.
  std::int32_t selector;
  const char* english;
  const char* russian;
  PictureField icon;
};
constexpr std::array<ScreenName, 3> kScreenNames{{
    {1, "my garage", "мой гараж", &G::maingarage_icon},
    {2, "upgrades", "улучшения", &G::upgrademenu_icon},
    {4, "tuning", "тюнинг", &G::tuningmenu_icon},
}};

// The exchange slots' button captions, the same in both languages: what each slot costs.
struct Caption {
  TextField widget;
  const char* text;     // a word, or
  // The sums are the same constants that the exchange buttons check and subtract, so the price
  // shown and the price taken change together.
  std::int32_t amount;  // the sum, when there is no word
};
constexpr std::array<Caption, 3> kShopCaptions{{
    {&G::text_shop_slot1_button, "смотреть", 0},
    {&G::text_shop_slot2_button, nullptr, G::kPartsPerPurchase},
    {&G::text_shop_slot3_button, nullptr, G::kGoldPartPrice},
}};

}  // namespace

// Settles the language once, then walks the three tables. A language number other than 0 or 1
// returns before anything is written, so the labels, the screen name and the icon all stay as they
// are.
void Garage_controller::write_texts() {
  bool russian;
  if (language_nomber == 1)
    russian = true;
  else if (language_nomber == 0)
    russian = false;
  else
    return;

  for (const auto& label : kLabels)
    if (auto* t = (this->*label.widget).get()) t->text = russian ? label.russian : label.english;
  // The closing bracket is added here, after the number: at power level 3 the English row gives
  // "power (" + "3" + ")", which reads "power (3)".
  for (const auto& label : kLevelLabels)
    if (auto* t = (this->*label.widget).get())
      t->text = std::string(russian ? label.russian : label.english) +
                std::to_string(this->*label.level) + ")";

  for (const auto& screen : kScreenNames) {
    if (screen.selector != selector_garage_names) continue;
    if (auto* t = text_menugarage_name.get()) t->text = russian ? screen.russian : screen.english;
    // The icon does not depend on the language, but it is changed here so that it always goes with
    // the name of the same row.
    if (auto* img = maingarage_image.get()) img->picture = this->*screen.icon;
  }
}

// Needs no language, so it works even when write_texts would return early. A null text selects the
// amount: slot 1 shows its word and its 0 is never printed, while slots 2 and 3 show their sums.
void Garage_controller::write_shop_captions() {
  for (const auto& c : kShopCaptions)
    if (auto* t = (this->*c.widget).get()) t->text = c.text ? c.text : std::to_string(c.amount);
}
