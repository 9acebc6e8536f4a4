/*
 * Answers the calls of three ad networks with simulated results. Initialisations and loads are
 * logged and queued with a delay; overlay_frame() counts the delays down and runs what is due,
 * where a load asks decide() for success or failure. A show is decided at once and opens the
 * overlay, which pauses the runtime until it is closed. Answers to the game go through the
 * runtime's result queue, never straight from the call. The networks share one Impl, and with it
 * one overlay, one random generator and one list of pending answers, so an ad of one network
 * blocks a show by another.
 */
#include "engine/ads/simulated_ads.h"

#include <algorithm>

#include "engine/ads/ad_overlay.h"
#include "engine/core/record.h"
#include "platform/random.h"

namespace dv {

// ---- Shared machinery -----------------------------------------------------------------------

struct SimulatedAds::Impl {
  // Reads the seed from the owner's settings, so settings_ has to be declared ahead of impl_ in
  // SimulatedAds. The same seed with the same order of decisions repeats the same draws.
  explicit Impl(SimulatedAds& o) : owner(o), rng(o.settings_.seed) {}
  SimulatedAds& owner;
  std::mt19937_64 rng;
  std::map<std::pair<AdsNetworkId, AdsCall>, std::deque<bool>> scripted;
  // Answers that come after a delay of clock time, in the order they were asked.
  struct Later {
    float left;
    std::function<void()> run;
  };
  std::vector<Later> later;
  // May hold an overlay that is already closed, until the next overlay_frame() frees it; busy()
  // tells the two apart.
  std::unique_ptr<AdOverlay> overlay;

  class Video;
  class International;
  class Russian;
  std::unique_ptr<Video> video;
  std::unique_ptr<International> international;
  std::unique_ptr<Russian> russian;

  ServiceQueue& results() { return owner.runtime_.results(); }
  void log_call(std::string line) { record(owner.calls_, std::move(line)); }

  // A scripted outcome if one waits, otherwise a draw against `chance`.
  bool decide(AdsNetworkId n, AdsCall c, float chance) {
    auto& q = scripted[{n, c}];
    // A scripted answer is taken without a draw, so it leaves the random sequence where it was.
    // After a single script(video, load, false) one load fails even at a fill rate of 1, and the
    // next goes back to the rate.
    if (!q.empty()) {
      bool v = q.front();
      q.pop_front();
      return v;
    }
    return draw_unit(rng) < chance;
  }
  void after(float seconds, std::function<void()> run) {
    // Even a zero delay waits for an overlay_frame(), so no answer comes from inside the call that
    // asked. With a delay of 1 and frames of 0.4 the answer runs in the third frame.
    later.push_back({std::max(0.0f, seconds), std::move(run)});
  }
  bool russian_texts() const {
    return owner.settings_.russian_texts && owner.settings_.russian_texts();
  }

  // Puts an ad on screen and stops the game's time until it is closed.
  bool open(OverlayKind kind, std::function<void(bool)> closed, std::function<void()> clicked) {
    // Returns false without calling either hook, so each show() tests busy() first and reports the
    // failure itself.
    if (overlay && !overlay->closed()) return false;
    Runtime& rt = owner.runtime_;
    AdOverlay::Hooks hooks;
    hooks.clicked = std::move(clicked);
    // Time resumes before the network's own handler runs, and here rather than in the handlers, so
    // it resumes even for an ad that was released meanwhile.
    hooks.closed = [&rt, closed = std::move(closed)](bool watched) {
      rt.set_paused(false);
      if (closed) closed(watched);
    };
    overlay = std::make_unique<AdOverlay>(rt.scene(), kind, owner.settings_.close_after,
                                          owner.settings_.video_length, russian_texts(),
                                          std::move(hooks));
    rt.set_paused(true);
    return true;
  }
  bool busy() const { return overlay && !overlay->closed(); }
};

namespace {

const char* kNoFill = "No fill: there is no ad to show right now.";

}  // namespace

// ---- The video network ----------------------------------------------------------------------

class SimulatedAds::Impl::Video : public VideoAdsNetwork {
 public:
  explicit Video(Impl& impl) : impl_(impl) {}
  void initialize(std::string game_id, bool test_mode, InitListener l) override {
    impl_.log_call("video initialize " + game_id + (test_mode ? " test" : ""));
    const auto& s = impl_.owner.settings_.video;
    impl_.after(s.load_delay, [this, l = std::move(l), chance = 1 - s.init_failure_rate] {
      if (impl_.decide(AdsNetworkId::video, AdsCall::initialize, chance)) {
        initialized_ = true;
        if (l.complete) impl_.results().post(l.receiver, l.complete);
      } else if (l.failed) {
        impl_.results().post(l.receiver, [f = l.failed] {
          f("INTERNAL_ERROR", "the ads service could not be reached");
        });
      }
    });
  }
  bool initialized() const override { return initialized_; }

