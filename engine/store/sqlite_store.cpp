#include "engine/store/sqlite_store.h"

#include "engine/core/utf8.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace dv {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t application_id = 0x44564C54;  // "DVLT" in the file header
constexpr std::int64_t layout_version = 1;
constexpr const char* sidecars[] = {"-wal", "-shm", "-journal"};

// empty: a blank file, which is given the layout; damaged: move it aside; failed: refuse to start.
enum class Load { ok, empty, damaged, failed };

// A row that could not be read as an entry: how the log names it, and its key to delete it by.
struct Dropped {
  std::string name;
  sqlite::Value key;
};

fs::path with_suffix(fs::path file, std::string_view suffix) {
  file += suffix;
  return file;
}

// Runs a one-value query (a pragma); *value is left alone when there is no row.
int query_int(sqlite::Database& db, const char* sql, std::int64_t* value) {
  sqlite::Statement statement(db, sql);
  if (statement.prepare_result() != SQLITE_OK) return statement.prepare_result();
  const int result = statement.step();
  if (result == SQLITE_ROW) *value = statement.column_int(0);
  return result == SQLITE_ROW || result == SQLITE_DONE ? SQLITE_OK : result;
}

Load fail(sqlite::Database& db, int result, std::string* why) {
  *why = db.error();
  return sqlite::is_damage(result) ? Load::damaged : Load::failed;
}

// For the statements that read a file already open. They are fixed and valid, so a plain
// SQLITE_ERROR from one comes from the file itself: a schema format SQLite does not support, or
// an object of the wrong kind where the table should be. So does running out of memory while
// reading a file of a few kilobytes: SQLite sizes its work by counts in the header, and a
// damaged count asks for more than there is (the file is moved aside, not deleted).
Load fail_reading(sqlite::Database& db, int result, std::string* why) {
  *why = db.error();
  const int primary = result & 0xff;
  return sqlite::is_damage(result) || primary == SQLITE_ERROR || primary == SQLITE_NOMEM
             ? Load::damaged
             : Load::failed;
}

Load create_layout(sqlite::Database& db, std::string* why) {
  sqlite::Transaction transaction(db);
  int result = transaction.begin_result();
  const std::string header = "PRAGMA application_id = " + std::to_string(application_id) +
                             "; PRAGMA user_version = " + std::to_string(layout_version) + ";";
  if (result == SQLITE_OK) {
    result = db.exec(
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
        "WITHOUT ROWID");
  }
  if (result == SQLITE_OK) result = db.exec(header.c_str());
  if (result == SQLITE_OK) result = transaction.commit();
  return result == SQLITE_OK ? Load::ok : fail(db, result, why);
}

std::string shown_key(const sqlite::Statement& row) {
  if (row.column_type(0) != SQLITE_TEXT) return "(a key that is not a text)";
  constexpr std::size_t kShown = 64;
  const std::string_view key = row.column_text(0);
  std::string name = valid_utf8(key.substr(0, kShown));
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return "\"" + name + (key.size() > kShown ? "...\"" : "\"");
}

bool read_entry(const sqlite::Statement& row, std::string* key, PrefValue* value) {
  if (row.column_type(0) != SQLITE_TEXT) return false;
  *key = row.column_text(0);
  const int stored = row.column_type(2);
  switch (static_cast<PrefType>(row.column_int(1))) {
    case PrefType::int32: {
      const std::int64_t number = row.column_int(2);
      if (stored != SQLITE_INTEGER || number < std::numeric_limits<std::int32_t>::min() ||
          number > std::numeric_limits<std::int32_t>::max()) {
        return false;
      }
      *value = static_cast<std::int32_t>(number);
      return true;
    }
    case PrefType::float32:
      // SQLite keeps a NaN as NULL.
      if (stored == SQLITE_NULL) {
        *value = std::numeric_limits<float>::quiet_NaN();
        return true;
      }
      if (stored != SQLITE_FLOAT) return false;
      *value = static_cast<float>(row.column_double(2));
      return true;
    case PrefType::text:
      if (stored != SQLITE_TEXT) return false;
      *value = valid_utf8(row.column_text(2));
      return true;
    default:
      return false;
  }
}

