#include "engine/core/null_backends.h"

namespace dv {

bool MemoryStore::has_key(std::string_view key) const { return entries_.count(key) > 0; }

PrefType MemoryStore::type_of(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? PrefType::none : it->second.type;
}

std::int32_t MemoryStore::get_int(std::string_view key) const {
  auto it = entries_.find(key);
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
    refused.emplace_back(url);
    return false;
  }
  opened.emplace_back(url);
  return true;
}

void NullAudio::play(AudioSource& source, const AudioClip* one_shot) {
  const AudioClip* clip = one_shot ? one_shot : source.clip.get();
  played.push_back(
      {clip ? clip->name : std::string(), source.object().name(), source.runtime().time()});
  if (!one_shot) playing_[&source] = true;
}

void NullAudio::stop(AudioSource& source) { playing_.erase(&source); }

bool NullAudio::is_playing(const AudioSource& source) const { return playing_.count(&source) > 0; }

std::vector<std::string> NullAudio::clip_names() const {
  std::vector<std::string> out;
  for (auto& p : played) out.push_back(p.clip);
  return out;
}

std::shared_ptr<WebRequest> NullWeb::get(std::string url, float) {
  requested.push_back(url);
  auto r = std::make_shared<WebRequest>();
  r->url = url;
  WebRequest answer = *r;
  answer.done = true;
  auto it = answers.find(url);
  if (it == answers.end()) {
    answer.network_error = true;
    answer.error = "no answer";
  } else {
    answer.network_error = it->second.network_error || it->second.status >= 400;
    answer.status = it->second.status;
    answer.text = it->second.body;
  }
  // Nobody waits for a request its holders let go of.
  results_.post({}, [weak = std::weak_ptr<WebRequest>(r), answer = std::move(answer)] {
    if (auto req = weak.lock()) *req = answer;
  });
  return r;
}

void NullVideoAds::initialize(std::string game_id, bool test_mode, Listener l) {
  listener = std::move(l);
  init_ = true;
  calls.push_back("initialize " + game_id + (test_mode ? " test" : ""));
  if (listener.initialized)
    results_.post(listener.receiver, [f = listener.initialized] { f(true, ""); });
}

void NullVideoAds::load(std::string placement) {
  calls.push_back("load " + placement);
  if (listener.load_failed)
    results_.post(listener.receiver,
                  [f = listener.load_failed, placement] { f(placement, "no fill"); });
}

void NullVideoAds::show(std::string placement) {
  calls.push_back("show " + placement);
  if (listener.show_failed)
    results_.post(listener.receiver,
                  [f = listener.show_failed, placement] { f(placement, "not loaded"); });
}

void NullInterstitial::load(std::string unit) {
  calls.push_back("load " + unit);
  if (listener.failed_to_load)
    results_.post(listener.receiver, [f = listener.failed_to_load] { f("no fill"); });
}

void NullReview::request_review_flow(Receiver asker,
                                     std::function<void(ReviewErrorCode, ReviewInfo)> done) {
  ++requests;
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
  launched.push_back(info);
  const ReviewErrorCode code = info ? launch_answer : ReviewErrorCode::invalid_request;
  if (done) results_.post(std::move(asker), [done = std::move(done), code] { done(code); });
}

}  // namespace dv
