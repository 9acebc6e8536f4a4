#pragma once
// The rating terminal: a person at a screen who asks the player, by name and in the player's
// language, to rate the game; rating, the store page or removing it ends it for good.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/fields.h"
#include "platform/frame.h"
#include "platform/review.h"
#include "platform/ui.h"

class Rating_terminal : public dv::Behaviour {
  DV_COMPONENT(Rating_terminal)
 public:
  dv::ReviewManager _reviewManager;
  dv::ReviewInfo _playReviewInfo;
  dv::Ref<dv::Object> UI_rating_terminal;
  dv::Ref<dv::Object> UI_terminal_display;
  dv::Ref<dv::Object> UI_display_no_connection;
  dv::Ref<dv::Object> UI_display_success;
  dv::Ref<dv::Object> Button_rating, Button_changemind, Button_no, Button_delete;
  dv::Ref<dv::Text> text_dialog;
  dv::Ref<dv::Text> text_term_display, text_button_rating, text_button_changemind, text_button_no,
      text_button_delete, text_button_to_gp, text_no_connect;
  dv::Ref<dv::Animator> AnimController_human;
  std::shared_ptr<const dv::AudioClip> click;
  dv::Ref<dv::Object> garage_controller;
  dv::Ref<dv::Object> main_camera;
  dv::Ref<dv::Object> effect_obj;
  std::string player_name;
  std::int32_t dialog_stage = 0;  // 0 greeting, 1 after a no, 2 removed, 3 thanked
  std::int32_t sex_charact = 0;   // 1 man, 2 woman
  bool check_connection = false;
  // The connectivity probe's page (scene data).
  std::string connection_probe_url;

  static constexpr std::int32_t kGreeting = 0, kSorry = 1, kRemoved = 2, kThanked = 3;
  static constexpr float kShowDistance = 22;      // the interface shows, and probes run, below this
  static constexpr float kEffectDistance = 6.5f;  // the dark effect is on from this distance
  static constexpr float kDistanceInterval = 0.3f;
  static constexpr float kProbeInterval = 3;
  static constexpr float kShowReviewsDelay = 0.1f;
  static constexpr float kRemoveAfter = 6;
  static constexpr std::string_view kStoreLink = "market://details?id=";

  void ButtonReview();
  void ButtonNo();
  void ButtonDelete();
  void ButtonGoToGP();
  void UpdateInformation();
  dv::Routine Check_player_distance();
  dv::Routine _netChecker();
  dv::Routine RequestReviews();
  dv::Routine ShowReviews();
  dv::Routine DeleteTerminal();

  void on_start() override;
  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;

 private:
  void play_click();
  void set_pose(std::string_view parameter);
};
