// The two interstitial networks: the run's first interstitial, the hand-over to the video
// network, and what loads after a show.
#include "tests/ads/ads_world.h"

namespace dv::test {
namespace {

TEST(InterstitialNetworks, TheInternationalFirstLoadIsShownAtOnceAndEachCloseLoadsTheNext) {
  AdsWorld w;
  w.build(AdsWorld::Select::international);
  // By the third frame the first ad is already up, so the checks below see a show that no test
  // code asked for.
  w.h.frames(3);  // first frame; the selection; the load's answer
  EXPECT_EQ(w.c().select_advert, 1);
  EXPECT_TRUE(w.showing()) << "within the first 17 seconds";
  EXPECT_FALSE(w.c().first_ads);
  EXPECT_EQ(w.calls("international show"), 1);
  EXPECT_TRUE(w.logged(
      "Interstitial ad loaded with response : simulated adapter, unit en-unit, keywords: "));
  // The close button appears only after about two seconds on screen, so 2.1 s must pass before the
  // ad can be closed.
  w.h.seconds(2.1);
  w.close_ad();
  // Notices are held back while an ad stops the game, so the log lines checked below need one
  // running frame after the close.
  w.h.frames(1);
  EXPECT_TRUE(w.logged("Interstitial ad full screen content opened."));
  EXPECT_TRUE(w.logged("Interstitial ad recorded an impression."));
  EXPECT_TRUE(w.logged("Interstitial ad full screen content closed."));
  EXPECT_EQ(w.calls("international release"), 1);
  EXPECT_EQ(w.calls("international load"), 2);
  // Two frames give the second load time to answer; if first_ads were not cleared by the first
  // show, that ad would open here by itself.
  w.h.frames(2);
  EXPECT_FALSE(w.showing()) << "only the first is shown unasked";
}

TEST(InterstitialNetworks, AnInternationalLoadThatFailsHandsOverToTheSpacedVideo) {
  AdsWorld w;
  // Each scripted result answers one call of that network, so this fails only the first load.
  w.sim->script(AdsNetworkId::international, AdsCall::load, false);
  w.build(AdsWorld::Select::international);
  w.h.frames(3);
  // The whole list is compared, so the failed load must be the only error of the run so far.
  EXPECT_EQ(w.h.errors(), std::vector<std::string>{
                              "interstitial ad failed to load an ad with error : No fill: there "
                              "is no ad to show right now."});
  EXPECT_EQ(w.calls("video show"), 0) << "the video network is spaced";
  EXPECT_TRUE(w.c().first_ads);
  w.h.seconds(30);
  EXPECT_EQ(w.calls("international load"), 1) << "no reload";
}

TEST(InterstitialNetworks, ShowAdWithNothingLoadedAsksTheVideoNetwork) {
  AdsWorld w;
  w.build();
  w.h.frames(2);
  // A running spacing timer would refuse the video attempt, so it is set to zero before ShowAd is
  // called.
  w.c().global_timer = 0;
  w.b<reclam_contr_en>().ShowAd();
  EXPECT_EQ(w.calls("video show video"), 1);
  EXPECT_EQ(w.h.errors().size(), 1u);
}

TEST(InterstitialNetworks, TheRussianFirstFailedLoadShowsTheVideoASecondLaterOnlyOnce) {
  AdsWorld w;
  // Two failures are queued: the first answers the load made at the start, the second the request
  // made by hand further down.
  w.sim->script(AdsNetworkId::russian_market, AdsCall::load, false);
  w.sim->script(AdsNetworkId::russian_market, AdsCall::load, false);
  w.build(AdsWorld::Select::russian_market);
  w.h.frames(3);
  EXPECT_EQ(w.c().select_advert, 0);
  EXPECT_EQ(w.sim->calls()[0], "video initialize 1234");
  EXPECT_TRUE(w.logged(
      "HandleInterstitialFailedToLoad event received with message: Ad request completed, but no "
      "ads are available."));
  // The delay is bracketed from both sides: nothing is shown after 0.9 s, and one video is shown
  // by 1.1 s.
  w.h.seconds(0.9);
  EXPECT_EQ(w.calls("video show"), 0);
  w.h.seconds(0.2);
  EXPECT_EQ(w.calls("video show"), 1);
  w.h.seconds(2.1);
  w.close_ad();
  // This request meets the second queued failure. The three seconds after it outlast the
  // one-second delay, so a repeated hand-over would show up in the count.
  w.b<Reclam_contr_ru>().RequestInterstitial_Ru();
  w.h.seconds(3);
  EXPECT_EQ(w.calls("russian_market load"), 2);
  EXPECT_EQ(w.calls("video show"), 1) << "a second failed load shows nothing";
}

TEST(InterstitialNetworks, TheRussianNetworkAsksAnewAsSoonAsOneIsShown) {
  AdsWorld w;
  w.build(AdsWorld::Select::russian_market);
  w.h.frames(3);
  EXPECT_TRUE(w.showing()) << "the first loaded one, at once";
  EXPECT_EQ(w.calls("russian_market create"), 1);
  w.h.seconds(2.1);
  w.close_ad();
  w.h.frames(1);
  EXPECT_TRUE(w.logged("HandleInterstitialShown event received"));
  // One interstitial was created at the start and one when the shown notice was heard, which is
  // also when the first was released.
  EXPECT_EQ(w.calls("russian_market create"), 2);
  EXPECT_EQ(w.calls("russian_market release"), 1);
  // The shown one was released as it was heard shown: its later notices are not heard.
  EXPECT_FALSE(w.logged("HandleInterstitialDismissed event received"));
  const auto& calls = w.sim->calls();
  // Consent is given once for the run, while the age restriction is set for each of the two
  // interstitials created.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "russian_market consent yes"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "russian_market age_restricted yes"), 2);
}

TEST(InterstitialNetworks, ARussianInterstitialNotLoadedHandsOverToTheVideoNetwork) {
  AdsWorld w;
  w.sim->script(AdsNetworkId::russian_market, AdsCall::load, false);
  w.build(AdsWorld::Select::russian_market);
  w.h.frames(3);
  // The first-show flag and the spacing are cleared by hand, and no frame runs before the count.
  // The video counted can therefore come only from ShowADS, not from the delayed show after a
  // failed first load.
  w.c().first_show_value = false;
  w.c().global_timer = 0;
  w.c().ShowADS();
  EXPECT_EQ(w.calls("video show"), 1);
  EXPECT_EQ(w.calls("russian_market show"), 0);
}

}  // namespace
}  // namespace dv::test
