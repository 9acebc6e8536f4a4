/*
 * Runs HTTP GETs on one worker thread through a libcurl multi handle. get() queues a job and
 * returns its request at once; the worker gives the job an easy handle, drives the transfer and
 * posts a finished answer to the results queue, whose callback fills in the request. Between
 * transfers it drops jobs whose request has no holder left or whose scene generation is old. The
 * mutex guards just the incoming list, while the stop flag, generation and in-flight count are
 * atomics.
 */
#include "engine/web/curl_web.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/utf8.h"

namespace dv {

// One request on its way through the worker. libcurl keeps raw pointers to the job and its error
// buffer, so it lives behind a unique_ptr and keeps its address when the vectors move their
// elements.
struct CurlWeb::Job {
  std::weak_ptr<WebRequest> holder;
  std::uint64_t generation = 0;
  std::string url;
  long timeout_ms = 0;
  CURL* easy = nullptr;
  std::string body;
  std::size_t max_body = 0;
  bool too_long = false;
  char error[CURL_ERROR_SIZE] = {};
  ~Job() {
    if (easy) curl_easy_cleanup(easy);
  }
};

namespace {

std::once_flag g_curl_init;

// Returning less than was offered makes libcurl fail the transfer. With a cap of 1048576, a body
// of 1048000 and a chunk of 1000, the sum 1049000 is over, so the chunk is refused before it is
// stored.
std::size_t write_body(char* data, std::size_t size, std::size_t n, void* user) {
  auto* job = static_cast<CurlWeb::Job*>(user);
  const std::size_t bytes = size * n;
  if (job->body.size() + bytes > job->max_body) {
    job->too_long = true;
    return 0;  // ends the transfer with a write error
  }
  job->body.append(data, bytes);
  return bytes;
}

// The negated test also catches NaN. The floor is 1 because libcurl takes 0 as no time-out or its
// default; 2.5 gives 2500, and anything above an hour gives 3600000.
long to_ms(float seconds) {
  if (!(seconds > 0)) return 1;
  return static_cast<long>(std::min(3600.0f, seconds) * 1000.0f + 0.5f);
}

}  // namespace

CurlWeb::CurlWeb(Runtime& runtime, CurlWebSettings settings)
    : results_(runtime.results()), settings_(std::move(settings)) {
  std::call_once(g_curl_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
  registration_ = runtime.add_system(*this, SystemPhase::services);
  // Started last, because run() reads multi_ right away.
  worker_ = std::thread([this] { run(); });
}

CurlWeb::~CurlWeb() {
  registration_.reset();
  // The flag is set before the wake-up, so the worker sees it when its poll returns. The multi
  // handle can be freed only after the join, as the worker uses it until then.
  stop_ = true;
  wake();
  worker_.join();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlWeb::wake() { curl_multi_wakeup(static_cast<CURLM*>(multi_)); }

std::shared_ptr<WebRequest> CurlWeb::get(std::string url, float timeout_seconds) {
  auto request = std::make_shared<WebRequest>();
  request->url = url;
  auto job = std::make_unique<Job>();
  job->holder = request;
  job->generation = generation_->load();
  job->url = std::move(url);
  job->timeout_ms = to_ms(timeout_seconds);
  job->max_body = settings_.max_body;
  // Counted before the job is queued: the worker could otherwise finish it first and take the
  // unsigned count below zero.
  ++in_flight_;
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(job));
  }
  wake();
  return request;
}

void CurlWeb::scene_unloading(Scene&) {
  // The worker compares generations on its next pass, and the posted callbacks compare them again,
  // so no list has to be touched from this thread.
  ++*generation_;
  wake();
}

void CurlWeb::run() {
  auto* multi = static_cast<CURLM*>(multi_);
  std::vector<std::unique_ptr<Job>> running;
  auto drop = [&](std::size_t i) {
    // The easy handle must leave the multi handle before erase() destroys the job, whose
    // destructor cleans it up.
    curl_multi_remove_handle(multi, running[i]->easy);
    running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    --in_flight_;
  };
  while (!stop_) {
    {
      std::lock_guard lock(mutex_);
      for (auto& job : incoming_) {
        CURL* e = curl_easy_init();
        job->easy = e;
        curl_easy_setopt(e, CURLOPT_URL, job->url.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        // Keeps libcurl from using signals for time-outs, which is not safe with several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, job->timeout_ms);
        // With the default 5 seconds to connect, a 10 second request gets 5000 here and a 2 second
        // one gets 2000.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                         std::min(job->timeout_ms, to_ms(settings_.connect_timeout)));
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, settings_.max_redirects);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!settings_.ca_file.empty())
          curl_easy_setopt(e, CURLOPT_CAINFO, settings_.ca_file.c_str());
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // the cap holds for the decoded body
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Drivolta");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, write_body);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->error);
        curl_easy_setopt(e, CURLOPT_PRIVATE, job.get());
        curl_multi_add_handle(multi, e);
        running.push_back(std::move(job));
      }
      incoming_.clear();
    }
    // Nobody waits any more for what its holders let go of, or for a scene that is gone.
    const std::uint64_t generation = generation_->load();
    // Goes backwards, since drop() shifts the later elements down.
    for (std::size_t i = running.size(); i-- > 0;)
      if (running[i]->holder.expired() || running[i]->generation != generation) drop(i);

    int still = 0;
    curl_multi_perform(multi, &still);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = std::find_if(running.begin(), running.end(),
                             [&](auto& j) { return j->easy == msg->easy_handle; });
      if (it == running.end()) continue;
      Job& job = **it;
      WebRequest answer;
      answer.url = job.url;
      answer.done = true;
      // This means the transfer completed, whatever the HTTP status: a 404 lands here with its
      // status and body.
      if (msg->data.result == CURLE_OK) {
        curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &answer.status);
        answer.text = valid_utf8(job.body);
      } else {
        answer.network_error = true;
        // libcurl would report only a write error for a refused chunk, so the size limit is named
        // instead.
        answer.error = job.too_long
                           ? "the body is longer than " + std::to_string(job.max_body) + " bytes"
                           : std::string(curl_easy_strerror(msg->data.result));
        if (!job.too_long && job.error[0]) answer.error += std::string(": ") + job.error;
      }
      // Captures no pointer to this object: the shared generation counter and the weak holder stay
      // valid if the callback runs after it is gone. The generation is checked again because the
      // scene may change between posting and running.
      results_.post({}, [holder = job.holder, gen = job.generation, current = generation_,
                         answer = std::move(answer)] {
        if (gen != current->load()) return;
        if (auto r = holder.lock()) *r = answer;
      });
      // Comes after the last use of job and msg, both of which end with the handle's removal.
      drop(static_cast<std::size_t>(it - running.begin()));
    }
    // wake() cuts this short for new jobs, scene changes and shutdown. A released request wakes
    // nobody, so with transfers running the wait is at most 50 ms, which bounds how late that is
    // noticed.
    curl_multi_poll(multi, nullptr, 0, running.empty() ? 1000 : 50, nullptr);
  }
  for (std::size_t i = running.size(); i-- > 0;) drop(i);
}

}  // namespace dv
