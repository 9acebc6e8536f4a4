/*
 * Tests the SQLite-backed key/value store through its public calls, mostly in rounds of write,
 * close, reopen and compare. The fixture gives a test its own temporary folder and log; open()
 * hands both to the store, and error_lines() counts what the store complained about. Values set
 * between two commits form one frame, flush() tells whether the committed frames reached the file,
 * and destroying a store saves what was still uncommitted. Damaged files are made behind the
 * store's back, with raw bytes or a plain sqlite::Database, before the next open. A folder admits
 * one open store at a time, so blocks end a store before its folder is reopened.
 */
#include "engine/store/sqlite_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "engine/store/sqlite_db.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, with no error.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The temporary stream is destroyed at the end of the statement, so
// the bytes are flushed and the file closed before this returns. The parent folder must exist
// already.
void write_file(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class SqliteStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and
    // holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "dv-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A failed open is reported here with the store's own message, but the null pointer is still
  // returned, so callers need their own ASSERT_TRUE before using it.
  std::unique_ptr<SqliteStore> open(const fs::path& dir) {
    std::string error;
    auto store = SqliteStore::open(dir, log_, &error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  std::unique_ptr<SqliteStore> open() { return open(dir_); }

  std::size_t error_lines() const {
    std::size_t count = 0;
    // The comparison adds 1 for an error line and 0 for any other level.
    for (const LogLine& line : log_.lines()) count += line.level == LogLevel::error;
    return count;
  }

  fs::path dir_;
  // Shared by the stores that open() makes in one test, so error counts add up over reopens unless
  // the test replaces the log.
  Log log_{false};
};

struct Entry {
  std::string key;
  PrefValue value;
};

// Calls every typed getter, not just the matching one: a getter of the wrong type must give its
// default (0, 0.0f or "") and not a converted value. An int entry 12345 therefore has to read as
// 0.0f and as an empty string.
void expect_entry(const SqliteStore& store, const Entry& entry) {
  SCOPED_TRACE("key \"" + entry.key + "\"");
  const auto* number = std::get_if<std::int32_t>(&entry.value);
  const auto* real = std::get_if<float>(&entry.value);
  const auto* text = std::get_if<std::string>(&entry.value);
  EXPECT_TRUE(store.has_key(entry.key));
  // Ties the numbering of PrefType to the order of PrefValue's alternatives: index 0 is type 1,
  // index 1 is type 2. Reordering one without the other breaks this check.
  EXPECT_EQ(store.type_of(entry.key), static_cast<PrefType>(entry.value.index() + 1));
  EXPECT_EQ(store.get_int(entry.key), number ? *number : 0);
  // NaN compares unequal to itself, so EXPECT_EQ would fail even for a correct read.
  if (real && std::isnan(*real)) {
    EXPECT_TRUE(std::isnan(store.get_float(entry.key)));
  } else {
    EXPECT_EQ(store.get_float(entry.key), real ? *real : 0.0f);
  }
  const std::string read = store.get_string(entry.key);
  // Compared inside EXPECT_TRUE so that a mismatch prints a size and not megabytes of text.
  EXPECT_TRUE(read == (text ? *text : "")) << "read " << read.size() << " bytes";
}

TEST_F(SqliteStoreTest, EntriesKeepValueAndTypeAcrossReopen) {
  // Grows to just over 8 MiB: the piece is 24 bytes in UTF-8, so it takes 349526 rounds and ends
  // at 8388624 bytes.
  std::string long_text;
  while (long_text.size() < (8u << 20)) long_text += "Монеты 💰 coins ";
  // Values at the edges of each type, plus awkward keys: non-ASCII and empty. The text with a NUL
  // is given its length, 3, because building it from the literal alone would stop at the NUL.
  const std::vector<Entry> entries = {
      {"moneys_save", 12345},
      {"int_min", std::numeric_limits<std::int32_t>::min()},
      {"int_max", std::numeric_limits<std::int32_t>::max()},
      {"GameSoundVolume", 0.7f},
      {"maincar_rotY", -90.0f},
      {"smallest", std::numeric_limits<float>::denorm_min()},
      {"infinite", -std::numeric_limits<float>::infinity()},
      {"not_a_number", std::numeric_limits<float>::quiet_NaN()},
      {"playername_save", std::string("Вася")},
      {"empty_text", std::string()},
      {"with_nul", std::string("a\0b", 3)},
      {"ключ 🚗", std::string("значение")},
      {"long_text", long_text},
      {"", std::string("the empty key")},
  };
  {
    auto store = open();
    ASSERT_TRUE(store);
    // A first frame writes every key with another type, so the next one changes types in place.
    for (const Entry& entry : entries) {
      // Ints start as a string and everything else starts as an int, so no key begins with its
      // final type.
      if (std::holds_alternative<std::int32_t>(entry.value)) {
        store->set_string(entry.key, "old");
      } else {
        store->set_int(entry.key, 1);
      }
    }
    store->commit();
    for (const Entry& entry : entries) {
      // The setter is picked by the static type of the held alternative. decay_t strips the const
      // reference, without which none of the is_same_v tests would match and nothing would be set.
      std::visit(
          [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::int32_t>) store->set_int(entry.key, value);
            if constexpr (std::is_same_v<T, float>) store->set_float(entry.key, value);
            if constexpr (std::is_same_v<T, std::string>) store->set_string(entry.key, value);
          },
          entry.value);
    }
    // Reads in the same frame must already see the new values, before anything is committed.
    for (const Entry& entry : entries) expect_entry(*store, entry);
    // No commit for this frame: closing the store commits it.
  }
  auto store = open();
  ASSERT_TRUE(store);
  for (const Entry& entry : entries) expect_entry(*store, entry);
  // A key that was never set gives the same defaults as a read of the wrong type, so only has_key
  // and type_of tell it from a stored 0 or empty text.
  EXPECT_FALSE(store->has_key("sexual_character"));
  EXPECT_EQ(store->type_of("sexual_character"), PrefType::none);
  EXPECT_EQ(store->get_int("sexual_character"), 0);
  EXPECT_EQ(store->get_float("sexual_character"), 0.0f);
  EXPECT_EQ(store->get_string("sexual_character"), "");
  EXPECT_EQ(error_lines(), 0u);
}

TEST_F(SqliteStoreTest, NewGameWipeKeepsOnlyTheRatingFlag) {
  for (const bool rated : {true, false}) {
    SCOPED_TRACE(rated ? "rated before" : "not rated before");
    // Each pass has a folder of its own, otherwise the second would start with the flag left by
    // the first.
    const fs::path dir = dir_ / (rated ? "rated" : "unrated");
    {
      auto store = open(dir);
      ASSERT_TRUE(store);
      store->set_int("moneys_save", 500);
      store->set_float("language", 1.0f);
      store->set_string("playername_save", "Вася");
      if (rated) store->set_int("no_rating_save", 1);
      store->commit();

      store->set_int("moneys_save", 900);  // earlier in the frame than the wipe: gone with it
      // The flag has to be read before delete_all(), which removes it along with everything else.
      // It is then put back in the same frame, so no committed state lacks it.
      const bool had_flag = store->has_key("no_rating_save");
      store->delete_all();
      if (had_flag) store->set_int("no_rating_save", 1);
      store->commit();
      EXPECT_EQ(store->has_key("no_rating_save"), rated);
      EXPECT_FALSE(store->has_key("moneys_save"));
    }
    auto store = open(dir);
    ASSERT_TRUE(store);
    // The same answers must now come from the file and not from the first store's memory.
    EXPECT_EQ(store->has_key("no_rating_save"), rated);
    for (const char* key : {"moneys_save", "language", "playername_save"}) {
      EXPECT_FALSE(store->has_key(key)) << key;
    }
  }
}

// The child runs frames as fast as it can, a new-game wipe every third one, and reports each frame
// it has seen reach the file. It is killed in the middle of that.
TEST_F(SqliteStoreTest, KilledProcessKeepsEveryWrittenFrameWhole) {
  // Carries frame numbers from child to parent, so the parent knows a lower bound for what must be
  // in the file.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    // The child logs to its own object; nothing it logs would reach the parent's log_ after the
    // fork.
    Log log(false);
    std::string error;
    auto store = SqliteStore::open(dir_, log, &error);
    // _exit leaves without running the test framework's cleanup in the child. The codes 2 and 3
    // show up in the parent's message if the child ends by itself.
    if (!store) _exit(2);
    store->set_int("no_rating_save", 1);
    for (std::int32_t frame = 1;; ++frame) {
      if (frame % 3 == 0) {
        const bool had_flag = store->has_key("no_rating_save");
        store->delete_all();
        if (had_flag) store->set_int("no_rating_save", 1);
      }
      // Both keys carry the same number and belong to one commit, so a half-written frame would
      // show up as a mismatch between them.
      store->set_int("frame", frame);
      store->set_string("frame_text", std::to_string(frame));
      store->commit();
      // Reports on frames 16, 32, 48 and so on, and only once flush() has succeeded. A failed
      // flush skips the report; a failed pipe write ends the child.
      if (frame % 16 == 0 && store->flush() &&
          write(fds[1], &frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) {
        _exit(3);
      }
    }
  }
  // With the parent's copy of the write end closed, read() returns 0 if the child dies. Otherwise
  // the loop below would wait forever.
  close(fds[1]);
  // Reports come in steps of 16, so the loop normally ends after the 25th one, at exactly 400.
  std::int32_t reported = 0, frame = 0;
  while (reported < 400 && read(fds[0], &frame, sizeof frame) == sizeof frame) reported = frame;
  // SIGKILL cannot be caught, so no destructor gets to save or close the store.
  kill(child, SIGKILL);
  int status = 0;
  // Waits until the child is really gone, and with it its hold on the folder, before the store is
  // opened here.
  waitpid(child, &status, 0);
  close(fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child ended early with " << WEXITSTATUS(status);
  ASSERT_GE(reported, 400);

  auto store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(error_lines(), 0u);
  EXPECT_TRUE(store->has_key("no_rating_save"));
  const std::int32_t saved = store->get_int("frame");
  // The child kept running after its last report, so the file may be ahead of that number but
  // never behind it.
  EXPECT_GE(saved, reported);
  EXPECT_EQ(store->get_string("frame_text"), std::to_string(saved));
}

TEST_F(SqliteStoreTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
  // Closes its store on return. 300 entries of 500 bytes make about 150 kB, enough to spread over
  // many database pages.
  const auto write_store = [this](const fs::path& dir) {
    auto store = open(dir);
    ASSERT_TRUE(store);
    for (int i = 0; i < 300; ++i)
      store->set_string("key" + std::to_string(i), std::string(500, 'v'));
  };
  // Goes around the store and runs SQL on the file directly. The file is created if it is not
  // there yet.
  const auto edit = [](const fs::path& dir, const char* sql) {
    sqlite::Database db;
    ASSERT_EQ(db.open(dir / SqliteStore::file_name), 0);
    ASSERT_EQ(db.exec(sql), 0) << db.error();
  };
  // A closed store has its journal folded back in, so the header sits in the file itself.
  const auto patch_header = [&](const fs::path& dir, std::streamoff offset, std::string bytes) {
    write_store(dir);
    // Opening for both input and output keeps the existing content, so only the patched bytes
    // change.
    std::fstream file(dir / SqliteStore::file_name,
                      std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good());
  };
  // Right header, right version: only the object called prefs is wrong.
  const auto store_header =
      std::string("PRAGMA application_id = 1146506324; PRAGMA user_version = 1; ");
  // make fills an existing, empty folder with one kind of bad file. name also becomes the folder's
  // name, so it must not hold a slash.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const std::vector<Case> cases = {
      {"garbage with side files",
       [](const fs::path& dir) {
         std::string bytes;
         // A repeatable byte pattern: 0, 138, 25 and so on, with every value below 251. It does
         // not start with the text that opens an SQLite file.
         for (int i = 0; i < 8192; ++i) bytes += static_cast<char>(i * 7919 % 251);
         write_file(dir / SqliteStore::file_name, bytes);
         write_file(dir / "prefs.sqlite3-wal", "not a journal");
         write_file(dir / "prefs.sqlite3-shm", "not an index");
       }},
      {"short garbage",
       [](const fs::path& dir) { write_file(dir / SqliteStore::file_name, "saved game"); }},
      {"truncated",
       [&](const fs::path& dir) {
         write_store(dir);
         // Half of the pages are gone while the header still describes the full file.
         fs::resize_file(dir / SqliteStore::file_name,
                         fs::file_size(dir / SqliteStore::file_name) / 2);
       }},
      {"another program's database",
       [&](const fs::path& dir) { edit(dir, "CREATE TABLE scores(name, points)"); }},
      // SQLite opens these and reads them, but refuses every write.
      {"write version above SQLite's", [&](const fs::path& dir) { patch_header(dir, 18, "\x03"); }},
      {"schema format SQLite does not support",
       [&](const fs::path& dir) { patch_header(dir, 44, std::string("\0\0\0\x05", 4)); }},
      {"prefs is a view",
       [&](const fs::path& dir) {
         // A SELECT on this view works and even returns a plausible key1 row, but a plain view
         // takes no writes.
         edit(dir, (store_header +
                    "CREATE TABLE t(key TEXT PRIMARY KEY, type INTEGER, value); "
                    "INSERT INTO t VALUES('key1', 1, 5); CREATE VIEW prefs AS SELECT * FROM t")
                       .c_str());
       }},
      // Found by the fuzzer: SQLite's check of this one runs out of memory.
      {"counts SQLite cannot allocate for",
       [](const fs::path& dir) {
         const std::string hex =
             "53514c69746520666f726d61742033000200010100402020000100020000000200ffffffffffffff0e00000100000004"
             "000000000000000000000001000000010000000044564c5400000000000000000000000000000000000000000000001a"
             "002e63010d00000001018a0001000000000f00000000000b000000000000000000000000000000000000000000000000"
             "0000000000000000000000000000000000ffffffff0000000000000000000000000000000f00000000000b0000000000"
             "0000000000000000ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
             "ffffffffffffffffffffffffffffffffffffffff535174";
         std::string bytes;
         for (std::size_t i = 0; i < hex.size(); i += 2)
           bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
         write_file(dir / SqliteStore::file_name, bytes);
       }},
      {"prefs has no key column constraint",
       [&](const fs::path& dir) {
         // Without a primary key on the column, nothing stops two rows from having the same key.
         edit(dir, (store_header + "CREATE TABLE prefs(key TEXT, type INTEGER, value); "
                                   "INSERT INTO prefs VALUES('key1', 1, 5)")
                       .c_str());
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const fs::path dir = dir_ / test.name;
    fs::create_directories(dir);
    test.make(dir);
    // Taken before the store touches the folder, so it can prove later that the originals were
    // moved and not altered.
    std::map<std::string, std::string> before;  // suffix -> bytes
    for (const char* suffix : {"", "-wal", "-shm"}) {
      const fs::path file = dir / (std::string(SqliteStore::file_name) + suffix);
      if (fs::exists(file)) before[suffix] = read_file(file);
    }
    // A fresh log for each case, so the count of 1 below belongs to this case alone.
    log_ = Log(false);
    {
      auto store = open(dir);
      ASSERT_TRUE(store);
      EXPECT_EQ(error_lines(), 1u);
      // Some of the bad files do hold a key1; the new store must not take it over.
      EXPECT_FALSE(store->has_key("key1"));
      // Saved when the block closes the store, which shows that the replacement file takes writes.
      store->set_int("moneys_save", 7);
    }
    // Every original file sits unchanged under the same new name stem.
    std::optional<std::string> stem;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      // Side files are passed over so that the main file alone sets the stem. A second match would
      // mean that the store moved files aside twice.
      if (name.rfind("prefs.sqlite3.broken-", 0) == 0 && !name.ends_with("-wal") &&
          !name.ends_with("-shm")) {
        EXPECT_FALSE(stem) << "moved twice";
        stem = name;
      }
    }
    ASSERT_TRUE(stem);
    for (const auto& [suffix, bytes] : before) {
      SCOPED_TRACE("side file '" + suffix + "'");
      // The -shm is SQLite's scratch index, rebuilt by every open: it moves but may change.
      if (suffix == "-shm") {
        EXPECT_TRUE(fs::exists(dir / (*stem + suffix)));
      } else {
        EXPECT_TRUE(read_file(dir / (*stem + suffix)) == bytes);
      }
    }
    auto store = open(dir);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->get_int("moneys_save"), 7);
    // Still the one line from the first open: the replacement file has to load without complaint.
    EXPECT_EQ(error_lines(), 1u);
  }
}

// Sorted because directory iteration has no fixed order. For one stem, the main file comes first,
// then -shm, then -wal.
std::vector<std::string> broken_files(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".broken-") != std::string::npos) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Counts through a connection of its own, so it sees what is in the file and not what a store
// holds in memory. It also works beside an open store. The statement is declared after the
// database and so is destroyed before it.
std::int64_t count_rows(const fs::path& file) {
  sqlite::Database db;
  EXPECT_EQ(db.open(file), 0);
  sqlite::Statement count(db, "SELECT count(*) FROM prefs");
  EXPECT_EQ(count.step(), 100);  // SQLITE_ROW
  return count.column_int(0);
}

