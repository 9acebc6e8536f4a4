/*
 * Keeps one international interstitial at hand and passes to the hub's video placement when there
 * is none to show. LoadInterstitialAd drops the held ad and asks for another; the answer arrives
 * in loaded, which stores the ad, attaches its events and, while the hub's first_ads is set, shows
 * it at once. A close or a failed show leads back to LoadInterstitialAd, so the cycle renews
 * itself. The hub is looked up on the same object and may be absent.
 */
#include "game/ads/reclam_contr_en.h"

#include "game/ads/reclam_controller.h"
#include "platform/log.h"

void reclam_contr_en::bind(dv::BindingTable& b) {
  DV_METHOD(b, reclam_contr_en, LoadInterstitialAd);
  DV_METHOD(b, reclam_contr_en, ShowAd);
}

void reclam_contr_en::fields(dv::FieldTable& t) {
  DV_FIELD(t, reclam_contr_en, interstitialAd);
  DV_FIELD(t, reclam_contr_en, _adUnitId);
  DV_FIELD(t, reclam_contr_en, request_keyword);
}

void reclam_contr_en::on_start() {
  runtime().ads().international().initialize(*this, [] {});
}

void reclam_contr_en::LoadInterstitialAd() {
  // Cleared before the request goes out, so a ShowAd during loading takes the video fallback
  // instead of showing a released ad.
  if (interstitialAd) {
    interstitialAd->release();
    interstitialAd = nullptr;
  }
  log().info("Loading the interstitial ad.");
  dv::AdRequest request;
  request.keywords.push_back(request_keyword);
  runtime().ads().international().load(_adUnitId, std::move(request), *this,
                                       [this](std::shared_ptr<dv::InternationalInterstitial> ad,
                                              std::string error) { loaded(std::move(ad), error); });
}

void reclam_contr_en::loaded(std::shared_ptr<dv::InternationalInterstitial> ad,
                             const std::string& error) {
  auto* controller = object().get<reclam_controller>();
  // A null ad or a non-empty error text each count as failure. first_ads stays set then, so a
  // later successful load is still shown at once.
  if (!ad || !error.empty()) {
    log().error("interstitial ad failed to load an ad with error : " + error);
    if (controller) controller->ShowVideoADS();
    return;
  }
  log().info("Interstitial ad loaded with response : " + ad->response_info());
  interstitialAd = std::move(ad);
  // Attached before ShowAd can run, because the reload after a close depends on these handlers.
  RegisterEventHandlers(*interstitialAd);
  if (controller && controller->first_ads) {
    ShowAd();
    controller->first_ads = false;
  }
}

void reclam_contr_en::ShowAd() {
  if (interstitialAd && interstitialAd->can_show()) {
    log().info("Showing the international interstitial ad.");
    interstitialAd->show();
    return;
  }
  log().error("The international interstitial ad is not ready yet: the video network shows one.");
  // ShowVideoADS applies the hub's spacing, so with global_timer at 0.5 or more nothing is shown.
  if (auto* controller = object().get<reclam_controller>()) controller->ShowVideoADS();
}

void reclam_contr_en::RegisterEventHandlers(dv::InternationalInterstitial& ad) {
  dv::InternationalInterstitial::Events e;
  e.receiver = *this;
  e.paid = [this](std::int64_t amount, std::string currency) {
    log().info("Interstitial ad paid " + std::to_string(amount) + " " + currency + ".");
  };
  e.impression_recorded = [this] { log().info("Interstitial ad recorded an impression."); };
  e.clicked = [this] { log().info("Interstitial ad was clicked."); };
  e.opened = [this] { log().info("Interstitial ad full screen content opened."); };
  e.closed = [this] {
    log().info("Interstitial ad full screen content closed.");
    LoadInterstitialAd();
  };
  e.failed = [this](std::string error) {
    log().error("Interstitial ad failed to open full screen content with error : " + error);
    LoadInterstitialAd();
  };
  ad.set_events(std::move(e));
}