  void load(std::string placement, LoadListener l) override {
    impl_.log_call("video load " + placement);
    const auto& s = impl_.owner.settings_.video;
    impl_.after(s.load_delay, [this, placement, l = std::move(l), fill = s.fill_rate] {
      // Checked when the load comes due, not when it is asked. A load asked right after
      // initialize() has the same delay and runs behind it, so it already finds initialized_ set
      // if that succeeded.
      if (!initialized_) {
        fail(l, placement, "NOT_INITIALIZED", "the ads service is not initialized");
      } else if (impl_.decide(AdsNetworkId::video, AdsCall::load, fill)) {
        loaded_[placement] = true;
        if (l.loaded) impl_.results().post(l.receiver, [f = l.loaded, placement] { f(placement); });
      } else {
        fail(l, placement, "NO_FILL", kNoFill);
      }
    });
  }

  void show(std::string placement, ShowListener l) override {
    impl_.log_call("video show " + placement);
    auto fail = [&](const char* error, const char* message) {
      if (l.failed)
        impl_.results().post(l.receiver, [f = l.failed, placement, error, message] {
          f(placement, error, message);
        });
    };
    if (!initialized_) return fail("NOT_INITIALIZED", "the ads service is not initialized");
    if (!loaded_[placement]) return fail("NOT_READY", "the placement is not loaded");
    if (impl_.busy()) return fail("ALREADY_SHOWING", "another ad is on screen");
    const auto& s = impl_.owner.settings_;
    // Decided last, so a show refused by an earlier check doesn't use up a scripted outcome. A
    // failure here leaves the placement loaded, and it can be shown again without another load.
    if (!impl_.decide(AdsNetworkId::video, AdsCall::show, 1 - s.video.show_failure_rate))
      return fail("INTERNAL_ERROR", "the video could not be played");
    loaded_[placement] = false;
    const bool rewarded = std::find(s.rewarded_placements.begin(), s.rewarded_placements.end(),
                                    placement) != s.rewarded_placements.end();
    auto& q = impl_.results();
    impl_.open(
        rewarded ? OverlayKind::rewarded : OverlayKind::video,
        [&q, l, placement](bool watched) {
          if (l.complete)
            q.post(l.receiver, [f = l.complete, placement, watched] {
              f(placement, watched ? ShowCompletion::completed : ShowCompletion::skipped);
            });
        },
        [&q, l, placement] {
          if (l.clicked) q.post(l.receiver, [f = l.clicked, placement] { f(placement); });
        });
    // Posted in the same call that opened the overlay, while the hooks wait for a click, so
    // started is queued ahead of clicked and complete.
    if (l.started) q.post(l.receiver, [f = l.started, placement] { f(placement); });
  }

 private:
  void fail(const LoadListener& l, const std::string& placement, const char* error,
            const char* message) {
    if (l.failed)
      impl_.results().post(
          l.receiver, [f = l.failed, placement, error, message] { f(placement, error, message); });
  }
  Impl& impl_;
  bool initialized_ = false;
  std::map<std::string, bool> loaded_;
};

// ---- The international network --------------------------------------------------------------

namespace {

// What an interstitial object and the deliveries about it share: released, nothing more is
// reported, whatever was already on its way.
struct AdState {
  bool released = false;
  bool loaded = false;
  bool shown = false;
};

// Tests the released flag twice: when posting, and again when the queue delivers, since release()
// may come in between. The arguments are copied into the delivery, and an empty callback posts
// nothing.
template <class F, class... A>
void post_unless_released(ServiceQueue& q, const Receiver& to, const std::shared_ptr<AdState>& s,
                          const F& f, A... args) {
  if (!f || s->released) return;
  q.post(to, [s, f, args...] {
    if (!s->released) f(args...);
  });
}

}  // namespace

class SimInternationalInterstitial : public InternationalInterstitial {
 public:
  SimInternationalInterstitial(SimulatedAds::Impl& impl, std::string info)
      : impl_(impl), info_(std::move(info)) {
    // Created by a successful load, so it starts out loaded. Nothing sets this again after a show,
    // which makes the object good for one showing.
    state_->loaded = true;
  }
  void set_events(Events e) override { events_ = std::move(e); }
  bool can_show() const override { return state_->loaded && !state_->released; }
  void release() override {
    impl_.log_call("international release");
    // Silences the events but leaves an overlay on screen where it is; the player still has to
    // close it.
    state_->released = true;
  }
  std::string response_info() const override { return info_; }
  void show() override {
    impl_.log_call("international show");
    if (state_->released) return;
    auto& q = impl_.results();
    auto fail = [&](const char* why) {
      post_unless_released(q, events_.receiver, state_, events_.failed, std::string(why));
    };
    if (!state_->loaded) return fail("The ad has already been shown or is not loaded.");
    if (impl_.busy()) return fail("Another ad is on screen.");
    const float chance = 1 - impl_.owner.settings().international.show_failure_rate;
    if (!impl_.decide(AdsNetworkId::international, AdsCall::show, chance))
      return fail("Internal error: the ad could not be shown.");
    // Cleared once the show has been decided, so a failed show can be tried again while an ad
    // already shown refuses.
    state_->loaded = false;
    // The hooks hold copies of the state and the events, so they work after this object is gone,
    // and a later set_events() doesn't change what this showing reports.
    auto s = state_;
    Events e = events_;
    impl_.open(
        OverlayKind::house_ads,
        [&q, s, e](bool) { post_unless_released(q, e.receiver, s, e.closed); },
        [&q, s, e] { post_unless_released(q, e.receiver, s, e.clicked); });
    post_unless_released(q, e.receiver, s, e.opened);
    post_unless_released(q, e.receiver, s, e.impression_recorded);
    const auto micros = static_cast<std::int64_t>(500 + draw_below(impl_.rng, 4501));
    post_unless_released(q, e.receiver, s, e.paid, micros, std::string("USD"));
  }