// Opens the file and reads every entry. Sorts what can go wrong with the file into damage (move
// it aside) and everything else (refuse to start, touch nothing). A row that is not an entry
// costs that row only: it goes into *dropped and the rest is read.
template <typename Table>
Load load(const fs::path& file, sqlite::Database& db, Table* table, std::vector<Dropped>* dropped,
          std::string* why) {
  table->clear();
  dropped->clear();
  int result = db.open(file);
  if (result != SQLITE_OK) return fail(db, result, why);
  if (sqlite3_db_readonly(db.get(), "main") == 1) {
    *why = "the file is read-only";  // else every save would fail later, frame after frame
    return Load::failed;
  }
  // A file that turns out damaged must stay exactly as found: no checkpoint of its WAL on close.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  std::int64_t id = 0, version = 0, objects = 0;
  if ((result = query_int(db, "PRAGMA application_id", &id)) != SQLITE_OK ||
      (result = query_int(db, "PRAGMA user_version", &version)) != SQLITE_OK) {
    return fail_reading(db, result, why);
  }
  {
    sqlite::Statement check(db, "PRAGMA quick_check");
    if ((result = check.prepare_result()) != SQLITE_OK) return fail_reading(db, result, why);
    result = check.step();
    if (result != SQLITE_ROW) return fail_reading(db, result, why);
    if (check.column_text(0) != "ok") {
      *why = "integrity check: " + std::string(check.column_text(0));
      return Load::damaged;
    }
  }
  // Now that the header has been read: a write version above SQLite's own makes it keep the
  // file read-only, and every save would be lost while the game plays on.
  if (sqlite3_db_readonly(db.get(), "main") == 1) {
    *why = "the file's header allows reading only";
    return Load::damaged;
  }
  if ((result = query_int(db, "SELECT count(*) FROM sqlite_master", &objects)) != SQLITE_OK) {
    return fail_reading(db, result, why);
  }
  if (id == 0 && version == 0 && objects == 0) return Load::empty;
  if (id != application_id) {
    *why = "not a preference file";
    return Load::damaged;
  }
  if (version != layout_version) {
    *why = "unknown layout version " + std::to_string(version);
    return Load::damaged;
  }
  // The writer's statements too: a view or a table of another shape reads but cannot be saved to.
  for (const char* sql : {StoreWriter::upsert_sql, StoreWriter::wipe_sql}) {
    sqlite::Statement statement(db, sql);
    if ((result = statement.prepare_result()) != SQLITE_OK) return fail_reading(db, result, why);
  }
  sqlite::Statement rows(db, "SELECT key, type, value FROM prefs");
  if ((result = rows.prepare_result()) != SQLITE_OK) return fail_reading(db, result, why);
  std::string key;
  PrefValue value;
  while ((result = rows.step()) == SQLITE_ROW) {
    if (read_entry(rows, &key, &value))
      table->insert_or_assign(std::move(key), std::move(value));
    else
      dropped->push_back({shown_key(rows), rows.column_value(0)});
  }
  return result == SQLITE_DONE ? Load::ok : fail_reading(db, result, why);
}

// Whether a new file can be made in the folder: the lock, the store and SQLite's side files all
// need that, and when they cannot, the folder is what the player must be told about.
bool folder_takes_files(const fs::path& dir, std::string* why) {
  std::string probe = (dir / "prefs.probe-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

bool present(const fs::path& file) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(file, ec));
}

bool any_side_file(const fs::path& file) {
  for (const char* side : sidecars)
    if (present(with_suffix(file, side))) return true;
  return false;
}

// "<file>.broken-<time>[-n]", free together with each of its side-file names.
fs::path aside_name(const fs::path& file) {
  const std::string stem = ".broken-" + timestamp();
  for (int n = 1;; ++n) {
    fs::path name = with_suffix(file, stem);
    if (n > 1) name += std::string(1, '-').append(std::to_string(n));
    bool taken = present(name);
    for (const char* side : sidecars) taken = taken || present(with_suffix(name, side));
    if (!taken) return name;
  }
}

// Renames the file's SQLite side files, and the file itself unless `sides_only`, to the aside
// name with the same suffixes, so the set stays openable together. Never replaces a file.
bool move_aside(const fs::path& file, fs::path* moved, std::string* error,
                bool sides_only = false) {
  *moved = aside_name(file);
  std::error_code ec;
  for (const char* side : sidecars) {
    const fs::path from = with_suffix(file, side);
    if (present(from)) fs::rename(from, with_suffix(*moved, side), ec);
    if (ec) break;
  }
  if (!ec && !sides_only) fs::rename(file, *moved, ec);
  if (ec) *error = "cannot move " + file.string() + " aside: " + ec.message();
  return !ec;
}

// Copies the file and its side files as they are to the aside name: what a dropped row held is
// kept there.
bool copy_aside(const fs::path& file, fs::path* copy, std::string* error) {
  *copy = aside_name(file);
  std::error_code ec;
  fs::copy_file(file, *copy, ec);
  for (const char* side : sidecars) {
    const fs::path from = with_suffix(file, side);
    if (!ec && present(from)) fs::copy_file(from, with_suffix(*copy, side), ec);
  }
  if (ec) *error = ec.message();
  return !ec;
}

