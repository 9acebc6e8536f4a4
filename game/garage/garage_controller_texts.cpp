// Garage_controller: every garage label in English and in Russian.
#include <array>
#include <string>

#include "game/garage/garage_controller.h"
#include "game/garage/garage_rows.h"

namespace {

using G = Garage_controller;
using TextField = dv::Ref<dv::Text> G::*;
using PictureField = std::shared_ptr<const dv::Picture> G::*;

// The widget is a pointer to a Garage_controller member, so one constant table serves whichever
// instance runs write_texts. Adding a label takes a new row and a larger array size.
struct Label {
  TextField widget;
  const char* english;
  const char* russian;
};

// The labels the refresh writes in the language in force.
constexpr std::array<Label, 25> kLabels{{
    {&G::text_menugarage_name_shop, "shop", "магазин"},
    {&G::text_menugarage_name_setting, "settings", "настройки"},
    {&G::text_button_back_to_game, "to game", "в игру"},
    {&G::text_button_back_to_maingarage, "back", "назад"},
    {&G::text_button_back_to_menuupgrades, "back", "назад"},
    {&G::text_button_menuupgrades, "upgrades", "улучшения"},
    {&G::text_button_menutuning, "open", "открыть"},
    {&G::text_button_menushop, "shop", "магазин"},
    {&G::text_upgrade_tuning_name, "tuning", "тюнинг"},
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

// The garage screen's name and icon, by selector_garage_names.
struct ScreenName {
  // Matched by value and not used as an index: the numbers have a gap at 3, and a selector without
  // a row keeps the name and icon already shown.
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
  // Null marks a caption that is a number; write_shop_captions then prints the amount.
  const char* text;     // a word, or
  std::int32_t amount;  // the sum, when there is no word
};
// Row i belongs to shop_slots[i], so the order here must follow the order of the slots.
constexpr std::array<Caption, 3> kShopCaptions{{
    {"смотреть", 0},
    {nullptr, G::kPartsPerPurchase},
    {nullptr, G::kGoldPartPrice},
}};

}  // namespace

// Settles the language before touching a widget: 1 is Russian, 0 is English, and another value
// returns with the old texts in place.
void Garage_controller::write_texts() {
  bool russian;
  if (language_nomber == 1)
    russian = true;
  else if (language_nomber == 0)
    russian = false;
  else
    return;

  // A label whose reference is empty is skipped, so a missing widget does not stop the others.
  for (const auto& label : kLabels)
    if (auto* t = (this->*label.widget).get()) t->text = russian ? label.russian : label.english;
  // upgrade_lines and kUpgradeLines are matched by index. The top-level text is written whatever
  // the level is; refresh_upgrades decides whether its label is visible.
  for (std::size_t i = 0; i < upgrade_lines.size(); ++i) {
    const auto& row = garage_rows::kUpgradeLines[i];
    const UpgradeLine& line = upgrade_lines[i];
    if (auto* t = line.maxlvl_text.get())
      t->text = russian ? garage_rows::kMaxLevelRussian : garage_rows::kMaxLevelEnglish;
    // The row's text ends in an open bracket, closed here: "power (" at level 3 becomes "power
    // (3)". The level is read at the time of the call, so buy_upgrade raises it before asking for
    // the texts.
    if (auto* t = line.name.get())
      t->text = std::string(russian ? row.russian : row.english) + std::to_string(line.level) + ")";
  }
  // The order of kFeatures is power, speed, control, and must stay that of the features array.
  for (std::size_t i = 0; i < features.size(); ++i)
    if (auto* t = features[i].name.get())
      t->text = russian ? garage_rows::kFeatures[i].russian : garage_rows::kFeatures[i].english;
  for (std::size_t i = 0; i < shop_slots.size(); ++i)
    if (auto* t = shop_slots[i].name.get())
      t->text = russian ? garage_rows::kShopSlots[i].russian : garage_rows::kShopSlots[i].english;

  // The selectors in the table differ, so at most one row passes the test below.
  for (const auto& screen : kScreenNames) {
    if (screen.selector != selector_garage_names) continue;
    if (auto* t = text_menugarage_name.get()) t->text = russian ? screen.russian : screen.english;
    // The icon is read from this controller's own field, named by the row, and shared with the
    // image.
    if (auto* img = maingarage_image.get()) img->picture = this->*screen.icon;
  }
}

void Garage_controller::write_shop_captions() {
  // The loop is bounded by the captions, so shop_slots needs at least as many entries as
  // kShopCaptions.
  for (std::size_t i = 0; i < kShopCaptions.size(); ++i) {
    const Caption& c = kShopCaptions[i];
    // A row with a word shows the word; one without shows its amount as plain digits.
    if (auto* t = shop_slots[i].button.get()) t->text = c.text ? c.text : std::to_string(c.amount);
  }
}