 private:
  SimulatedAds::Impl& impl_;
  std::string info_;
  Events events_;
  std::shared_ptr<AdState> state_ = std::make_shared<AdState>();
};

class SimulatedAds::Impl::International : public InternationalNetwork {
 public:
  explicit International(Impl& impl) : impl_(impl) {}
  void initialize(Receiver receiver, std::function<void()> complete) override {
    impl_.log_call("international initialize");
    // No outcome is decided here: this initialisation always completes, and one scripted for it
    // stays in its queue. load() doesn't ask whether it has happened.
    impl_.after(impl_.owner.settings_.international.load_delay,
                [this, receiver, complete = std::move(complete)] {
                  if (complete) impl_.results().post(receiver, complete);
                });
  }
  void load(std::string unit, AdRequest request, Receiver receiver, LoadDone done) override {
    impl_.log_call("international load " + unit);
    const auto& s = impl_.owner.settings_.international;
    impl_.after(s.load_delay, [this, unit, request = std::move(request), receiver,
                               done = std::move(done), fill = s.fill_rate] {
      if (!done) return;
      if (impl_.decide(AdsNetworkId::international, AdsCall::load, fill)) {
        std::string info = "simulated adapter, unit " + unit + ", keywords:";
        for (auto& k : request.keywords) info += " " + k;
        auto ad = std::make_shared<SimInternationalInterstitial>(impl_, std::move(info));
        impl_.results().post(receiver, [done, ad] { done(ad, ""); });
      } else {
        impl_.results().post(receiver, [done] { done(nullptr, kNoFill); });
      }
    });
  }

