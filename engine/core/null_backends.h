#pragma once
// Stand-ins for every backend: they keep state and record what the game asked of them, so
// logic tests and the headless build need no window, sound card, disk or network. Those that
// answer (web, ads networks, review) answer through the runtime's service results, at the next
// frame's first step, as the real backends do.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/record.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/review.h"
#include "platform/store.h"
#include "platform/web.h"

namespace dv {

// The store in memory only.
class MemoryStore : public PreferenceStore {
 public:
  bool has_key(std::string_view key) const override;
  PrefType type_of(std::string_view key) const override;
  std::int32_t get_int(std::string_view key) const override;
  float get_float(std::string_view key) const override;
  std::string get_string(std::string_view key) const override;
  void set_int(std::string_view key, std::int32_t value) override;
  void set_float(std::string_view key, float value) override;
  void set_string(std::string_view key, std::string_view value) override;
  void delete_all() override { entries_.clear(); }
  int commits = 0;
  void commit() override { ++commits; }

 private:
  struct Entry {
    PrefType type;
    std::int32_t i = 0;
    float f = 0;
    std::string s;
  };
  std::map<std::string, Entry, std::less<>> entries_;
};

class NullDevice : public Device {
 public:
  std::string language = "English";
  std::string package = "com.drivolta.city";
  std::vector<std::string> opened;  // addresses opened (the most recent, engine/core/record.h)
  std::vector<std::string> refused;
  std::string system_language() const override { return language; }
  std::string package_id() const override { return package; }
  bool open_url(std::string_view url) override;
};

class NullAudio : public Audio {
 public:
  struct Played {
    std::string clip;
    std::string object;
    double time;
  };
  std::vector<Played> played;  // the most recent plays (engine/core/record.h)
  void play(AudioSource& source, const AudioClip* one_shot) override;
  void stop(AudioSource& source) override;
  bool is_playing(const AudioSource& source) const override;
  void set_master_volume(float v) override { volume_ = v; }
  float master_volume() const override { return volume_; }
  // Names of the clips played so far, in order.
  std::vector<std::string> clip_names() const;

 private:
  // Sources told to play and not stopped; a removed source is no longer playing, and a new one
  // made at its address is not either.
  std::map<const AudioSource*, Ref<AudioSource>> playing_;
  float volume_ = 1;
};

class NullPhysics : public Physics {
 public:
  bool raycast(Vec3, Vec3, float, RaycastHit*, std::uint32_t, bool) override { return false; }
  void ignore_layer_collision(int, int, bool) override {}
};

class NullRenderer : public Renderer {
 public:
  RenderSettings& settings() override { return settings_; }
  void set_quality(int level) override { quality_ = level; }
  int quality() const override { return quality_; }
  int screen_width() const override { return width; }
  int screen_height() const override { return height; }
  bool screenshot(const std::string&) override { return false; }
  int width = 1280, height = 720;

 private:
  RenderSettings settings_;
  int quality_ = 1;
};

// Answers requests from a table that tests fill; unknown addresses fail as network errors.
class NullWeb : public Web {
 public:
  explicit NullWeb(ServiceQueue& results) : results_(results) {}
  struct Answer {
    bool network_error = false;
    long status = 200;
    std::string body;
  };
  std::map<std::string, Answer> answers;
  std::vector<std::string> requested;  // the most recent (engine/core/record.h)
  std::shared_ptr<WebRequest> get(std::string url, float timeout_seconds) override;

 private:
  ServiceQueue& results_;
};

// A flat walkable world: every finite point is on the mesh. Its triangulation is what tests put in.
class NullNavigation : public Navigation {
 public:
  NavTriangulation mesh;
  bool sample_position(Vec3 p, float max_distance, Vec3* out) const override {
    // A point drawn from the bounds of no triangles is not finite: it is nowhere.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !(max_distance >= 0))
      return false;
    if (out) *out = p;
    return true;
  }
  NavTriangulation triangulation() const override { return mesh; }
  bool destination_reachable(NavAgent&, Vec3) override { return true; }
};

// Networks that initialize, fill nothing and show nothing; they record the most recent calls.
class NullVideoAds : public VideoAdsNetwork {
 public:
  explicit NullVideoAds(ServiceQueue& results) : results_(results) {}
  std::vector<std::string> calls;
  bool init_ = false;
  void initialize(std::string game_id, bool test_mode, InitListener l) override;
  bool initialized() const override { return init_; }
  void load(std::string placement, LoadListener l) override;
  void show(std::string placement, ShowListener l) override;

 private:
  ServiceQueue& results_;
};

class NullInternational : public InternationalNetwork {
 public:
  explicit NullInternational(ServiceQueue& results) : results_(results) {}
  std::vector<std::string> calls;
  void initialize(Receiver receiver, std::function<void()> complete) override;
  void load(std::string ad_unit_id, AdRequest request, Receiver receiver, LoadDone done) override;

 private:
  ServiceQueue& results_;
};

class NullRussianMarket : public RussianMarketNetwork {
 public:
  explicit NullRussianMarket(ServiceQueue& results) : results_(results) {}
  std::vector<std::string> calls;
  void set_user_consent(bool c) override { record(calls, c ? "consent" : "no consent"); }
  void set_age_restricted_user(bool r) override {
    record(calls, r ? "age restricted" : "not age restricted");
  }
  std::shared_ptr<RussianInterstitial> create_interstitial(std::string ad_unit_id) override;

 private:
  ServiceQueue& results_;
};

class NullAds : public AdsNetworks {
 public:
  explicit NullAds(ServiceQueue& results)
      : video_(results), international_(results), russian_(results) {}
  NullVideoAds video_;
  NullInternational international_;
  NullRussianMarket russian_;
  VideoAdsNetwork& video() override { return video_; }
  InternationalNetwork& international() override { return international_; }
  RussianMarketNetwork& russian_market() override { return russian_; }
};

// Answers every request with `request_answer` (by default: no review service) and every launch
// with `launch_answer`; a request that succeeds hands out a fresh token.
class NullReview : public ReviewService {
 public:
  explicit NullReview(ServiceQueue& results) : results_(results) {}
  int requests = 0, launches = 0;
  ReviewErrorCode request_answer = ReviewErrorCode::service_unavailable;
  ReviewErrorCode launch_answer = ReviewErrorCode::none;
  std::vector<ReviewInfo> launched;  // the tokens launches were given
  void request_review_flow(Receiver asker,
                           std::function<void(ReviewErrorCode, ReviewInfo)> done) override;
  void launch_review_flow(Receiver asker, ReviewInfo info,
                          std::function<void(ReviewErrorCode)> done) override;

 private:
  ServiceQueue& results_;
};

struct NullBackends {
  explicit NullBackends(ServiceQueue& results) : web(results), ads(results), review(results) {}
  MemoryStore store;
  Log log;
  Random random;
  NullDevice device;
  NullAudio audio;
  NullPhysics physics;
  NullRenderer renderer;
  Input input;
  NullWeb web;
  NullNavigation navigation;
  NullAds ads;
  NullReview review;
};

}  // namespace dv
