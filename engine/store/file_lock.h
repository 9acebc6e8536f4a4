#pragma once
// An exclusive lock on a file, held while the object lives. flock, not fcntl: two opens in one
// process conflict too, and the lock goes away with the process however it ends.
#include <filesystem>
#include <string>

namespace dv {

class FileLock {
 public:
  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { release(); }

  // Creates the file if needed and takes the lock without waiting. On failure *busy tells whether
  // someone else holds it (otherwise the file could not be opened) and *error says why.
  bool acquire(const std::filesystem::path& file, bool* busy, std::string* error);
  void release();

 private:
  int fd_ = -1;
};

}  // namespace dv