// Rows the store cannot read as entries are left out one by one: every other entry stays, the
// file as it was is copied aside, one line names the keys, and the next start reads a sound file.
TEST_F(SqliteStoreTest, AMalformedRowCostsThatRowOnly) {
  {
    auto store = open();
    for (int i = 0; i < 300; ++i) store->set_int("key" + std::to_string(i), i);
    store->set_string("name", "Anna");
    store->set_float("volume", 0.5f);
  }
  {
    sqlite::Database db;
    ASSERT_EQ(db.open(dir_ / SqliteStore::file_name), 0);
    // type 1 int, 2 float, 3 text
    ASSERT_EQ(db.exec("INSERT INTO prefs VALUES('unknown_type', 9, 1);"
                      "INSERT INTO prefs VALUES('text_in_int', 1, 'many');"
                      "INSERT INTO prefs VALUES('null_int', 1, NULL);"
                      "INSERT INTO prefs VALUES('too_big', 1, 4294967296);"
                      "INSERT INTO prefs VALUES('int_in_text', 3, 12);"
                      "INSERT INTO prefs VALUES('blob_float', 2, x'00ff');"
                      "INSERT INTO prefs VALUES(x'6b6579', 1, 5);"),
              0)
        << db.error();
  }
  // Six of the seven bad rows. The seventh has a blob for a key, so it cannot be looked up by text
  // and is checked through the log line instead.
  const std::vector<std::string> bad = {"unknown_type", "text_in_int", "null_int",
                                        "too_big",      "int_in_text", "blob_float"};
  {
    auto store = open();
    ASSERT_TRUE(store);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(store->get_int("key" + std::to_string(i)), i);
    EXPECT_EQ(store->get_string("name"), "Anna");
    EXPECT_EQ(store->get_float("volume"), 0.5f);
    for (const std::string& key : bad) EXPECT_FALSE(store->has_key(key)) << key;
    ASSERT_EQ(error_lines(), 1u);
    const std::string& line = log_.lines().back().text;
    EXPECT_NE(line.find("7 malformed entries"), std::string::npos) << line;
    for (const std::string& key : bad)
      EXPECT_NE(line.find("\"" + key + "\""), std::string::npos) << line;
    EXPECT_NE(line.find("not a text"), std::string::npos) << line;
    EXPECT_TRUE(store->has_key("key0"));
    // The store stays writable after dropping rows; this entry is counted in the file's total
    // further down.
    store->set_int("moneys_save", 7);
  }
  // The copy (with its side files) holds every row as it was; the file keeps the sound ones.
  const auto main_copies = [&] {
    std::vector<std::string> names;
    for (const std::string& name : broken_files(dir_))
      if (!name.ends_with("-wal") && !name.ends_with("-shm")) names.push_back(name);
    return names;
  };
  const auto copies = main_copies();
  ASSERT_EQ(copies.size(), 1u);
  // 300 ints, one text and one float make 302 sound rows, and the copy still has the 7 bad ones:
  // 309.
  EXPECT_EQ(count_rows(dir_ / copies[0]), 302 + 7);
  EXPECT_NE(log_.lines().back().text.find(copies[0]), std::string::npos);
  // The 302 sound rows plus moneys_save.
  EXPECT_EQ(count_rows(dir_ / SqliteStore::file_name), 303);

  auto store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->get_int("moneys_save"), 7);
  EXPECT_EQ(store->get_int("key299"), 299);
  EXPECT_EQ(error_lines(), 1u);
  // The second start found nothing to repair, so it made no further copy.
  EXPECT_EQ(main_copies(), copies);
}

