/*
 * Builds a full-screen ad out of scene objects and runs it on the seconds passed to step() until
 * it is closed. The constructor lays out either three house cards or a mock video, and refresh()
 * then works out captions, bar width and car position from the elapsed time. Clicks travel by name
 * from a button to the card component on the root, which forwards them to the overlay through a
 * raw pointer; close() and the destructor clear that pointer. Closing ends in the closed hook,
 * told whether a video ran to its end, while forget() drops the hooks so nothing is reported.
 */
#include "engine/ads/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace dv {

namespace {

constexpr Color kBackdrop{0.04f, 0.05f, 0.09f, 1};
constexpr Color kPanel{0.12f, 0.14f, 0.22f, 1};
constexpr Color kAccent{0.98f, 0.74f, 0.18f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kDim{0.75f, 0.78f, 0.85f, 1};
constexpr float kBarWidth = 860;

// Packs a colour with red in the lowest byte and alpha in the highest. Channels are clamped first,
// so a value outside 0..1 can't spill into its neighbour, and adding 0.5 rounds instead of
// truncating: 0.98 gives 249.9 + 0.5, stored as 250.
std::uint32_t rgba(Color c) {
  auto ch = [](float v) {
    return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
  };
  return ch(c.r) | ch(c.g) << 8 | ch(c.b) << 16 | ch(c.a) << 24;
}

// Small pictures drawn by code: a shape test per pixel on a 0..1 square, y down.
template <class Inside>
std::shared_ptr<const Picture> draw(std::string name, Color back, Color front, Inside inside) {
  auto p = std::make_shared<Picture>();
  p->name = std::move(name);
  p->width = p->height = 96;
  p->pixels.resize(96 * 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x)
      p->pixels[static_cast<std::size_t>(y * 96 + x)] =
          rgba(inside((x + 0.5f) / 96, (y + 0.5f) / 96) ? front : back);
  return p;
}

std::shared_ptr<const Picture> garage_picture() {
  // A garage: a roof, walls and a door of slats.
  return draw("ad_garage", {0.16f, 0.36f, 0.62f, 1}, kWhite, [](float x, float y) {
    bool roof = y > 0.18f && y < 0.42f && std::abs(x - 0.5f) < (y - 0.18f) * 1.7f + 0.02f;
    bool walls = y >= 0.42f && y < 0.86f && x > 0.16f && x < 0.84f;
    bool door = y > 0.52f && y < 0.86f && x > 0.3f && x < 0.7f;
    // Cuts the door into bands 1/40 high, of which the even ones are white: y = 0.53 falls in band
    // 0 and is drawn, y = 0.55 falls in band 1 and shows the back colour.
    bool slat = door && static_cast<int>((y - 0.52f) * 40) % 2 == 0;
    return roof || (walls && (!door || slat));
  });
}

std::shared_ptr<const Picture> house_picture() {
  // A house with a window and a coin.
  return draw("ad_house", {0.18f, 0.52f, 0.3f, 1}, kWhite, [](float x, float y) {
    bool roof = y > 0.14f && y < 0.44f && std::abs(x - 0.42f) < (y - 0.14f) * 1.2f;
    bool walls = y >= 0.44f && y < 0.84f && x > 0.14f && x < 0.7f;
    bool window = y > 0.52f && y < 0.66f && x > 0.24f && x < 0.4f;
    float dx = x - 0.78f, dy = y - 0.74f;
    bool coin = dx * dx + dy * dy < 0.012f;
    return roof || (walls && !window) || coin;
  });
}

std::shared_ptr<const Picture> tuning_picture() {
  // A wheel with spokes.
  return draw("ad_tuning", {0.62f, 0.22f, 0.24f, 1}, kWhite, [](float x, float y) {
    float dx = x - 0.5f, dy = y - 0.5f, r = std::sqrt(dx * dx + dy * dy);
    if (r > 0.4f) return false;
    if (r > 0.3f) return true;
    if (r < 0.08f) return true;
    // Scales the angle so that a full turn spans ten units, with a spoke at each whole number: ten
    // spokes, 36 degrees apart. The 0.12 tolerance makes each about 8.6 degrees wide, and -5 and 5
    // are the same spoke.
    float a = std::atan2(dy, dx) * 5 / 3.14159265f;
    return std::abs(a - std::round(a)) < 0.12f;
  });
}

Object& panel(Scene& s, std::string name, Object* parent, Vec2 pos) {
  Object& o = s.create(std::move(name), parent);
  o.set_local_position({pos.x, pos.y, 0});
  return o;
}

Image& image(Scene& s, std::string name, Object* parent, Vec2 pos, Vec2 size, Color color,
             std::shared_ptr<const Picture> picture = nullptr) {
  auto& i = panel(s, std::move(name), parent, pos).add<Image>();
  i.size = size;
  i.color = color;
  i.picture = std::move(picture);
  return i;
}

Text& text(Scene& s, std::string name, Object* parent, Vec2 pos, Vec2 size, std::string t,
           float font, Color color = kWhite) {
  auto& x = panel(s, std::move(name), parent, pos).add<Text>();
  x.size = size;
  x.text = std::move(t);
  x.font_size = font;
  x.color = color;
  return x;
}

Button& button(Scene& s, std::string name, Object* parent, Vec2 pos, Vec2 size, Color color,
               Object& root, const char* method) {
  auto& b = panel(s, std::move(name), parent, pos).add<Button>();
  b.size = size;
  b.color = color;
  // The click is stored as names, a component type on the root and a method, so `method` has to
  // match one that AdOverlayCard::bind() registers.
  b.on_click.push_back({Ref<Object>(root), std::string(AdOverlayCard::kTypeName), method, {}});
  return b;
}

struct HouseAd {
  const char* name;
  std::shared_ptr<const Picture> (*picture)();
  const char* title_en;
  const char* title_ru;
  const char* body_en;
  const char* body_ru;
};
const HouseAd kHouseAds[] = {
    {"garage", garage_picture, "Your garage", "Твой гараж",
     "Six levels of engine power and six of top speed", "Шесть уровней мощности и шесть скорости"},
    {"houses", house_picture, "Houses", "Дома", "Buy a house and it pays you while you play",
     "Купи дом, и он приносит деньги, пока ты играешь"},
    {"tuning", tuning_picture, "Tuning", "Тюнинг",
     "Wheels, colours, tinted windows, suspension, spoilers",
     "Диски, цвета, тонировка, подвеска, спойлеры"},
};

}  // namespace

// ---- The root's calls -----------------------------------------------------------------------

void AdOverlayCard::bind(BindingTable& b) {
  DV_METHOD(b, AdOverlayCard, close);
  DV_METHOD(b, AdOverlayCard, click_card);
}

void AdOverlayCard::fields(FieldTable&) {}

void AdOverlayCard::close() {
  // AdOverlay::close() itself doesn't look at the delay, so the check has to be made here. That
  // call also sets this component's pointer to null, so a repeated click does nothing.
  if (overlay && overlay->can_close()) overlay->close();
}

void AdOverlayCard::click_card() {
  if (overlay) overlay->click();
}

// ---- The overlay ----------------------------------------------------------------------------

AdOverlay::AdOverlay(Scene& s, OverlayKind kind, float close_after, float video_length,
                     bool russian, Hooks hooks)
    : kind_(kind),
      close_after_(std::max(0.0f, close_after)),
      length_(std::max(0.1f, video_length)),
      russian_(russian),
      hooks_(std::move(hooks)) {
  // length_ is kept at 0.1 or more because refresh() divides by it, and a negative close delay
  // counts as zero.
  Object& root = s.create(kRootName);
  root.add<Canvas>().sort_order = kSortOrder;
  // This pointer isn't owned: it must be cleared before the overlay dies, as the scene may keep
  // the component longer.
  root.add<AdOverlayCard>().overlay = this;
  root_ = &root;
  // The backdrop takes every click that misses the ad's own buttons.
  // It covers the whole window at any shape, so nothing of the game shows or is hit beside it.
  auto& backdrop = image(s, "ad_backdrop", &root, {0, 0}, {kUiWidth, kUiHeight}, kBackdrop);
  backdrop.object().add<ScreenAnchor>().fill_window = true;
  text(s, "ad_label", &root, {-560, 322}, {140, 36}, russian ? "Реклама" : "Ad", 22, kAccent);
  text(s, "ad_title", &root, {0, 270}, {900, 70}, "Drivolta", 58, kAccent);

  if (kind == OverlayKind::house_ads) {
    text(s, "ad_subtitle", &root, {0, 212}, {900, 40},
         russian ? "Город ждёт тебя: садись за руль!" : "The city is waiting: take the wheel!", 26,
         kDim);
    float x = -390;
    for (const auto& ad : kHouseAds) {
      auto& card = button(s, std::string("ad_card_") + ad.name, &root, {x, -40}, {360, 400}, kPanel,
                          root, "click_card");
      Object* c = &card.object();
      image(s, std::string("ad_picture_") + ad.name, c, {0, 80}, {180, 180}, kWhite, ad.picture());
      text(s, std::string("ad_card_title_") + ad.name, c, {0, -40}, {330, 44},
           russian ? ad.title_ru : ad.title_en, 32, kAccent);
      text(s, std::string("ad_card_text_") + ad.name, c, {0, -120}, {320, 100},
           russian ? ad.body_ru : ad.body_en, 22);
      x += 390;
    }
  } else {
    auto& screen = image(s, "ad_screen", &root, {0, -10}, {kBarWidth, 400}, kPanel);
    Object* sc = &screen.object();
    text(s, "ad_video_text", sc, {0, 110}, {800, 90},
         russian ? "Гоняй по городу, улучшай машину, покупай дома"
                 : "Drive the city, upgrade your car, buy houses",
         30);
    // A car that drives across the screen as the video plays.
    Object& runner = panel(s, "ad_video_car", sc, {-360, -60});
    image(s, "ad_video_car_body", &runner, {0, 0}, {120, 36}, kAccent);
    image(s, "ad_video_car_roof", &runner, {-6, 30}, {64, 26}, kAccent);
    image(s, "ad_video_car_wheel_back", &runner, {-36, -20}, {26, 26}, kWhite);
    image(s, "ad_video_car_wheel_front", &runner, {36, -20}, {26, 26}, kWhite);
    runner_ = &runner;
    image(s, "ad_progress_back", &root, {0, -240}, {kBarWidth, 18}, {0.25f, 0.27f, 0.33f, 1});
    // Starts with no width at the left end of its track, x = -430; refresh() widens it.
    bar_ = &image(s, "ad_progress", &root, {-kBarWidth / 2, -240}, {0, 18}, kAccent);
  }
  status_ = &text(s, "ad_status", &root, {0, -290}, {900, 40}, "", 24, kDim);
  auto& close =
      button(s, "ad_close", &root, {540, 318}, {180, 56}, {0.85f, 0.2f, 0.2f, 1}, root, "close");
  close_button_ = &close.object();
  close_caption_ = &text(s, "ad_close_text", &close.object(), {0, 0}, {170, 50}, "", 24);
  // Fills in the captions and hides a close button that isn't allowed yet, so the widgets are
  // right before the first step().
  refresh();
}

AdOverlay::~AdOverlay() {
  // The root may be gone already with its scene, so it is looked up through the reference. The
  // widgets are not destroyed here and no hook runs.
  if (Object* root = root_.get())
    if (auto* card = root->get<AdOverlayCard>()) card->overlay = nullptr;
}

bool AdOverlay::can_close() const {
  // A rewarded video can be left at any moment; the other kinds wait for the delay. With
  // close_after at 3, 2.9 elapsed seconds refuse and 3 allow.
  return !closed_ && (kind_ == OverlayKind::rewarded || elapsed_ >= close_after_);
}

void AdOverlay::step(float seconds) {
  if (closed_) return;
  elapsed_ += seconds;
  refresh();
}

void AdOverlay::refresh() {
  const bool ru = russian_;
  const float left = std::max(0.0f, close_after_ - elapsed_);
  const float progress = std::min(1.0f, elapsed_ / length_);
  // Rounded up, so the countdown doesn't reach 0 before the end: 3.4 of 10 seconds leaves 6.6,
  // shown as 7.
  const int seconds_left = static_cast<int>(std::ceil(std::max(0.0f, length_ - elapsed_)));
  if (auto* b = close_button_.get()) b->set_active(can_close());
  std::string caption = ru ? "Закрыть" : "Close";
  std::string status;
  switch (kind_) {
    case OverlayKind::house_ads:
      if (left > 0)
        status = (ru ? "Закрыть можно через " : "You can close this in ") +
                 std::to_string(static_cast<int>(std::ceil(left))) + (ru ? " с" : " s");
      break;
    case OverlayKind::video:
      status = progress < 1 ? (ru ? "Видео: " : "Video: ") + std::to_string(seconds_left) +
                                  (ru ? " с" : " s")
                            : (ru ? "Видео закончилось" : "The video has ended");
      break;
    case OverlayKind::rewarded:
      if (progress < 1) {
        caption = ru ? "Пропустить" : "Skip";
        status = (ru ? "Награда через " : "Reward in ") + std::to_string(seconds_left) +
                 (ru ? " с" : " s");
      } else {
        status = ru ? "Награда получена!" : "Reward earned!";
      }
      break;
  }
  if (auto* t = close_caption_.get()) t->text = caption;
  if (auto* t = status_.get()) t->text = status;
  if (auto* bar = bar_.get()) {
    // The position is the bar's centre, so it moves right by half the width to keep the left end
    // fixed. At progress 0.5 the bar is 430 wide and centred at -215, which puts its left end at
    // -430.
    bar->size.x = kBarWidth * progress;
    bar->object().set_local_position({-kBarWidth / 2 + bar->size.x / 2, -240, 0});
  }
  if (auto* r = runner_.get()) r->set_local_position({-360 + 720 * progress, -60, 0});
}

void AdOverlay::close() {
  if (closed_) return;
  // Set before anything else, so a second close() on the way out, even one from the hook, returns
  // at once and reports nothing.
  closed_ = true;
  // House ads never count as watched. A video closed at 4 of 10 seconds gives false.
  const bool watched = kind_ != OverlayKind::house_ads && elapsed_ >= length_;
  if (Object* root = root_.get()) {
    if (auto* card = root->get<AdOverlayCard>()) card->overlay = nullptr;
    root->set_active(false);
    root->destroy();
  }
  if (hooks_.closed) hooks_.closed(watched);
}

void AdOverlay::click() {
  if (!closed_ && hooks_.clicked) hooks_.clicked();
}

void AdOverlay::forget() {
  // Marks the overlay closed without touching its widgets; later step(), click() and close() calls
  // then do nothing. Dropping the hooks also frees whatever they captured.
  closed_ = true;
  hooks_ = {};
}

}  // namespace dv
