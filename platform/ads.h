#pragma once
// The three ads networks: the video network (interstitial and rewarded placements) and two
// interstitial networks, international and Russian-market. Notices arrive at the start of a later
// frame, never inside the call that asked, and stop once the listener's receiver is gone.
#include <functional>
#include <string>

#include "platform/service_queue.h"

namespace dv {

class VideoAdsNetwork {
 public:
  struct Listener {
    Receiver receiver;  // who listens: usually the behaviour that set the listener
    std::function<void(bool ok, std::string error)> initialized;
    std::function<void(std::string placement)> loaded;
    std::function<void(std::string placement, std::string error)> load_failed;
    std::function<void(std::string placement, std::string error)> show_failed;
    std::function<void(std::string placement)> show_started;
    std::function<void(std::string placement)> show_clicked;
    // completed: the player watched to the end (a rewarded placement pays).
    std::function<void(std::string placement, bool completed)> show_complete;
  };
  virtual ~VideoAdsNetwork() = default;
  virtual void initialize(std::string game_id, bool test_mode, Listener listener) = 0;
  virtual bool initialized() const = 0;
  virtual void load(std::string placement) = 0;
  virtual void show(std::string placement) = 0;
};

class InterstitialNetwork {
 public:
  struct Listener {
    Receiver receiver;
    std::function<void()> loaded;
    std::function<void(std::string error)> failed_to_load;
    std::function<void()> opened;  // shown
    std::function<void()> closed;
    std::function<void()> clicked;
    std::function<void()> impression;
  };
  virtual ~InterstitialNetwork() = default;
  virtual void initialize(Listener listener) = 0;
  virtual void load(std::string ad_unit_id) = 0;
  virtual bool is_loaded() const = 0;
  virtual void show() = 0;
  virtual void release() = 0;
  // Russian-market network only; others ignore them.
  virtual void set_user_consent(bool) {}
  virtual void set_age_restricted_user(bool) {}
};

class AdsNetworks {
 public:
  virtual ~AdsNetworks() = default;
  virtual VideoAdsNetwork& video() = 0;
  virtual InterstitialNetwork& international() = 0;
  virtual InterstitialNetwork& russian_market() = 0;
};

}  // namespace dv
