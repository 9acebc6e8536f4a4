#pragma once
// The values scenes read from config/: one TOML file per area, read and checked at start.
// A missing or malformed value stops the game naming the file, the key and the reason.
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace dv {

class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Config {
 public:
  // Reads every *.toml of the folder; throws ConfigError on a file that does not parse.
  static Config load(const std::filesystem::path& dir);
  // The folder the build was made from, or DRIVOLTA_CONFIG_DIR when set.
  static std::filesystem::path default_dir();
  // Values by file (without .toml) and dotted key; throw ConfigError when missing or mistyped.
  int get_int(std::string_view file, std::string_view key) const;
  float get_float(std::string_view file, std::string_view key) const;
  bool get_bool(std::string_view file, std::string_view key) const;
  std::string get_string(std::string_view file, std::string_view key) const;
  std::vector<float> get_floats(std::string_view file, std::string_view key) const;
  std::vector<std::string> get_strings(std::string_view file, std::string_view key) const;
  Vec3 get_vec3(std::string_view file, std::string_view key) const;
  // [r, g, b] or [r, g, b, a], 0 to 1.
  Color get_color(std::string_view file, std::string_view key) const;
  // Lists of [x, y, z] points.
  std::vector<Vec3> get_vec3s(std::string_view file, std::string_view key) const;
  bool has(std::string_view file, std::string_view key) const;

  Config();
  ~Config();
  Config(Config&&) noexcept;
  Config& operator=(Config&&) noexcept;

  struct Files;

 private:
  std::unique_ptr<Files> files_;
};

}  // namespace dv
