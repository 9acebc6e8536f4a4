/*
 * Runs the pause menu as a small state machine around choosing_, which names the action waiting
 * for a new key or button, or Action::count for none. Buttons change a setting and then call
 * write_texts(), which redraws the captions, colours and sliders from the settings themselves, so
 * the menu keeps no copies of them. While the menu is shown, on_paused_update() either hands the
 * frame to take_choice() or answers the pause action. The help text is also rebuilt from
 * on_update() when the bindings or the language have changed.
 */
#include "game/play/pause_menu.h"

#include <algorithm>
#include <array>

#include "game/play/language.h"
#include "game/play/shared_state.h"
#include "platform/audio.h"
#include "platform/fields.h"
#include "platform/render.h"

namespace {

using dv::Action;

// On the menu's dark buttons the choice in force is the bright one.
constexpr dv::Color kChosen{1, 1, 1, 1};
constexpr dv::Color kOther{0.5f, 0.52f, 0.58f, 1};
// Colours the "..." of the row whose new key or button is awaited.
constexpr dv::Color kWaiting{1, 0.8f, 0.2f, 1};

struct Words {
  std::string english, russian;
  // The language number is a float, and exactly 1 means Russian; any other value reads as English.
  const std::string& in(float language) const { return language == 1 ? russian : english; }
};

// The actions' names, in dv::Action's order.
const std::array<Words, static_cast<std::size_t>(Action::count)>& action_names() {
  // Looked up by the action's number, so a new action needs its entry at the same place here. Too
  // few entries would still compile and leave empty names at the end. Being static, the table
  // outlives the references action_name() hands out.
  static const std::array<Words, static_cast<std::size_t>(Action::count)> names{{
      {"walk, drive forward", "вперёд"},
      {"back, brake", "назад, тормоз"},
      {"left", "влево"},
      {"right", "вправо"},
      {"jump; hand brake in the car", "прыжок; ручник в машине"},
      {"walk slowly; boost in the car", "идти шагом; ускорение в машине"},
      {"crouch", "присесть"},
      {"get into the car at a handle, get out", "сесть в машину у ручки, выйти"},
      {"open or close the part you stand at", "открыть или закрыть часть машины"},
      {"the camera's view in the car", "вид камеры в машине"},
      {"horn", "сигнал"},
      {"find the car", "найти машину"},
      {"the garage, and back to the game", "гараж и назад в игру"},
      {"this help", "эта справка"},
      {"the pause menu", "меню паузы"},
  }};
  return names;
}

std::string key_caption(dv::Key k) { return std::string(dv::key_label(k)); }
// PadButton::count stands for no button and has no label to look up, so it shows as a dash.
std::string pad_caption(dv::PadButton b) {
  return b == dv::PadButton::count ? std::string("-") : std::string(dv::pad_label(b));
}

}  // namespace

// The action must be a real one: Action::count would index past the end of the table.
const std::string& Pause_menu::action_name(Action a, float language) {
  return action_names()[static_cast<std::size_t>(a)].in(language);
}

// Works only from its arguments, so the text can be made for any bindings without a menu object.
std::string Pause_menu::help_for(const dv::KeyBindings& b, float language) {
  const bool ru = language == 1;
  std::string out = ru ? "Клавиши (геймпад)\n" : "Keys (gamepad)\n";
  // The four moves share a line, with the arrows and the left stick that always move too.
  auto pair = [&](Action a) { return key_caption(b.key(a)); };
  // Ordered forward, left, back, right, unlike the enum: with W, A, S and D bound, the line begins
  // "W A S D or the arrows".
  out += pair(Action::forward) + " " + pair(Action::left) + " " + pair(Action::back) + " " +
         pair(Action::right) +
         (ru ? " или стрелки (левый стик): идти, ехать\n"
             : " or the arrows (left stick): walk, drive\n");
  // Starting at jump relies on the four moves standing before it in the enum; an action added
  // ahead of jump would be missing from the help.
  for (int i = static_cast<int>(Action::jump); i < static_cast<int>(Action::count); ++i) {
    const auto a = static_cast<Action>(i);
    out += key_caption(b.key(a)) + " (" + pad_caption(b.pad(a)) + "): " + action_name(a, language) +
           "\n";
  }
  out += ru ? "Правая кнопка мыши (правый стик): осмотреться          F11: во весь экран"
            : "Right mouse button held (right stick): look around          F11: full screen";
  return out;
}

float Pause_menu::language() const { return language_of(garage_controller.get()); }

bool Pause_menu::shown() const {
  const dv::Object* m = menu.get();
  return m && m->active_self();
}

void Pause_menu::on_start() {
  if (dv::Object* m = menu.get()) m->set_active(false);
  write_help();
}

