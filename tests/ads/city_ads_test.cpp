// The ads in the real city: the one ads object, its buttons, and the rewarded video of the
// exchange shop played through the garage as a player plays it.
#include "game/garage/garage_controller.h"
#include "scenes/city/city_parts.h"
#include "scenes/scenes.h"
#include "tests/ads/ads_world.h"

namespace dv::test {
namespace {

bool calls_on(const std::vector<BoundCall>& calls, const char* behaviour, const char* method) {
  return std::any_of(calls.begin(), calls.end(), [&](const BoundCall& c) {
    return c.behaviour == behaviour && c.method == method && c.target &&
           c.target->name() == kAdsObjectName;
  });
}

TEST(CityAds, TheAdsObjectAndItsButtonsAreWired) {
  Config config = Config::load(Config::default_dir());
  AdsWorld w;
  w.sim->script(AdsNetworkId::international, AdsCall::load, false);
  w.h.build([&](Scene& s) { build_city(s, config); }, kCityScene);
  Scene& s = w.h.scene();
  ASSERT_EQ(s.count_named(kAdsObjectName), 1);
  Object& ads = *s.find(kAdsObjectName);
  for (const char* cls : {"rotator_reclam", "reclam_controller", "reclam_controller_rewarded",
                          "reclam_contr_en", "Reclam_contr_ru", "reclam_init_country"})
    EXPECT_NE(w.h.rt.behaviour_of(ads, cls), nullptr) << cls;
  auto& get_in = s.find("getInVehicle")->get<Button>()->on_click;
  EXPECT_TRUE(std::any_of(get_in.begin(), get_in.end(),
                          [](auto& c) { return c.method == "GetInVehicle"; }));
  EXPECT_TRUE(calls_on(get_in, "rotator_reclam", "Reclam_Get_in_car"));
  EXPECT_TRUE(calls_on(s.find("button_shop_slot1")->get<Button>()->on_click, "reclam_controller",
                       "ShowRewardedAD"));
  auto* c = ads.get<reclam_controller>();
  EXPECT_EQ(c->text_whatchvideo.get(), s.find("text_shop_slot1_button")->get<Text>());
  EXPECT_EQ(c->garage_controller.get(), s.find("Garage_controller"));

  // Into the garage, the shop, the video to its end, and 400 money on the garage's wallet.
  w.h.frames(2);
  s.find("button_garage_enter")->get<Button>()->click();
  w.h.seconds(1);
  s.find("button_shop_enter")->get<Button>()->click();
  w.h.frames(1);
  EXPECT_EQ(c->text_whatchvideo->text, "СМОТРЕТЬ");
  s.find("button_shop_slot1")->get<Button>()->click();
  ASSERT_TRUE(w.showing());
  w.h.seconds(3.1);
  w.close_ad();
  w.h.frames(1);
  EXPECT_EQ(Garage_controller_shared::moneys, 400);
  EXPECT_NE(s.find("text_money")->get<Text>()->text.find("400"), std::string::npos);
  EXPECT_EQ(c->text_whatchvideo->text, "Wait: 20");
}

}  // namespace
}  // namespace dv::test
