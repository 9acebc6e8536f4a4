// The ad controller: the spacing timer, the first seconds of a run, the reward and its lock, the
// watch button's label, the one-time fallback and the repair of the video placement.
#include "game/garage/garage_controller.h"
#include "game/play/pref_keys.h"
#include "tests/ads/ads_world.h"

namespace dv::test {
namespace {

// No network is selected, so ShowADS finds nothing loaded and falls back to the video, adding 34
// in all. From 0.49 the timer reaches 34.49, which holds back the ShowVideoADS right after it: one
// show, not two. From 0.5 neither call shows anything and the timer stays as it was.
TEST(AdController, ASpacedShowIsAllowedOnlyBelowHalfASecond) {
  for (float t : {0.49f, 0.5f}) {
    AdsWorld w;
    w.build();
    w.h.frames(1);
    w.c().global_timer = t;
    w.c().ShowADS();
    w.c().ShowVideoADS();
    EXPECT_EQ(w.calls("video show"), t < 0.5f ? 1 : 0) << t;
    EXPECT_FLOAT_EQ(w.c().global_timer, t < 0.5f ? t + 34 : t) << t;
  }
}

TEST(AdController, TheFirstSeventeenSecondsHoldEverySpacedShowBack) {
  AdsWorld w;
  w.build();
  w.h.frames(1);
  // The timer starts at 17 and the one frame run so far has taken 1/60 s off it.
  EXPECT_NEAR(w.c().global_timer, 17 - AdsWorld::kFrame, 1e-4);
  // About 0.58 s is left after this wait, still over the half second limit; the 0.2 s further down
  // brings it to about 0.38.
  w.h.seconds(16.4);
  w.c().ShowVideoADS();
  EXPECT_EQ(w.calls("video show"), 0);
  w.h.seconds(0.2);
  w.c().ShowVideoADS();
  EXPECT_EQ(w.calls("video show"), 1);
}

// Each network's show spaces the next: on its own, or added to the video network's 17 when it
// had nothing and fell back.
TEST(AdController, EachNetworkSpacesTheNextShow) {
  struct Case {
    bool russian;
    bool loaded;
    float spacing;
    const char* shown_by;
  } cases[] = {
      {false, true, 17, "international show"},
      {true, true, 15, "russian_market show"},
      {false, false, 34, "video show"},
      {true, false, 32, "video show"},
  };
  for (const auto& k : cases) {
    AdsWorld w;
    // The refusal is scripted before the network is selected below, so it meets the first load of
    // that network.
    if (!k.loaded)
      w.sim->script(k.russian ? AdsNetworkId::russian_market : AdsNetworkId::international,
                    AdsCall::load, false);
    w.build();
    w.h.frames(1);
    w.c().first_ads = false;
    w.c().first_show_value = false;
    if (k.russian)
      w.c().SelectRU_Advertisements();
    else
      w.c().SelectEN_Advertisements();
    // A simulated load is answered on the next frame, so the network needs these frames before it
    // has an ad or has failed.
    w.h.frames(2);
    EXPECT_EQ(w.c().select_advert, k.russian ? 0 : 1);
    // Clears the opening 17 seconds, which would otherwise block the show and blur the spacing
    // measured after it.
    w.c().global_timer = 0;
    w.c().ShowADS();
    EXPECT_FLOAT_EQ(w.c().global_timer, k.spacing) << k.shown_by;
    EXPECT_EQ(w.calls(k.shown_by), 1) << k.shown_by;
  }
}

TEST(AdController, AWatchedVideoPaysOnceAndLocksTheButtonForTwentySeconds) {
  AdsWorld w;
  w.build();
  w.h.frames(1);
  // No rewarded video has been asked for yet, so the label reads as unavailable.
  EXPECT_EQ(w.text(), "Недоступно");
  auto& rewarded = w.b<reclam_controller_rewarded>();
  rewarded.First_Load_Rewarded_AD();
  rewarded.First_Load_Rewarded_AD();
  EXPECT_EQ(w.calls("video load rewardedVideo"), 1) << "the first load happens once";
  w.h.frames(2);
  EXPECT_EQ(w.text(), "СМОТРЕТЬ");

  w.c().ShowRewardedAD();
  w.h.frames(1);
  ASSERT_TRUE(w.showing());
  w.h.seconds(3.1);  // the whole video, while the game's time stands still
  w.close_ad();
  w.h.frames(1);
  // The reward must reach both the running wallet and the saved one.
  EXPECT_EQ(Garage_controller_shared::moneys, 400);
  EXPECT_EQ(w.h.store().get_int(keys::moneys_save.name), 400);
  EXPECT_TRUE(w.logged("+400 moneys"));
  EXPECT_EQ(w.calls("video load rewardedVideo"), 2) << "the next video loads at once";
  EXPECT_EQ(w.text(), "Wait: 20");

  // Every whole second from 20 down to 1, then free again; presses do nothing meanwhile.
  std::vector<std::string> seen{w.text()};
  int presses_shown = 0;
  // Twenty seconds at 60 frames each, plus five spare frames for rounding in the countdown.
  for (int f = 0; f < 20 * 60 + 5; ++f) {
    // Presses are tried on each frame while the lock has at least half a second to go; nothing is
    // asserted about a press in the last half second. Shows are counted as a difference, so the
    // one that earned the reward is left out.
    if (w.c().timer >= 0.5f) {
      const int before = w.calls("video show rewardedVideo");
      w.c().ShowRewardedAD();
      presses_shown += w.calls("video show rewardedVideo") - before;
    }
    w.h.frames(1);
    // Only changes are recorded, so the list ends up as 21 labels in order: 20 down to 1, then the
    // watch label.
    if (seen.back() != w.text()) seen.push_back(w.text());
  }
  std::vector<std::string> expected;
  for (int n = 20; n >= 1; --n) expected.push_back("Wait: " + std::to_string(n));
  expected.push_back("СМОТРЕТЬ");
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(presses_shown, 0);
  EXPECT_EQ(Garage_controller_shared::moneys, 400);
  w.c().ShowRewardedAD();
  EXPECT_EQ(w.calls("video show rewardedVideo"), 2) << "free after the lock";
}

TEST(AdController, ARewardHoldsInterstitialsBackSixteenSecondsMore) {
  AdsWorld w;
  w.build();
  w.h.frames(1);
  // With the timer at zero, the value after the reward is exactly what the reward adds.
  w.c().global_timer = 0;
  w.c().GetRewards();
  EXPECT_FLOAT_EQ(w.c().global_timer, 16);
  EXPECT_FLOAT_EQ(w.c().timer, 20);
}

TEST(AdController, ASkippedVideoPaysNothingAndLoadsNoOther) {
  AdsWorld w;
  w.build();
  w.h.frames(1);
  w.b<reclam_controller_rewarded>().First_Load_Rewarded_AD();
  w.h.frames(2);
  w.c().ShowRewardedAD();
  w.h.frames(1);
  // One second into a three-second video, so closing it counts as a skip and not as a finished
  // view.
  w.h.seconds(1);
  w.close_ad();  // a rewarded video can be skipped at once
  w.h.frames(2);
  EXPECT_EQ(Garage_controller_shared::moneys, 0);
  EXPECT_EQ(w.calls("video load rewardedVideo"), 1);
  EXPECT_EQ(w.text(), "СМОТРЕТЬ") << "readiness is never cleared";
}

TEST(AdController, ARewardedLoadThatFailsIsAskedAgainAtOnce) {
  AdsWorld w;
  // Scripted answers are used up in order. The first goes to the load made at start, the next two
  // fail the rewarded loads, and the third rewarded load finds no script left and is filled, which
  // gives the three calls counted below.
  w.sim->script(AdsNetworkId::video, AdsCall::load, true);  // the interstitial placement
  w.sim->script(AdsNetworkId::video, AdsCall::load, false);
  w.sim->script(AdsNetworkId::video, AdsCall::load, false);
  w.build();
  w.h.frames(1);
  w.b<reclam_controller_rewarded>().First_Load_Rewarded_AD();
  w.h.frames(6);
  EXPECT_EQ(w.calls("video load rewardedVideo"), 3);
  EXPECT_EQ(w.text(), "СМОТРЕТЬ");
}

TEST(AdController, TheVideoFallbackOfTheOtherNetworkComesOnceASecondLater) {
  AdsWorld w;
  w.build();
  w.h.frames(2);  // the video placement is loaded
  w.c().ShowVideoADS_from_failed_other_ads();
  w.c().ShowVideoADS_from_failed_other_ads();
  w.h.seconds(0.95);
  EXPECT_EQ(w.calls("video show"), 0);
  w.h.seconds(0.1);
  EXPECT_EQ(w.calls("video show"), 1) << "unspaced, within the first 17 seconds";
  // The fallback adds 17 to what is left of the opening 17. The two frames run before the call
  // take off a further 0.03, which the tolerance covers.
  EXPECT_NEAR(w.c().global_timer, 17 - 1.05 + 17, 0.05);
  w.h.frames(1);
  EXPECT_TRUE(w.showing());
  // The ad can be closed after 2 seconds, so this wait goes just past that.
  w.h.seconds(2.1);
  w.close_ad();
  w.h.seconds(5);
  EXPECT_EQ(w.calls("video show"), 1) << "the second call led to nothing";
}

TEST(AdController, AFailedVideoShowReinitialisesAfterAThirdOfASecondAndReloadsFiveLater) {
  AdsWorld w;
  w.sim->script(AdsNetworkId::video, AdsCall::show, false);
  w.build();
  w.h.frames(2);
  w.c().global_timer = 0;
  w.c().ShowVideoADS();
  w.h.frames(1);  // the failure is reported
  EXPECT_TRUE(
      w.logged("Error showing Ad Unit video: INTERNAL_ERROR - the video could not be played"));
  EXPECT_EQ(w.calls("video initialize"), 1);
  // The two waits bracket the third of a second: nothing at 0.25, done by 0.35.
  w.h.seconds(0.25);
  EXPECT_EQ(w.calls("video initialize"), 1);
  w.h.seconds(0.1);
  EXPECT_EQ(w.calls("video initialize"), 2);
  EXPECT_EQ(w.calls("video load video"), 1);
  // The reload is due about 5.33 s after the failure. This wait ends near 5.15, and the next one
  // near 5.45.
  w.h.seconds(4.8);
  EXPECT_EQ(w.calls("video load video"), 1);
  w.h.seconds(0.3);
  EXPECT_EQ(w.calls("video load video"), 2);
}

TEST(AdController, ACompletedVideoInterstitialLoadsItsPlacementAgain) {
  AdsWorld w;
  w.build();
  w.h.frames(2);
  w.c().global_timer = 0;
  w.c().ShowVideoADS();
  w.h.frames(1);
  w.h.seconds(2.1);
  w.close_ad();
  w.h.frames(1);
  // One load from the start and one after the completed show.
  EXPECT_EQ(w.calls("video load video"), 2);
}

}  // namespace
}  // namespace dv::test
