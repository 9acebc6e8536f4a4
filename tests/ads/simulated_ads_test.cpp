// The simulated networks as a player meets them: a shown ad covers the screen and stops the
// game's time, its close button comes after a few seconds, and released ads report nothing.
#include "tests/ads/ads_world.h"

namespace dv::test {
namespace {

// Counts its updates to show whether the game runs, and serves as the receiver that the ad
// listeners are tied to.
class Ticker : public Behaviour {
  DV_COMPONENT(Ticker)
 public:
  int updates = 0;
  void on_update() override { ++updates; }
};

// A scene holding only the ticker, so the tests drive the networks directly and no game code loads
// or shows ads of its own. The heard list keeps the notices as text in order of arrival.
struct SimWorld {
  AdsWorld w;
  Ticker* ticker = nullptr;
  std::vector<std::string> heard;
  SimWorld() {
    w.h.build([&](Scene& s) { ticker = &s.create("ticker").add<Ticker>(); });
  }
  // The callbacks capture this world by pointer, so it must outlive any show that uses the
  // listener.
  VideoAdsNetwork::ShowListener show_listener() {
    VideoAdsNetwork::ShowListener l;
    l.receiver = *ticker;
    l.started = [this](std::string p) { heard.push_back("started " + p); };
    // The error code is kept for comparison and the readable message is dropped.
    l.failed = [this](std::string p, std::string e, std::string) {
      heard.push_back("failed " + p + " " + e);
    };
    l.complete = [this](std::string p, ShowCompletion c) {
      heard.push_back("complete " + p +
                      (c == ShowCompletion::completed ? " completed" : " skipped"));
    };
    return l;
  }
  // The network must be initialized before it can load, and the load's answer needs one frame. A
  // show right after this call finds the placement ready.
  void load_video(const std::string& placement) {
    auto& v = w.sim->video();
    v.initialize("1", true, {});
    v.load(placement, {});
    w.h.frames(1);
  }
  Object* find(const std::string& path) { return w.h.scene().find(path); }
};

TEST(SimulatedAds, AShownAdStopsTheGamesTimeUntilItIsClosed) {
  SimWorld s;
  s.load_video("video");
  s.w.sim->video().show("video", s.show_listener());
  ASSERT_NE(s.find("ad_overlay"), nullptr);
  EXPECT_TRUE(s.w.h.rt.paused());
  const Ticks game_time = s.w.h.rt.now();
  const int updates = s.ticker->updates;
  // The harness goes on running frames during these seconds, but neither the game clock nor the
  // ticker may move.
  s.w.h.seconds(1);
  EXPECT_EQ(s.w.h.rt.now(), game_time);
  EXPECT_EQ(s.ticker->updates, updates);
  EXPECT_TRUE(s.heard.empty()) << "notices wait for the game";
  EXPECT_FALSE(s.find("ad_overlay/ad_close")->active_self()) << "not yet closable";
  // Together with the second before, this makes 2.05 s on screen, just past the wait for the close
  // button.
  s.w.h.seconds(1.05);
  ASSERT_TRUE(s.find("ad_overlay/ad_close")->active_self());
  s.w.close_ad();
  EXPECT_FALSE(s.w.h.rt.paused());
  s.w.h.frames(1);
  EXPECT_GT(s.w.h.rt.now(), game_time);
  // Even the started notice arrives only after the close. A plain video closed with its button
  // counts as skipped.
  EXPECT_EQ(s.heard, (std::vector<std::string>{"started video", "complete video skipped"}));
  EXPECT_EQ(s.find("ad_overlay"), nullptr);
}

TEST(SimulatedAds, ARewardedVideoCompletesOnlyWhenWatchedToTheEnd) {
  for (bool watch : {false, true}) {
    SimWorld s;
    s.load_video("rewardedVideo");
    s.w.sim->video().show("rewardedVideo", s.show_listener());
    ASSERT_TRUE(s.find("ad_overlay/ad_close")->active_self()) << "a video can be skipped";
    EXPECT_EQ(s.find("ad_overlay/ad_close/ad_close_text")->get<Text>()->text, "Skip");
    // The rewarded video lasts three seconds: 3.05 s reaches its end, while 1 s leaves it at a
    // third.
    s.w.h.seconds(watch ? 3.05 : 1);
    auto* bar = s.find("ad_overlay/ad_progress")->get<Image>();
    // A full bar is 860 wide, so after 1 s it should be about 287.
    EXPECT_NEAR(bar->size.x / 860, watch ? 1 : 1.0 / 3, 0.02);
    s.w.close_ad();
    s.w.h.frames(1);
    EXPECT_EQ(s.heard.back(),
              watch ? "complete rewardedVideo completed" : "complete rewardedVideo skipped");
  }
}

// Each show fails for a different reason, and the order of the notices is checked as well as their
// codes.
TEST(SimulatedAds, ShowsFailWithAReasonAndOneAdIsOnScreenAtATime) {
  SimWorld s;
  s.w.sim->video().show("video", s.show_listener());  // not initialized
  s.load_video("video");
  s.w.sim->video().show("other", s.show_listener());  // never loaded
  s.w.sim->script(AdsNetworkId::video, AdsCall::show, false);
  s.w.sim->video().show("video", s.show_listener());  // scripted to fail
  s.w.h.frames(1);
  // The video is loaded again after the scripted failure so that the next show can succeed.
  s.w.sim->video().load("video", {});
  s.w.h.frames(1);
  s.w.sim->video().show("video", s.show_listener());
  // This refusal is queued behind the started notice of the ad on screen and ahead of its
  // completion, and all three are heard after the close.
  s.w.sim->video().show("video", s.show_listener());  // on screen already
  s.w.h.seconds(2.1);
  s.w.close_ad();
  s.w.h.frames(1);
  EXPECT_EQ(s.heard,
            (std::vector<std::string>{"failed video NOT_INITIALIZED", "failed other NOT_READY",
                                      "failed video INTERNAL_ERROR", "started video",
                                      "failed video NOT_READY", "complete video skipped"}));
}

TEST(SimulatedAds, AnInterstitialReleasedOnScreenStaysUntilClosedAndIsHeardNoMore) {
  SimWorld s;
  std::shared_ptr<InternationalInterstitial> ad;
  s.w.sim->international().load(
      "unit", {{"cars"}}, *s.ticker,
      [&](std::shared_ptr<InternationalInterstitial> a, std::string) { ad = std::move(a); });
  // The load answers through its callback during these frames; until then the pointer is empty.
  s.w.h.frames(2);
  ASSERT_TRUE(ad);
  InternationalInterstitial::Events e;
  e.receiver = *s.ticker;
  e.opened = [&] { s.heard.push_back("opened"); };
  e.closed = [&] { s.heard.push_back("closed"); };
  ad->set_events(e);
  ASSERT_TRUE(ad->can_show());
  ad->show();
  // Release and the loss of the last reference both happen while the ad is up. The overlay must
  // not depend on either, or the player would lose the close button and the game would stay
  // paused.
  ad->release();
  ad.reset();
  s.w.h.seconds(2.1);
  EXPECT_NE(s.find("ad_overlay"), nullptr);
  s.w.close_ad();
  // Two running frames give any late notice the chance to arrive before the list is checked.
  s.w.h.frames(2);
  EXPECT_TRUE(s.heard.empty());
  EXPECT_FALSE(s.w.h.rt.paused());
}

TEST(SimulatedAds, FillRateAndScriptsDecideLoads) {
  SimulatedAdsSettings none = instant_ads();
  // With a fill rate of zero, a load without a script fails.
  none.russian_market.fill_rate = 0;
  AdsWorld w(none);
  int loaded = 0, failed = 0;
  w.h.build([&](Scene& s) { s.create("x"); });
  auto ad = w.sim->russian_market().create_interstitial("unit");
  RussianInterstitial::Events e;
  e.loaded = [&] { ++loaded; };
  e.failed_to_load = [&](std::string) { ++failed; };
  ad->set_events(e);
  ad->load({});
  w.h.frames(2);
  // A scripted result takes precedence over the fill rate, so the same interstitial now loads.
  w.sim->script(AdsNetworkId::russian_market, AdsCall::load, true);
  ad->load({});
  w.h.frames(2);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(loaded, 1);
  EXPECT_TRUE(ad->is_loaded());
}

}  // namespace
}  // namespace dv::test

namespace dv::test {
namespace {

TEST(SimulatedAds, ASceneLoadedUnderAnAdEndsItAndTheGameGoesOn) {
  SimWorld s;
  s.load_video("video");
  s.w.sim->video().show("video", s.show_listener());
  ASSERT_TRUE(s.w.h.rt.paused());
  s.w.h.rt.register_scene(1, [](Scene& sc) { sc.create("next"); });
  // The load is requested while the game is paused by the ad and must still go through on the next
  // frame. The overlay goes with the old scene, so the pause has to end too, or the new scene
  // would stand still with nothing to close.
  s.w.h.rt.load_scene(1);
  s.w.h.frames(1);
  EXPECT_EQ(s.w.h.scene().index(), 1);
  EXPECT_FALSE(s.w.h.rt.paused());
  EXPECT_FALSE(s.w.showing());
  EXPECT_EQ(s.w.h.scene().find("ad_overlay"), nullptr);
}

}  // namespace
}  // namespace dv::test
