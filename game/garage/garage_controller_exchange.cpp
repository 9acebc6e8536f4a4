// Garage_controller: the exchange point and the settings (quality, language, volume, privacy).
#include <array>

#include "game/garage/garage_controller.h"
#include "game/garage/upgrade_tuning.h"
#include "game/play/pref_keys.h"
#include "game/play/wallet.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/render.h"

namespace {

using G = Garage_controller;
using TextField = dv::Ref<dv::Text> G::*;

// Grey given to the button whose setting is in force; it is darker than kOther, so the current
// choice reads as pressed.
constexpr dv::Color kChosen{0.45f, 0.45f, 0.45f, 1};
constexpr dv::Color kOther{0.85f, 0.85f, 0.85f, 1};

// A pair of setting buttons: the value each one stands for and its caption.
struct SettingPair {
  // Compared with the setting in force. The low quality button carries 2 and the high one 1, so
  // the quality pair runs downwards while the language pair runs 0, 1.
  int first_value;
  TextField first;
  int second_value;
  TextField second;
};
constexpr SettingPair kQualityButtons{2, &G::text_button_quality_low, 1,
                                      &G::text_button_quality_high};
constexpr SettingPair kLanguageButtons{0, &G::text_button_language_en, 1,
                                       &G::text_button_language_ru};

// Takes the setting as a float because the language is kept as one; small whole numbers convert
// exactly, so == is enough. With quality 2 the low button gets kChosen and the high one kOther. A
// value that matches neither button leaves both colours as they were.
void shade(G& g, const SettingPair& pair, float in_force) {
  auto paint = [&](TextField f, dv::Color c) {
    if (auto* t = (g.*f).get()) t->color = c;
  };
  if (in_force == static_cast<float>(pair.first_value)) {
    paint(pair.first, kChosen);
    paint(pair.second, kOther);
  } else if (in_force == static_cast<float>(pair.second_value)) {
    paint(pair.first, kOther);
    paint(pair.second, kChosen);
  }
}

// The game's quality (1 high, 2 low) and the renderer's level for it.
struct QualityLevel {
  std::int32_t game_quality;
  int renderer_level;
};
constexpr std::array<QualityLevel, 2> kQualityLevels{{{1, 1}, {2, 0}}};

}  // namespace

void Garage_controller::button_shop_change_parts_to_money() {
  click();
  // Both pairs are money first, then gold, the order Wallet::spend takes in buy_upgrade. Gold
  // parts are given up here and money is received. On refusal the shop is entered and the refresh
  // below is skipped.
  if (!Wallet::exchange(store(), {0, kPartsPerPurchase}, {shop_slot2_give_money, 0})) {
    button_shop_enter();
    return;
  }
  InsertAllText();
  rotator_reclam_shared::reclam_on_easy = true;
}

void Garage_controller::button_shop_change_money_to_parts() {
  click();
  // The reverse trade: kGoldPartPrice money buys kPartsPerPurchase gold parts.
  if (!Wallet::exchange(store(), {kGoldPartPrice, 0}, {0, kPartsPerPurchase})) {
    button_shop_enter();
    return;
  }
  InsertAllText();
  rotator_reclam_shared::reclam_on_easy = true;
}

void Garage_controller::button_quality(int qual_int) {
  // Pressing the quality already in force ends here, before the click, the store write and the
  // refresh.
  if (qual_int == game_quality) return;
  click();
  game_quality = qual_int;
  keys::write(store(), keys::GameQuality, game_quality);
  if (auto* t = tuning()) t->InsertAllParametrs();
  InsertAllText();
  rotator_reclam_shared::reclam_on_easy = true;
}

void Garage_controller::button_language(int lang_int) {
  if (language_nomber == static_cast<float>(lang_int)) return;
  // Only 0 and 1 are language numbers; any other would leave every text unwritten.
  if (lang_int != 0 && lang_int != 1) return;
  click();
  // Set before the refreshes below, because InsertAllParametrs asks the garage for its language
  // and write_texts compares this field with 0 and 1.
  language_nomber = static_cast<float>(lang_int);
  keys::write(store(), keys::language, language_nomber);
  if (auto* t = tuning()) t->InsertAllParametrs();
  InsertAllText();
  rotator_reclam_shared::reclam_on_easy = true;
}

void Garage_controller::ChangeVol() {
  auto* o = ui_settings_sound_slider.get();
  // The slider is a component of the referenced object, so both the object and the component may
  // be absent; the volume then stays as it is.
  auto* slider = o ? o->get<dv::Slider>() : nullptr;
  if (!slider) return;
  sound_volume = slider->value();
  keys::write(store(), keys::GameSoundVolume, sound_volume);
}

void Garage_controller::button_privacy_policy() {
  click();
  if (!runtime().device().open_url(privacy_policy_url))
    log().error("privacy policy: cannot open \"" + privacy_policy_url + "\"");
}

void Garage_controller::shade_setting_buttons() {
  shade(*this, kQualityButtons, static_cast<float>(game_quality));
  shade(*this, kLanguageButtons, language_nomber);
}

// A quality with no row in kQualityLevels leaves the renderer at its present level.
void Garage_controller::apply_quality() {
  for (const auto& q : kQualityLevels)
    if (q.game_quality == game_quality) runtime().renderer().set_quality(q.renderer_level);
}
