/*
 * Wraps SQLite's C handles in owning objects and passes its result codes back to the caller
 * instead of throwing. A Database must be opened before a Statement is prepared on it; a Statement
 * is then bound, stepped and read by column, and reset before it runs again. Bind indexes start at
 * 1, column indexes at 0.
 */
#include "engine/store/sqlite_db.h"

#include <sqlite3.h>

#include <utility>

namespace dv::sqlite {

Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

int Database::open(const std::filesystem::path& file) {
  close();
  // Even a failed open usually leaves a handle in db_, which error() reads for the message and
  // close() must still release.
  return sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
}

void Database::close() {
  // close_v2 defers the close until every statement is finalized, so nothing leaks.
  if (db_) sqlite3_close_v2(std::exchange(db_, nullptr));
}

int Database::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

std::string Database::error() const {
  // A null handle after open() means SQLite could not allocate one, hence the out-of-memory text.
  return db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(SQLITE_NOMEM);
}

Value::Value(Value&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    sqlite3_value_free(value_);
    value_ = std::exchange(other.value_, nullptr);
  }
  return *this;
}

Value::~Value() { sqlite3_value_free(value_); }

Statement::Statement(Database& db, std::string_view sql)
    : prepared_(
          sqlite3_prepare_v2(db.get(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr)) {
  // SQLite reports OK with a null statement for blank or comment-only SQL.
  if (prepared_ == SQLITE_OK && !stmt_) prepared_ = SQLITE_MISUSE;  // an empty statement
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::bind_int(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::bind_double(int index, double value) { sqlite3_bind_double(stmt_, index, value); }

void Statement::bind_text(int index, std::string_view value) {
  // SQLITE_STATIC makes SQLite keep the pointer without copying the text.
  sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void Statement::bind_value(int index, const Value& value) {
  sqlite3_bind_value(stmt_, index, value.get());
}

int Statement::step() { return sqlite3_step(stmt_); }

void Statement::reset() {
  sqlite3_reset(stmt_);
  // sqlite3_reset alone keeps the old bindings.
  sqlite3_clear_bindings(stmt_);
}

int Statement::column_type(int column) const { return sqlite3_column_type(stmt_, column); }

std::int64_t Statement::column_int(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::column_double(int column) const { return sqlite3_column_double(stmt_, column); }

std::string_view Statement::column_text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // Asked after the text, since fetching that may convert the value and change its byte count. The
  // view dies with the next step or reset.
  const int size = sqlite3_column_bytes(stmt_, column);
  return text ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

Value Statement::column_value(int column) const {
  // The column's own value lasts only until the row changes, so a duplicate is handed over.
  return Value(sqlite3_value_dup(sqlite3_column_value(stmt_, column)));
}

Transaction::Transaction(Database& db) : db_(db), begun_(db.exec("BEGIN IMMEDIATE")) {}

Transaction::~Transaction() {
  // Some errors make SQLite roll back by itself; autocommit is then on again and nothing is left
  // to undo.
  if (begun_ == SQLITE_OK && !committed_ && !sqlite3_get_autocommit(db_.get())) {
    db_.exec("ROLLBACK");
  }
}

int Transaction::commit() {
  if (begun_ != SQLITE_OK) return begun_;
  const int result = db_.exec("COMMIT");
  committed_ = result == SQLITE_OK;
  return result;
}

bool is_damage(int result) {
  // Extended codes keep the primary one in the low byte: 779 (SQLITE_CORRUPT_INDEX) & 0xff is 11,
  // SQLITE_CORRUPT.
  const int primary = result & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

}  // namespace dv::sqlite
