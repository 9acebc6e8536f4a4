/*
 * Moves committed frames of preference writes into SQLite. push() appends to the queue under the
 * mutex; the writer thread, or the caller itself when there is none, takes the whole queue in
 * attempt() and writes it as one transaction with the lock released. A failed attempt puts its
 * frames back at the front, and they wait there for the next push, flush or close. close() comes
 * last: it joins the thread and discards what could not be written.
 */
#include "engine/store/store_writer.h"

#include <sqlite3.h>

#include <iterator>
#include <utility>

namespace dv {

StoreWriter::StoreWriter(sqlite::Database db, bool threaded)
    : db_(std::move(db)), upsert_(db_, upsert_sql), wipe_(db_, wipe_sql), threaded_(threaded) {
  usable_ = upsert_.prepare_result() == SQLITE_OK && wipe_.prepare_result() == SQLITE_OK;
  if (usable_ && threaded_) thread_ = std::thread([this] { run(); });
}

bool StoreWriter::ready(std::string* error) const {
  if (usable_) return true;
  *error = db_.error();
  return false;
}

void StoreWriter::push(PrefBatch batch, std::string* failure) {
  std::unique_lock lock(mutex_);
  if (!threaded_) {
    // No writer thread: the frame is written here, at its commit (between frames).
    queue_.push_back(std::move(batch));
    retry_ = true;
    if (usable_) attempt(lock);
    report(failure);
    return;
  }
  // While failing_ is set this lets the frame through at once, so a broken disk makes the queue
  // grow instead of stalling the caller.
  progress_.wait(lock, [&] { return failing_ || queue_.size() < max_queued_frames; });
  queue_.push_back(std::move(batch));
  retry_ = true;
  report(failure);
  lock.unlock();
  work_ready_.notify_one();
}

// Hands out each failure once: attempt() clears failure_reported_ when a new failure or a
// different error text turns up, and the next push collects it. With the thread running, that push
// is a later one than the frame that failed.
void StoreWriter::report(std::string* failure) {
  if (!failure_reported_) {
    *failure = failure_;
    failure_reported_ = true;
  } else {
    failure->clear();
  }
}

bool StoreWriter::flush() {
  std::unique_lock lock(mutex_);
  if (!usable_) return queue_.empty();
  if (!threaded_) {
    if (!queue_.empty()) attempt(lock);
    return queue_.empty();
  }
  // A failure from before this call must not end the wait. With failing_ set and attempts_ at 4,
  // the wait goes on until the count reaches 5 or the queue is written.
  const std::uint64_t before = attempts_;
  retry_ = true;
  work_ready_.notify_one();
  progress_.wait(lock, [&] {
    return in_flight_ == 0 && (queue_.empty() || (failing_ && attempts_ > before));
  });
  return queue_.empty();
}

std::size_t StoreWriter::close(std::string* failure) {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_one();
  if (thread_.joinable()) thread_.join();
  if (usable_ && !threaded_ && !queue_.empty()) {
    std::unique_lock lock(mutex_);
    attempt(lock);
  }
  if (failure) *failure = failure_;
  const std::size_t lost = queue_.size();
  queue_.clear();
  return lost;
}

void StoreWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [&] { return stopping_ || (retry_ && !queue_.empty()); });
    // Stopping alone does not end the loop: queued frames still get an attempt, and only an empty
    // queue or a failed attempt returns.
    if (queue_.empty()) return;  // stopping with nothing left
    const bool written = attempt(lock);
    progress_.notify_all();
    if (!written && stopping_) return;
  }
}

bool StoreWriter::attempt(std::unique_lock<std::mutex>& lock) {
  // Take every waiting frame: when the disk is slow, one transaction catches up on all of them.
  std::vector<PrefBatch> frames;
  // The swap empties queue_ while the lock is held, so push() can add frames during the slow disk
  // write.
  frames.swap(queue_);
  in_flight_ = frames.size();
  lock.unlock();
  std::string error;
  const bool written = write(frames, &error);
  lock.lock();
  in_flight_ = 0;
  ++attempts_;
  if (written) {
    failing_ = false;
  } else {
    // Keep the frames, oldest first, for the next attempt.
    frames.insert(frames.end(), std::make_move_iterator(queue_.begin()),
                  std::make_move_iterator(queue_.end()));
    // If frames 1 and 2 failed while 3 was pushed, the queue becomes 1, 2, 3, so the latest write
    // to a key still wins.
    queue_.swap(frames);
    if (!failing_ || error != failure_) failure_reported_ = false;
    failing_ = true;
    failure_ = std::move(error);
    // Without this run() would spin on a failing file, since its queue is not empty.
    retry_ = false;
  }
  return written;
}

bool StoreWriter::write(const std::vector<PrefBatch>& frames, std::string* error) {
  sqlite::Transaction transaction(db_);
  int result = transaction.begin_result();
  for (const PrefBatch& frame : frames) {
    for (const PrefWrite& entry : frame) {
      // This leaves only the inner loop, but each later frame breaks at its first entry too, so
      // the first error is kept.
      if (result != SQLITE_OK) break;
      sqlite::Statement& statement = entry.wipe ? wipe_ : upsert_;
      if (!entry.wipe) {
        statement.bind_text(1, entry.key);
        // A float has variant index 1 and is stored as type 2, because 0 is left for PrefType's
        // none.
        statement.bind_int(2, static_cast<int>(entry.value.index()) + 1);
        if (const auto* number = std::get_if<std::int32_t>(&entry.value)) {
          statement.bind_int(3, *number);
        } else if (const auto* real = std::get_if<float>(&entry.value)) {
          statement.bind_double(3, *real);  // NaN binds as NULL; the loader reads it back as NaN
        } else {
          statement.bind_text(3, std::get<std::string>(entry.value));
        }
      }
      result = statement.step();
      statement.reset();
      if (result == SQLITE_DONE) result = SQLITE_OK;
    }
  }
  if (result == SQLITE_OK) result = transaction.commit();
  if (result == SQLITE_OK) return true;
  *error = db_.error();
  return false;
}

}  // namespace dv
