#pragma once
// Simulated ads networks that a player sees: loads answer after a delay and fill at a rate, and a
// shown ad covers the screen as an overlay of UI widgets (house ads about the game, or a video
// card with a progress bar) while the game's time stands still. Tests and scripts can make any
// call of any network succeed or fail.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/frame.h"

namespace dv {

struct SimulatedNetworkSettings {
  float fill_rate = 1;          // chance that a load fills
  float load_delay = 1;         // seconds from a load or an initialisation to its answer
  float show_failure_rate = 0;  // chance that showing a loaded ad fails
  float init_failure_rate = 0;  // chance that an initialisation fails (video network)
};

struct SimulatedAdsSettings {
  SimulatedNetworkSettings video, international, russian_market;
  // Placements of the video network that play as rewarded videos; the others are interstitials.
  std::vector<std::string> rewarded_placements;
  float close_after = 3;    // seconds before an interstitial can be closed
  float video_length = 10;  // seconds a video plays
  std::uint64_t seed = 1;
  // Whether the overlay speaks Russian; English when unset.
  std::function<bool()> russian_texts;
};

enum class AdsNetworkId { video, international, russian_market };
enum class AdsCall { initialize, load, show };

class AdOverlay;

class SimulatedAds : public AdsNetworks, public System {
 public:
  SimulatedAds(Runtime& runtime, SimulatedAdsSettings settings);
  ~SimulatedAds() override;
  SimulatedAds(const SimulatedAds&) = delete;
  SimulatedAds& operator=(const SimulatedAds&) = delete;

  VideoAdsNetwork& video() override;
  InternationalNetwork& international() override;
  RussianMarketNetwork& russian_market() override;

  // The next `call` of `network` succeeds or fails, whatever the rates say (queued in order).
  void script(AdsNetworkId network, AdsCall call, bool succeed);
  const SimulatedAdsSettings& settings() const { return settings_; }
  // The ad on screen, if any.
  bool showing() const;
  // The calls the game made, one line each ("video load rewardedVideo", ...), the most recent
  // kMaxRecorded (engine/core/record.h).
  const std::vector<std::string>& calls() const { return calls_; }

  void overlay_frame(float step) override;
  void scene_unloading(Scene&) override;

  // For the networks and the overlay (simulated_ads.cpp).
  struct Impl;

 private:
  friend class AdOverlay;
  Runtime& runtime_;
  SimulatedAdsSettings settings_;
  std::vector<std::string> calls_;
  std::unique_ptr<Impl> impl_;
  SystemRegistration registration_;
};

}  // namespace dv
