/*
 * Flags raised since the last frame are spent in on_update, which makes a random draw for each and
 * may ask the reclam_controller on the same object for an ad. The three flags are handled
 * independently, so one frame can make up to three requests. A flag is lowered after its draw
 * whatever the outcome, even with no controller present, so an occasion is not retried.
 */
#include "game/ads/rotator_reclam.h"

#include <string>

#include "game/ads/reclam_controller.h"
#include "platform/log.h"
#include "platform/random.h"

namespace {

// The draws and where they lead.
constexpr int kCarDrawEnd = 4;  // [1, 4)
constexpr int kCarShowDraw = 2;
constexpr int kPercentEnd = 100;  // [0, 100)
constexpr int kEasyCountryBelow = 30;
constexpr int kEasyVideoAbove = 70;
constexpr int kHardVideoUpTo = 40;

}  // namespace

void rotator_reclam::bind(dv::BindingTable& b) { DV_METHOD(b, rotator_reclam, Reclam_Get_in_car); }

void rotator_reclam::fields(dv::FieldTable& t) {
  DV_FIELD(t, rotator_reclam, reclam_on_car);
  DV_FIELD(t, rotator_reclam, random_easy_reclam);
  DV_FIELD(t, rotator_reclam, random_hard_reclam);
}

void rotator_reclam::Reclam_Get_in_car() { reclam_on_car = true; }

void rotator_reclam::on_start() {
  // The class-wide flags outlive a scene: what was raised before this city is dropped.
  reclam_on_easy = false;
  reclam_on_hard = false;
  reclam_on_car = false;
}

void rotator_reclam::on_update() {
  auto* ads = object().get<reclam_controller>();
  if (reclam_on_car) {
    random_easy_reclam = random().range_int(1, kCarDrawEnd);
    log().info("ADS Random get in car" + std::to_string(random_easy_reclam));
    if (random_easy_reclam == kCarShowDraw && ads) {
      ads->ShowADS();
      log().info("ads_get_in_car");
    }
    reclam_on_car = false;
  }
  if (reclam_on_easy) {
    // Replaces the car draw when both flags were pending, since the two share this field.
    random_easy_reclam = random().range_int(0, kPercentEnd);
    log().info(std::to_string(random_easy_reclam));
    if (ads) {
      // Draws 0 to 29 call ShowADS, 71 to 99 call ShowVideoADS, and 30 to 70 ask for nothing.
      if (random_easy_reclam < kEasyCountryBelow)
        ads->ShowADS();
      else if (random_easy_reclam > kEasyVideoAbove)
        ads->ShowVideoADS();
    }
    reclam_on_easy = false;
  }
  if (reclam_on_hard) {
    random_hard_reclam = random().range_int(0, kPercentEnd);
    if (ads) {
      // No draw is silent here: 0 to 40 asks for a video, 41 to 99 calls ShowADS.
      if (random_hard_reclam <= kHardVideoUpTo)
        ads->ShowVideoADS();
      else
        ads->ShowADS();
    }
    reclam_on_hard = false;
  }
}
