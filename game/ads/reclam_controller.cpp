/*
 * Decides when an interstitial may appear and from which network, and keeps the video placement
 * loaded. on_create starts the video network, on_start asks for its first ad, and on_update runs
 * down two clocks: global_timer spaces interstitials, timer locks the watch button. The Select
 * methods fix the network that ShowADS will use, and that network's component calls back here when
 * it has nothing to show. A failed video show sets off a repair in two delayed routines, and a
 * watched rewarded video ends in GetRewards.
 */
#include "game/ads/reclam_controller.h"

#include <cmath>

#include "game/ads/reclam_contr_en.h"
#include "game/ads/reclam_contr_ru.h"
#include "game/ads/reclam_controller_rewarded.h"
#include "game/ads/video_listeners.h"
#include "game/garage/garage_controller.h"
#include "game/play/pref_keys.h"
#include "game/play/wallet.h"
#include "platform/log.h"

namespace {

// The label of the watch button, the same in both languages.
constexpr const char* kWaitLabel = "Wait: ";
// Russian for "WATCH"; the next label means "Unavailable".
constexpr const char* kWatchLabel = "СМОТРЕТЬ";
constexpr const char* kUnavailableLabel = "Недоступно";

}  // namespace

// start_routine is given its routines by name, and those names are bound here, so a renamed
// routine must change in both places.
void reclam_controller::bind(dv::BindingTable& b) {
  DV_METHOD(b, reclam_controller, SelectRU_Advertisements);
  DV_METHOD(b, reclam_controller, SelectEN_Advertisements);
  DV_METHOD(b, reclam_controller, ShowADS);
  DV_METHOD(b, reclam_controller, ShowVideoADS);
  DV_METHOD(b, reclam_controller, ShowVideoADS_from_failed_other_ads);
  DV_METHOD(b, reclam_controller, ShowRewardedAD);
  DV_METHOD(b, reclam_controller, GetRewards);
  DV_ROUTINE(b, reclam_controller, Re_initialize);
  DV_ROUTINE(b, reclam_controller, Re_load_video_ads);
  DV_ROUTINE(b, reclam_controller, ShowVideoADS_timedown);
}

void reclam_controller::fields(dv::FieldTable& t) {
  DV_FIELD(t, reclam_controller, _video);
  DV_FIELD(t, reclam_controller, androidGameID);
  DV_FIELD(t, reclam_controller, testMode);
  DV_FIELD(t, reclam_controller, garage_controller);
  DV_FIELD(t, reclam_controller, text_whatchvideo);
  DV_FIELD(t, reclam_controller, rewarded_video_ready);
  DV_FIELD(t, reclam_controller, global_timer);
  DV_FIELD(t, reclam_controller, timer);
  DV_FIELD(t, reclam_controller, first_ads);
  DV_FIELD(t, reclam_controller, first_show_value);
  DV_FIELD(t, reclam_controller, select_advert);
}

// ---- The video network --------------------------------------------------------------------

void reclam_controller::initialize_video() {
  dv::VideoAdsNetwork::InitListener l;
  l.receiver = *this;
  l.complete = [this] { on_video_initialized(); };
  l.failed = [this](std::string e, std::string m) { on_video_init_failed(e, m); };
  runtime().ads().video().initialize(androidGameID, testMode, std::move(l));
}

void reclam_controller::load_video() {
  runtime().ads().video().load(_video, video_load_listener(*this));
}

void reclam_controller::show_video() {
  runtime().ads().video().show(_video, video_show_listener(*this));
}

void reclam_controller::on_video_initialized() { log().info("The video network is ready."); }

void reclam_controller::on_video_init_failed(const std::string& error, const std::string& message) {
  log().info("The video network did not start: " + error + " - " + message);
}

void reclam_controller::on_video_loaded(const std::string&) {}

void reclam_controller::on_video_load_failed(const std::string& placement, const std::string& error,
                                             const std::string& message) {
  log().info("Error loading Ad Unit: " + placement + " - " + error + " - " + message);
}

void reclam_controller::on_video_show_failed(const std::string& placement, const std::string& error,
                                             const std::string& message) {
  log().info("Error showing Ad Unit " + placement + ": " + error + " - " + message);
  start_routine("Re_initialize");
}

void reclam_controller::on_video_show_started(const std::string&) {}

void reclam_controller::on_video_show_clicked(const std::string&) {}

// Loads the next ad whatever the completion state, since a skipped ad has been used up as well.
void reclam_controller::on_video_show_complete(const std::string& placement, dv::ShowCompletion) {
  dv::VideoAdsNetwork::LoadListener l;
  l.receiver = *this;
  l.loaded = [this](std::string p) { on_video_loaded(p); };
  l.failed = [this](std::string p, std::string e, std::string m) { on_video_load_failed(p, e, m); };
  runtime().ads().video().load(placement, std::move(l));
}

