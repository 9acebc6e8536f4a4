// The city's rating terminal: its template (a person beside a kiosk with a lit screen, the
// terminal's interface on a canvas of its own, shown near the camera), the spawner with its
// places from config/terminal.toml, and the "Effect_darkUI" object.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "game/city/rating_terminal.h"
#include "game/city/rating_terminal_spawn.h"
#include "platform/animation.h"
#include "platform/mesh.h"
#include "platform/scene_names.h"
#include "scenes/build_util.h"
#include "scenes/city/city_build.h"
#include "scenes/city/city_parts.h"
#include "scenes/city/economy_build.h"

namespace dv {

namespace {

constexpr const char* kFile = "terminal";

constexpr Color kCard{0.05f, 0.07f, 0.12f, 0.9f};
constexpr Color kScreen{0.08f, 0.16f, 0.3f, 0.94f};
constexpr Color kRate = palette::kGreenButton;
constexpr Color kStore = palette::kBlueButton;
constexpr Color kNo{0.62f, 0.2f, 0.2f, 0.95f};
constexpr Color kWhite = palette::kText;

// The interface sits right of the middle of the game screen, so the person stays in view, clear
// of the stick, the pedals, the jump button and the minimap: the person's words on top, the
// terminal's screen under them.
// The left edge keeps a hand's breadth right of the player, who stands in the middle, so
// neither the player nor the terminal ahead of them is covered; the right edge stays clear of
// the jump and garage buttons.
constexpr Vec2 kDialogAt{290, 225}, kDialogSize{460, 84};
constexpr Vec2 kScreenAt{300, 60}, kScreenSize{440, 230};
constexpr Vec2 kButtonSize{200, 56};

Object& kiosk(Scene& s, Object& root) {
  Object& k = s.create("terminal_kiosk", &root);
  k.set_local_position({0.75f, 0, 0.1f});
  auto body = economy_scene::paint("terminal_body", {0.22f, 0.24f, 0.28f, 1});
  auto trim = economy_scene::paint("terminal_trim", {0.95f, 0.55f, 0.1f, 1});
  auto glow = economy_scene::paint("terminal_screen", {0.35f, 0.7f, 1.0f, 1}, true);
  add_shape(s, "terminal_base", &k, box_mesh(), body, {0, 0.05f, 0}, {0.7f, 0.1f, 0.5f});
  add_shape(s, "terminal_post", &k, box_mesh(), body, {0, 0.7f, 0}, {0.42f, 1.3f, 0.3f});
  Object& head =
      add_shape(s, "terminal_head", &k, box_mesh(), trim, {0, 1.55f, 0.02f}, {0.72f, 0.56f, 0.12f});
  head.set_local_euler_angles({-12, 0, 0});
  add_shape(s, "terminal_screen", &head, box_mesh(), glow, {0, 0, 0.55f}, {0.86f, 0.82f, 0.2f});
  return k;
}

Button& button(Scene& s, const std::string& name, Object& parent, Vec2 at, Color color,
               Object& terminal, const char* method, Ref<Text>& caption) {
  Button& b = add_button(s, name, &parent, at, kButtonSize, "", color);
  Text& t = add_text(s, "text_" + std::string(name).replace(0, 7, "button_"), &b.object(), {0, 0},
                     "", 22, kWhite, kButtonSize);
  caption = &t;
  bind_click(b, terminal, std::string(Rating_terminal::kTypeName), method);
  return b;
}

Object& build_template(Scene& s, const Config& c) {
  Object& root = s.create("rate_terminal");
  add_audio(root, nullptr);
  auto& t = root.add<Rating_terminal>();
  t.click = synth_clip("click");
  t.connection_probe_url = c.get_string(kFile, "probe_url");

  const auto person = read_placements(c, kFile, "person", Range3(ranges::kLocal), {1, 1});
  Object& human = build_placement(
      s, person[0], {{"person", [&](Scene& sc, const Placement& p, Object* parent) -> Object& {
                        Object& o = sc.create(p.name, parent);
                        economy_scene::build_person(sc, c, p, o);
                        return o;
                      }}});
  human.set_parent(&root, false);
  t.AnimController_human = &human.add<Animator>();
  kiosk(s, root);

  // The interface, on its own canvas under the template so each copy has its own.
  Object& ui = add_canvas(s, "UI_rating_terminal", 5);
  ui.set_parent(&root, false);
  ui.set_active(false);
  t.UI_rating_terminal = &ui;

  Object& dialog = add_panel(s, "UI_terminal_dialog", &ui, kDialogAt, kDialogSize, kCard);
  add_image(s, "UI_terminal_dialog_stripe", &dialog, {-kDialogSize.x / 2 + 7, 0},
            {14, kDialogSize.y}, {0.95f, 0.55f, 0.1f, 1});
  Text& words = add_text(s, "text_dialog", &dialog, {8, 0}, "", 20, kWhite,
                         {kDialogSize.x - 44, kDialogSize.y - 12});
  words.align = TextAlign::left;
  t.text_dialog = &words;

  Object& display = add_panel(s, "UI_terminal_display", &ui, kScreenAt, kScreenSize, kScreen);
  t.UI_terminal_display = &display;
  t.text_term_display = &add_text(s, "text_term_display", &display, {0, 80}, "", 24, kWhite,
                                  {kScreenSize.x - 30, 44});
  Button& rating = button(s, "Button_rating", display, {-110, 10}, kRate, root, "ButtonReview",
                          t.text_button_rating);
  Button& no = button(s, "Button_no", display, {110, 10}, kNo, root, "ButtonNo", t.text_button_no);
  // Changing one's mind after a no is rating after all.
  Button& changemind = button(s, "Button_changemind", display, {-110, 10}, kRate, root,
                              "ButtonReview", t.text_button_changemind);
  Button& remove = button(s, "Button_delete", display, {110, 10}, kNo, root, "ButtonDelete",
                          t.text_button_delete);
  Button& store_page = add_button(s, "Button_to_gp", &display, {0, -70}, {400, 56}, "", kStore);
  t.text_button_to_gp =
      &add_text(s, "text_button_to_gp", &store_page.object(), {0, 0}, "", 22, kWhite, {400, 56});
  bind_click(store_page, root, std::string(Rating_terminal::kTypeName), "ButtonGoToGP");
  t.Button_rating = &rating.object();
  t.Button_no = &no.object();
  t.Button_changemind = &changemind.object();
  t.Button_delete = &remove.object();
  changemind.object().set_active(false);
  remove.object().set_active(false);

  Object& offline = add_panel(s, "UI_display_no_connection", &ui, kScreenAt, kScreenSize, kScreen);
  t.UI_display_no_connection = &offline;
  t.text_no_connect = &add_text(s, "text_no_connect", &offline, {0, 0}, "", 30,
                                {1, 0.45f, 0.35f, 1}, {kScreenSize.x - 30, 60});
  offline.set_active(false);

  Object& thanks = add_panel(s, "UI_display_success", &ui, kScreenAt, kScreenSize, kScreen);
  t.UI_display_success = &thanks;
  add_text(s, "UI_display_success_stars", &thanks, {0, 10}, "\u2605 \u2605 \u2605 \u2605 \u2605",
           64, {1, 0.82f, 0.2f, 1}, {kScreenSize.x - 30, 120});
  thanks.set_active(false);

  root.set_active(false);
  return root;
}

// Far from the terminal the screen's edges are shaded a little; near it they clear, so the
// terminal's interface reads on a bright screen. The shade is a soft vignette: clear over the
// middle, darkening gradually towards the edges and most in the corners, stretched over the
// whole window so it scales with any shape of screen.
std::shared_ptr<const Picture> vignette_picture() {
  constexpr int kSize = 128;
  constexpr float kClear = 0.55f, kDarkest = 0.42f;
  auto p = std::make_shared<Picture>();
  p->name = "effect_vignette";
  p->width = p->height = kSize;
  p->pixels.resize(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // -1..1 across each way; 1 at the middle of an edge, sqrt(2) in a corner.
      const float u = (x + 0.5f) / kSize * 2 - 1, v = (y + 0.5f) / kSize * 2 - 1;
      const float r = std::sqrt(u * u + v * v) / std::sqrt(2.0f);
      float t = std::clamp((r - kClear) / (1 - kClear), 0.0f, 1.0f);
      t = t * t * (3 - 2 * t);
      const auto a = static_cast<std::uint32_t>(std::lround(255 * kDarkest * t));
      p->pixels[static_cast<std::size_t>(y * kSize + x)] = a << 24;  // black, alpha a
    }
  return p;
}

Object& build_effect(Scene& s) {
  Object& fx = add_canvas(s, std::string(names::kDarkEffect), -1);
  Image& shade = add_image(s, "Effect_darkUI_vignette", &fx, {0, 0}, {kUiWidth, kUiHeight},
                           {1, 1, 1, 1}, vignette_picture());
  shade.object().add<ScreenAnchor>().fill_window = true;
  return fx;
}

}  // namespace

void build_city_terminal(Scene& s, const Config& c, CityParts& parts) {
  Object& effect = build_effect(s);
  Object& tmpl = build_template(s, c);
  // The interface and the shade belong to the city's game screen: in the garage they neither
  // show nor take clicks, however near the terminal stands.
  if (parts.canvas)
    if (Object* game_screen = parts.canvas->child("ui_game")) {
      effect.get<Canvas>()->screen = game_screen;
      if (Object* ui = tmpl.child("UI_rating_terminal")) ui->get<Canvas>()->screen = game_screen;
    }
  auto& spawn =
      s.create(std::string(Rating_terminal_spawn::kTypeName)).add<Rating_terminal_spawn>();
  spawn.rate_terminal_template = &tmpl;
  const PlaceKinds kinds{{"point", make_point}};
  const auto points = build_placements(s, c, kFile, "places", city::city_space(c), {1, 100}, kinds);
  // In the list's order: the draw picks by index.
  for (const auto& p : read_placements(c, kFile, "places", city::city_space(c), {1, 100}))
    spawn.spawn_terminal_points.push_back(points.at(p.name));
}

}  // namespace dv