// A journal and index left by another file beside a sound one: they are set aside, the file and
// its entries stay.
TEST_F(SqliteStoreTest, SideFilesOfAnotherFileAreSetAsideAndTheFileKept) {
  const fs::path other = dir_ / "other";
  {
    auto store = open();
    for (int i = 0; i < 300; ++i)
      store->set_string("key" + std::to_string(i), std::string(500, 'a'));
  }
  std::map<std::string, std::string> foreign;  // suffix -> bytes
  {
    auto store = open(other);
    for (int i = 0; i < 50; ++i) store->set_int("other" + std::to_string(i), i);
    store->commit();
    // Puts the frame in the journal while the store is still open. The side files are read in this
    // block because closing would fold the journal into the main file.
    ASSERT_TRUE(store->flush());
    for (const char* suffix : {"-wal", "-shm"})
      foreign[suffix] = read_file(other / (std::string(SqliteStore::file_name) + suffix));
  }
  // With an empty journal the rest of the test would prove nothing.
  ASSERT_FALSE(foreign["-wal"].empty());
  for (const auto& [suffix, bytes] : foreign)
    write_file(dir_ / (std::string(SqliteStore::file_name) + suffix), bytes);
  {
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->get_string("key299"), std::string(500, 'a'));
    // An entry from the other journal showing up here would mean that it had been replayed into
    // this file.
    EXPECT_FALSE(store->has_key("other1"));
    EXPECT_EQ(error_lines(), 1u);
    store->set_int("moneys_save", 7);
  }
  const auto aside = broken_files(dir_);
  // Exactly two names, so the main file was not set aside. The sorted order puts -shm at index 0
  // and -wal at index 1.
  ASSERT_EQ(aside.size(), 2u);  // the -shm and the -wal, and no file of the game's
  EXPECT_TRUE(aside[1].ends_with("-wal"));
  EXPECT_TRUE(read_file(dir_ / aside[1]) == foreign["-wal"]);
  EXPECT_TRUE(aside[0].ends_with("-shm"));
  auto store = open();
  EXPECT_EQ(store->get_int("moneys_save"), 7);
  EXPECT_EQ(store->get_string("key0"), std::string(500, 'a'));
  EXPECT_EQ(error_lines(), 1u);
}