// First half of the repair after a failed show: 0.3 seconds pass, the network is initialised
// again, and the load follows 5 seconds later, about 5.3 seconds after the failure. The load waits
// for that fixed delay, not for the completion notice. Nothing is shown at the end; the ad is
// there for the next request.
dv::Routine reclam_controller::Re_initialize() {
  co_await dv::seconds(kReinitializeDelay);
  initialize_video();
  log().info("The video network is started again after a failed show");
  start_routine("Re_load_video_ads");
}

dv::Routine reclam_controller::Re_load_video_ads() {
  co_await dv::seconds(kReloadDelay);
  load_video();
  log().info("The video network loads " + _video + " again");
}

// ---- Life cycle ---------------------------------------------------------------------------

void reclam_controller::on_create() { initialize_video(); }

void reclam_controller::on_start() {
  first_ads = true;
  load_video();
  // Holds back the spaced shows at the start: 17 must fall below 0.5, which takes a little over
  // 16.5 seconds.
  global_timer = kFirstSpacing;
}

void reclam_controller::on_update() {
  // A clock stops at zero or just under it: 0.010 less a frame of 0.016 gives -0.006 and is then
  // left alone. Both clocks run before the label is tested, so the lock also expires when there is
  // no label.
  if (global_timer > 0) global_timer -= delta_time();
  auto* label = text_whatchvideo.get();
  if (timer > 0) timer -= delta_time();
  if (!label) return;
  // The lock counts down in whole seconds, rounded up, from 20 to 1; the frame it runs out the
  // button reads as free again rather than "Wait: 0".
  if (timer > 0)
    label->text = kWaitLabel + std::to_string(std::lround(std::ceil(timer)));
  else
    label->text = rewarded_video_ready ? kWatchLabel : kUnavailableLabel;
}

// ---- Choice of network and shows ----------------------------------------------------------

void reclam_controller::SelectRU_Advertisements() {
  // Recorded even when the component is absent, because ShowADS reads this choice later; the first
  // request goes out right here.
  select_advert = 0;
  if (auto* ru = object().get<Reclam_contr_ru>()) ru->RequestInterstitial_Ru();
}

void reclam_controller::SelectEN_Advertisements() {
  select_advert = 1;
  if (auto* en = object().get<reclam_contr_en>()) en->LoadInterstitialAd();
}

void reclam_controller::ShowVideoADS() {
  if (global_timer >= kOpenBelow) return;
  // Readiness is not tested: a placement that is not loaded fails to show, which starts the
  // repair of the loading.
  show_video();
  // Added to what is left rather than assigned: 0.4 becomes 17.4.
  global_timer += kVideoSpacing;
}

// Shows from the chosen network if the spacing allows; a select_advert other than 0 or 1 shows
// nothing and leaves the timer as it is.
void reclam_controller::ShowADS() {
  switch (select_advert) {
    case 0:
      if (global_timer >= kOpenBelow) return;
      // Called before the spacing is added, because its fallback, ShowVideoADS, tests the same
      // timer and would refuse after the addition. When the fallback does show, both spacings
      // count: from 0 the timer goes to 17 and then to 32.
      if (auto* ru = object().get<Reclam_contr_ru>()) ru->ShowInterstitial_Ru();
      global_timer += kRussianSpacing;
      break;
    case 1:
      if (global_timer >= kOpenBelow) return;
      if (auto* en = object().get<reclam_contr_en>()) en->ShowAd();
      global_timer += kInternationalSpacing;
      break;
    default:
      break;
  }
}

void reclam_controller::ShowVideoADS_from_failed_other_ads() {
  // first_show_value makes this a single chance per run: the first failure starts the delayed
  // show, and later ones find the flag cleared.
  if (first_show_value) start_routine("ShowVideoADS_timedown");
  first_show_value = false;
}

dv::Routine reclam_controller::ShowVideoADS_timedown() {
  co_await dv::seconds(kFallbackDelay);
  show_video();
  log().info("The other ads network failed: the video network's first ad is shown");
  // This show skips the spacing test but still pushes later ones back: with 15 seconds left, the
  // timer becomes 32.
  global_timer += kVideoSpacing;
}

void reclam_controller::ShowRewardedAD() {
  // Only the lock is tested, not rewarded_video_ready, which merely picks the label.
  if (timer >= kOpenBelow) return;
  if (auto* r = object().get<reclam_controller_rewarded>()) r->Show_Rewarded_AD();
}

void reclam_controller::GetRewards() {
  // The money is paid first, so it does not depend on the garage reference, which may be empty or
  // lack the component.
  Wallet::earn_money(store(), Garage_controller::kRewardedVideoMoney);
  if (auto* o = garage_controller.get())
    if (auto* g = o->get<Garage_controller>()) g->InsertAllText();
  global_timer += kRewardSpacing;
  // Closes the watch button: from 0 the lock becomes 20, and ShowRewardedAD refuses until it drops
  // below 0.5.
  timer += kRewardLock;
  std::string line = "+";
  line += std::to_string(Garage_controller::kRewardedVideoMoney);
  line += " moneys";
  log().info(line);
}
