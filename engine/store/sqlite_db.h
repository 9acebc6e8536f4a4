#pragma once
// Small RAII types over the SQLite C API: a connection, a statement, a transaction. Values only
// ever reach SQL through bound parameters.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace dv::sqlite {

class Database {
 public:
  Database() = default;
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database() { close(); }

  // Opens or creates the file; returns an SQLite result code. error() explains a failure.
  int open(const std::filesystem::path& file);
  void close();
  int exec(const char* sql);
  std::string error() const;
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// A copy of one column's value, of whatever type, to bind again later.
class Value {
 public:
  explicit Value(sqlite3_value* value = nullptr) : value_(value) {}
  Value(Value&& other) noexcept;
  Value& operator=(Value&& other) noexcept;
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  ~Value();
  sqlite3_value* get() const { return value_; }

 private:
  sqlite3_value* value_;
};

class Statement {
 public:
  Statement(Database& db, std::string_view sql);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // The result of preparing; the statement is usable only when it is SQLITE_OK.
  int prepare_result() const { return prepared_; }
  void bind_int(int index, std::int64_t value);
  void bind_double(int index, double value);
  // The text must outlive the next step().
  void bind_text(int index, std::string_view value);
  void bind_value(int index, const Value& value);
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step();
  // Ready to run again, with no bindings.
  void reset();
  int column_type(int column) const;
  std::int64_t column_int(int column) const;
  double column_double(int column) const;
  std::string_view column_text(int column) const;
  Value column_value(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int prepared_;
};

// BEGIN IMMEDIATE at construction; rolls back on destruction unless commit() succeeded.
class Transaction {
 public:
  explicit Transaction(Database& db);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  int begin_result() const { return begun_; }
  int commit();

 private:
  Database& db_;
  int begun_;
  bool committed_ = false;
};

// Damage to the file itself (as opposed to I/O, permission or memory trouble).
bool is_damage(int result);

}  // namespace dv::sqlite