// The help follows the bindings and the language in force.
void Pause_menu::on_update() {
  const dv::KeyBindings& b = runtime().input().bindings;
  // The starting values, version ~0u and language -1, serve as "nothing written yet"; afterwards
  // the text is rebuilt only on a change.
  if (b.version() != help_version_ || language() != help_language_) write_help();
}

void Pause_menu::write_help() {
  const dv::KeyBindings& b = runtime().input().bindings;
  // Both are recorded even when there is no help_text, so a missing panel does not cause a rebuild
  // on every update.
  help_version_ = b.version();
  help_language_ = language();
  if (dv::Text* t = help_text.get()) t->text = help_for(b, help_language_);
}

void Pause_menu::on_paused_update() {
  // An ad holds the game too; only the menu's own pause is answered here.
  if (!shown()) return;
  const dv::Input& in = runtime().input();
  // A waiting choice takes the whole frame. Otherwise the Escape that cancels it would also count
  // as the pause action and leave the page.
  if (choosing_ != Action::count) {
    take_choice();
    return;
  }
  if (in.pressed(Action::pause)) {
    if (keys_page && keys_page->active_self())
      HideKeys();
    else
      Resume();
  }
}

// Polled once per paused frame: until something is pressed it returns with choosing_ unchanged,
// and so goes on waiting.
void Pause_menu::take_choice() {
  dv::Input& in = runtime().input();
  // Copied because choosing_ is cleared below.
  const Action a = choosing_;
  // Escape keeps what was there, for a key and for a button alike.
  if (in.pressed(dv::Key::escape)) {
    choosing_ = Action::count;
    status("", "");
    write_texts();
    return;
  }
  dv::KeyBindings::Result r;
  std::string taken;
  // Only the device being asked for is read, so a key other than Escape is ignored while a gamepad
  // button is awaited, and the other way round.
  if (choosing_pad_) {
    auto b = in.first_pressed_pad();
    if (!b) return;
    taken = pad_caption(*b);
    r = in.bindings.set_pad(a, *b);
  } else {
    auto k = in.first_pressed_key();
    if (!k) return;
    taken = key_caption(*k);
    r = in.bindings.set_key(a, *k);
  }
  // Cleared whatever the result, so a refused key ends the wait too. It must come before
  // write_texts(), or the row would go on showing "...".
  choosing_ = Action::count;
  // r.other is the action that held the key before. If walking forward is given the jump key, the
  // message names jump, and jump now has forward's old key.
  switch (r.change) {
    case dv::KeyBindings::Change::taken:
      status("", "");
      break;
    case dv::KeyBindings::Change::swapped:
      status(taken + " was on \"" + action_name(r.other, 0) + "\": the two swapped",
             taken + " была на «" + action_name(r.other, 1) + "»: они поменялись");
      break;
    case dv::KeyBindings::Change::refused:
      status(taken + " is kept by the game; nothing changed",
             taken + " занята игрой; ничего не изменилось");
      break;
  }
  write_texts();
}

// Takes both languages and shows the one in force at the time of the call; two empty strings clear
// the line.
void Pause_menu::status(const std::string& english, const std::string& russian) {
  if (dv::Text* t = text_status.get()) t->text = language() == 1 ? russian : english;
}