// Whether the file reads on its own, without the side files beside it: a copy of it alone is
// opened as the store would be, then removed with the side files SQLite made for it.
bool reads_alone(const fs::path& file) {
  const fs::path scratch = with_suffix(file, ".check");
  const auto remove_scratch = [&] {
    std::error_code ec;
    fs::remove(scratch, ec);
    for (const char* side : sidecars) fs::remove(with_suffix(scratch, side), ec);
  };
  remove_scratch();
  std::error_code ec;
  if (!fs::copy_file(file, scratch, ec) || ec) {
    remove_scratch();
    return false;
  }
  Load status;
  {
    sqlite::Database db;
    std::unordered_map<std::string, PrefValue> table;
    std::vector<Dropped> dropped;
    std::string why;
    status = load(scratch, db, &table, &dropped, &why);
  }
  remove_scratch();
  return status == Load::ok;
}

// Copies the file aside, then deletes the rows that are not entries, so the copy holds them and
// the next start reads a sound file. One line names the keys.
void drop_rows(const fs::path& file, sqlite::Database& db, const std::vector<Dropped>& dropped,
               Log& log) {
  constexpr std::size_t kNamed = 20;
  std::string names;
  for (std::size_t i = 0; i < dropped.size() && i < kNamed; ++i)
    names += (i ? ", " : "") + dropped[i].name;
  if (dropped.size() > kNamed) names += " and " + std::to_string(dropped.size() - kNamed) + " more";
  std::string line = "preferences: " + std::to_string(dropped.size()) + " malformed " +
                     (dropped.size() == 1 ? "entry" : "entries") + " left out (" + names + "); ";
  fs::path copy;
  std::string why;
  if (!copy_aside(file, &copy, &why)) {
    log.error(line + "the file cannot be copied aside (" + why + "), so they stay in it");
    return;
  }
  int result = SQLITE_OK;
  {
    sqlite::Transaction transaction(db);
    result = transaction.begin_result();
    sqlite::Statement remove(db, "DELETE FROM prefs WHERE key IS ?");
    if (result == SQLITE_OK) result = remove.prepare_result();
    for (std::size_t i = 0; result == SQLITE_OK && i < dropped.size(); ++i) {
      remove.bind_value(1, dropped[i].key);
      result = remove.step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db.get());
      remove.reset();
    }
    if (result == SQLITE_OK) result = transaction.commit();
  }
  line += "the file as it was is copied to " + copy.filename().string();
  if (result != SQLITE_OK) line += "; they stay in the file: " + db.error();
  log.error(line);
}

bool enable_wal(sqlite::Database& db, std::string* why) {
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  sqlite::Statement mode(db, "PRAGMA journal_mode = WAL");
  if (mode.prepare_result() != SQLITE_OK || mode.step() != SQLITE_ROW) {
    *why = db.error();
    return false;
  }
  if (mode.column_text(0) != "wal") {
    *why = "the file system does not support a WAL journal";
    return false;
  }
  // Each commit reaches the operating system before the writer reports it, which survives the
  // end of the process; only a power cut may drop the last commits, never corrupt the file.
  if (db.exec("PRAGMA synchronous = NORMAL") != SQLITE_OK) {
    *why = db.error();
    return false;
  }
  return true;
}

}  // namespace

fs::path SqliteStore::default_data_dir() {
  // A relative XDG_DATA_HOME is invalid and must be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    return fs::path(xdg) / "drivolta";
  }
  if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
    return fs::path(home) / ".local" / "share" / "drivolta";
  }
  return {};
}

