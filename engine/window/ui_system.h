#pragma once
// Draws the widget tree over the scene with Dear ImGui, and turns pointers (mouse and fingers)
// into presses, releases, clicks, slider drags and stick moves. Canvases are drawn in their sort
// order, widgets in tree order, so what is drawn last is on top and is hit first. A pointer
// that lands on a widget goes to the nearest button, slider, stick or text field at or above
// that widget's object (a caption or icon inside a button presses the button); any other widget
// just takes the pointer from the world. A CameraView's camera is drawn where its widget lands.
//
// Keys reach ImGui (the text field) one change a key a frame: a key pressed and let go between
// two frames is held for one frame and let go at the next, so a quick tap is never lost.
#include <climits>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/window/gl.h"
#include "engine/window/ui_draw.h"
#include "engine/window/ui_layout.h"
#include "platform/ui.h"

struct SDL_Window;
union SDL_Event;
struct ImFont;
struct ImGuiContext;

namespace dv {

class GlRenderer;
class Log;

class UiSystem : public System {
 public:
  static constexpr std::int64_t kMouse = INT64_MIN;  // the mouse's pointer id; fingers use theirs

  // Needs the GL context current. Null with *error when ImGui's backends do not start.
  static std::unique_ptr<UiSystem> create(Runtime& runtime, GlRenderer& renderer,
                                          SDL_Window* window, void* gl_context, bool gles,
                                          const std::string& font_path, Log& log,
                                          std::string* error);
  ~UiSystem() override;

  // Keyboard, text and focus events for ImGui (the text field).
  void process_event(const SDL_Event& e);
  // Window pixels at the edges that widgets keep clear of (notches, rounded corners).
  void set_safe_area(SafeArea s) { safe_ = s; }
  // The mouse as ImGui sees it (the text field takes clicks and taps through it), in window
  // coordinates; `change` is 1 for a press, -1 for a release, 0 for a move.
  void imgui_mouse(float x, float y, int change);
  // Pointers for the widget tree, in window coordinates. Down returns whether the UI took it.
  bool pointer_down(std::int64_t id, float x, float y);
  void pointer_move(std::int64_t id, float x, float y);
  void pointer_up(std::int64_t id, float x, float y);
  // Whether a text field has the keyboard (the game then ignores keys).
  bool typing() const { return typing_; }

  void component_added(Component& c) override;
  void component_removed(Component& c) override;
  void scene_unloading(Scene& s) override;
  // Lays the widgets out for this frame's window and puts the CameraViews' cameras in place.
  void late_frame(float dt) override;
  void render() override;

  UiLayout layout() const { return layout_; }
  // The font baked nearest above a pixel size.
  ImFont* font_for(float px) const;

 private:
  UiSystem(Runtime& runtime, GlRenderer& renderer, SDL_Window* window)
      : runtime_(runtime), renderer_(renderer), window_(window) {}
  bool init(void* gl_context, bool gles, const std::string& font_path, Log& log,
            std::string* error);
  void draw_tree(Object& o);
  void place_camera_views(Object& o, float window_w, float window_h);
  std::vector<Canvas*> drawn_canvases() const;
  // Hands ImGui the queued key and text events, at most one change a key.
  void feed_keys();
  void draw_widget(Widget& w);
  GLuint texture_for(const std::shared_ptr<const Picture>& p);
  // The widget that takes a pointer at (x, y): the nearest handler above the top-most hit.
  Widget* handler_at(float x, float y, UiRect* rect) const;

  Runtime& runtime_;
  GlRenderer& renderer_;
  SDL_Window* window_;
  bool imgui_ready_ = false, sdl_ready_ = false;
  UiDraw draw_;
  ImGuiContext* context_ = nullptr;
  std::vector<std::pair<float, ImFont*>> fonts_;  // baked pixel size, font; ascending
  UiLayout layout_;
  SafeArea safe_;
  std::deque<SDL_Event> keys_;  // key and text events ImGui has yet to see

  std::vector<Canvas*> canvases_;
  struct Hit {
    Ref<Widget> widget;
    UiRect rect;
  };
  std::vector<Hit> hits_, next_hits_;  // last frame's, in draw order

  struct Capture {
    Ref<Widget> widget;
    UiRect rect;
  };
  std::map<std::int64_t, Capture> captures_;
  // The mouse as ImGui sees it (it serves the text field).
  float mouse_x_ = -1e9f, mouse_y_ = -1e9f;
  bool mouse_down_ = false, mouse_clicked_ = false;
  bool typing_ = false;

  struct PictureTexture {
    std::weak_ptr<const Picture> owner;
    gl::Texture texture;
  };
  std::unordered_map<const Picture*, PictureTexture> textures_;
};

}  // namespace dv
