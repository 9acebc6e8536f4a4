/*
 * Keeps a lock for as long as its descriptor stays open: acquire() stores it in fd_ only once
 * flock succeeds, and a move leaves -1 behind so that one object closes it.
 */
#include "engine/store/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace dv {

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool FileLock::acquire(const std::filesystem::path& file, bool* busy, std::string* error) {
  // Any lock already held is given up first, and stays given up even if this attempt fails.
  release();
  *busy = false;
  // CLOEXEC so a program we start cannot keep the lock alive after we end.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot open " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // Saved before close(), which may overwrite errno while it is still needed to tell a held lock
    // from a real failure.
    const int code = errno;
    ::close(fd);
    *busy = code == EWOULDBLOCK;
    *error = *busy ? "in use by another running instance"
                   : "cannot lock " + file.string() + ": " + std::strerror(code);
    return false;
  }
  fd_ = fd;
  return true;
}

void FileLock::release() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));  // closing the descriptor drops the lock
}

}  // namespace dv
