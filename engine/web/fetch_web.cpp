/*
 * Serves web GETs through Emscripten's fetch, with no thread of its own. get() starts a fetch and
 * returns its request; the success and error handlers both lead to finish(), which builds the
 * answer, posts it to the results queue and removes the job. Jobs that nobody waits for are closed
 * at the next get() or scene change. Each job is owned by the running list, and its fetch points
 * back to it, so a fetch has to be closed before its job is erased.
 */
#include "engine/web/fetch_web.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "engine/core/utf8.h"

namespace dv {

struct FetchWeb::Job {
  FetchWeb* owner = nullptr;
  std::weak_ptr<WebRequest> holder;
  std::uint64_t generation = 0;
  std::string url;
  emscripten_fetch_t* fetch = nullptr;
  bool dropped = false;  // closing a fetch in flight calls its error handler: that says nothing
};

namespace {

// The negated test sends NaN, zero and negative values to 1 ms, since 0 would mean no time-out.
// 0.25 gives 250, and more than an hour is cut to 3600000.
unsigned long to_ms(float seconds) {
  if (!(seconds > 0)) return 1;
  return static_cast<unsigned long>(std::min(3600.0f, seconds) * 1000.0f + 0.5f);
}

void on_success(emscripten_fetch_t* f) {
  auto* job = static_cast<FetchWeb::Job*>(f->userData);
  job->owner->finish(job, true);
}
void on_error(emscripten_fetch_t* f) {
  auto* job = static_cast<FetchWeb::Job*>(f->userData);
  if (job->dropped) return;
  // A status is an answer (404 too); none is a failure to reach the server or a time-out.
  job->owner->finish(job, f->status != 0);
}

}  // namespace

FetchWeb::FetchWeb(Runtime& runtime, FetchWebSettings settings)
    : results_(runtime.results()), settings_(std::move(settings)) {
  registration_ = runtime.add_system(*this, SystemPhase::services);
}

FetchWeb::~FetchWeb() {
  registration_.reset();
  for (auto& job : running_) {
    // Set before the close, because the close may call on_error() at once, and finish() would then
    // erase from the list this loop is walking.
    job->dropped = true;
    emscripten_fetch_close(job->fetch);
  }
}

std::shared_ptr<WebRequest> FetchWeb::get(std::string url, float timeout_seconds) {
  // No worker looks for abandoned requests here, so each new one clears them out first.
  drop_stale();
  auto request = std::make_shared<WebRequest>();
  request->url = url;
  auto job = std::make_unique<Job>();
  job->owner = this;
  job->holder = request;
  job->generation = *generation_;
  job->url = std::move(url);
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = to_ms(timeout_seconds);
  attr.onsuccess = on_success;
  attr.onerror = on_error;
  attr.userData = job.get();
  Job* raw = job.get();
  // The job is in the list before the fetch starts, as finish() ignores a job it cannot find
  // there. raw keeps the address usable after the move.
  running_.push_back(std::move(job));
  raw->fetch = emscripten_fetch(&attr, raw->url.c_str());
  // A fetch that could not start still gets a posted answer, so the caller sees its request done
  // with an error rather than waiting for ever.
  if (!raw->fetch) finish(raw, false);
  return request;
}

void FetchWeb::finish(Job* job, bool answered) {
  auto it = std::find_if(running_.begin(), running_.end(), [&](auto& j) { return j.get() == job; });
  if (it == running_.end()) return;
  WebRequest answer;
  answer.url = job->url;
  answer.done = true;
  emscripten_fetch_t* f = job->fetch;
  const auto bytes = f ? static_cast<std::size_t>(f->numBytes) : 0;
  // The size is checked once the whole body is in memory; an oversized one fails the request
  // without being copied.
  if (answered && bytes > settings_.max_body) {
    answer.network_error = true;
    answer.error = "the body is longer than " + std::to_string(settings_.max_body) + " bytes";
  } else if (answered) {
    answer.status = f->status;
    // Built from the byte count, as fetched data carries no terminating zero.
    answer.text = valid_utf8(std::string(f->data ? f->data : "", bytes));
  } else {
    answer.network_error = true;
    answer.error = f && f->statusText[0] ? f->statusText : "no answer (unreachable or timed out)";
  }
  // The callback holds the counter and the holder by value, so it does not depend on this object.
  // An answer posted just before a scene change is discarded by the generation test.
  results_.post({}, [holder = job->holder, gen = job->generation, current = generation_,
                     answer = std::move(answer)] {
    if (gen != *current) return;
    if (auto r = holder.lock()) *r = answer;
  });
  // The order matters: the answer has already copied the text and status out of the fetch, which
  // the close frees. The flag silences on_error() during the close, and the job is destroyed last
  // because that handler reads it.
  job->dropped = true;
  if (f) emscripten_fetch_close(f);
  running_.erase(it);
}

void FetchWeb::drop_stale() {
  // Nobody waits any more for what its holders let go of, or for a scene that is gone.
  for (std::size_t i = running_.size(); i-- > 0;) {
    Job& j = *running_[i];
    if (j.holder.expired() || j.generation != *generation_) {
      j.dropped = true;
      if (j.fetch) emscripten_fetch_close(j.fetch);
      running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void FetchWeb::scene_unloading(Scene&) {
  // Raised first, so that drop_stale() finds every running job out of date: jobs made at
  // generation 4 no longer match 5.
  ++*generation_;
  drop_stale();
}

}  // namespace dv
