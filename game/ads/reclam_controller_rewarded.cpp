/*
 * Runs the cycle of the rewarded video: request a load, mark it ready on the ad controller, show
 * it, pay for it and request the next one. Each request hands the network a listener whose lambdas
 * lead back into the OnUnityAds methods, so control returns here only when the network answers. A
 * failed load is requested again, while a failed show is only logged.
 */
#include "game/ads/reclam_controller_rewarded.h"

#include "game/ads/reclam_controller.h"
#include "platform/log.h"

void reclam_controller_rewarded::bind(dv::BindingTable& b) {
  b.method("First_Load_Rewarded_AD", &reclam_controller_rewarded::First_Load_Rewarded_AD);
  b.method("Load_Rewarded_AD", &reclam_controller_rewarded::Load_Rewarded_AD);
  b.method("Show_Rewarded_AD", &reclam_controller_rewarded::Show_Rewarded_AD);
}

void reclam_controller_rewarded::fields(dv::FieldTable& t) {
  t.add("_rewardedVideo", &reclam_controller_rewarded::_rewardedVideo);
  t.add("first_load_ad", &reclam_controller_rewarded::first_load_ad);
}

void reclam_controller_rewarded::First_Load_Rewarded_AD() {
  // Only the first call sends a request. Later loads come from the failure and completion notices,
  // which go straight to Load_Rewarded_AD and ignore this flag.
  if (!first_load_ad) return;
  Load_Rewarded_AD();
  first_load_ad = false;
}

void reclam_controller_rewarded::Load_Rewarded_AD() {
  dv::VideoAdsNetwork::LoadListener l;
  // The lambdas hold a bare this, so they may run only while this component exists.
  l.receiver = *this;
  l.loaded = [this](std::string p) { OnUnityAdsAdLoaded(p); };
  l.failed = [this](std::string p, std::string e, std::string m) {
    OnUnityAdsFailedToLoad(p, e, m);
  };
  runtime().ads().video().load(_rewardedVideo, std::move(l));
}

void reclam_controller_rewarded::Show_Rewarded_AD() {
  dv::VideoAdsNetwork::ShowListener l;
  l.receiver = *this;
  l.failed = [this](std::string p, std::string e, std::string m) {
    OnUnityAdsShowFailure(p, e, m);
  };
  l.started = [this](std::string p) { OnUnityAdsShowStart(p); };
  l.clicked = [this](std::string p) { OnUnityAdsShowClick(p); };
  l.complete = [this](std::string p, dv::ShowCompletion s) { OnUnityAdsShowComplete(p, s); };
  runtime().ads().video().show(_rewardedVideo, std::move(l));
}

void reclam_controller_rewarded::OnUnityAdsAdLoaded(const std::string& placement) {
  log().info("Ad Loaded: " + placement);
  // The controller is looked up at each notice; without one on this object the ad stays loaded but
  // no flag is raised.
  if (auto* c = object().get<reclam_controller>()) c->rewarded_video_ready = true;
}

void reclam_controller_rewarded::OnUnityAdsFailedToLoad(const std::string&, const std::string&,
                                                        const std::string&) {
  // Each retry waits for the network's answer, so this never spins within a frame.
  Load_Rewarded_AD();
}

void reclam_controller_rewarded::OnUnityAdsShowFailure(const std::string& placement,
                                                       const std::string& error,
                                                       const std::string& message) {
  log().info("Error showing Ad Unit " + placement + ": " + error + " - " + message);
}

void reclam_controller_rewarded::OnUnityAdsShowStart(const std::string&) {}

void reclam_controller_rewarded::OnUnityAdsShowClick(const std::string&) {}

void reclam_controller_rewarded::OnUnityAdsShowComplete(const std::string&,
                                                        dv::ShowCompletion state) {
  // Any other completion state leaves here, before the reward is paid.
  if (state != dv::ShowCompletion::completed) return;
  log().info("Unity Ads Rewarded Ad Completed");
  // A missing controller loses the reward but does not hold back the next load.
  if (auto* c = object().get<reclam_controller>()) c->GetRewards();
  Load_Rewarded_AD();
}
