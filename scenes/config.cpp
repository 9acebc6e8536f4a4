#include "scenes/config.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace dv {

struct Config::Files {
  std::map<std::string, toml::table, std::less<>> tables;
  std::filesystem::path dir;
};

Config::Config() : files_(std::make_unique<Files>()) {}
Config::~Config() = default;
Config::Config(Config&&) noexcept = default;
Config& Config::operator=(Config&&) noexcept = default;

std::filesystem::path Config::default_dir() {
  if (const char* env = std::getenv("DRIVOLTA_CONFIG_DIR"); env && *env) return env;
  return DV_CONFIG_DIR;
}

Config Config::load(const std::filesystem::path& dir) {
  Config c;
  c.files_->dir = dir;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec))
    throw ConfigError(dir.string() + ": the configuration folder does not exist");
  for (auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".toml") continue;
    try {
      c.files_->tables[entry.path().stem().string()] = toml::parse_file(entry.path().string());
    } catch (const toml::parse_error& e) {
      std::ostringstream os;
      os << entry.path().string() << ":" << e.source().begin.line << ": " << e.description();
      throw ConfigError(os.str());
    }
  }
  return c;
}

namespace {

[[noreturn]] void fail(std::string_view file, std::string_view key, std::string_view why) {
  throw ConfigError("config/" + std::string(file) + ".toml: " + std::string(key) + ": " +
                    std::string(why));
}

}  // namespace

static toml::node_view<const toml::node> node_of(const Config::Files& f, std::string_view file,
                                                 std::string_view key) {
  auto it = f.tables.find(file);
  if (it == f.tables.end()) fail(file, key, "the file is missing");
  auto n = it->second.at_path(key);
  if (!n) fail(file, key, "the value is missing");
  return n;
}

bool Config::has(std::string_view file, std::string_view key) const {
  auto it = files_->tables.find(file);
  return it != files_->tables.end() && it->second.at_path(key);
}

int Config::get_int(std::string_view file, std::string_view key) const {
  auto n = node_of(*files_, file, key);
  auto v = n.value_exact<int64_t>();
  if (!v) fail(file, key, "expected a whole number");
  return static_cast<int>(*v);
}

float Config::get_float(std::string_view file, std::string_view key) const {
  auto n = node_of(*files_, file, key);
  auto v = n.value<double>();  // whole numbers are accepted as floats
  if (!v || !(n.is_floating_point() || n.is_integer())) fail(file, key, "expected a number");
  return static_cast<float>(*v);
}

bool Config::get_bool(std::string_view file, std::string_view key) const {
  auto v = node_of(*files_, file, key).value_exact<bool>();
  if (!v) fail(file, key, "expected true or false");
  return *v;
}

std::string Config::get_string(std::string_view file, std::string_view key) const {
  auto v = node_of(*files_, file, key).value_exact<std::string>();
  if (!v) fail(file, key, "expected a text");
  return *v;
}

std::vector<float> Config::get_floats(std::string_view file, std::string_view key) const {
  auto n = node_of(*files_, file, key);
  auto* arr = n.as_array();
  if (!arr) fail(file, key, "expected a list of numbers");
  std::vector<float> out;
  for (auto& e : *arr) {
    auto v = e.value<double>();
    if (!v || !(e.is_floating_point() || e.is_integer())) fail(file, key, "expected numbers only");
    out.push_back(static_cast<float>(*v));
  }
  return out;
}

std::vector<std::string> Config::get_strings(std::string_view file, std::string_view key) const {
  auto n = node_of(*files_, file, key);
  auto* arr = n.as_array();
  if (!arr) fail(file, key, "expected a list of texts");
  std::vector<std::string> out;
  for (auto& e : *arr) {
    auto v = e.value_exact<std::string>();
    if (!v) fail(file, key, "expected texts only");
    out.push_back(*v);
  }
  return out;
}

Vec3 Config::get_vec3(std::string_view file, std::string_view key) const {
  auto v = get_floats(file, key);
  if (v.size() != 3) fail(file, key, "expected [x, y, z]");
  return {v[0], v[1], v[2]};
}

Color Config::get_color(std::string_view file, std::string_view key) const {
  auto v = get_floats(file, key);
  if (v.size() != 3 && v.size() != 4) fail(file, key, "expected [r, g, b] or [r, g, b, a]");
  for (float c : v)
    if (c < 0 || c > 1) fail(file, key, "colour components go from 0 to 1");
  return {v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
}

std::vector<Vec3> Config::get_vec3s(std::string_view file, std::string_view key) const {
  auto n = node_of(*files_, file, key);
  auto* arr = n.as_array();
  if (!arr) fail(file, key, "expected a list of [x, y, z] points");
  std::vector<Vec3> out;
  for (auto& e : *arr) {
    auto* p = e.as_array();
    if (!p || p->size() != 3) fail(file, key, "expected [x, y, z] points");
    float xyz[3];
    for (int i = 0; i < 3; ++i) {
      auto v = (*p)[static_cast<std::size_t>(i)].value<double>();
      if (!v) fail(file, key, "expected numbers in the points");
      xyz[i] = static_cast<float>(*v);
    }
    out.push_back({xyz[0], xyz[1], xyz[2]});
  }
  return out;
}

}  // namespace dv
