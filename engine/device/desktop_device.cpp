/*
 * Answers language and package queries from values fixed at construction, and opens links by
 * starting the opener as a child process. The started pids stay in children_ until waitpid()
 * collects them, which each open_url() call, the destructor and wait_for_openers() do; otherwise
 * finished openers would remain as zombies.
 */
#include "engine/device/desktop_device.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cstdlib>

extern char** environ;

namespace dv {

DesktopDevice::DesktopDevice(std::string system_language, std::string package_id,
                             std::string opener)
    : language_(system_language.empty() ? environment_language() : std::move(system_language)),
      package_id_(std::move(package_id)),
      opener_(std::move(opener)) {}

// Collects without blocking, so an opener still running does not hold up destruction.
DesktopDevice::~DesktopDevice() { reap_finished(); }

std::string DesktopDevice::environment_language() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string_view value(v);
    // The plain C locale names no language, so the next variable is tried: LC_ALL=C with
    // LANG=de_DE.UTF-8 uses LANG.
    if (value == "C" || value == "POSIX" || value.starts_with("C.")) continue;
    return language_name(value);
  }
  return "English";
}

bool DesktopDevice::open_url(std::string_view url) {
  reap_finished();
  if (!is_openable_url(url)) return false;
#ifdef __EMSCRIPTEN__
  // In a page a link opens in a new tab, which gets no hold on the game's.
  const std::string address(url);
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); }, address.c_str());
  return true;
#else
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // The opener's chatter goes to stderr: stdout carries the automation's answers.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);

  std::string program = opener_;
  // A string_view need not end in a null and argv wants writable strings, hence the copies.
  std::string address(url);
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  children_.push_back(pid);
  return true;
#endif
}

void DesktopDevice::reap_finished() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    // Zero means still running and is kept; a collected child and a failed wait are both dropped.
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

int DesktopDevice::wait_for_openers() {
  int last = -1;
  for (pid_t pid : children_) {
    int status = 0;
    // An opener ended by a signal has no exit status and counts as -1.
    if (waitpid(pid, &status, 0) == pid) last = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  children_.clear();
  return last;
}

}  // namespace dv
