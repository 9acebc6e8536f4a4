#pragma once
// The thread that writes committed frames to the preference file, so a frame never waits on disk.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/store/sqlite_db.h"

namespace dv {

// Same order as PrefType after none: int32, float32, text.
using PrefValue = std::variant<std::int32_t, float, std::string>;

// One write of a frame: set a key, or delete every key (wipe).
struct PrefWrite {
  bool wipe = false;
  std::string key;
  PrefValue value;
};
// All writes of one frame, in order; it reaches the file whole or not at all.
using PrefBatch = std::vector<PrefWrite>;

class StoreWriter {
 public:
  // A frame waits in push() only when this many committed frames are still waiting for the disk.
  static constexpr std::size_t max_queued_frames = 30;
  // The writing statements; a file where either cannot be prepared is not a usable store.
  static constexpr const char* upsert_sql =
      "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
      "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
  static constexpr const char* wipe_sql = "DELETE FROM prefs";

  // Takes the connection; the file must hold the preference table. Without `threaded` there is
  // no writer thread: each frame is written within push(), a failed one again at the next push,
  // flush or close.
  explicit StoreWriter(sqlite::Database db, bool threaded = true);
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;
  ~StoreWriter() { close(); }

  // False when the writing statements could not be prepared; *error says why.
  bool ready(std::string* error) const;
  // Queues a frame. *failure gets the reason of a write failure not reported before, else "".
  void push(PrefBatch batch, std::string* failure);
  // Waits until everything pushed is in the file; false if the last attempt failed.
  bool flush();
  // Writes what is left, stops the thread and closes the file. Returns the number of frames that
  // could not be written (and their reason in *failure).
  std::size_t close(std::string* failure = nullptr);

 private:
  void run();
  // One write of everything queued, the lock held on entry and exit; true when it landed.
  bool attempt(std::unique_lock<std::mutex>& lock);
  void report(std::string* failure);
  bool write(const std::vector<PrefBatch>& frames, std::string* error);

  sqlite::Database db_;
  sqlite::Statement upsert_;
  sqlite::Statement wipe_;

  std::mutex mutex_;
  std::condition_variable work_ready_;  // the writer waits here
  std::condition_variable progress_;    // push() and flush() wait here
  std::vector<PrefBatch> queue_;
  std::size_t in_flight_ = 0;   // frames the writer is writing now
  std::uint64_t attempts_ = 0;  // finished write attempts
  bool failing_ = false;        // the last attempt failed; no back-pressure while so
  bool retry_ = true;           // a failed queue is tried again only after new work or a flush
  bool stopping_ = false;
  std::string failure_;
  bool failure_reported_ = true;
  bool threaded_ = true;
  bool usable_ = false;  // the writing statements are prepared
  std::thread thread_;
};

}  // namespace dv
