#pragma once
// The game in a window: an SDL2 window with an OpenGL 3.3 core (or OpenGL ES 3.0) context, the
// scene renderer, the UI, OpenAL audio and the input, plugged into a runtime.
//
//   auto app = WindowApp::open(options, runtime, log, &error);   // null: run headless instead
//   while (app->pump_events()) {   // input for this frame; false once the window is closed
//     runtime.frame();             // draws at its end (the renderer and UI are systems)
//     app->present();              // hands the frame over; it shows as the next one is drawn
//   }
//
// Destroy the runtime before the app: the runtime keeps pointers to the app's renderer and audio
// services until it goes. The app's systems leave a runtime that is still there as they go.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/frame.h"
#include "platform/log.h"
#include "platform/render.h"

struct SDL_Window;
union SDL_Event;

namespace dv {

class GlRenderer;
class UiSystem;

struct WindowOptions {
  int width = 1280, height = 720;  // landscape
  bool gles = false;               // OpenGL ES 3.0 instead of OpenGL 3.3 core
  bool fullscreen = false;         // F11 toggles
  bool vsync = true;
  bool audio = true;  // false: sounds are only recorded, as headless
  bool gl_thread = true;  // the GL driver may run GL commands on a thread of its own (Mesa)
  std::string title = "Drivolta";
  std::string font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

class WindowApp {
 public:
  // Opens the window and every backend, and plugs them into `runtime` (use() and add_system()).
  // Null with *error when there is no window to be had.
  static std::unique_ptr<WindowApp> open(const WindowOptions& options, Runtime& runtime, Log& log,
                                         std::string* error);
  ~WindowApp();
  WindowApp(const WindowApp&) = delete;
  WindowApp& operator=(const WindowApp&) = delete;

  Renderer& renderer();
  Audio& audio();
  // Takes the window's events into runtime.input() and the UI; false once the window closed.
  bool pump_events();
  // Hands the frame drawn at the end of the last runtime frame to the GPU. It is shown (copied
  // to the window, buffers swapped) when the next frame starts drawing, after that frame's
  // physics and behaviours: a software rasterizer's threads fill it meanwhile, and a swap that
  // waits for the display waits after the game's work, not before it.
  void present();
  // Waits until the GPU has finished what it was handed (the frame still shows as the next one
  // starts drawing, so the last frame can still be read).
  void finish();
  // Milliseconds the last showing took: the copy, the swap and the wait for the frame's pixels.
  double last_show_ms() const { return last_show_ms_; }

  GlRenderer& gl_renderer() { return *renderer_; }
  UiSystem& ui() { return *ui_; }
  SDL_Window* window() const { return window_; }
  bool gles() const { return gles_; }
  // What the context is, e.g. "OpenGL ES 3.2 Mesa 22.3.6 (llvmpipe ...)".
  const std::string& description() const { return description_; }

 private:
  WindowApp(Runtime& runtime, Log& log);
  bool start(const WindowOptions& o, std::string* error);
  void handle(const SDL_Event& e);
  void toggle_fullscreen();
  void show();

  Runtime& runtime_;
  Log& log_;
  bool sdl_ = false, gles_ = false, closed_ = false;
  std::uint32_t sdl_flags_ = 0;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::string description_;
  struct Parts;
  std::unique_ptr<Parts> parts_;
  GlRenderer* renderer_ = nullptr;
  UiSystem* ui_ = nullptr;
  Audio* audio_ = nullptr;
  std::uint64_t last_pump_ = 0;
  bool handed_over_ = false;  // a frame presented and not yet shown
  double last_show_ms_ = 0;
};

}  // namespace dv
