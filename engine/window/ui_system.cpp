#include "engine/window/ui_system.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <bitset>
#include <cfloat>
#include <cmath>
#include <filesystem>

#include "engine/core/utf8.h"
#include "engine/window/gl_renderer.h"
#include "platform/log.h"

namespace dv {

namespace {

// Baked sizes in pixels; text is drawn from the nearest one above so it is only ever shrunk.
constexpr float kFontSizes[] = {14, 24, 40, 64};

ImU32 to_imgui(Color c, float alpha = 1) {
  // Adding 0.5 before the cut to int rounds to nearest: 0.5 becomes 128 instead of 127.
  auto ch = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a * alpha));
}

Color tint(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The look a button gives its face: darker while held, faded when it cannot be pressed.
Color button_tint(const Button& b) {
  Color c = b.color;
  if (b.held()) c = {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a};
  if (!b.interactable) c = {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a * 0.5f};
  return c;
}

// handler_at casts whatever passes here straight to Widget, so a type added to the list must
// derive from it.
bool is_handler(const Component& c) {
  return dynamic_cast<const Button*>(&c) || dynamic_cast<const Slider*>(&c) ||
         dynamic_cast<const Joystick*>(&c) || dynamic_cast<const TextField*>(&c);
}

// The number of bytes of the UTF-8 character that starts at p.
int utf8_step(const char* p, const char* end) {
  auto c = static_cast<unsigned char>(*p);
  // The lead byte tells the length: 0x41 gives 1, 0xD0 gives 2, 0xE2 gives 3. The cap at end keeps
  // a character that was cut short from reaching past the text.
  int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return static_cast<int>(std::min<std::ptrdiff_t>(n, end - p));
}

// Breaks the text into lines at newlines and at the width of r, then draws them as a block centred
// vertically, each line px high. Lines are aligned one by one, and text too tall for r runs over
// its top and bottom alike.
void draw_text(ImDrawList* dl, const ImFont* font, float px, const UiRect& r, TextAlign align,
               ImU32 col, const std::string& text) {
  if (text.empty() || px <= 0.5f) return;
  // The wrap call takes a factor on the baked size: 20 pixels from the 24 pixel font is about
  // 0.83.
  float scale = px / font->FontSize;
  float wrap = std::max(1.0f, r.width());
  struct Line {
    const char *b, *e;
  };
  std::vector<Line> lines;
  const char* p = text.data();
  const char* end = p + text.size();
  // The test includes end so that a closing newline still makes its empty line: "a\n" gives two
  // lines.
  while (p <= end) {
    const char* para_end = std::find(p, end, '\n');
    const char* b = p;
    // An empty paragraph skips the loop below, so its blank line is added here.
    if (b == para_end) lines.push_back({b, b});
    while (b < para_end) {
      const char* e = font->CalcWordWrapPositionA(scale, b, para_end, wrap);
      if (e <= b) e = b + utf8_step(b, para_end);  // one character at least, so it always moves
      // Blanks around a wrap are dropped on both sides; otherwise they would shift centred and
      // right-aligned lines.
      const char* trimmed = e;
      while (trimmed > b && (trimmed[-1] == ' ' || trimmed[-1] == '\t')) --trimmed;
      lines.push_back({b, trimmed});
      b = e;
      while (b < para_end && (*b == ' ' || *b == '\t')) ++b;
    }
    if (para_end == end) break;
    p = para_end + 1;
  }
  float line_h = px;
  float y = r.cy() - 0.5f * line_h * static_cast<float>(lines.size());
  for (auto& l : lines) {
    float w = font->CalcTextSizeA(px, FLT_MAX, 0, l.b, l.e).x;
    float x = align == TextAlign::left    ? r.x0
              : align == TextAlign::right ? r.x1 - w
                                          : r.cx() - 0.5f * w;
    // Whole pixels keep the glyphs from being blurred by the texture filter.
    dl->AddText(font, px, ImVec2(std::floor(x), std::floor(y)), col, l.b, l.e);
    y += line_h;
  }
}

// What edit_callback needs of the field being edited; a limit of 0 or less means no limit.
struct EditContext {
  std::string* text;
  int limit;
};

int edit_callback(ImGuiInputTextCallbackData* d) {
  auto* ctx = static_cast<EditContext*>(d->UserData);
  if (d->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    // ImGui asks for room before it writes a longer text. The string may move when it grows, so
    // ImGui must be given the new address.
    ctx->text->resize(static_cast<std::size_t>(d->BufTextLen));
    d->Buf = ctx->text->data();
  } else if (d->EventFlag == ImGuiInputTextFlags_CallbackEdit && ctx->limit > 0) {
    // The limit counts characters, not bytes: cut while typing, as the field itself would.
    std::string_view t(d->Buf, static_cast<std::size_t>(d->BufTextLen));
    if (utf8_length(t) > static_cast<std::size_t>(ctx->limit)) {
      // DeleteChars counts bytes. With a limit of 3, four Cyrillic letters take 8 bytes: keep is 6
      // and the last 2 are deleted.
      auto keep = static_cast<int>(utf8_prefix(t, static_cast<std::size_t>(ctx->limit)).size());
      d->DeleteChars(keep, d->BufTextLen - keep);
    }
  }
  return 0;
}

}  // namespace

