#pragma once
// The city's ads object on its own, on the simulated networks (answers at the next frame, every
// load filled unless scripted otherwise), with the watch button's label.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/ad_overlay.h"
#include "engine/ads/simulated_ads.h"
#include "game/ads/reclam_contr_en.h"
#include "game/ads/reclam_contr_ru.h"
#include "game/ads/reclam_controller.h"
#include "game/ads/reclam_controller_rewarded.h"
#include "game/ads/reclam_init_country.h"
#include "game/ads/rotator_reclam.h"
#include "platform/log.h"
#include "tests/support/harness.h"

namespace dv::test {

inline SimulatedAdsSettings instant_ads() {
  SimulatedAdsSettings s;
  for (auto* n : {&s.video, &s.international, &s.russian_market}) {
    n->fill_rate = 1;
    n->load_delay = 0;
  }
  s.rewarded_placements = {"rewardedVideo"};
  s.close_after = 2;
  s.video_length = 3;
  return s;
}

struct AdsWorld {
  Harness h;
  std::unique_ptr<SimulatedAds> sim;
  Ref<Object> ads;
  Ref<Text> label;
  Ref<reclam_controller> ctl;

  // Which network the country selects; none: nothing is selected (the controller keeps the
  // international network with nothing loaded).
  enum class Select { none, international, russian_market };

  explicit AdsWorld(SimulatedAdsSettings settings = instant_ads()) {
    sim = std::make_unique<SimulatedAds>(h.rt, std::move(settings));
    h.rt.use({.ads = sim.get()});
  }

  void build(Select select = Select::none) {
    h.device().language = select == Select::russian_market ? "Russian" : "English";
    h.build([&](Scene& s) {
      label = &s.create("text_whatchvideo").add<Text>();
      Object& o = s.create("ads");
      o.add<rotator_reclam>();
      auto& c = o.add<reclam_controller>();
      c._video = "video";
      c.androidGameID = "1234";
      c.text_whatchvideo = label;
      o.add<reclam_controller_rewarded>()._rewardedVideo = "rewardedVideo";
      o.add<reclam_contr_en>()._adUnitId = "en-unit";
      o.add<Reclam_contr_ru>().adUnitId = "ru-unit";
      if (select != Select::none) o.add<reclam_init_country>().country_lookup = false;
      ads = &o;
      ctl = &c;
    });
  }

  reclam_controller& c() { return *ctl; }
  template <class T>
  T& b() {
    return *ads->get<T>();
  }
  std::string text() { return label->text; }
  bool showing() { return sim->showing(); }
  // Closes the ad on screen as the player does, once it can be closed.
  void close_ad() {
    Object* b = h.scene().find("ad_overlay/ad_close");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->active_in_hierarchy()) << "the close button is not shown yet";
    b->get<Button>()->click();
  }
  // The network calls made so far that start with `prefix`.
  int calls(const std::string& prefix) const {
    return static_cast<int>(std::count_if(sim->calls().begin(), sim->calls().end(),
                                          [&](auto& c) { return c.rfind(prefix, 0) == 0; }));
  }
  bool logged(const std::string& text) {
    auto& l = h.log().lines();
    return std::any_of(l.begin(), l.end(), [&](auto& x) { return x.text == text; });
  }
  // 1/60 s, the harness's step.
  static constexpr float kFrame = 1.0f / 60;
};

}  // namespace dv::test
