#pragma once
// The web in the browser, on its fetch: requests run in the page and their answers are handed
// back at the service-results step of a later frame, as with the native client. Every request has
// a total time-out and a capped body; none outlives the scene that made it, nor the last holder of
// its request. The browser follows redirects and checks certificates itself.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/web.h"

namespace dv {

struct FetchWebSettings {
  float connect_timeout = 5;           // unused: the browser has only the total time-out
  std::size_t max_body = 1024 * 1024;  // a longer body fails the request
  long max_redirects = 3;              // unused: the browser's own limit holds
  std::string ca_file;                 // unused: the browser's certificates
};

class FetchWeb : public Web, public System {
 public:
  FetchWeb(Runtime& runtime, FetchWebSettings settings = {});
  ~FetchWeb() override;
  FetchWeb(const FetchWeb&) = delete;
  FetchWeb& operator=(const FetchWeb&) = delete;

  std::shared_ptr<WebRequest> get(std::string url, float timeout_seconds = 10) override;
  void scene_unloading(Scene&) override;

  struct Job;
  // The page's answer to one job (or its failure); called by the fetch's handlers.
  void finish(Job* job, bool answered);

 private:
  void drop_stale();
  ServiceQueue& results_;
  FetchWebSettings settings_;
  std::vector<std::unique_ptr<Job>> running_;
  std::shared_ptr<std::uint64_t> generation_ = std::make_shared<std::uint64_t>(0);
  SystemRegistration registration_;
};

}  // namespace dv