std::unique_ptr<UiSystem> UiSystem::create(Runtime& runtime, GlRenderer& renderer,
                                           SDL_Window* window, void* gl_context, bool gles,
                                           const std::string& font_path, Log& log,
                                           std::string* error) {
  std::unique_ptr<UiSystem> ui(new UiSystem(runtime, renderer, window));
  // On failure the destructor cleans up after a half-finished init.
  if (!ui->init(gl_context, gles, font_path, log, error)) return nullptr;
  // Canvases already in the scene never came through component_added, so they are registered here.
  for (auto* o : runtime.scene().objects())
    for (auto& c : o->components()) ui->component_added(*c);
  return ui;
}

bool UiSystem::init(void* gl_context, bool gles, const std::string& font_path, Log& log,
                    std::string* error) {
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);  // creating one leaves another current if there was one
  // This flag and sdl_ready_ tell the destructor how far init got, so it shuts down only what was
  // started.
  imgui_ready_ = true;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the game keeps no files of its own
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowPadding = ImVec2(0, 0);
  style.WindowBorderSize = 0;
  style.FrameRounding = 4;

  // DejaVu Sans with the Cyrillic ranges, plus the typographic signs the texts use.
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(io.Fonts->GetGlyphRangesCyrillic());
  builder.AddText("–—‘’“”„…№₽•");
  // The list is static, so it is emptied first: a second init would otherwise append to the ranges
  // of the one before.
  static ImVector<ImWchar> ranges;  // ImGui keeps a pointer to the ranges until the atlas is built
  ranges.clear();
  builder.BuildRanges(&ranges);
  bool have_font = !font_path.empty() && std::filesystem::exists(font_path);
  if (!have_font) log.error("ui: font not found: " + font_path + "; Latin letters only");
  for (float px : kFontSizes) {
    ImFontConfig cfg;
    // The small sizes get twice the horizontal detail for smoother placing; 40 and 64 do without
    // it and take less room in the atlas.
    cfg.OversampleH = px >= 32 ? 1 : 2;
    cfg.OversampleV = 1;
    ImFont* f = nullptr;
    if (have_font) {
      f = io.Fonts->AddFontFromFileTTF(font_path.c_str(), px, &cfg, ranges.Data);
    } else {
      cfg.SizePixels = px;
      f = io.Fonts->AddFontDefault(&cfg);
    }
    if (!f) {
      *error = "ui: cannot load the font " + font_path;
      return false;
    }
    fonts_.emplace_back(px, f);
  }
  // The atlas is as tall as its glyphs need, without rounding up to a power of two.
  io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  if (!io.Fonts->Build()) {
    *error = "ui: the font atlas cannot be built";
    return false;
  }

  if (!ImGui_ImplSDL2_InitForOpenGL(window_, gl_context)) {
    *error = "ui: ImGui's SDL backend did not start";
    return false;
  }
  sdl_ready_ = true;
  // Comes after the atlas is built, because draw_ uploads its pixels.
  if (!draw_.init(gles, error)) return false;
  return true;
}

