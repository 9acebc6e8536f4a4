// The pause menu: its button on the game screen, the dimming over the world, the main page
// (resume, keys, sound, graphics, language, the look, full screen, quit) and the keys page (each
// action's key and gamepad button, and the defaults). Layout pixels at 1280x720 from the
// screen's centre, on a canvas of its own above the game's and below an ad's.
#include "game/play/pause_menu.h"

#include "scenes/build_util.h"
#include "scenes/city/city_build.h"
#include "scenes/city/city_parts.h"

namespace dv::city {

namespace {

constexpr int kPauseSortOrder = 1000;
const Color kPanel{0.06f, 0.07f, 0.1f, 0.96f};
const Color kButton{0.2f, 0.24f, 0.32f, 1};
const Color kQuit{0.55f, 0.16f, 0.14f, 1};
const Color kGrey{0.85f, 0.85f, 0.85f, 1};

// Makes widgets under a given parent and wires them to the menu. It holds plain references, so the
// scene, target and menu must outlive it. Methods are named by strings, so renaming one in
// Pause_menu means changing the string here too; the compiler won't notice a mismatch. cls is a
// bare pointer without a length, so kTypeName has to be null-terminated.
struct Builder {
  Scene& s;
  Object& target;  // carries Pause_menu
  Pause_menu& menu;
  const char* cls = Pause_menu::kTypeName.data();

