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
  void on_video_loaded(const std::string& placement);
  void on_video_load_failed(const std::string& placement, const std::string& error,
                            const std::string& message);
  void on_video_show_failed(const std::string& placement, const std::string& error,
                            const std::string& message);
  void on_video_show_started(const std::string& placement);
  void on_video_show_clicked(const std::string& placement);
  void on_video_show_complete(const std::string& placement, dv::ShowCompletion state);

  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;
};