UiSystem::~UiSystem() {
  textures_.clear();
  // Both shutdown calls are meant for our context, so it is made current first; the SDL backend
  // goes before the context it was started on.
  if (context_) ImGui::SetCurrentContext(context_);
  if (sdl_ready_) ImGui_ImplSDL2_Shutdown();
  if (imgui_ready_) ImGui::DestroyContext(context_);
}

ImFont* UiSystem::font_for(float px) const {
  // fonts_ is in rising order of size, so the first match is the nearest above: 30 pixels takes
  // the 40 font. Beyond 64 the largest is returned and enlarged.
  for (auto& [size, font] : fonts_)
    if (size >= px) return font;
  return fonts_.back().second;
}

// ---- Registry ------------------------------------------------------------------------------

void UiSystem::component_added(Component& c) {
  if (auto* canvas = dynamic_cast<Canvas*>(&c)) canvases_.push_back(canvas);
}

void UiSystem::component_removed(Component& c) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &c), canvases_.end());
}

void UiSystem::scene_unloading(Scene&) {
  // canvases_ holds plain pointers, which must not outlast the scene's objects.
  canvases_.clear();
  hits_.clear();
  next_hits_.clear();
  // Presses in flight end with their scene; the stick lets go.
  runtime_.input().joystick = {};
  captures_.clear();
}

// ---- Pointers ------------------------------------------------------------------------------

Widget* UiSystem::handler_at(float x, float y, UiRect* rect) const {
  // Goes backwards through the last drawn frame: what was drawn later lies on top and is asked
  // first. Widgets that have gone or been hidden since then are passed over.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    Widget* w = it->widget.get();
    if (!w || !w->shown() || !it->rect.contains(x, y)) continue;
    // The pointer belongs to the nearest handler at or above the widget that was hit.
    for (Object* o = &w->object(); o; o = o->parent()) {
      for (auto& c : o->components())
        if (is_handler(*c) && static_cast<Widget*>(c.get())->shown()) {
          auto* h = static_cast<Widget*>(c.get());
          *rect = it->rect;
          // The handler's own rectangle is wanted, not that of the child that was hit: a slider
          // touched on its label must still measure along its full width. The hit rectangle stays
          // only if the handler was not drawn.
          for (auto& hit : hits_)
            if (hit.widget.get() == h) *rect = hit.rect;
          return h;
        }
      // The search ends at the nearest canvas, after that canvas's own object has been tried.
      if (o->get<Canvas>()) break;
    }
    *rect = it->rect;
    return w;  // a plain widget: it takes the pointer and nothing happens
  }
  return nullptr;
}

void UiSystem::imgui_mouse(float x, float y, int change) {
  mouse_x_ = x;
  mouse_y_ = y;
  // mouse_clicked_ stays set until render has shown ImGui the press, so a press and release
  // between two frames still count as a click.
  if (change > 0) mouse_down_ = mouse_clicked_ = true;
  if (change < 0) mouse_down_ = false;
}

bool UiSystem::pointer_down(std::int64_t id, float x, float y) {
  UiRect r;
  Widget* w = handler_at(x, y, &r);
  // False tells the caller that no widget is there. A plain widget gives true and so keeps the
  // press from whatever lies behind it.
  if (!w) return false;
  // The rectangle is kept as it was at the press, and the whole drag is measured against it.
  captures_[id] = {Ref<Widget>(w), r};
  if (auto* b = dynamic_cast<Button*>(w))
    b->press();
  else if (dynamic_cast<Slider*>(w) || dynamic_cast<Joystick*>(w))
    pointer_move(id, x, y);
  return true;
}

