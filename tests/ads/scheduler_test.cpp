// The ad scheduler: which draws lead to which attempt. With nothing selected and nothing loaded,
// the country's network falls back to the video network, so an attempt through ShowADS spaces
// the next by 34 s and one through ShowVideoADS by 17 s.
#include "tests/ads/ads_world.h"

namespace dv::test {
namespace {

// Seconds of spacing left by an attempt. The two values differ, so the timer alone tells which
// method a draw led to; zero means that no attempt was made.
constexpr float kCountry = 34, kVideo = 17, kNothing = 0;

enum class Occasion { car, easy, hard };

// The car occasion goes through the component, so the world must be built first. The other two are
// static flags and can be set before any scene exists.
void raise(AdsWorld& w, Occasion o) {
  switch (o) {
    case Occasion::car:
      w.b<rotator_reclam>().Reclam_Get_in_car();
      break;
    case Occasion::easy:
      rotator_reclam_shared::reclam_on_easy = true;
      break;
    case Occasion::hard:
      rotator_reclam_shared::reclam_on_hard = true;
      break;
  }
}

// A world past its first frame whose spacing timer has just run out.
void ready(AdsWorld& w) {
  w.sim->script(AdsNetworkId::video, AdsCall::load, false);  // shows fail: no overlay
  w.build();
  // The first frame drops occasions raised earlier, so it has to pass before a test raises its
  // own.
  w.h.frames(1);
  // With spacing left, an attempt would be refused and the draw could not be judged by its effect.
  w.c().global_timer = 0;
}

TEST(Scheduler, EachDrawLeadsToItsAttempt) {
  struct Case {
    Occasion occasion;
    int draw;
    float spacing;
  } cases[] = {
      {Occasion::car, 1, kNothing},   {Occasion::car, 2, kCountry},
      {Occasion::car, 3, kNothing},   {Occasion::easy, 0, kCountry},
      {Occasion::easy, 29, kCountry}, {Occasion::easy, 30, kNothing},
      {Occasion::easy, 70, kNothing}, {Occasion::easy, 71, kVideo},
      {Occasion::easy, 99, kVideo},   {Occasion::hard, 0, kVideo},
      {Occasion::hard, 40, kVideo},   {Occasion::hard, 41, kCountry},
      {Occasion::hard, 99, kCountry},
  };
  // A fresh world for each case keeps the timer and any unused scripted draw from reaching the
  // next one.
  for (const auto& k : cases) {
    AdsWorld w;
    ready(w);
    raise(w, k.occasion);
    w.h.random().script_int(k.draw);
    w.h.frames(1);
    SCOPED_TRACE(testing::Message()
                 << "occasion " << static_cast<int>(k.occasion) << ", draw " << k.draw);
    // The timer is set and then counted down within the same frame, so a country attempt leaves 34
    // s less one frame. Without an attempt it stays at zero and does not go negative.
    EXPECT_NEAR(w.c().global_timer, k.spacing > 0 ? k.spacing - AdsWorld::kFrame : 0, 1e-4);
    const auto& r = w.b<rotator_reclam>();
    // Car and easy occasions store their draw in the same field; only the hard one has its own.
    EXPECT_EQ(k.occasion == Occasion::hard ? r.random_hard_reclam : r.random_easy_reclam, k.draw);
    // An occasion is used up by its draw even when the draw leads to no attempt, as with easy and
    // 30.
    EXPECT_FALSE(r.reclam_on_car || rotator_reclam_shared::reclam_on_easy ||
                 rotator_reclam_shared::reclam_on_hard);
    if (k.occasion == Occasion::car) {
      EXPECT_TRUE(w.logged("ADS Random get in car" + std::to_string(k.draw)));
      EXPECT_EQ(w.logged("ads_get_in_car"), k.draw == 2);
    }
  }
}

TEST(Scheduler, RaisesBeforeAFrameMakeOneDraw) {
  AdsWorld w;
  ready(w);
  for (int i = 0; i < 3; ++i) raise(w, Occasion::easy);
  w.h.random().script_int(50);
  // The 7 is a probe: scripted values come out in order, so reading it back afterwards proves that
  // the frame took only the 50.
  w.h.random().script_int(7);
  w.h.frames(1);
  EXPECT_EQ(w.b<rotator_reclam>().random_easy_reclam, 50);
  EXPECT_EQ(w.h.random().range_int(0, 100), 7) << "the second draw was not taken";
}

TEST(Scheduler, OccasionsFromBeforeTheCityAreDropped) {
  AdsWorld w;
  rotator_reclam_shared::reclam_on_easy = true;
  rotator_reclam_shared::reclam_on_hard = true;
  w.build();
  w.h.random().script_int(5);
  w.h.frames(1);
  EXPECT_FALSE(rotator_reclam_shared::reclam_on_easy || rotator_reclam_shared::reclam_on_hard);
  EXPECT_EQ(w.h.random().range_int(0, 100), 5) << "no draw at the first frame";
}

TEST(Scheduler, OnlyTheFirstAttemptOfAFramePassesTheSpacing) {
  AdsWorld w;
  ready(w);
  raise(w, Occasion::car);
  raise(w, Occasion::easy);
  raise(w, Occasion::hard);
  // The draws are taken in the order car, easy, hard. The car's 2 starts the 34 s spacing, which
  // then turns away the attempts for 10 and 50.
  for (int draw : {2, 10, 50}) w.h.random().script_int(draw);  // each would attempt ShowADS
  w.h.frames(1);
  EXPECT_EQ(w.calls("video show"), 1);
  EXPECT_NEAR(w.c().global_timer, kCountry - AdsWorld::kFrame, 1e-4);
}

TEST(Scheduler, AnOccasionWhileTheSpacingRunsIsGone) {
  AdsWorld w;
  ready(w);
  w.c().global_timer = 5;
  raise(w, Occasion::hard);
  // A hard draw of 0 would lead to a video attempt if the timer had run out, so only the spacing
  // can hold it back here.
  w.h.random().script_int(0);
  w.h.frames(1);
  EXPECT_EQ(w.calls("video show"), 0);
  // The spacing is opened again without a new occasion; a show now could only come from one that
  // had been remembered.
  w.c().global_timer = 0;
  w.h.frames(1);
  EXPECT_EQ(w.calls("video show"), 0) << "not kept for later";
}

}  // namespace
}  // namespace dv::test
