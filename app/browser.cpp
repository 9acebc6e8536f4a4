#include "app/browser.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/automation.h"
#include "platform/web.h"
#include "scenes/scenes.h"

namespace dv {

namespace {

// What outlives main(): the frame loop runs after main has returned to the page.
struct Page {
  Page(const AppOptions& o, Config c) : options(o), config(std::move(c)) {}
  AppOptions options;
  Config config;
  std::unique_ptr<Session> session;
  std::ostringstream out;
  std::unique_ptr<Automation> automation;
  std::string answer;
  std::uintmax_t saved_stamp = 0;
  std::shared_ptr<WebRequest> web_request;  // the page's own GET (dv_web_get)
};
Page* g_page = nullptr;

// A stamp of the saved game's files (sizes and change times); a new one means a commit landed.
std::uintmax_t save_stamp(const std::filesystem::path& dir) {
  std::uintmax_t stamp = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (!e.is_regular_file(ec)) continue;
    stamp = stamp * 31 + e.file_size(ec);
    stamp = stamp * 31 + static_cast<std::uintmax_t>(
                             e.last_write_time(ec).time_since_epoch().count());
  }
  return stamp;
}

// The saved game lives on the page's persistent file system; what the store committed is
// copied to it at once, so a reload or a closed tab loses at most the last frame's writes.
void keep_save() {
  if (!g_page->options.data_dir) return;
  const std::uintmax_t stamp = save_stamp(*g_page->options.data_dir);
  if (stamp == g_page->saved_stamp) return;
  g_page->saved_stamp = stamp;
  EM_ASM({ if (Module.dvSync) Module.dvSync(); });
}

void open_session() {
  std::string err;
  g_page->session = std::make_unique<Session>(g_page->options, g_page->config);
  if (!g_page->session->open(&err)) {
    std::fprintf(stderr, "drivolta: %s\n", err.c_str());
    g_page->session.reset();
  }
}

void frame() {
  Session* s = g_page->session.get();
  if (!s) return;
  if (!s->frame() || s->runtime().quit_requested()) {
    s->close();
    keep_save();
    emscripten_cancel_main_loop();
    EM_ASM({ if (Module.dvEnded) Module.dvEnded(); });
    return;
  }
  keep_save();
}

}  // namespace

int run_in_browser(const AppOptions& options, Config config) {
  g_page = new Page(options, std::move(config));
  open_session();
  if (!g_page->session) return 3;
  Automation::Hooks hooks;
  hooks.runtime = []() -> Runtime& { return g_page->session->runtime(); };
  hooks.frame = [] {
    g_page->session->frame();
    keep_save();
  };
  hooks.restart = [] {
    g_page->web_request.reset();
    g_page->session->close();
    open_session();
  };
  g_page->automation = std::make_unique<Automation>(hooks, g_page->out);
  EM_ASM({ if (Module.dvStarted) Module.dvStarted(); });
  // The browser's animation callback paces the frames.
  emscripten_set_main_loop(frame, 0, false);
  return 0;
}

}  // namespace dv

// The page's automation channel: one command line in, what it printed out (JSON answers a line).
extern "C" EMSCRIPTEN_KEEPALIVE const char* dv_command(const char* line) {
  using dv::g_page;
  if (!g_page || !g_page->session) return "{\"error\":\"the game is not running\"}\n";
  g_page->out.str("");
  g_page->out.clear();
  g_page->automation->run_line(line ? line : "", 1);
  g_page->answer = g_page->out.str();
  return g_page->answer.c_str();
}

// What a phone's keyboard typed into the page's text input, a character at a time: the game reads
// it as typed text.
extern "C" EMSCRIPTEN_KEEPALIVE void dv_text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8 ? utf8 : "", sizeof e.text.text - 1);
  SDL_PushEvent(&e);
}

// The phone keyboard's backspace, as the key.
extern "C" EMSCRIPTEN_KEEPALIVE void dv_backspace() {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
    e.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&e);
  }
}

// One GET through the game's web client, for the page's tests: dv_web_get starts it (dropping the
// one before), dv_web_result reads it as JSON ({"done":false} until the answer is handed out at a
// frame's service step). Scripts run on the stand-in web unless the address says ?ads=1.
extern "C" EMSCRIPTEN_KEEPALIVE void dv_web_get(const char* url, float timeout_seconds) {
  using dv::g_page;
  if (!g_page || !g_page->session) return;
  g_page->web_request = g_page->session->runtime().web().get(url ? url : "", timeout_seconds);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* dv_web_result() {
  using dv::g_page;
  nlohmann::json j = {{"done", false}};
  if (g_page && g_page->web_request && g_page->web_request->done) {
    const dv::WebRequest& r = *g_page->web_request;
    j = {{"done", true},          {"network_error", r.network_error}, {"status", r.status},
         {"size", r.text.size()}, {"text", r.text.substr(0, 200)},    {"error", r.error}};
  }
  static std::string answer;
  answer = j.dump();
  return answer.c_str();
}