void UiSystem::pointer_move(std::int64_t id, float x, float y) {
  auto it = captures_.find(id);
  if (it == captures_.end()) return;
  // If the widget has gone, w is null, both casts below give null and the move does nothing.
  Widget* w = it->second.widget.get();
  const UiRect& r = it->second.rect;
  if (auto* s = dynamic_cast<Slider*>(w)) {
    float t = r.width() > 0 ? std::clamp((x - r.x0) / r.width(), 0.0f, 1.0f) : 0.0f;
    // With x0 = 100 and a width of 200, x = 150 gives t = 0.25; a range of 0 to 10 then gets 2.5.
    s->set_value(s->min_value + (s->max_value - s->min_value) * t);
  } else if (auto* j = dynamic_cast<Joystick*>(w)) {
    // Window pixels from the centre to a value of 1: the stick's travel times layout scale and
    // widget scale. y is turned over so that up is positive, and a pointer further out yields more
    // than 1.
    float travel = j->travel() * layout_.scale * std::abs(j->screen_scale().x);
    if (travel > 0) j->set_value({(x - r.cx()) / travel, (r.cy() - y) / travel});
  }
}

void UiSystem::pointer_up(std::int64_t id, float x, float y) {
  auto it = captures_.find(id);
  if (it == captures_.end()) return;
  // Copied because the erase destroys the entry. The capture is already gone when the widget's
  // release code runs.
  Ref<Widget> ref = it->second.widget;
  captures_.erase(it);
  Widget* w = ref.get();
  if (auto* b = dynamic_cast<Button*>(w)) {
    UiRect r;
    // A release counts only if the same button is still the one hit. Sliding off it, or another
    // handler now on top, ends the press without it.
    if (handler_at(x, y, &r) == b)
      b->release();
    else
      b->release_outside();
  } else if (auto* j = dynamic_cast<Joystick*>(w)) {
    j->release();
  }
}

void UiSystem::process_event(const SDL_Event& e) {
  ImGui::SetCurrentContext(context_);
  // Text events wait in the same queue as keys, so they keep their order among the key events.
  if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT) {
    // ImGui reads keys as held or not at each frame, so a tap between frames would vanish.
    constexpr std::size_t kMaxQueued = 512;  // a stuck frame loses the oldest, not memory
    if (keys_.size() >= kMaxQueued) keys_.pop_front();
    keys_.push_back(e);
    return;
  }
  ImGui_ImplSDL2_ProcessEvent(&e);
}

