/*
 * Backends that work with no device, sound, network or ad provider behind them. They note calls in
 * lists that can be read afterwards, and answer from preset values or with a fixed failure.
 * Callbacks are posted to the service queue, never run inside the call itself. Preferences live in
 * a map and are read back at once.
 */
#include "engine/core/null_backends.h"

namespace dv {

bool MemoryStore::has_key(std::string_view key) const { return entries_.count(key) > 0; }

PrefType MemoryStore::type_of(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? PrefType::none : it->second.type;
}

std::int32_t MemoryStore::get_int(std::string_view key) const {
  auto it = entries_.find(key);
  // A value is given only under the type it was stored as: text read with get_int() yields 0, the
  // same as a missing key. type_of() tells the two apart.
  return it != entries_.end() && it->second.type == PrefType::int32 ? it->second.i : 0;
}

float MemoryStore::get_float(std::string_view key) const {
  auto it = entries_.find(key);
  return it != entries_.end() && it->second.type == PrefType::float32 ? it->second.f : 0.0f;
}

std::string MemoryStore::get_string(std::string_view key) const {
  auto it = entries_.find(key);
  return it != entries_.end() && it->second.type == PrefType::text ? it->second.s : std::string();
}

void MemoryStore::set_int(std::string_view key, std::int32_t v) {
  // Replaces the entry whole, type included, so a float kept under this key is gone.
  entries_[std::string(key)] = {PrefType::int32, v, 0, {}};
}

void MemoryStore::set_float(std::string_view key, float v) {
  entries_[std::string(key)] = {PrefType::float32, 0, v, {}};
}

void MemoryStore::set_string(std::string_view key, std::string_view v) {
  entries_[std::string(key)] = {PrefType::text, 0, 0, std::string(v)};
}

bool NullDevice::open_url(std::string_view url) {
  if (!is_openable_url(url)) {
    record(refused, std::string(url));
    return false;
  }
  record(opened, std::string(url));
  return true;
}

void NullAudio::play(AudioSource& source, const AudioClip* one_shot) {
  const AudioClip* clip = one_shot ? one_shot : source.clip.get();
  record(played, Played{clip ? clip->name : std::string(), source.object().name(),
                        source.runtime().time()});
  // A one-shot is logged above but leaves the source's playing state alone.
  if (!one_shot) {
    // Sources that went away without stop() leave entries behind, so they are swept out before a
    // new one is added.
    std::erase_if(playing_, [](const auto& p) { return p.second.gone(); });
    playing_[&source] = Ref<AudioSource>(source);
  }
}

void NullAudio::stop(AudioSource& source) { playing_.erase(&source); }

bool NullAudio::is_playing(const AudioSource& source) const {
  auto it = playing_.find(&source);
  // The key is only an address. Checking the reference too keeps a new source at a dead one's
  // address from counting as playing.
  return it != playing_.end() && it->second.get() == &source;
}

std::vector<std::string> NullAudio::clip_names() const {
  std::vector<std::string> out;
  for (auto& p : played) out.push_back(p.clip);
  return out;
}

std::shared_ptr<WebRequest> NullWeb::get(std::string url, float) {
  record(requested, url);
  auto r = std::make_shared<WebRequest>();
  r->url = url;
  // The whole answer is fixed now, in a copy, so later changes to answers don't reach it; the
  // returned request stays as it is until the posted step overwrites it.
  WebRequest answer = *r;
  answer.done = true;
  auto it = answers.find(url);
  if (it == answers.end()) {
    answer.network_error = true;
    answer.error = "no answer";
  } else {
    answer.network_error = it->second.network_error;
    answer.status = it->second.status;
    answer.text = it->second.body;
  }
  // Nobody waits for a request its holders let go of.
  results_.post({}, [weak = std::weak_ptr<WebRequest>(r), answer = std::move(answer)] {
    if (auto req = weak.lock()) *req = answer;
  });
  return r;
}

void NullVideoAds::initialize(std::string game_id, bool test_mode, InitListener l) {
  init_ = true;
  record(calls, "initialize " + game_id + (test_mode ? " test" : ""));
  if (l.complete) results_.post(l.receiver, std::move(l.complete));
}

void NullVideoAds::load(std::string placement, LoadListener l) {
  record(calls, "load " + placement);
  // Loads end in failure; with no failed handler nothing is posted.
  if (l.failed)
    results_.post(l.receiver,
                  [f = std::move(l.failed), placement] { f(placement, "NO_FILL", "no fill"); });
}

void NullVideoAds::show(std::string placement, ShowListener l) {
  record(calls, "show " + placement);
  if (l.failed)
    results_.post(l.receiver, [f = std::move(l.failed), placement] {
      f(placement, "NOT_READY", "not loaded");
    });
}

void NullInternational::initialize(Receiver receiver, std::function<void()> complete) {
  record(calls, "initialize");
  if (complete) results_.post(std::move(receiver), std::move(complete));
}

void NullInternational::load(std::string ad_unit_id, AdRequest, Receiver receiver, LoadDone done) {
  record(calls, "load " + ad_unit_id);
  if (done)
    results_.post(std::move(receiver), [done = std::move(done)] { done(nullptr, "no fill"); });
}

namespace {

// Never loads: every load fails and every show fails.
class NullRussianInterstitial : public RussianInterstitial {
 public:
  // Both references must outlive the interstitial. calls is the market's own list, so creating,
  // loading, showing and releasing appear there in one sequence.
  NullRussianInterstitial(ServiceQueue& results, std::vector<std::string>& calls)
      : results_(results), calls_(calls) {}
  void set_events(Events e) override { events_ = std::move(e); }
  void load(AdRequest) override {
    record(calls_, "load");
    // The flag is read when load() is called, so release() silences later calls but doesn't
    // withdraw an answer already posted. The handler is copied, not moved, as another load may
    // need it.
    if (events_.failed_to_load && !released_)
      results_.post(events_.receiver, [f = events_.failed_to_load] { f("no fill"); });
  }
  bool is_loaded() const override { return false; }
  void show() override {
    record(calls_, "show");
    if (events_.failed_to_show && !released_)
      results_.post(events_.receiver, [f = events_.failed_to_show] { f("not loaded"); });
  }
  void release() override {
    record(calls_, "release");
    released_ = true;
  }

