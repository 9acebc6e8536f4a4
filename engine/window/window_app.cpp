/*
 * Puts a runtime on screen through SDL: start() creates the window, GL context, renderer, UI and
 * audio, then registers them as the runtime's services and systems. Each turn of the caller's loop
 * goes through pump_events(), which turns SDL events into the runtime's input and UI pointer
 * calls, then the runtime's frame, then present(). present() only flushes and raises handed_over_;
 * the copy and swap happen in show(), which the renderer calls back before it draws. The GL entry
 * points make this window's context current first, since another window's may be.
 */
#include "engine/window/window_app.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/core/null_backends.h"
#include "engine/window/gl.h"
#include "engine/window/gl_renderer.h"
#include "engine/window/input_map.h"
#include "engine/window/openal_audio.h"
#include "engine/window/ui_system.h"
#include "platform/input.h"

namespace dv {

struct WindowApp::Parts {
  std::unique_ptr<GlRenderer> renderer;
  std::unique_ptr<UiSystem> ui;
  std::unique_ptr<OpenAlAudio> openal;
  NullAudio silent;
  Gamepads pads;
  bool looking = false;  // the right mouse button is held: the mouse turns the camera
  std::vector<SystemRegistration> systems;
};

WindowApp::WindowApp(Runtime& runtime, Log& log) : runtime_(runtime), log_(log) {}

// A failed start() returns here with the app half built; dropping `app` runs the destructor, which
// releases just the stages that were reached. `error` may be null, so start() writes to a local
// string instead.
std::unique_ptr<WindowApp> WindowApp::open(const WindowOptions& options, Runtime& runtime, Log& log,
                                           std::string* error) {
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<WindowApp> app(new WindowApp(runtime, log));
  std::string err;
  if (!app->start(options, &err)) {
    if (error) *error = err;
    return nullptr;
  }
  return app;
}

// Each stage is stored in a member as soon as it succeeds, and every early return leaves the
// cleanup to the destructor. Only a missing sound device is survivable past the SDL set-up; other
// failures fill *error and return false.
bool WindowApp::start(const WindowOptions& o, std::string* error) {
  // The application owns SIGINT and SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Mesa runs the GL commands on a thread of its own when asked before its first context: a
  // software rasterizer's vertex work then runs beside the game's next frame. A setting made
  // outside the game wins; other drivers ignore it.
  if (o.gl_thread) setenv("mesa_glthread", "true", 0);
  // Kept in a member because the destructor must quit exactly the subsystems that were started,
  // with or without the controllers.
  sdl_flags_ = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;
  if (SDL_InitSubSystem(sdl_flags_) != 0) {
    sdl_flags_ = SDL_INIT_VIDEO;  // no game controllers here: play on without them
    if (SDL_InitSubSystem(sdl_flags_) != 0) {
      *error = std::string("SDL: ") + SDL_GetError();
      return false;
    }
  }
  sdl_ = true;
  gles_ = o.gles;
  // GL attributes are global to SDL and outlast a window, so an earlier window's profile could
  // leak into this one. They must all be set before SDL_CreateWindow, which picks the pixel format
  // from them.
  SDL_GL_ResetAttributes();
  if (gles_) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // A single-sampled scene is drawn in the window, with the window's depth; a multisampled one
  // off screen with its own.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(1, o.width), std::max(1, o.height), flags);
  if (!window_) {
    *error = std::string("SDL window: ") + SDL_GetError();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    *error =
        std::string(gles_ ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " context: " + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  GLint major = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  if (major < 3) {
    *error = "the OpenGL context is older than 3.0";
    return false;
  }
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  // glGetString returns null on failure, which std::string must not be built from.
  auto text = [](GLenum e) {
    auto* s = reinterpret_cast<const char*>(glGetString(e));
    return std::string(s ? s : "?");
  };
  description_ = text(GL_VERSION) + " (" + text(GL_RENDERER) + ")";

  parts_ = std::make_unique<Parts>();
  parts_->renderer = GlRenderer::create(runtime_, gles_, error);
  if (!parts_->renderer) return false;
  renderer_ = parts_->renderer.get();
  // These callbacks capture `this`; the renderer holding them belongs to parts_ and so goes before
  // the app does.
  renderer_->set_before_drawing([this] { show(); });
  renderer_->set_fullscreen_control(
      [this] { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; },
      [this](bool on) {
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      });
  // The drawable size is in pixels and can exceed the window size on a high-DPI display; the
  // renderer needs the pixels.
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  renderer_->set_screen_size(dw, dh);
  parts_->ui =
      UiSystem::create(runtime_, *renderer_, window_, context_, gles_, o.font_path, log_, error);
  if (!parts_->ui) return false;
  ui_ = parts_->ui.get();

  // audio_ points at the silent backend first, so it is valid whether sound is switched off or
  // fails to open.
  audio_ = &parts_->silent;
  if (o.audio) {
    std::string aerr;
    parts_->openal = OpenAlAudio::open(runtime_, &aerr);
    if (parts_->openal)
      audio_ = parts_->openal.get();
    else
      log_.info("audio: " + aerr + "; the game runs without sound");
  }

  // Done after the last step that can fail, so a failed start leaves nothing registered with the
  // runtime.
  runtime_.use({.audio = audio_, .renderer = renderer_});
  parts_->systems.push_back(runtime_.add_system(*renderer_, SystemPhase::render));
  parts_->systems.push_back(runtime_.add_system(*ui_, SystemPhase::ui));  // over the scene
  if (parts_->openal)
    parts_->systems.push_back(runtime_.add_system(*parts_->openal, SystemPhase::audio));
  log_.info("window: " + std::to_string(dw) + "x" + std::to_string(dh) + ", " + description_ +
            ", video " + SDL_GetCurrentVideoDriver());
  return true;
}

WindowApp::~WindowApp() {
  // The runtime is normally gone by now (see the header); only the registrations look for it.
  if (parts_) {
    parts_->systems.clear();  // a runtime still there forgets the systems first
    // Deleting GL objects acts on the current context, so this window's must be current before the
    // UI and renderer go.
    if (context_) SDL_GL_MakeCurrent(window_, context_);
    parts_->ui.reset();  // GL objects go while their context lives
    parts_->renderer.reset();
    parts_.reset();
  }
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdl_) SDL_QuitSubSystem(sdl_flags_);  // counted: another window may still be open
}

Renderer& WindowApp::renderer() { return *renderer_; }
Audio& WindowApp::audio() { return *audio_; }

void WindowApp::toggle_fullscreen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The UI is offered every event before the switch; the cases then update held keys, mouse motion
// and pointers.
void WindowApp::handle(const SDL_Event& e) {
  Input& in = runtime_.input();
  ui_->process_event(e);
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys let go while another window has the keyboard would stay held for ever.
        for (int k = 0; k < static_cast<int>(Key::count); ++k)
          in.set_held(static_cast<Key>(k), false);
        // The button's release may go to the other window, which would leave the camera turning
        // with the mouse.
        parts_->looking = false;
      }
      break;
    case SDL_KEYDOWN: {
      // Without this, holding F11 would flip full screen on every auto-repeat.
      if (e.key.repeat) break;
      if (e.key.keysym.scancode == SDL_SCANCODE_F11) toggle_fullscreen();
      auto k = key_for_scancode(e.key.keysym.scancode);
      if (k && !ui_->typing()) in.set_held(*k, true);  // typing a name moves no one
      break;
    }
    case SDL_KEYUP: {
      // Not gated by typing(), unlike the press: a key held down before typing began must still be
      // released.
      if (auto k = key_for_scancode(e.key.keysym.scancode)) in.set_held(*k, false);
      break;
    }
    case SDL_MOUSEMOTION:
      ui_->imgui_mouse(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), 0);
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // the finger events stand for it
      // Summed, as one pump may carry several motions: moves of 3 and 5 give 8.
      in.mouse_x += static_cast<float>(e.motion.xrel);
      in.mouse_y += static_cast<float>(e.motion.yrel);
      if (parts_->looking) {
        in.look_x += static_cast<float>(e.motion.xrel);
        in.look_y += static_cast<float>(e.motion.yrel);
      }
      ui_->pointer_move(UiSystem::kMouse, static_cast<float>(e.motion.x),
                        static_cast<float>(e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // The right button held turns the camera with the mouse; the left one works the UI.
      if (e.button.button == SDL_BUTTON_RIGHT && e.button.which != SDL_TOUCH_MOUSEID)
        parts_->looking = down;
      if (e.button.button != SDL_BUTTON_LEFT) break;
      auto x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
      // ImGui also gets the mouse events SDL makes from touches, while the pointer calls below
      // skip them, or one tap would press twice.
      ui_->imgui_mouse(x, y, down ? 1 : -1);
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      if (down)
        ui_->pointer_down(UiSystem::kMouse, x, y);
      else
        ui_->pointer_up(UiSystem::kMouse, x, y);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions run from 0 to 1 across the window; scaling gives the mouse's units, so
      // 0.5 in a window 1280 wide is 640.
      int w = 0, h = 0;
      SDL_GetWindowSize(window_, &w, &h);
      float x = e.tfinger.x * static_cast<float>(w), y = e.tfinger.y * static_cast<float>(h);
      auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN)
        ui_->pointer_down(id, x, y);
      else if (e.type == SDL_FINGERMOTION)
        ui_->pointer_move(id, x, y);
      else
        ui_->pointer_up(id, x, y);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      parts_->pads.handle_event(e);
      break;
    default:
      break;
  }
}

