#pragma once
// A full-screen ad drawn as UI widgets over the game: house ads about the game (the garage, the
// houses, the tuning) with a close button that shows after a few seconds, or a video card with a
// progress bar that can be skipped or watched to the end. Its clock is the overlay's own, so it
// runs while the game's time stands still.
#include <functional>
#include <string>

#include "platform/fields.h"
#include "platform/frame.h"
#include "platform/ui.h"

namespace dv {

enum class OverlayKind { house_ads, video, rewarded };

class AdOverlay;

// The overlay's root: what its buttons call.
class AdOverlayCard : public Behaviour {
  DV_COMPONENT(AdOverlayCard)
 public:
  AdOverlay* overlay = nullptr;  // none once the ad is closed
  void close();
  void click_card();
  void bind(BindingTable& b) override;
  void fields(FieldTable& t) override;
};

class AdOverlay {
 public:
  struct Hooks {
    std::function<void(bool watched_to_end)> closed;
    std::function<void()> clicked;
  };
  // Builds the overlay's widgets in `scene`, on a canvas above every other.
  AdOverlay(Scene& scene, OverlayKind kind, float close_after, float video_length, bool russian,
            Hooks hooks);
  ~AdOverlay();
  AdOverlay(const AdOverlay&) = delete;
  AdOverlay& operator=(const AdOverlay&) = delete;

  static constexpr const char* kRootName = "ad_overlay";
  static constexpr int kSortOrder = 100000;

  void step(float seconds);
  // What the close button and a card do.
  void close();
  void click();
  bool closed() const { return closed_; }
  bool can_close() const;
  float elapsed() const { return elapsed_; }
  // The scene is going: the widgets go with it and nothing is reported.
  void forget();

 private:
  void refresh();
  OverlayKind kind_;
  float close_after_, length_;
  bool russian_;
  Hooks hooks_;
  float elapsed_ = 0;
  bool closed_ = false;
  Ref<Object> root_;
  Ref<Object> close_button_;
  Ref<Text> close_caption_, status_;
  Ref<Image> bar_;
  Ref<Object> runner_;
};

}  // namespace dv
