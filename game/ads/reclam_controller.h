#pragma once
// The hub of the ads: the video network's interstitial placement (initialised, loaded, shown and
// repaired after a failed show), the choice of interstitial network, the one spacing timer of
// every interstitial, the reward of a watched video and the label of the watch button.
#include <cstdint>
#include <string>

#include "platform/ads.h"
#include "platform/fields.h"
#include "platform/frame.h"
#include "platform/ui.h"

class reclam_controller : public dv::Behaviour {
  DV_COMPONENT(reclam_controller)
 public:
  std::string _video;
  std::string androidGameID;
  bool testMode = false;
  dv::Ref<dv::Object> garage_controller;
  dv::Ref<dv::Text> text_whatchvideo;
  bool rewarded_video_ready = false;
  float global_timer = 0;
  float timer = 0;
  bool first_ads = true;
  bool first_show_value = true;
  std::int32_t select_advert = 1;  // 0 Russian-market network, 1 international network

  // A spaced show is allowed, and the watch button works, only below this.
  static constexpr float kOpenBelow = 0.5f;
  static constexpr float kFirstSpacing = 17;
  static constexpr float kVideoSpacing = 17;
  static constexpr float kInternationalSpacing = 17;
  static constexpr float kRussianSpacing = 15;
  static constexpr float kRewardSpacing = 16;
  static constexpr float kRewardLock = 20;
  static constexpr float kFallbackDelay = 1;
  static constexpr float kReinitializeDelay = 0.3f;
  static constexpr float kReloadDelay = 5;

  void SelectRU_Advertisements();
  void SelectEN_Advertisements();
  void ShowADS();
  void ShowVideoADS();
  void ShowVideoADS_from_failed_other_ads();
  void ShowRewardedAD();
  void GetRewards();
  dv::Routine Re_initialize();
  dv::Routine Re_load_video_ads();
  dv::Routine ShowVideoADS_timedown();

  // The video network's notices for the interstitial placement.
  void on_video_initialized();
  void on_video_init_failed(const std::string& error, const std::string& message);
  void on_video_loaded(const std::string& placement);
  void on_video_load_failed(const std::string& placement, const std::string& error,
                            const std::string& message);
  void on_video_show_failed(const std::string& placement, const std::string& error,
                            const std::string& message);
  void on_video_show_started(const std::string& placement);
  void on_video_show_clicked(const std::string& placement);
  void on_video_show_complete(const std::string& placement, dv::ShowCompletion state);

  void on_create() override;
  void on_start() override;
  void on_update() override;
  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;

 private:
  void initialize_video();
  void load_video();
  void show_video();
};