void UiSystem::feed_keys() {
  // Gives ImGui at most one change per key and frame. With press, text and release of A queued,
  // this frame gets the press and the text, and the next one gets the release.
  std::bitset<SDL_NUM_SCANCODES> changed;
  while (!keys_.empty()) {
    const SDL_Event& e = keys_.front();
    // Only key events carry a scancode; in a text event the same bytes hold something else.
    if (e.type != SDL_TEXTINPUT) {
      const int code = e.key.keysym.scancode;
      if (code < 0 || code >= SDL_NUM_SCANCODES) {
        keys_.pop_front();
        continue;
      }
      // This key changed already this frame: the rest waits, in order, for the next.
      if (changed[static_cast<std::size_t>(code)]) break;
      changed.set(static_cast<std::size_t>(code));
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
    keys_.pop_front();
  }
}

// ---- Drawing -------------------------------------------------------------------------------

GLuint UiSystem::texture_for(const std::shared_ptr<const Picture>& p) {
  auto it = textures_.find(p.get());
  if (it != textures_.end()) {
    // The owner is a weak reference, so the cache keeps no picture alive. An expired one locks to
    // null and cannot equal p.
    if (it->second.owner.lock() == p) return it->second.texture.id();
    textures_.erase(it);  // a new picture at a dead one's address
  }
  if (p->width <= 0 || p->height <= 0 ||
      p->pixels.size() < static_cast<std::size_t>(p->width) * static_cast<std::size_t>(p->height))
    return 0;
  PictureTexture t{p, gl::make_texture()};
  glBindTexture(GL_TEXTURE_2D, t.texture.id());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Set explicitly because UiDraw::init leaves it at 1. Pixels are four bytes each, so rows need
  // no padding at any width.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // 0xAABBGGRR in memory is R, G, B, A: the layout GL reads.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p->width, p->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               p->pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  GLuint id = t.texture.id();
  textures_.emplace(p.get(), std::move(t));
  return id;
}

void UiSystem::draw_widget(Widget& w) {
  if (!w.shown()) return;
  UiRect r = layout_.rect(w);
  next_hits_.push_back({Ref<Widget>(&w), r});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImVec2 a(r.x0, r.y0), b(r.x1, r.y1);
  float sy = std::abs(w.screen_scale().y) * layout_.scale;
  const Button* owner_button = w.object().get<Button>();

  if (auto* t = dynamic_cast<Text*>(&w)) {
    float px = t->font_size * sy;
    draw_text(dl, font_for(px), px, r, t->align, to_imgui(t->color), t->text);
  } else if (auto* im = dynamic_cast<Image*>(&w)) {
    // An image on a button's object is the button's face and shows its state.
    Color c = owner_button ? tint(im->color, button_tint(*owner_button)) : im->color;
    GLuint tex = im->picture ? texture_for(im->picture) : 0;
    if (tex)
      dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(tex)), a, b,
                   ImVec2(0, 0), ImVec2(1, 1), to_imgui(c));
    else
      dl->AddRectFilled(a, b, to_imgui(c));
  } else if (auto* bt = dynamic_cast<Button*>(&w)) {
    if (!w.object().get<Image>())
      dl->AddRectFilled(a, b, to_imgui(button_tint(*bt)), 6 * layout_.scale);
  } else if (auto* s = dynamic_cast<Slider*>(&w)) {
    float span = s->max_value - s->min_value;
    float t = span != 0 ? std::clamp((s->value() - s->min_value) / span, 0.0f, 1.0f) : 0.0f;
    float mid = r.cy(), half = 0.2f * r.height();
    float x = r.x0 + t * r.width();
    dl->AddRectFilled(ImVec2(r.x0, mid - half), ImVec2(r.x1, mid + half), IM_COL32(40, 40, 40, 200),
                      half);
    dl->AddRectFilled(ImVec2(r.x0, mid - half), ImVec2(x, mid + half), IM_COL32(70, 150, 255, 255),
                      half);
    dl->AddCircleFilled(ImVec2(x, mid), 0.5f * r.height(), IM_COL32(245, 245, 245, 255));
  } else if (auto* f = dynamic_cast<TextField*>(&w)) {
    float px = std::max(1.0f, 0.55f * r.height());
    ImFont* font = font_for(px);
    ImGui::SetCursorScreenPos(a);
    ImGui::PushID(f);
    ImGui::PushFont(font);
    ImGui::SetWindowFontScale(px / font->FontSize);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(0.15f * r.height(), std::max(0.0f, 0.5f * (r.height() - px))));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(255, 255, 255, 235));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, IM_COL32(255, 255, 255, 245));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, IM_COL32(255, 255, 255, 255));
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(f->color));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, to_imgui({0.5f, 0.5f, 0.5f, 0.8f}));
    ImGui::SetNextItemWidth(r.width());
    std::string buf = f->text;
    EditContext ctx{&buf, f->character_limit};
    // With Enter returning true the call answers "submitted"; a change is told by the text.
    const bool submitted = ImGui::InputTextWithHint(
        "##text", f->placeholder.c_str(), buf.data(), buf.capacity() + 1,
        ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackEdit |
            ImGuiInputTextFlags_EnterReturnsTrue,
        edit_callback, &ctx);
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar();
    ImGui::SetWindowFontScale(1);
    ImGui::PopFont();
    ImGui::PopID();
    // Pasted or typed bytes may be anything.
    if (std::string typed = valid_utf8(buf.c_str()); typed != f->text) f->set_text(typed);
    if (submitted) f->submit();
  } else if (auto* j = dynamic_cast<Joystick*>(&w)) {
    float travel = j->travel() * layout_.scale * std::abs(w.screen_scale().x);
    ImVec2 c(r.cx(), r.cy());
    dl->AddCircleFilled(c, travel, to_imgui(j->color), 48);
    Vec2 v = j->value();
    dl->AddCircleFilled(ImVec2(c.x + v.x * travel, c.y - v.y * travel), 0.45f * travel,
                        to_imgui({1, 1, 1, 0.85f}), 32);
  }
}

void UiSystem::draw_tree(Object& o) {
  // An inactive object hides everything below it. Its own widgets come before its children, so
  // children lie on top both in the picture and for the pointer.
  if (!o.active_self()) return;
  for (auto& c : o.components())
    if (auto* w = dynamic_cast<Widget*>(c.get())) draw_widget(*w);
  auto kids = o.children();
  for (auto* k : kids) draw_tree(*k);
}

