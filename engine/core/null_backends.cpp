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
  played.push_back({clip ? clip->name : std::string(), source.object().name(),
                    source.runtime().time()});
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
  r->done = true;
  auto it = answers.find(url);
  if (it == answers.end()) {
    r->network_error = true;
    r->error = "no answer";
  } else {
    r->network_error = it->second.network_error || it->second.status >= 400;
    r->status = it->second.status;
    r->text = it->second.body;
  }
  return r;
}

void NullVideoAds::initialize(std::string game_id, bool test_mode, Listener l) {
  listener = std::move(l);
  init_ = true;
  calls.push_back("initialize " + game_id + (test_mode ? " test" : ""));
}

}  // namespace dv