 private:
  ServiceQueue& results_;
  std::vector<std::string>& calls_;
  Events events_;
  bool released_ = false;
};

}  // namespace

std::shared_ptr<RussianInterstitial> NullRussianMarket::create_interstitial(
    std::string ad_unit_id) {
  record(calls, "create " + ad_unit_id);
  return std::make_shared<NullRussianInterstitial>(results_, calls);
}

void NullReview::request_review_flow(Receiver asker,
                                     std::function<void(ReviewErrorCode, ReviewInfo)> done) {
  ++requests;
  // Read now, so changing request_answer later leaves this reply alone. Tokens follow the request
  // count; a failing request carries an empty one.
  const ReviewErrorCode code = request_answer;
  const ReviewInfo info = code == ReviewErrorCode::none
                              ? ReviewInfo{static_cast<std::uint64_t>(requests)}
                              : ReviewInfo{};
  if (done)
    results_.post(std::move(asker), [done = std::move(done), code, info] { done(code, info); });
}

void NullReview::launch_review_flow(Receiver asker, ReviewInfo info,
                                    std::function<void(ReviewErrorCode)> done) {
  ++launches;
  record(launched, info);
  // Tokens aren't matched with those handed out, so one can be launched repeatedly; an empty one
  // gives invalid_request whatever launch_answer says.
  const ReviewErrorCode code = info ? launch_answer : ReviewErrorCode::invalid_request;
  if (done) results_.post(std::move(asker), [done = std::move(done), code] { done(code); });
}

}  // namespace dv