// Bytes that are not UTF-8 become U+FFFD, one for each longest start of a valid sequence, both
// when a string is stored and when an older file holds one.
TEST_F(SqliteStoreTest, StoredStringsAreValidUtf8) {
  const std::string r = "\xEF\xBF\xBD";
  // Pairs of stored bytes and expected text. E2 82 is a valid start of a three-byte sequence, so
  // the two bytes give one U+FFFD. ED may not be followed by A0, so ED, A0 and 80 each give their
  // own, three in all.
  const std::pair<std::string, std::string> cases[] = {
      {"\xC3", r},
      {"a\xC3!", "a" + r + "!"},
      {"\xFF\xFE", r + r},
      {"\x80", r},                          // a continuation byte alone
      {"\xC0\xAF", r + r},                  // overlong '/'
      {"\xE2\x82!", r + "!"},               // a euro sign cut short
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xF0\x9F\x9A", r},                  // a car cut short
      {"Вася 🚗 \xE2\x82\xAC", "Вася 🚗 €"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  {
    auto store = open();
    ASSERT_TRUE(store);
    int n = 0;
    for (const auto& [stored, read] : cases) {
      const std::string key = "text" + std::to_string(n++);
      store->set_string(key, stored);
      // The repair already shows before any commit or reopen.
      EXPECT_TRUE(store->get_string(key) == read) << key;
    }
  }
  {
    sqlite::Database db;
    ASSERT_EQ(db.open(dir_ / SqliteStore::file_name), 0);
    // Written past the store, so the lone C3 really is in the file and has to be repaired on
    // reading.
    ASSERT_EQ(db.exec("INSERT INTO prefs VALUES('old', 3, CAST(x'41C3' AS TEXT))"), 0)
        << db.error();
  }
  auto store = open();
  ASSERT_TRUE(store);
  // Restarting at 0 and walking the same array gives the same keys, text0 to text10.
  int n = 0;
  for (const auto& [stored, read] : cases) {
    const std::string key = "text" + std::to_string(n++);
    EXPECT_TRUE(store->get_string(key) == read) << key;
  }
  EXPECT_EQ(store->get_string("old"), "A" + r);
  // Repaired text does not count as a malformed entry: nothing is logged as an error.
  EXPECT_EQ(error_lines(), 0u);
}

TEST_F(SqliteStoreTest, SecondInstanceIsRefusedAndTheFirstKeepsItsData) {
  auto first = open();
  ASSERT_TRUE(first);
  first->set_int("moneys_save", 50);
  first->commit();
  ASSERT_TRUE(first->flush());

  Log other_log(false);
  std::string error;
  // Tried both in this process and in a child, since a lock owned by a process, as POSIX record
  // locks are, would not stop a second open in the same process.
  EXPECT_FALSE(SqliteStore::open(dir_, other_log, &error));
  EXPECT_NE(error.find("in use by another running instance"), std::string::npos) << error;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Log log(false);
    std::string child_error;
    // Exits with 0 when the open is refused. _exit also keeps the child from destroying its copy
    // of first, which would act on the parent's file.
    _exit(SqliteStore::open(dir_, log, &child_error) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process opened it";

  EXPECT_EQ(first->get_int("moneys_save"), 50);
  first->set_int("moneys_save", 60);
  // Closing saves the uncommitted 60 and frees the folder for the next open.
  first.reset();
  auto again = open();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->get_int("moneys_save"), 60);
  EXPECT_EQ(error_lines(), 0u);
}

TEST_F(SqliteStoreTest, DataFolder) {
  struct Case {
    const char* xdg;  // null: unset
    const char* home;
    fs::path expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/home/ann", "/data/xdg/drivolta"},
      {nullptr, "/home/ann", "/home/ann/.local/share/drivolta"},
      {"relative/xdg", "/home/ann", "/home/ann/.local/share/drivolta"},
  };
  // Copies the value, because the pointer from getenv may not survive the setenv calls below.
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto put = [](const char* name, const char* value) {
    value ? setenv(name, value, 1) : unsetenv(name);
  };
  const std::optional<std::string> xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
  for (const Case& test : cases) {
    put("XDG_DATA_HOME", test.xdg);
    put("HOME", test.home);
    // A failed EXPECT lets the loop go on, so the environment is still restored afterwards.
    EXPECT_EQ(SqliteStore::default_data_dir(), test.expected);
  }
  put("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
  put("HOME", home ? home->c_str() : nullptr);

  // Missing parent folders are created by the open itself.
  EXPECT_TRUE(open(dir_ / "not" / "there" / "yet"));
  EXPECT_TRUE(fs::exists(dir_ / "not" / "there" / "yet" / SqliteStore::file_name));

  write_file(dir_ / "a_file", "");
  std::string error;
  // A regular file stands where a folder is needed, so the path can never be created.
  EXPECT_FALSE(SqliteStore::open(dir_ / "a_file" / "drivolta", log_, &error));
  EXPECT_NE(error.find("cannot use the data folder"), std::string::npos) << error;

  // A folder that takes no new file: a read-only one, or for a superuser one of the kernel's.
  const fs::path locked = dir_ / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  // Tries to create a file instead of reading the permission bits, which do not bind a superuser.
  const auto takes_files = [](const fs::path& dir) {
    std::ofstream probe(dir / "probe");
    return probe.is_open();
  };
  fs::path unwritable;
  for (const fs::path& dir : {locked, fs::path("/sys")})
    if (fs::is_directory(dir) && !takes_files(dir)) {
      unwritable = dir;
      break;
    }
  if (unwritable.empty()) GTEST_SKIP() << "no folder here refuses new files";
  EXPECT_FALSE(SqliteStore::open(unwritable, log_, &error));
  EXPECT_EQ(error,
            "the data folder " + unwritable.string() + " is not writable: " + std::strerror(EACCES))
      << error;
  fs::permissions(locked, fs::perms::owner_all);
}

// Without a writer thread (a page with no threads) each commit is in the file when commit()
// returns, and a wipe lands with the frame that made it.
TEST_F(SqliteStoreTest, WithoutThreadsEachCommitIsInTheFileAtOnce) {
  std::string error;
  {
    // The last argument turns the writer thread off.
    auto store = SqliteStore::open(dir_, log_, &error, false);
    ASSERT_TRUE(store) << error;
    for (int i = 0; i < 5; ++i) store->set_int("key" + std::to_string(i), i);
    store->commit();
    // Counted right after commit(), with no flush() between them.
    EXPECT_EQ(count_rows(dir_ / SqliteStore::file_name), 5);
    store->delete_all();
    store->set_int("moneys_save", 7);
    store->commit();
    // The five keys are gone and only moneys_save is left, so the wipe and the new entry landed
    // together.
    EXPECT_EQ(count_rows(dir_ / SqliteStore::file_name), 1);
    store->set_string("playername_save", "Вася");
  }
  auto store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->get_int("moneys_save"), 7);
  EXPECT_EQ(store->get_string("playername_save"), "Вася");
  EXPECT_FALSE(store->has_key("key1"));
  EXPECT_EQ(error_lines(), 0u);
}

// A frame that cannot be written (another connection holds the file's write lock) is kept, said
// in the log, and lands with the next one, with a writer thread or without.
TEST_F(SqliteStoreTest, AFrameThatCannotBeWrittenLandsWithTheNext) {
  for (const bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "with the writer thread" : "without threads");
    const fs::path dir = dir_ / (threaded ? "threaded" : "inline");
    // log_ is not reset between the two passes, so the second needs its own starting count.
    const std::size_t errors_before = error_lines();
    {
      std::string error;
      auto store = SqliteStore::open(dir, log_, &error, threaded);
      ASSERT_TRUE(store) << error;
      sqlite::Database other;
      ASSERT_EQ(other.open(dir / SqliteStore::file_name), 0);
      // Takes the write lock at once, without changing anything in the file.
      ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), 0);
      store->set_int("moneys_save", 7);
      store->commit();
      // flush() must report the failure, yet the store has to hold on to the frame.
      EXPECT_FALSE(store->flush());
      ASSERT_EQ(other.exec("ROLLBACK"), 0);
      store->set_int("coins", 3);
      store->commit();
      EXPECT_TRUE(store->flush());
    }
    EXPECT_GT(error_lines(), errors_before);
    auto store = open(dir);
    ASSERT_TRUE(store);
    // Set only in the frame that failed, so finding it proves that the frame was carried over.
    EXPECT_EQ(store->get_int("moneys_save"), 7);
    EXPECT_EQ(store->get_int("coins"), 3);
  }
}

}  // namespace
}  // namespace dv
