// The preference store opening any bytes as its file: it either reads it (leaving out rows that
// are not entries) or moves it aside and starts empty; either way it must then take writes and
// find them again after a reopen.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "engine/store/sqlite_store.h"
#include "fuzz/fuzz_util.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
  static const dv::fuzz::ScratchDir dir("store");
  return dir.path();
}

// Damage is moved aside and the store starts from the defaults: any failure to open is a fault.
std::unique_ptr<dv::SqliteStore> open_store(dv::Log& log, const char* when) {
  std::string error;
  auto store = dv::SqliteStore::open(folder(), log, &error);
  if (!store) dv::fuzz::fault(std::string(when) + ": " + error);
  return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& dir = folder();
  for (auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
  {
    std::ofstream out(dir / dv::SqliteStore::file_name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  dv::Log log(false);
  {
    auto store = open_store(log, "open");
    if (!store) return 0;
    // Whatever the file held reads back as some value of its type.
    for (const char* key : {"", "a", "k", "money", "fuzz.int"}) {
      switch (store->type_of(key)) {
        case dv::PrefType::none:
          break;
        case dv::PrefType::int32:
          store->get_int(key);
          break;
        case dv::PrefType::float32:
          store->get_float(key);
          break;
        case dv::PrefType::text:
          store->get_string(key);
          break;
      }
    }
    store->set_int("fuzz.int", 7);
    store->set_float("fuzz.float", 0.5f);
    store->set_string("fuzz.text", "written");
    store->commit();
    if (!store->flush()) dv::fuzz::fault("the writes of an open store failed");
  }
  auto again = open_store(log, "reopen");
  if (again->get_int("fuzz.int") != 7 || again->get_float("fuzz.float") != 0.5f ||
      again->get_string("fuzz.text") != "written") {
    dv::fuzz::fault("a committed write was lost across a reopen");
  }
  return 0;
}
