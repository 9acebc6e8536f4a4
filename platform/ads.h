#pragma once
// The three ads networks: the video network (interstitial and rewarded placements) and two
// interstitial networks, international and Russian-market. Every notice arrives through the
// runtime's service results at the start of a later frame, never inside the call that asked,
// and is dropped once its listener's receiver is gone. Each call takes its own listener, so the
// placements and the interstitial objects never report to each other.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/service_queue.h"

namespace dv {

// How a show of the video network ended.
enum class ShowCompletion { completed, skipped, undetermined };

class VideoAdsNetwork {
 public:
  struct InitListener {
    Receiver receiver;
    std::function<void()> complete;
    std::function<void(std::string error, std::string message)> failed;
  };
  struct LoadListener {
    Receiver receiver;
    std::function<void(std::string placement)> loaded;
    std::function<void(std::string placement, std::string error, std::string message)> failed;
  };
  struct ShowListener {
    Receiver receiver;
    std::function<void(std::string placement, std::string error, std::string message)> failed;
    std::function<void(std::string placement)> started;
    std::function<void(std::string placement)> clicked;
    std::function<void(std::string placement, ShowCompletion state)> complete;
  };
  virtual ~VideoAdsNetwork() = default;
  virtual void initialize(std::string game_id, bool test_mode, InitListener listener) = 0;
  virtual bool initialized() const = 0;
  virtual void load(std::string placement, LoadListener listener) = 0;
  // Showing a placement that is not loaded ends in the listener's `failed`.
  virtual void show(std::string placement, ShowListener listener) = 0;
};

// A request for an ad: the keywords it carries.
struct AdRequest {
  std::vector<std::string> keywords;
};

// One loaded interstitial of the international network. Released, it stays on screen until
// closed if it is showing, and reports nothing more.
class InternationalInterstitial {
 public:
  struct Events {
    Receiver receiver;
    std::function<void(std::int64_t amount_micros, std::string currency_code)> paid;
    std::function<void()> impression_recorded;
    std::function<void()> clicked;
    std::function<void()> opened;                   // full-screen content opened
    std::function<void()> closed;                   // full-screen content closed
    std::function<void(std::string error)> failed;  // full-screen content failed
  };
  virtual ~InternationalInterstitial() = default;
  virtual void set_events(Events events) = 0;
  virtual bool can_show() const = 0;
  virtual void show() = 0;
  virtual void release() = 0;
  virtual std::string response_info() const = 0;
};

class InternationalNetwork {
 public:
  // The loaded interstitial, or none and the load error's text.
  using LoadDone =
      std::function<void(std::shared_ptr<InternationalInterstitial> ad, std::string error)>;
  virtual ~InternationalNetwork() = default;
  virtual void initialize(Receiver receiver, std::function<void()> complete) = 0;
  // Answers once.
  virtual void load(std::string ad_unit_id, AdRequest request, Receiver receiver,
                    LoadDone done) = 0;
};

// One interstitial object of the Russian-market network, made for an ad unit id.
class RussianInterstitial {
 public:
  struct Events {
    Receiver receiver;
    std::function<void()> loaded;
    std::function<void(std::string message)> failed_to_load;
    std::function<void()> returned_to_application;
    std::function<void()> left_application;
    std::function<void()> clicked;
    std::function<void()> shown;
    std::function<void()> dismissed;
    std::function<void(std::string raw_data)> impression;
    std::function<void(std::string message)> failed_to_show;
  };
  virtual ~RussianInterstitial() = default;
  virtual void set_events(Events events) = 0;
  virtual void load(AdRequest request) = 0;
  virtual bool is_loaded() const = 0;
  virtual void show() = 0;
  virtual void release() = 0;
};

class RussianMarketNetwork {
 public:
  virtual ~RussianMarketNetwork() = default;
  virtual void set_user_consent(bool consent) = 0;
  virtual void set_age_restricted_user(bool restricted) = 0;
  virtual std::shared_ptr<RussianInterstitial> create_interstitial(std::string ad_unit_id) = 0;
};

class AdsNetworks {
 public:
  virtual ~AdsNetworks() = default;
  virtual VideoAdsNetwork& video() = 0;
  virtual InternationalNetwork& international() = 0;
  virtual RussianMarketNetwork& russian_market() = 0;
};

// An interstitial held in a field prints as whether there is one.
template <class T>
struct FieldValue<std::shared_ptr<T>,
                  std::enable_if_t<std::is_same_v<T, InternationalInterstitial> ||
                                   std::is_same_v<T, RussianInterstitial>>> {
  static constexpr bool has_refs = false;
  static std::string json(const std::shared_ptr<T>& p) { return p ? "\"interstitial\"" : "null"; }
};

}  // namespace dv