  // Starts with the English caption and records both languages in menu.labels, which keeps a
  // pointer to the text. A label destroyed before the menu would leave that pointer dangling.
  Text& label(Object& parent, const std::string& name, Vec2 pos, Vec2 size, float font,
              const std::string& english, const std::string& russian,
              TextAlign align = TextAlign::center, Color color = {1, 1, 1, 1}) {
    Text& t = add_text(s, name, &parent, pos, english, font, color, size);
    t.align = align;
    menu.labels.push_back({&t, english, russian});
    return t;
  }
  // The button is made without a caption; callers put a text under its object. arg is bound with
  // the click, which lets several buttons share one method.
  Button& button(Object& parent, const std::string& name, Vec2 pos, Vec2 size,
                 const std::string& method, Arg arg = {}, Color color = kButton) {
    Button& b = add_button(s, name, &parent, pos, size, "", color);
    bind_click(b, target, cls, method, arg);
    return b;
  }
  // A button with a caption in both languages.
  Text& captioned(Object& parent, const std::string& name, Vec2 pos, Vec2 size,
                  const std::string& method, const std::string& english, const std::string& russian,
                  Arg arg = {}, Color color = kButton) {
    // The caption is a child of the button with the same size and no offset, so it covers the
    // button and moves with it. Here color tints the button, while in written() it tints the text.
    Button& b = button(parent, name, pos, size, method, arg, color);
    return label(b.object(), name + "_text", {0, 0}, size, 24, english, russian);
  }
  // A button whose caption the menu writes.
  Text& written(Object& parent, const std::string& name, Vec2 pos, Vec2 size,
                const std::string& method, Arg arg = {}, float font = 24,
                Color color = {1, 1, 1, 1}) {
    // No color is passed on, so the button keeps kButton. The text starts empty and stays out of
    // menu.labels, because it has no fixed pair of captions.
    Button& b = button(parent, name, pos, size, method, arg);
    return add_text(s, name + "_text", &b.object(), {0, 0}, "", font, color, size);
  }
  // Sets the range and the callback but no starting value. The size is fixed, so only the position
  // and range differ between sliders.
  Slider& slider(Object& parent, const std::string& name, Vec2 pos, float min, float max,
                 const std::string& method) {
    Object& o = s.create(name, &parent);
    o.set_local_position({pos.x, pos.y, 0});
    auto& sl = o.add<Slider>();
    sl.size = {360, 30};
    sl.min_value = min;
    sl.max_value = max;
    sl.on_value_changed.push_back(checked_call(s.engine(), target, cls, method));
    return sl;
  }
};

void build_main_page(Builder& b, Object& page) {
  b.label(page, "pause_title", {0, 280}, {600, 50}, 36, "Paused", "Пауза");
  b.captioned(page, "pause_resume", {0, 215}, {420, 56}, "Resume", "resume", "продолжить");
  b.captioned(page, "pause_keys", {0, 150}, {420, 56}, "ShowKeys", "keys", "клавиши");

  b.label(page, "pause_sound", {-300, 85}, {200, 40}, 26, "sound", "звук", TextAlign::right);
  b.menu.volume_slider = &b.slider(page, "pause_volume", {40, 85}, 0, 1, "Volume");

  b.label(page, "pause_quality", {-300, 25}, {200, 40}, 26, "graphics", "графика",
          TextAlign::right);
  // Low sends 2 and high sends 1, so the argument doesn't follow the left-to-right order. If the
  // buttons are moved, each number must stay with its caption.
  b.menu.text_quality_low = &b.label(
      b.button(page, "pause_quality_low", {-60, 25}, {200, 50}, "Quality", 2).object(),
      "pause_quality_low_text", {0, 0}, {200, 50}, 24, "low", "низкая", TextAlign::center, kGrey);
  b.menu.text_quality_high =
      &b.label(b.button(page, "pause_quality_high", {160, 25}, {200, 50}, "Quality", 1).object(),
               "pause_quality_high_text", {0, 0}, {200, 50}, 24, "high", "высокая",
               TextAlign::center, kGrey);

  b.label(page, "pause_language", {-300, -35}, {200, 40}, 26, "language", "язык", TextAlign::right);
  // Each language's button bears its own name.
  b.menu.text_language_en =
      &b.label(b.button(page, "pause_language_en", {-60, -35}, {200, 50}, "Language", 0).object(),
               "pause_language_en_text", {0, 0}, {200, 50}, 24, "English", "English",
               TextAlign::center, kGrey);
  // The arguments 0 and 1 number the languages as action_name does on the keys page: 0 for
  // English, 1 for Russian.
  b.menu.text_language_ru =
      &b.label(b.button(page, "pause_language_ru", {160, -35}, {200, 50}, "Language", 1).object(),
               "pause_language_ru_text", {0, 0}, {200, 50}, 24, "Русский", "Русский",
               TextAlign::center, kGrey);

  b.label(page, "pause_look", {-300, -95}, {200, 40}, 26, "mouse look", "обзор мышью",
          TextAlign::right);
  // The limits come from LookSettings, so the slider's range follows any change made there.
  b.menu.sensitivity_slider =
      &b.slider(page, "pause_sensitivity", {40, -95}, LookSettings::kMinSensitivity,
                LookSettings::kMaxSensitivity, "Sensitivity");
  b.menu.text_invert =
      &b.written(page, "pause_invert", {-110, -155}, {300, 50}, "ToggleInvert", {}, 22);
  b.menu.text_fullscreen =
      &b.written(page, "pause_fullscreen", {210, -155}, {300, 50}, "ToggleFullscreen", {}, 22);
  b.label(page, "pause_look_hint", {0, -205}, {700, 34}, 20,
          "hold the right mouse button to look around",
          "зажмите правую кнопку мыши, чтобы осмотреться", TextAlign::center, kGrey);
  b.captioned(page, "pause_quit", {0, -265}, {420, 56}, "Quit", "quit the game", "выйти из игры",
              {}, kQuit);
}

// Lays out one row for each action, then the status line and buttons below the last row, so a new
// action moves them down by 31. The page's panel is 700 high, reaching 350 below the centre: with
// 16 actions the buttons end at -341, with 17 at -372, outside it.
void build_keys_page(Builder& b, Object& page) {
  b.label(page, "pause_keys_title", {0, 300}, {600, 44}, 32, "Keys", "Клавиши");
  b.label(page, "pause_keys_head_key", {90, 262}, {200, 30}, 20, "key", "клавиша",
          TextAlign::center, kGrey);
  b.label(page, "pause_keys_head_pad", {300, 262}, {200, 30}, 20, "gamepad", "геймпад",
          TextAlign::center, kGrey);
  constexpr float kTop = 228, kStep = 31;
  // Relies on the Action values running from 0 without gaps, with count last.
  for (int i = 0; i < static_cast<int>(Action::count); ++i) {
    const auto a = static_cast<Action>(i);
    const std::string id(action_id(a));
    // The first row is at 228 and the fourth at 228 - 3 * 31 = 135. Rows are 28 high, which leaves
    // 3 between them.
    const float y = kTop - kStep * static_cast<float>(i);
    b.label(page, "pause_action_" + id, {-235, y}, {420, 28}, 19, Pause_menu::action_name(a, 0),
            Pause_menu::action_name(a, 1), TextAlign::right);
    Pause_menu::Row row;
    // The same i is the click's argument and, since rows are added in this order, the row's index
    // in menu.rows. Skipping or reordering rows would break that match.
    row.key_text = &b.written(page, "pause_key_" + id, {90, y}, {200, 28}, "ChooseKey", i, 19);
    row.pad_text = &b.written(page, "pause_pad_" + id, {300, y}, {200, 28}, "ChoosePad", i, 19);
    b.menu.rows.push_back(row);
  }
  // The height at which one more row would have stood.
  const float bottom = kTop - kStep * static_cast<float>(Action::count);
  b.menu.text_status = &add_text(b.s, "pause_keys_status", &page, {0, bottom - 4}, "", 20,
                                 {1, 0.8f, 0.2f, 1}, {900, 30});
  b.captioned(page, "pause_keys_defaults", {-130, bottom - 48}, {240, 50}, "Defaults", "defaults",
              "по умолчанию");
  b.captioned(page, "pause_keys_back", {130, bottom - 48}, {240, 50}, "HideKeys", "back", "назад");
}

}  // namespace

// Builds the whole menu closed and returns the button that opens it. Pause_menu sits on the
// canvas, not on the root, so hiding the root leaves the component's own object active.
Button& build_pause_menu(Scene& s, Object* game_screen, const CityParts& parts) {
  Object& canvas = add_canvas(s, "pause_menu_canvas", kPauseSortOrder);
  Object& root = s.create("pause_menu", &canvas);
  auto& menu = canvas.add<Pause_menu>();
  menu.menu = &root;
  menu.garage_controller = parts.garage;
  // The garage's slider is looked up by name, and only when there is a garage. If either is
  // absent, the menu's pointer is left as it was, so renaming that object would drop the link
  // silently.
  if (Object* g = parts.garage ? s.find("ui_settings_sound_slider") : nullptr)
    menu.garage_volume_slider = g->get<Slider>();
  Builder b{s, canvas, menu};

  // The world beneath, dimmed, whatever the screen's shape (larger than any, the window cuts
  // it); it also takes the clicks that would reach the game's buttons.
  add_panel(s, "pause_dim", &root, {0, 0}, {8 * kUiWidth, 8 * kUiHeight}, {0, 0, 0, 0.55f});
  Object& main_page = add_panel(s, "pause_main", &root, {0, 0}, {820, 640}, kPanel);
  Object& keys_page = add_panel(s, "pause_keys_page", &root, {0, 0}, {1000, 700}, kPanel);
  menu.main_page = &main_page;
  menu.keys_page = &keys_page;
  build_main_page(b, main_page);
  build_keys_page(b, keys_page);
  // Hidden separately from the root, so that activating the root shows the main page alone.
  keys_page.set_active(false);
  root.set_active(false);

  // The menu's button on the game screen, below the garage's: it goes with the game screen.
  Object* parent = game_screen ? game_screen : parts.canvas;
  // Placed outside the menu's root, since a button within it would be hidden along with the closed
  // menu. Without a game screen it goes on the parts' canvas.
  Button& open = add_button(s, "button_pause", parent, {560, 222}, {110, 64}, "II",
                            {0.15f, 0.15f, 0.17f, 0.85f});
  bind_click(open, canvas, Pause_menu::kTypeName.data(), "Open");
  anchor(open.object(), {1, 1});
  return open;
}

}  // namespace dv::city