// Redraws everything but the status line, so a message set just before a call here stays on
// screen.
void Pause_menu::write_texts() {
  const float lang = language();
  for (auto& l : labels)
    if (l.text) l.text->text = lang == 1 ? l.russian : l.english;
  const dv::Input& in = runtime().input();
  const dv::KeyBindings& b = in.bindings;
  // A row's index is its action's number. The double bound lets the scene have fewer rows than
  // actions, and leaves surplus rows untouched.
  for (std::size_t i = 0; i < rows.size() && i < static_cast<std::size_t>(Action::count); ++i) {
    const auto a = static_cast<Action>(i);
    // When nothing is awaited, choosing_ is Action::count, which the loop never reaches, so no row
    // matches.
    const bool waiting = choosing_ == a;
    if (dv::Text* t = rows[i].key_text.get()) {
      t->text = waiting && !choosing_pad_ ? "..." : key_caption(b.key(a));
      t->color = waiting && !choosing_pad_ ? kWaiting : dv::Color{1, 1, 1, 1};
    }
    if (dv::Text* t = rows[i].pad_text.get()) {
      t->text = waiting && choosing_pad_ ? "..." : pad_caption(b.pad(a));
      t->color = waiting && choosing_pad_ ? kWaiting : dv::Color{1, 1, 1, 1};
    }
  }
  auto shade = [](dv::Ref<dv::Text>& on, dv::Ref<dv::Text>& off) {
    if (on) on->color = kChosen;
    if (off) off->color = kOther;
  };
  // As the garage shades its own pair, one of each pair marked as in force.
  if (Garage_controller_shared::game_quality == 1) shade(text_quality_high, text_quality_low);
  // A quality other than 1 or 2 leaves both colours as they were, and the language pair below
  // behaves alike for values other than 0 and 1.
  if (Garage_controller_shared::game_quality == 2) shade(text_quality_low, text_quality_high);
  if (lang == 0) shade(text_language_en, text_language_ru);
  if (lang == 1) shade(text_language_ru, text_language_en);
  if (dv::Text* t = text_invert.get()) {
    const bool on = in.look.invert;
    t->text = lang == 1 ? (on ? "инверсия: вкл." : "инверсия: выкл.")
                        : (on ? "invert look: on" : "invert look: off");
  }
  if (dv::Text* t = text_fullscreen.get()) {
    // This caption names what a press will do, so full screen shows "in a window"; the invert
    // caption above names the present state instead.
    const bool on = runtime().renderer().fullscreen();
    t->text = lang == 1 ? (on ? "в окне" : "во весь экран") : (on ? "in a window" : "full screen");
  }
  if (dv::Slider* s = volume_slider.get())
    if (dv::Slider* g = garage_volume_slider.get()) s->set_value_silently(g->value());
  // Set silently, like the volume slider above, because a redraw is not the player moving the
  // slider.
  if (dv::Slider* s = sensitivity_slider.get()) s->set_value_silently(in.look.sensitivity);
  write_help();
}

// Always starts on the main page with no choice waiting and no old message. A second call while
// the menu is shown does nothing, so it cannot throw the player off the keys page.
void Pause_menu::Open() {
  if (shown()) return;
  if (dv::Object* m = menu.get()) m->set_active(true);
  if (dv::Object* p = main_page.get()) p->set_active(true);
  if (dv::Object* p = keys_page.get()) p->set_active(false);
  choosing_ = Action::count;
  status("", "");
  write_texts();
  runtime().hold_for_menu(true);
}

void Pause_menu::Resume() {
  // Drops a choice still waiting, so that the menu is not left expecting a key after it closes.
  choosing_ = Action::count;
  if (dv::Object* m = menu.get()) m->set_active(false);
  runtime().hold_for_menu(false);
}

void Pause_menu::ShowKeys() {
  if (dv::Object* p = main_page.get()) p->set_active(false);
  if (dv::Object* p = keys_page.get()) p->set_active(true);
  status("", "");
  write_texts();
}

void Pause_menu::HideKeys() {
  // Without this, the next key pressed on the main page would still be taken as the new binding.
  choosing_ = Action::count;
  if (dv::Object* p = keys_page.get()) p->set_active(false);
  if (dv::Object* p = main_page.get()) p->set_active(true);
  write_texts();
}

// Quality and language by the garage's own buttons: the same keys, the same rules.
void Pause_menu::Quality(int qual_int) {
  // Called by component and method name, so both strings must match what the garage object binds.
  // The redraw comes after, since it reads the quality the call may have changed.
  runtime().call({garage_controller, "Garage_controller", "button_quality", qual_int});
  write_texts();
}

void Pause_menu::Language(int lang_int) {
  // write_texts() asks the garage for the language again, so labels, rows and help all follow the
  // new one at once.
  runtime().call({garage_controller, "Garage_controller", "button_language", lang_int});
  write_texts();
}

// Through the garage's slider, whose change saves the volume; heard at once, though the game's
// frame that applies it waits for the menu to close.
void Pause_menu::Volume() {
  dv::Slider* s = volume_slider.get();
  if (!s) return;
  if (dv::Slider* g = garage_volume_slider.get()) g->set_value(s->value());
  runtime().audio().set_master_volume(s->value());
}

// Limits the value before storing it, so a slider with a wider range cannot push the sensitivity
// out of bounds. It has no caption to redraw.
void Pause_menu::Sensitivity() {
  if (dv::Slider* s = sensitivity_slider.get())
    runtime().input().look.sensitivity = std::clamp(s->value(), dv::LookSettings::kMinSensitivity,
                                                    dv::LookSettings::kMaxSensitivity);
}

void Pause_menu::ToggleInvert() {
  dv::LookSettings& look = runtime().input().look;
  look.invert = !look.invert;
  write_texts();
}

void Pause_menu::ToggleFullscreen() {
  dv::Renderer& r = runtime().renderer();
  // write_texts() then asks the renderer for its actual state, so the caption does not assume that
  // the switch took effect.
  r.set_fullscreen(!r.fullscreen());
  write_texts();
}

