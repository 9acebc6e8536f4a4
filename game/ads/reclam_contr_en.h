#pragma once
// The international interstitial network: one interstitial loaded at a time, shown on request or
// at once when it is the run's first, and the next one loaded after each close or failed show.
#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/fields.h"
#include "platform/frame.h"

class reclam_contr_en : public dv::Behaviour {
  DV_COMPONENT(reclam_contr_en)
 public:
  std::shared_ptr<dv::InternationalInterstitial> interstitialAd;
  std::string _adUnitId;
  std::string request_keyword;  // the one keyword of every request

  void LoadInterstitialAd();
  void ShowAd();
  void RegisterEventHandlers(dv::InternationalInterstitial& ad);

  void on_start() override;
  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;

 private:
  void loaded(std::shared_ptr<dv::InternationalInterstitial> ad, const std::string& error);
};