std::unique_ptr<SqliteStore> SqliteStore::open(const fs::path& dir, Log& log, std::string* error,
                                               bool threaded) {
  if (dir.empty()) {
    *error = "no data folder: set HOME or XDG_DATA_HOME, or pass --data-dir";
    return nullptr;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    *error =
        "cannot use the data folder " + dir.string() + ": " + (ec ? ec.message() : "not a folder");
    return nullptr;
  }
  if (std::string why; !folder_takes_files(dir, &why)) {
    *error = "the data folder " + dir.string() + " is not writable: " + why;
    return nullptr;
  }
  FileLock lock;
  bool busy = false;
  if (!lock.acquire(dir / lock_name, &busy, error)) {
    *error = busy ? "the data folder " + dir.string() + " is in use by another running instance"
                  : *error;
    return nullptr;
  }

  const fs::path file = dir / file_name;
  sqlite::Database db;
  Table table;
  std::vector<Dropped> dropped;
  std::string why;
  Load status = load(file, db, &table, &dropped, &why);
  if (status == Load::damaged && any_side_file(file)) {
    // A journal or index of another file beside a sound one: they go, the saved game stays.
    db.close();
    fs::path moved;
    if (reads_alone(file)) {
      std::string sides;
      for (const char* side : sidecars)
        if (present(with_suffix(file, side)))
          sides += std::string(sides.empty() ? "" : ", ") + side;
      if (!move_aside(file, &moved, error, true)) return nullptr;
      log.error("preferences: the side files of " + file.string() + " (" + sides +
                ") do not fit it (" + why + "); moved to " + moved.filename().string() +
                " with the same suffixes, the saved game is kept");
      status = load(file, db, &table, &dropped, &why);
    }
  }
  if (status == Load::damaged) {
    db.close();
    fs::path moved;
    if (!move_aside(file, &moved, error)) return nullptr;
    log.error("preferences: " + file.string() + " is unreadable (" + why + "); moved to " +
              moved.filename().string() + ", starting with no saved data");
    status = load(file, db, &table, &dropped, &why);
  }
  if (status == Load::empty) status = create_layout(db, &why);
  if (status == Load::ok && !dropped.empty()) drop_rows(file, db, dropped, log);
  if (status != Load::ok || !enable_wal(db, &why)) {
    *error = "cannot open the preferences " + file.string() + ": " + why;
    return nullptr;
  }
  std::unique_ptr<SqliteStore> store(
      new SqliteStore(std::move(lock), std::move(table), std::move(db), log, threaded));
  if (!store->writer_.ready(&why)) {
    *error = "cannot write the preferences " + file.string() + ": " + why;
    return nullptr;
  }
  return store;
}

SqliteStore::SqliteStore(FileLock lock, Table table, sqlite::Database db, Log& log,
                         bool threaded)
    : lock_(std::move(lock)), table_(std::move(table)), writer_(std::move(db), threaded),
      log_(log) {}

SqliteStore::~SqliteStore() {
  commit();
  std::string failure;
  if (const std::size_t lost = writer_.close(&failure); lost > 0) {
    log_.error("preferences: the writes of " + std::to_string(lost) +
               " frames could not be saved: " + failure);
  }
}

const PrefValue* SqliteStore::find(std::string_view key) const {
  const auto entry = table_.find(key);
  return entry == table_.end() ? nullptr : &entry->second;
}

bool SqliteStore::has_key(std::string_view key) const { return find(key) != nullptr; }

PrefType SqliteStore::type_of(std::string_view key) const {
  const PrefValue* value = find(key);
  return value ? static_cast<PrefType>(value->index() + 1) : PrefType::none;
}

std::int32_t SqliteStore::get_int(std::string_view key) const {
  const PrefValue* value = find(key);
  const auto* number = value ? std::get_if<std::int32_t>(value) : nullptr;
  return number ? *number : 0;
}

float SqliteStore::get_float(std::string_view key) const {
  const PrefValue* value = find(key);
  const auto* real = value ? std::get_if<float>(value) : nullptr;
  return real ? *real : 0.0f;
}

std::string SqliteStore::get_string(std::string_view key) const {
  const PrefValue* value = find(key);
  const auto* text = value ? std::get_if<std::string>(value) : nullptr;
  return text ? *text : std::string();
}

void SqliteStore::set_int(std::string_view key, std::int32_t value) { write(key, value); }

void SqliteStore::set_float(std::string_view key, float value) { write(key, value); }

void SqliteStore::set_string(std::string_view key, std::string_view value) {
  write(key, valid_utf8(value));
}

void SqliteStore::write(std::string_view key, PrefValue value) {
  auto entry = table_.find(key);
  if (entry == table_.end()) {
    entry = table_.emplace(std::string(key), value).first;
  } else if (entry->second == value) {
    return;  // unchanged: the file has it or will have it; spares the flash
  } else {
    entry->second = value;
  }
  pending_.push_back({false, entry->first, std::move(value)});
}

void SqliteStore::delete_all() {
  table_.clear();
  // Earlier writes of this frame are moot; the wipe and what follows commit together.
  pending_.clear();
  pending_.push_back({true, {}, {}});
}

void SqliteStore::commit() {
  if (pending_.empty()) return;
  std::string failure;
  writer_.push(std::exchange(pending_, {}), &failure);
  if (!failure.empty()) log_.error("preferences: cannot write the file: " + failure);
}

bool SqliteStore::flush() { return writer_.flush(); }

}  // namespace dv