 private:
  Impl& impl_;
};

// ---- The Russian-market network -------------------------------------------------------------

class SimRussianInterstitial : public RussianInterstitial,
                               public std::enable_shared_from_this<SimRussianInterstitial> {
 public:
  SimRussianInterstitial(SimulatedAds::Impl& impl, std::string unit)
      : impl_(impl), unit_(std::move(unit)) {}
  void set_events(Events e) override { events_ = std::move(e); }
  bool is_loaded() const override { return state_->loaded && !state_->released; }
  void release() override {
    impl_.log_call("russian_market release");
    state_->released = true;
  }
  void load(AdRequest) override {
    impl_.log_call("russian_market load " + unit_);
    const auto& s = impl_.owner.settings().russian_market;
    auto st = state_;
    // Copied when the load is asked, so events set after load() miss its answer; set_events() has
    // to come first.
    Events e = events_;
    // Holding `self` keeps the object alive until the answer, as the handler reads impl_ through
    // `this`. It needs an object owned by a shared_ptr, which create_interstitial() provides.
    impl_.after(s.load_delay, [this, self = shared_from_this(), st, e, fill = s.fill_rate] {
      if (st->released) return;
      auto& q = impl_.results();
      if (impl_.decide(AdsNetworkId::russian_market, AdsCall::load, fill)) {
        st->loaded = true;
        post_unless_released(q, e.receiver, st, e.loaded);
      } else {
        post_unless_released(q, e.receiver, st, e.failed_to_load,
                             std::string("Ad request completed, but no ads are available."));
      }
    });
  }
  void show() override {
    impl_.log_call("russian_market show");
    if (state_->released) return;
    auto& q = impl_.results();
    auto fail = [&](const char* why) {
      post_unless_released(q, events_.receiver, state_, events_.failed_to_show, std::string(why));
    };
    if (!state_->loaded) return fail("The ad is not loaded.");
    if (impl_.busy()) return fail("Another ad is on screen.");
    const float chance = 1 - impl_.owner.settings().russian_market.show_failure_rate;
    if (!impl_.decide(AdsNetworkId::russian_market, AdsCall::show, chance))
      return fail("The ad could not be shown.");
    // Unlike the international ad, this one can be loaded again: another successful load() sets
    // the flag back.
    state_->loaded = false;
    auto s = state_;
    Events e = events_;
    impl_.open(
        OverlayKind::house_ads,
        [&q, s, e](bool) { post_unless_released(q, e.receiver, s, e.dismissed); },
        [&q, s, e] {
          post_unless_released(q, e.receiver, s, e.clicked);
          post_unless_released(q, e.receiver, s, e.left_application);
          post_unless_released(q, e.receiver, s, e.returned_to_application);
        });
    post_unless_released(q, e.receiver, s, e.shown);
    post_unless_released(q, e.receiver, s, e.impression,
                         "{\"ad_unit_id\":\"" + unit_ + "\",\"network\":\"simulated\"}");
  }

 private:
  SimulatedAds::Impl& impl_;
  std::string unit_;
  Events events_;
  std::shared_ptr<AdState> state_ = std::make_shared<AdState>();
};

class SimulatedAds::Impl::Russian : public RussianMarketNetwork {
 public:
  explicit Russian(Impl& impl) : impl_(impl) {}
  void set_user_consent(bool c) override {
    impl_.log_call(std::string("russian_market consent ") + (c ? "yes" : "no"));
  }
  void set_age_restricted_user(bool r) override {
    impl_.log_call(std::string("russian_market age_restricted ") + (r ? "yes" : "no"));
  }
  std::shared_ptr<RussianInterstitial> create_interstitial(std::string unit) override {
    impl_.log_call("russian_market create " + unit);
    return std::make_shared<SimRussianInterstitial>(impl_, std::move(unit));
  }

 private:
  Impl& impl_;
};

// ---- SimulatedAds ---------------------------------------------------------------------------

SimulatedAds::SimulatedAds(Runtime& runtime, SimulatedAdsSettings settings)
    : runtime_(runtime), settings_(std::move(settings)), impl_(std::make_unique<Impl>(*this)) {
  // The networks keep a reference to the Impl, so they come after it, and registering last means
  // the first frame call finds everything built.
  impl_->video = std::make_unique<Impl::Video>(*impl_);
  impl_->international = std::make_unique<Impl::International>(*impl_);
  impl_->russian = std::make_unique<Impl::Russian>(*impl_);
  registration_ = runtime.add_system(*this, SystemPhase::services);
}

SimulatedAds::~SimulatedAds() {
  // Dropped first, before the objects that the frame and scene callbacks use are taken down. The
  // overlay is then told to forget, so nothing is reported about it.
  registration_.reset();
  if (impl_->overlay) impl_->overlay->forget();
}

VideoAdsNetwork& SimulatedAds::video() { return *impl_->video; }
InternationalNetwork& SimulatedAds::international() { return *impl_->international; }
RussianMarketNetwork& SimulatedAds::russian_market() { return *impl_->russian; }

void SimulatedAds::script(AdsNetworkId network, AdsCall call, bool succeed) {
  impl_->scripted[{network, call}].push_back(succeed);
}

bool SimulatedAds::showing() const { return impl_->busy(); }

void SimulatedAds::overlay_frame(float step) {
  if (impl_->overlay) {
    impl_->overlay->step(step);
    // Freed here and not in close(), which runs as a member of the very overlay it would delete.
    if (impl_->overlay->closed()) impl_->overlay.reset();
  }
  // What comes due runs in the order it was asked; what it asks waits for the next frame.
  auto due = std::move(impl_->later);
  impl_->later.clear();
  // Collected first and run after the loop, so callbacks that call after() append to a finished
  // list, behind the answers still waiting, and can't disturb the walk.
  std::vector<std::function<void()>> run;
  for (auto& l : due) {
    l.left -= step;
    if (l.left <= 0)
      run.push_back(std::move(l.run));
    else
      impl_->later.push_back(std::move(l));
  }
  for (auto& r : run) r();
}

void SimulatedAds::scene_unloading(Scene&) {
  // The overlay's widgets go with the scene; the game's time goes on.
  if (impl_->overlay) {
    // forget() skips the closed hook, which would have resumed time, so set_paused(false) has to
    // follow here. Pending answers in `later` are kept when the scene goes.
    impl_->overlay->forget();
    impl_->overlay.reset();
    runtime_.set_paused(false);
  }
}

}  // namespace dv
