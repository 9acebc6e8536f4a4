#pragma once
// The values that the behaviours of the game share: one copy for the whole running game, kept
// across scene loads and reset when the application starts. Each group belongs to the class named
// in it, which reaches the values by their own names (`GameControl::driving`); other behaviours
// include only this header.
#include <cstdint>
#include <string_view>

#include "game/play/wallet.h"
#include "platform/device.h"
#include "platform/frame.h"
#include "platform/store.h"
#include "platform/vehicle.h"

class GameControl;

// The wallet, read here and changed only through Wallet, and the graphics quality (owned by
// Garage_controller).
struct Garage_controller_shared {
  static inline const std::int32_t& moneys = Wallet::money_;
  static inline const std::int32_t& gold_parts = Wallet::gold_;
  static inline std::int32_t game_quality = 0;  // 1 high, 2 low
};

// The control state (owned by GameControl). The control mode is dv::ControlMode: simple 1, touch 2.
struct GameControl_shared {
  static inline dv::Ref<GameControl> manager;
  static inline float accelFwd = 0;
  static inline float accelBack = 0;
  static inline float steerAmount = 0;
  static inline bool shift = false;
  static inline bool brake = false;
  static inline bool driving = false;
  static inline bool jump = false;
};

// The prompt request (owned by UIGame_promt).
struct UIGame_promt_shared {
  static inline std::int32_t prompt_nomber = 0;
  static inline bool prompt_active = false;
  static inline bool prompt_stopactive = false;
};

// The exit permission (owned by Car_noexit_collider_controll).
struct Car_noexit_collider_controll_shared {
  static inline bool outcat_possible = false;
};

// The ad-occasion flags (owned by rotator_reclam).
struct rotator_reclam_shared {
  static inline bool reclam_on_easy = false;
  static inline bool reclam_on_hard = false;
};

// Raising prompts: queued waits for the prompt on screen to go; replacing hides it first.
inline void raise_prompt(std::int32_t number, bool replacing) {
  UIGame_promt_shared::prompt_nomber = number;
  UIGame_promt_shared::prompt_active = true;
  if (replacing) UIGame_promt_shared::prompt_stopactive = true;
}

// The language number: the stored "language" if present, else 1 for a device in Russian,
// Belarusian, Romanian or Ukrainian and 0 otherwise, written at once.
float language_rule(dv::PreferenceStore& store, const dv::Device& device);
// 1 for the languages whose players get the Russian texts.
bool is_russian_texts_language(std::string_view system_language);

// Registers every value above under "Class.name", so the runtime resets them at start and the
// automation can read them.
void register_shared_state(dv::ClassValues& values);
