/*
 * Loads a folder of TOML files into memory and hands out their values, checked. Loading parses
 * each .toml file once into a table keyed by its name without the extension, and sums names and
 * bytes into one digest. The typed getters then find the node through node_of, test its type and
 * its size or range, and convert it last, so a caller gets a usable value or a ConfigError.
 * Failures in a single value leave through Config::fail, which gives the messages one shape. After
 * loading, the tables are only read.
 */
#include "scenes/config.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace dv {

// The transparent std::less<> lets the getters look a file up by string_view without building a
// std::string first.
struct Config::Files {
  std::map<std::string, toml::table, std::less<>> tables;
  std::filesystem::path dir;
  std::uint64_t digest = 0;
};

namespace {

constexpr std::uint64_t kFnvBasis = 14695981039346656037ull;

// Folds bytes into h and wraps modulo 2^64. Passing an earlier result as h continues that sum,
// which is how load covers a file's name followed by its text.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t h) {
  for (unsigned char ch : bytes) h = (h ^ ch) * 1099511628211ull;
  return h;
}

}  // namespace

// The constructor, destructor and moves are defined here because unique_ptr needs the complete
// Files, which the header only declares. A moved-from Config holds no Files, so nothing may be
// read from it until it is assigned again.
Config::Config() : files_(std::make_unique<Files>()) {}
Config::~Config() = default;
Config::Config(Config&&) noexcept = default;
Config& Config::operator=(Config&&) noexcept = default;

std::filesystem::path Config::default_dir() {
  // A variable set to an empty text counts as unset; otherwise the folder would be an empty path.
  if (const char* env = std::getenv("DRIVOLTA_CONFIG_DIR"); env && *env) return env;
  return DV_CONFIG_DIR;
}

