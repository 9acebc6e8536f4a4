/*
 * Gives the process an X display. An inherited DISPLAY is kept; otherwise Xvfb is forked and the
 * number it sends through a pipe becomes DISPLAY. pid_ carries the child from ensure() to stop(),
 * which ends it and clears the variable.
 */
#include "tests/window/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace dv::test {

bool VirtualDisplay::ensure(std::string* note) {
  if (const char* d = std::getenv("DISPLAY"); d && *d) {
    *note = std::string("using DISPLAY ") + d;
    return true;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    *note = "no pipe for Xvfb";
    return false;
  }
  // Xvfb chooses a free display and writes its number to the pipe: no race with other runs.
  std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args = {"Xvfb", "-displayfd",  fd,          "-screen",
                                   "0",    "1280x720x24", "-nolisten", "tcp"};
  // These pointers reach into the strings of args, so args must stay unchanged until execvp.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // The server goes with us, even when a test crashes.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(fds[0]);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  // With our write end closed, a child that dies early gives end of file at once instead of a
  // 15-second wait.
  close(fds[1]);
  if (pid_ < 0) {
    pid_ = -1;
    close(fds[0]);
    *note = "Xvfb cannot be started; SDL's offscreen driver will be used";
    return false;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The timeout applies to each byte; "99" and a newline give DISPLAY ":99".
  while (poll(&p, 1, 15000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    // Also reaps a child whose execvp failed.
    stop();
    *note = "Xvfb did not report a display";
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  *note = "started Xvfb on :" + number;
  return true;
}

void VirtualDisplay::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  unsetenv("DISPLAY");
}

}  // namespace dv::test