bool WindowApp::pump_events() {
  SDL_GL_MakeCurrent(window_, context_);
  Input& in = runtime_.input();
  // Must come before the polling below, which fills in this frame's input.
  in.new_frame();
  std::uint64_t now = SDL_GetPerformanceCounter();
  // Seconds since the last pump, 0 on the first. The gamepads get at most 0.25, so after a 2
  // second stall they advance by a quarter second.
  float dt = last_pump_ ? static_cast<float>(static_cast<double>(now - last_pump_) /
                                             static_cast<double>(SDL_GetPerformanceFrequency()))
                        : 0.0f;
  last_pump_ = now;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  parts_->pads.apply(in, std::min(dt, 0.25f));
  // Read again on each pump, so a resize or full-screen switch reaches the renderer before the
  // next frame.
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  renderer_->set_screen_size(dw, dh);
  return !closed_;
}

void WindowApp::present() {
  SDL_GL_MakeCurrent(window_, context_);
  // Submits the queued commands without waiting for them, unlike finish().
  glFlush();
  handed_over_ = true;
}

void WindowApp::show() {
  // Nothing to show before the first present(), and clearing the flag keeps one frame from being
  // swapped in twice.
  if (!handed_over_) return;
  handed_over_ = false;
  std::uint64_t t0 = SDL_GetPerformanceCounter();
  renderer_->blit_to_screen();
  SDL_GL_SwapWindow(window_);
  // Counter ticks over ticks per second, times 1000: 16,000 ticks at 1,000,000 a second are 16 ms.
  last_show_ms_ = static_cast<double>(SDL_GetPerformanceCounter() - t0) * 1000.0 /
                  static_cast<double>(SDL_GetPerformanceFrequency());
}

// Leaves handed_over_ alone, so a frame already presented is still shown later.
void WindowApp::finish() {
  SDL_GL_MakeCurrent(window_, context_);
  glFinish();
}

}  // namespace dv
