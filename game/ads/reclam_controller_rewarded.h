#pragma once
// The video network's rewarded placement: loaded, shown from the watch button (through the ad
// controller's lock), and paid through the ad controller when watched to the end.
#include <string>

#include "platform/ads.h"
#include "platform/fields.h"
#include "platform/frame.h"

class reclam_controller_rewarded : public dv::Behaviour {
  DV_COMPONENT(reclam_controller_rewarded)
 public:
  std::string _rewardedVideo;
  bool first_load_ad = true;

  void First_Load_Rewarded_AD();
  void Load_Rewarded_AD();
  void Show_Rewarded_AD();

  // The video network's notices for the rewarded placement.
  void OnUnityAdsAdLoaded(const std::string& placement);
  void OnUnityAdsFailedToLoad(const std::string& placement, const std::string& error,
                              const std::string& message);
  void OnUnityAdsShowFailure(const std::string& placement, const std::string& error,
                             const std::string& message);
  void OnUnityAdsShowStart(const std::string& placement);
  void OnUnityAdsShowClick(const std::string& placement);
  void OnUnityAdsShowComplete(const std::string& placement, dv::ShowCompletion state);

  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;
};
