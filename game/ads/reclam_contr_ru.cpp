/*
 * Requests, shows and replaces the Russian-market interstitial. RequestInterstitial_Ru builds a
 * fresh object with its handlers and starts the load; the shown, clicked and dismissed handlers
 * call it again, so a new object replaces the used one. The hub's first_ads decides whether a
 * loaded ad is shown immediately or waits for ShowInterstitial_Ru. Without a loaded ad the hub's
 * video placement takes over.
 */
#include "game/ads/reclam_contr_ru.h"

#include "game/ads/reclam_controller.h"
#include "platform/log.h"

void Reclam_contr_ru::bind(dv::BindingTable& b) {
  DV_METHOD(b, Reclam_contr_ru, RequestInterstitial_Ru);
  DV_METHOD(b, Reclam_contr_ru, ShowInterstitial_Ru);
}

void Reclam_contr_ru::fields(dv::FieldTable& t) {
  DV_FIELD(t, Reclam_contr_ru, interstitial);
  DV_FIELD(t, Reclam_contr_ru, adUnitId);
}

void Reclam_contr_ru::on_start() { runtime().ads().russian_market().set_user_consent(true); }

dv::AdRequest Reclam_contr_ru::CreateAdRequest() { return {}; }

void Reclam_contr_ru::RequestInterstitial_Ru() {
  auto& kit = runtime().ads().russian_market();
  kit.set_age_restricted_user(true);
  if (interstitial) interstitial->release();
  interstitial = kit.create_interstitial(adUnitId);
  // Each handler hears of the object it was subscribed on, while that object lives.
  std::weak_ptr<Sender> weak = interstitial;
  // Binds a handler to this object through a member pointer. The closure keeps a weak pointer
  // because a shared one, stored in the interstitial's own events, would make it own itself and
  // never be freed. The locked pointer holds the sender until the handler returns, even when that
  // handler calls RequestInterstitial_Ru and replaces the member. Once the last owner is gone, the
  // event does nothing.
  auto with = [this, weak](void (Reclam_contr_ru::*h)(Sender&)) {
    return [this, weak, h] {
      if (auto s = weak.lock()) (this->*h)(*s);
    };
  };
  auto with_text = [this, weak](void (Reclam_contr_ru::*h)(Sender&, const std::string&)) {
    return [this, weak, h](std::string text) {
      if (auto s = weak.lock()) (this->*h)(*s, text);
    };
  };
  dv::RussianInterstitial::Events e;
  e.receiver = *this;
  e.loaded = with(&Reclam_contr_ru::HandleInterstitialLoaded);
  e.failed_to_load = with_text(&Reclam_contr_ru::HandleInterstitialFailedToLoad);
  e.returned_to_application = with(&Reclam_contr_ru::HandleReturnedToApplication);
  e.left_application = with(&Reclam_contr_ru::HandleLeftApplication);
  e.clicked = with(&Reclam_contr_ru::HandleAdClicked);
  e.shown = with(&Reclam_contr_ru::HandleInterstitialShown);
  e.dismissed = with(&Reclam_contr_ru::HandleInterstitialDismissed);
  e.impression = with_text(&Reclam_contr_ru::HandleImpression);
  e.failed_to_show = with_text(&Reclam_contr_ru::HandleInterstitialFailedToShow);
  // Handlers go in before load, so that no outcome can arrive while there is nobody to hear it.
  interstitial->set_events(std::move(e));
  interstitial->load(CreateAdRequest());
}

void Reclam_contr_ru::ShowInterstitial_Ru() {
  if (interstitial && interstitial->is_loaded()) {
    interstitial->show();
    return;
  }
  // This fallback obeys the hub's spacing timer, unlike the one used after a failed load.
  if (auto* controller = object().get<reclam_controller>()) controller->ShowVideoADS();
}

void Reclam_contr_ru::HandleInterstitialLoaded(Sender&) {
  log().info("HandleInterstitialLoaded event received");
  auto* controller = object().get<reclam_controller>();
  // With first_ads already spent, the loaded ad simply stays in the member until
  // ShowInterstitial_Ru is called.
  if (!controller || !controller->first_ads) return;
  // This show neither tests nor raises the hub's global_timer, so it can appear during the opening
  // spacing of 17 seconds.
  if (interstitial && interstitial->is_loaded())
    interstitial->show();
  else
    controller->ShowVideoADS_from_failed_other_ads();
  controller->first_ads = false;
}

// The hub lets this fallback through once in a run; later load failures are only logged.
void Reclam_contr_ru::HandleInterstitialFailedToLoad(Sender&, const std::string& message) {
  log().info("HandleInterstitialFailedToLoad event received with message: " + message);
  if (auto* controller = object().get<reclam_controller>())
    controller->ShowVideoADS_from_failed_other_ads();
}

void Reclam_contr_ru::HandleReturnedToApplication(Sender&) {
  log().info("HandleReturnedToApplication event received");
}

void Reclam_contr_ru::HandleLeftApplication(Sender&) {
  log().info("HandleLeftApplication event received");
}

void Reclam_contr_ru::HandleAdClicked(Sender&) {
  log().info("HandleAdClicked event received");
  RequestInterstitial_Ru();
}

void Reclam_contr_ru::HandleInterstitialShown(Sender&) {
  log().info("HandleInterstitialShown event received");
  RequestInterstitial_Ru();
}

void Reclam_contr_ru::HandleInterstitialFailedToShow(Sender&, const std::string& message) {
  log().info("HandleInterstitialFailedToShow event received with message: " + message);
}

void Reclam_contr_ru::HandleInterstitialDismissed(Sender&) {
  log().info("HandleInterstitialDismissed event received");
  RequestInterstitial_Ru();
}

void Reclam_contr_ru::HandleImpression(Sender&, const std::string& data) {
  log().info("HandleImpression event received with data: " + data);
}