// The application's own quit: the quit calls save, and it exits 0.
void Pause_menu::Quit() {
  runtime().hold_for_menu(false);
  runtime().request_quit();
}

void Pause_menu::ChooseKey(int action) {
  // The number comes from a button's argument and is checked before the cast. Action::count is
  // turned away as well, since in choosing_ it means that nothing is awaited.
  if (action < 0 || action >= static_cast<int>(Action::count)) return;
  const auto a = static_cast<Action>(action);
  if (dv::KeyBindings::key_fixed(a)) {
    status("Esc stays the pause key", "Esc остаётся клавишей паузы");
    return;
  }
  // Choosing another row while one waits simply replaces it; write_texts() then restores the old
  // row's caption and marks the new one.
  choosing_ = a;
  choosing_pad_ = false;
  status("Press a key for \"" + action_name(a, 0) + "\" (Esc: keep it)",
         "Нажмите клавишу для «" + action_name(a, 1) + "» (Esc: оставить)");
  write_texts();
}

void Pause_menu::ChoosePad(int action) {
  if (action < 0 || action >= static_cast<int>(Action::count)) return;
  const auto a = static_cast<Action>(action);
  // Unlike ChooseKey(), this has no test for a fixed action, so the pause action's gamepad button
  // can be chosen here; set_pad() may still refuse the new one.
  choosing_ = a;
  choosing_pad_ = true;
  status("Press a gamepad button for \"" + action_name(a, 0) + "\" (Esc: keep it)",
         "Нажмите кнопку геймпада для «" + action_name(a, 1) + "» (Esc: оставить)");
  write_texts();
}

// Resets the bindings and the look settings together, and ends any waiting choice. Volume, quality
// and language are left alone, and the redraw brings the sensitivity slider and the invert caption
// into line.
void Pause_menu::Defaults() {
  dv::Input& in = runtime().input();
  in.bindings.reset();
  in.look = dv::LookSettings{};
  choosing_ = Action::count;
  status("", "");
  write_texts();
}

// Makes the buttons' methods callable by name; a new button method has to be listed here as well.
void Pause_menu::bind(dv::BindingTable& b) {
  DV_METHOD(b, Pause_menu, Open);
  DV_METHOD(b, Pause_menu, Resume);
  DV_METHOD(b, Pause_menu, ShowKeys);
  DV_METHOD(b, Pause_menu, HideKeys);
  DV_METHOD(b, Pause_menu, Quality);
  DV_METHOD(b, Pause_menu, Language);
  DV_METHOD(b, Pause_menu, Volume);
  DV_METHOD(b, Pause_menu, Sensitivity);
  DV_METHOD(b, Pause_menu, ToggleInvert);
  DV_METHOD(b, Pause_menu, ToggleFullscreen);
  DV_METHOD(b, Pause_menu, Quit);
  DV_METHOD(b, Pause_menu, ChooseKey);
  DV_METHOD(b, Pause_menu, ChoosePad);
  DV_METHOD(b, Pause_menu, Defaults);
}

void Pause_menu::fields(dv::FieldTable& t) {
  // The menu object and its two pages are required; the remaining references are optional, and the
  // code tests each before using it.
  DV_FIELD(t, Pause_menu, menu, dv::FieldFlag::required);
  DV_FIELD(t, Pause_menu, main_page, dv::FieldFlag::required);
  DV_FIELD(t, Pause_menu, keys_page, dv::FieldFlag::required);
  DV_FIELD(t, Pause_menu, garage_controller);
  DV_FIELD(t, Pause_menu, garage_volume_slider);
  DV_FIELD(t, Pause_menu, volume_slider);
  DV_FIELD(t, Pause_menu, sensitivity_slider);
  DV_FIELD(t, Pause_menu, text_quality_high);
  DV_FIELD(t, Pause_menu, text_quality_low);
  DV_FIELD(t, Pause_menu, text_language_en);
  DV_FIELD(t, Pause_menu, text_language_ru);
  DV_FIELD(t, Pause_menu, text_invert);
  DV_FIELD(t, Pause_menu, text_fullscreen);
  DV_FIELD(t, Pause_menu, text_status);
  DV_FIELD(t, Pause_menu, help_text);
  DV_FIELD(t, Pause_menu, labels, [](dv::FieldTable& e) {
    e.add("text", &Label::text);
    e.add("english", &Label::english);
    e.add("russian", &Label::russian);
  });
  DV_FIELD(t, Pause_menu, rows, [](dv::FieldTable& e) {
    e.add("key_text", &Row::key_text);
    e.add("pad_text", &Row::pad_text);
  });
  // Registered as "choosing", without the member's underscore, so the table's name differs from
  // the one in the code.
  t.add("choosing", &Pause_menu::choosing_);
}