Config Config::load(const std::filesystem::path& dir) {
  Config c;
  c.files_->dir = dir;
  std::error_code ec;
  // With an error code a missing or unreachable folder gives false instead of a filesystem
  // exception, so the caller sees a ConfigError here too.
  if (!std::filesystem::is_directory(dir, ec))
    throw ConfigError(dir.string() + ": the configuration folder does not exist");
  std::map<std::string, std::uint64_t> sums;
  for (auto& entry : std::filesystem::directory_iterator(dir)) {
    // Subfolders are not searched, and the extension must match in case.
    if (entry.path().extension() != ".toml") continue;
    try {
      // Binary mode keeps line endings as they are stored, so the digest is over the file's real
      // bytes.
      std::ifstream in(entry.path(), std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The buffer iterators do not touch the stream's state, so what shows here is a file that
      // failed to open. The ConfigError passes the handler below, which takes parse errors only.
      if (!in.good() && !in.eof()) throw ConfigError(entry.path().string() + ": cannot be read");
      const std::string stem = entry.path().stem().string();
      sums[stem] = fnv1a(text, fnv1a(stem, kFnvBasis));
      c.files_->tables[stem] = toml::parse(text, entry.path().string());
    } catch (const toml::parse_error& e) {
      std::ostringstream os;
      os << entry.path().string() << ":" << e.source().begin.line << ": " << e.description();
      throw ConfigError(os.str());
    }
  }
  // In the files' name order, whatever order the folder lists them in.
  std::uint64_t digest = kFnvBasis;
  for (const auto& [_, sum] : sums)
    digest = fnv1a(std::string_view(reinterpret_cast<const char*>(&sum), sizeof sum), digest);
  c.files_->digest = digest;
  return c;
}

std::uint64_t Config::digest() const { return files_->digest; }

// For the file "terminal" and the detail "probe_url: the value is missing", what() reads
// "config/terminal.toml: probe_url: the value is missing". The parts are kept so that in() can put
// another folder in front.
ConfigError::ConfigError(std::string_view file, std::string_view detail)
    : std::runtime_error("config/" + std::string(file) + ".toml: " + std::string(detail)),
      file_(file),
      detail_(detail) {}

// Errors made from one ready text, as load does, have no file_; their message already carries the
// real path and is returned unchanged.
std::string ConfigError::in(const std::filesystem::path& dir) const {
  if (file_.empty()) return what();
  return (dir / (file_ + ".toml")).string() + ": " + detail_;
}

const std::filesystem::path& Config::dir() const { return files_->dir; }

void Config::fail(std::string_view file, std::string_view key, std::string_view why) {
  throw ConfigError(file, std::string(key) + ": " + std::string(why));
}

namespace {

// Nine digits without trailing zeros: 2.50 shows as 2.5, and both 3 and 3.0 as 3. check_rule
// compares this text, so the precision matters beyond messages.
std::string show(double v) {
  std::ostringstream os;
  os.precision(9);
  os << v;
  return os.str();
}

std::string show(Range r) { return show(r.min) + " to " + show(r.max); }

// Throws unless v is finite and inside the range; `what` names an entry of a list.
void check(std::string_view file, std::string_view key, double v, Range r,
           const std::string& what = "") {
  // Both ends of the range are allowed. The finite test comes first, so NaN and infinities are
  // refused whatever the range.
  if (std::isfinite(v) && v >= r.min && v <= r.max) return;
  Config::fail(
      file, key,
      (what.empty() ? "" : what + " ") + show(v) + " is out of range: expected " + show(r));
}

void check_count(std::string_view file, std::string_view key, std::size_t n, Count c) {
  if (n >= c.min && n <= c.max) return;
  Config::fail(file, key,
               std::to_string(n) + " entries: expected " + std::to_string(c.min) + " to " +
                   std::to_string(c.max));
}

// The common way in for the getters: it returns a node that exists or throws, so callers need to
// test only the type. The view points into the tables and is valid only while they live.
toml::node_view<const toml::node> node_of(const Config::Files& f, std::string_view file,
                                          std::string_view key) {
  auto it = f.tables.find(file);
  if (it == f.tables.end()) Config::fail(file, key, "the file is missing");
  auto n = it->second.at_path(key);
  if (!n) Config::fail(file, key, "the value is missing");
  return n;
}

// A number (whole numbers are accepted where fractions are), or nothing.
std::optional<double> number_of(const toml::node& n) {
  if (n.is_floating_point()) return n.value<double>();
  if (n.is_integer()) return static_cast<double>(*n.value<int64_t>());
  return std::nullopt;
}

// Accepts whole and fractional numbers mixed, as in [1, 2.5]. One entry of another type refuses
// the whole list with the caller's `expected` text; an empty list passes, and the length is left
// to the caller.
std::vector<double> numbers(std::string_view file, std::string_view key, const toml::node& n,
                            std::string_view expected) {
  auto* arr = n.as_array();
  if (!arr) Config::fail(file, key, expected);
  std::vector<double> out;
  for (auto& e : *arr) {
    auto v = number_of(e);
    if (!v) Config::fail(file, key, expected);
    out.push_back(*v);
  }
  return out;
}

const char* kAxes[3] = {"x", "y", "z"};

// The length is tested before the axes are indexed. `where` goes before the axis name, so the
// second point of a list reports "entry 2: x".
Vec3 vec3_of(std::string_view file, std::string_view key, const toml::node& n, Range3 r,
             const std::string& where = "") {
  auto v = numbers(file, key, n, "expected [x, y, z]");
  if (v.size() != 3) Config::fail(file, key, "expected [x, y, z]");
  const Range rs[3] = {r.x, r.y, r.z};
  for (int i = 0; i < 3; ++i) check(file, key, v[i], rs[i], where + kAxes[i]);
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

}  // namespace

// A missing file is false here, not an error, which lets callers ask about optional values.
bool Config::has(std::string_view file, std::string_view key) const {
  auto it = files_->tables.find(file);
  return it != files_->tables.end() && it->second.at_path(key);
}

// A missing key passes, since naming the value in config is optional. A number is compared by its
// shown text, so a rule "2.5" accepts 2.5 and 2.50 alike.
void Config::check_rule(std::string_view file, std::string_view key, std::string_view rule,
                        std::string_view why) const {
  if (!has(file, key)) return;
  const toml::node& n = *node_of(*files_, file, key).node();
  std::string value;
  if (auto text = n.value_exact<std::string>())
    value = *text;
  else if (auto v = number_of(n))
    value = show(*v);
  else
    fail(file, key, "expected a text or a number");
  if (value != rule)
    fail(file, key,
         "\"" + value + "\" disagrees with the game's rule \"" + std::string(rule) +
             "\": " + std::string(why));
}

std::size_t Config::size_of(std::string_view file, std::string_view key) const {
  auto it = files_->tables.find(file);
  if (it == files_->tables.end()) return 0;
  // as_array gives null both for a missing key and for a node of another type, so both count as 0.
  auto* arr = it->second.at_path(key).as_array();
  return arr ? arr->size() : 0;
}

// Only a TOML integer is taken; 3.0 is refused. The range is tested before the cast to int, so it
// must itself lie within what an int holds.
int Config::get_int(std::string_view file, std::string_view key, Range range) const {
  auto n = node_of(*files_, file, key);
  auto v = n.value_exact<int64_t>();
  if (!v) fail(file, key, "expected a whole number");
  check(file, key, static_cast<double>(*v), range);
  return static_cast<int>(*v);
}

float Config::get_float(std::string_view file, std::string_view key, Range range) const {
  auto v = number_of(*node_of(*files_, file, key).node());
  if (!v) fail(file, key, "expected a number");
  // Checked in double, before the narrowing to float can round the value.
  check(file, key, *v, range);
  return static_cast<float>(*v);
}

bool Config::get_bool(std::string_view file, std::string_view key) const {
  auto v = node_of(*files_, file, key).value_exact<bool>();
  if (!v) fail(file, key, "expected true or false");
  return *v;
}

std::string Config::get_string(std::string_view file, std::string_view key) const {
  // The exact form does not convert: a bare 5 is refused where "5" is expected.
  auto v = node_of(*files_, file, key).value_exact<std::string>();
  if (!v) fail(file, key, "expected a text");
  return *v;
}

std::vector<float> Config::get_floats(std::string_view file, std::string_view key, Range each,
                                      Count count) const {
  auto v = numbers(file, key, *node_of(*files_, file, key).node(), "expected a list of numbers");
  check_count(file, key, v.size(), count);
  std::vector<float> out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // Entries are counted from 1 in messages, though keys such as "list[2]" count from 0.
    check(file, key, v[i], each, "entry " + std::to_string(i + 1) + ":");
    out.push_back(static_cast<float>(v[i]));
  }
  return out;
}

std::vector<std::string> Config::get_strings(std::string_view file, std::string_view key,
                                             Count count) const {
  auto n = node_of(*files_, file, key);
  auto* arr = n.as_array();
  if (!arr) fail(file, key, "expected a list of texts");
  std::vector<std::string> out;
  for (auto& e : *arr) {
    auto v = e.value_exact<std::string>();
    if (!v) fail(file, key, "expected texts only");
    out.push_back(*v);
  }
  // The count comes after the types, so a list wrong in both ways reports the type.
  check_count(file, key, out.size(), count);
  return out;
}

Vec3 Config::get_vec3(std::string_view file, std::string_view key, Range3 range) const {
  return vec3_of(file, key, *node_of(*files_, file, key).node(), range);
}

Vec2 Config::get_vec2(std::string_view file, std::string_view key, Range range) const {
  auto v = numbers(file, key, *node_of(*files_, file, key).node(), "expected [x, y]");
  if (v.size() != 2) fail(file, key, "expected [x, y]");
  check(file, key, v[0], range, "x");
  check(file, key, v[1], range, "y");
  return {static_cast<float>(v[0]), static_cast<float>(v[1])};
}

Color Config::get_color(std::string_view file, std::string_view key) const {
  auto v =
      numbers(file, key, *node_of(*files_, file, key).node(), "expected [r, g, b] or [r, g, b, a]");
  if (v.size() != 3 && v.size() != 4) fail(file, key, "expected [r, g, b] or [r, g, b, a]");
  static const char* kChannels[4] = {"r", "g", "b", "a"};
  for (std::size_t i = 0; i < v.size(); ++i) check(file, key, v[i], ranges::kUnit, kChannels[i]);
  // Three channels mean opaque: [1, 0.5, 0] becomes alpha 1.
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
          v.size() == 4 ? static_cast<float>(v[3]) : 1.0f};
}

std::vector<Vec3> Config::get_vec3s(std::string_view file, std::string_view key, Range3 each,
                                    Count count) const {
  auto n = node_of(*files_, file, key);
  auto* arr = n.as_array();
  if (!arr) fail(file, key, "expected a list of [x, y, z] points");
  // The length is tested before any point is converted, so an overlong list is refused at once.
  check_count(file, key, arr->size(), count);
  std::vector<Vec3> out;
  std::size_t i = 0;
  for (auto& e : *arr)
    out.push_back(vec3_of(file, key, e, each, "entry " + std::to_string(++i) + ": "));
  return out;
}

}  // namespace dv
