/*
 * Runs the rewarded placement of the video network, apart from the interstitial placement that the
 * hub handles itself. A load that succeeds marks the video ready on the hub, which changes the
 * watch button's label. The hub's ShowRewardedAD checks the lock and calls Show_Rewarded_AD; a
 * video watched to the end goes back to the hub's GetRewards, and the next one is loaded.
 */
#include "game/ads/reclam_controller_rewarded.h"

#include "game/ads/reclam_controller.h"
#include "game/ads/video_listeners.h"
#include "platform/log.h"

void reclam_controller_rewarded::bind(dv::BindingTable& b) {
  DV_METHOD(b, reclam_controller_rewarded, First_Load_Rewarded_AD);
  DV_METHOD(b, reclam_controller_rewarded, Load_Rewarded_AD);
  DV_METHOD(b, reclam_controller_rewarded, Show_Rewarded_AD);
}

void reclam_controller_rewarded::fields(dv::FieldTable& t) {
  DV_FIELD(t, reclam_controller_rewarded, _rewardedVideo);
  DV_FIELD(t, reclam_controller_rewarded, first_load_ad);
}

// Works once: after the first call first_load_ad is false and further calls return at once, so
// repeated callers do not stack up loads.
void reclam_controller_rewarded::First_Load_Rewarded_AD() {
  if (!first_load_ad) return;
  Load_Rewarded_AD();
  first_load_ad = false;
}

void reclam_controller_rewarded::Load_Rewarded_AD() {
  runtime().ads().video().load(_rewardedVideo, video_load_listener(*this));
}

void reclam_controller_rewarded::Show_Rewarded_AD() {
  runtime().ads().video().show(_rewardedVideo, video_show_listener(*this));
}

void reclam_controller_rewarded::on_video_loaded(const std::string& placement) {
  log().info("Ad Loaded: " + placement);
  if (auto* c = object().get<reclam_controller>()) c->rewarded_video_ready = true;
}

// Asks again after each failure, with no limit on attempts; the hub's ready flag is left untouched
// meanwhile.
void reclam_controller_rewarded::on_video_load_failed(const std::string&, const std::string&,
                                                      const std::string&) {
  // Each retry waits for the network's answer, so this never spins within a frame.
  Load_Rewarded_AD();
}

void reclam_controller_rewarded::on_video_show_failed(const std::string& placement,
                                                      const std::string& error,
                                                      const std::string& message) {
  log().info("Error showing Ad Unit " + placement + ": " + error + " - " + message);
}

void reclam_controller_rewarded::on_video_show_started(const std::string&) {}

void reclam_controller_rewarded::on_video_show_clicked(const std::string&) {}

void reclam_controller_rewarded::on_video_show_complete(const std::string&,
                                                        dv::ShowCompletion state) {
  // Any other state, such as a skipped video, earns nothing.
  if (state != dv::ShowCompletion::completed) return;
  log().info("The rewarded video was watched to the end");
  // GetRewards also sets the 20-second lock, which gives the load below time to finish before the
  // button opens again.
  if (auto* c = object().get<reclam_controller>()) c->GetRewards();
  Load_Rewarded_AD();
}
