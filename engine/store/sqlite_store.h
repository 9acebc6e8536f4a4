#pragma once
// The preference store kept in one SQLite file in the user's data folder.
//
// Reads come from a table in memory, loaded at open. Writes update it and are queued; commit() (the
// runtime's end of frame, and quit) hands the frame's writes to a writer thread that puts them in
// the file as one transaction. A damaged file is moved aside and the store starts empty; a row
// that is not an entry is left out alone (the file copied aside first); side files that belong to
// another file are moved aside and the file kept. A second store on the same folder is refused.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/store/file_lock.h"
#include "engine/store/store_writer.h"
#include "platform/log.h"
#include "platform/store.h"

namespace dv {

class SqliteStore final : public PreferenceStore {
 public:
  static constexpr std::string_view file_name = "prefs.sqlite3";
  static constexpr std::string_view lock_name = "prefs.lock";

  // $XDG_DATA_HOME/drivolta, else ~/.local/share/drivolta; empty when neither is known.
  static std::filesystem::path default_data_dir();
  // Opens (creating the folder and file if needed) the store of a data folder. Returns null with
  // *error set when the folder cannot be used or another running instance holds it. Without
  // `threaded` each commit is written within commit() (where there are no threads).
  static std::unique_ptr<SqliteStore> open(const std::filesystem::path& dir, Log& log,
                                           std::string* error, bool threaded = true);

  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;
  // Commits writes not yet committed and waits until everything is in the file.
  ~SqliteStore() override;

  bool has_key(std::string_view key) const override;
  PrefType type_of(std::string_view key) const override;
  std::int32_t get_int(std::string_view key) const override;
  float get_float(std::string_view key) const override;
  std::string get_string(std::string_view key) const override;
  void set_int(std::string_view key, std::int32_t value) override;
  void set_float(std::string_view key, float value) override;
  void set_string(std::string_view key, std::string_view value) override;
  void delete_all() override;
  void commit() override;

  // Waits until every committed frame is in the file (survives the end of the process); false
  // when the writer is failing. Not needed for durability in play, only to know it has happened.
  bool flush();

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
      return std::hash<std::string_view>{}(key);
    }
  };
  using Table = std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>>;

  SqliteStore(FileLock lock, Table table, sqlite::Database db, Log& log, bool threaded);
  const PrefValue* find(std::string_view key) const;
  void write(std::string_view key, PrefValue value);

  FileLock lock_;  // first member: released last, after the file is closed
  Table table_;
  PrefBatch pending_;  // this frame's writes
  StoreWriter writer_;
  Log& log_;
};

}  // namespace dv
