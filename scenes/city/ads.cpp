// The ads area of the city: the one ads object with the six behaviours side by side, their ids
// and service addresses from config/ads.toml, and its two buttons in the garage's exchange shop:
// the first slot shows the rewarded video and its caption is the ad controller's label.
#include "game/ads/reclam_contr_en.h"
#include "game/ads/reclam_contr_ru.h"
#include "game/ads/reclam_controller.h"
#include "game/ads/reclam_controller_rewarded.h"
#include "game/ads/reclam_init_country.h"
#include "game/ads/rotator_reclam.h"
#include "scenes/build_util.h"
#include "scenes/city/city_parts.h"

namespace dv {

namespace {

constexpr const char* kFile = "ads";

}  // namespace

void build_city_ads(Scene& s, const Config& c, CityParts& parts) {
  Object& ads = s.create(kAdsObjectName);
  ads.add<rotator_reclam>();
  auto& controller = ads.add<reclam_controller>();
  controller._video = c.get_string(kFile, "video.interstitial");
  controller.androidGameID = c.get_string(kFile, "video.game_id");
  controller.testMode = c.get_bool(kFile, "video.test_mode");
  controller.garage_controller = parts.garage;
  ads.add<reclam_controller_rewarded>()._rewardedVideo = c.get_string(kFile, "video.rewarded");
  auto& en = ads.add<reclam_contr_en>();
  en._adUnitId = c.get_string(kFile, "international.ad_unit_id");
  en.request_keyword = c.get_string(kFile, "international.keyword");
  ads.add<Reclam_contr_ru>().adUnitId = c.get_string(kFile, "russian_market.ad_unit_id");
  auto& country = ads.add<reclam_init_country>();
  country.country_lookup = c.get_bool(kFile, "country.lookup");
  country.country_service_1 = c.get_string(kFile, "country.service_1");
  country.country_service_2 = c.get_string(kFile, "country.service_2");
  country.country_service_3 = c.get_string(kFile, "country.service_3");
  parts.ads = &ads;

  // The watch button of the exchange shop, when the garage area is built.
  Object* watch = s.find("button_shop_slot1");
  if (!watch || !watch->get<Button>()) return;
  bind_click(*watch->get<Button>(), ads, "reclam_controller", "ShowRewardedAD");
  if (Object* label = s.find("text_shop_slot1_button"))
    controller.text_whatchvideo = label->get<Text>();
  // The rewarded video loads when the player first opens the garage.
  if (Object* enter = s.find("button_garage_enter"))
    if (auto* b = enter->get<Button>())
      bind_click(*b, ads, "reclam_controller_rewarded", "First_Load_Rewarded_AD");
}

}  // namespace dv