std::vector<Canvas*> UiSystem::drawn_canvases() const {
  std::vector<Canvas*> order;
  for (auto* c : canvases_) {
    bool nested = false;
    for (Object* p = c->object().parent(); p && !nested; p = p->parent())
      nested = p->get<Canvas>() != nullptr;
    if (!nested && c->active_and_enabled() && c->on_screen()) order.push_back(c);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
  return order;
}

void UiSystem::place_camera_views(Object& o, float window_w, float window_h) {
  if (!o.active_self()) return;
  if (auto* v = o.get<CameraView>(); v && v->shown() && v->camera) {
    UiRect r = layout_.rect(*v);
    // Viewports are fractions of the window measured from the bottom left. In a 1280x720 window a
    // view over x 960 to 1280 and y 0 to 180 gives {0.75, 0.75, 0.25, 0.25}.
    v->camera->viewport = {r.x0 / window_w, 1 - r.y1 / window_h, r.width() / window_w,
                           r.height() / window_h};
  }
  auto kids = o.children();
  for (auto* k : kids) place_camera_views(*k, window_w, window_h);
}

void UiSystem::late_frame(float) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  // A window without area keeps the last layout and avoids the divisions by its size.
  if (w <= 0 || h <= 0) return;
  layout_ = UiLayout::fit(static_cast<float>(w), static_cast<float>(h), safe_);
  // Before the scene is drawn, so a map drawn into a widget follows it in the same frame.
  for (auto* c : drawn_canvases())
    place_camera_views(c->object(), static_cast<float>(w), static_cast<float>(h));
}

void UiSystem::render() {
  ImGui::SetCurrentContext(context_);
  std::erase_if(textures_, [](auto& kv) { return kv.second.owner.expired(); });
  glBindFramebuffer(GL_FRAMEBUFFER, renderer_.frame_framebuffer());

  feed_keys();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // Two frames within one tick of a coarse clock (a page that is not cross-origin isolated gets
  // 0.1 ms) read no time between them, which ImGui refuses with an abort.
  if (!(io.DeltaTime > 0)) io.DeltaTime = 1e-6f;
  // Pointers come from events, not from polling the OS, so touch and scripted input count.
  // ImGui hit-tests the text fields on its own: it sees the mouse only where a field is the
  // top-most thing under it, so a panel or an ad drawn over a field keeps the click.
  UiRect under;
  const bool on_field = dynamic_cast<TextField*>(handler_at(mouse_x_, mouse_y_, &under));
  io.MousePos = on_field ? ImVec2(mouse_x_, mouse_y_) : ImVec2(-FLT_MAX, -FLT_MAX);
  io.MouseDown[0] = mouse_down_ || mouse_clicked_;
  io.MouseDown[1] = io.MouseDown[2] = false;
  mouse_clicked_ = false;
  // Our frame is the drawable's size, whatever the window reports.
  if (io.DisplaySize.x > 0 && io.DisplaySize.y > 0)
    io.DisplayFramebufferScale =
        ImVec2(static_cast<float>(renderer_.screen_width()) / io.DisplaySize.x,
               static_cast<float>(renderer_.screen_height()) / io.DisplaySize.y);
  layout_ = UiLayout::fit(io.DisplaySize.x, io.DisplaySize.y, safe_);
  ImGui::NewFrame();

  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::Begin("##ui", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav |
                   ImGuiWindowFlags_NoScrollWithMouse);
  next_hits_.clear();
  for (auto* c : drawn_canvases()) draw_tree(c->object());
  ImGui::End();
  hits_.swap(next_hits_);

  ImGui::Render();
  draw_.render(*ImGui::GetDrawData());

  // Bring up the on-screen keyboard (phones) only while a field is being edited.
  if (io.WantTextInput != typing_) {
    typing_ = io.WantTextInput;
    if (typing_)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
#ifdef __EMSCRIPTEN__
    // A page brings up a phone's keyboard through a text input of its own.
    EM_ASM({ if (Module.dvKeyboard) Module.dvKeyboard($0); }, typing_ ? 1 : 0);
#endif
  }
}

}  // namespace dv
