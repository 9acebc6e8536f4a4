#pragma once
// The Russian-market interstitial network: an interstitial object requested when selected and
// anew whenever one is shown, clicked or dismissed; the run's first one shown as soon as it
// loads; the video network's one-time fallback when loading fails.
#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/fields.h"
#include "platform/frame.h"

class Reclam_contr_ru : public dv::Behaviour {
  DV_COMPONENT(Reclam_contr_ru)
 public:
  std::shared_ptr<dv::RussianInterstitial> interstitial;
  std::string adUnitId;

  void RequestInterstitial_Ru();
  void ShowInterstitial_Ru();
  dv::AdRequest CreateAdRequest();

  using Sender = dv::RussianInterstitial;
  void HandleInterstitialLoaded(Sender& sender);
  void HandleInterstitialFailedToLoad(Sender& sender, const std::string& message);
  void HandleReturnedToApplication(Sender& sender);
  void HandleLeftApplication(Sender& sender);
  void HandleAdClicked(Sender& sender);
  void HandleInterstitialShown(Sender& sender);
  void HandleInterstitialFailedToShow(Sender& sender, const std::string& message);
  void HandleInterstitialDismissed(Sender& sender);
  void HandleImpression(Sender& sender, const std::string& data);

  void on_start() override;
  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;
};
