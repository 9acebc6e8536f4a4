#pragma once
// The values scenes read from config/: one TOML file per area, read and checked at start.
// Every number is read against the range it may take, so a value that would build without end,
// shift past a mask or place a thing out of the world stops the game at start instead. A
// missing, malformed or out-of-range value throws ConfigError naming the file, the key, the
// value and what was expected.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace dv {

// what() names a file as "config/FILE.toml"; in() names it under the folder actually read.
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // A value of one file: `detail` is "key: why".
  ConfigError(std::string_view file, std::string_view detail);
  std::string in(const std::filesystem::path& dir) const;

 private:
  std::string file_, detail_;
};

// The closed interval a number may take; NaN and infinities never pass.
struct Range {
  double min, max;
};
// One range for each of x, y and z (or one for all three).
struct Range3 {
  Range x, y, z;
  Range3(Range all) : x(all), y(all), z(all) {}
  Range3(Range x_, Range y_, Range z_) : x(x_), y(y_), z(z_) {}
};
// How many entries a list may hold.
struct Count {
  std::size_t min, max;
};

// Ranges shared by every area.
namespace ranges {
inline constexpr Range kLayer{0, 31};
inline constexpr Range kUnit{0, 1};
inline constexpr Range kAngle{-360, 360};
inline constexpr Range kSeconds{0, 3600};
inline constexpr Range kPrice{0, 1'000'000};
// Anywhere a scene may put a thing, in metres: far beyond the city, short of where float
// positions lose their centimetres.
inline constexpr Range kWorld{-100'000, 100'000};
// An offset or a size inside one object (a car, a room), in metres.
inline constexpr Range kLocal{-100, 100};
inline constexpr Range kSize{0.001, 1000};
// Layout pixels of the 1280x720 screen, from its centre.
inline constexpr Range kScreen{-2000, 2000};
}  // namespace ranges

class Config {
 public:
  // Reads every *.toml of the folder; throws ConfigError on a file that does not parse.
  static Config load(const std::filesystem::path& dir);
  // The folder the build was made from, or DRIVOLTA_CONFIG_DIR when set.
  static std::filesystem::path default_dir();
  // The folder this configuration was read from.
  const std::filesystem::path& dir() const;
  // A sum of every file's name and bytes: equal for the same files, whatever they hold.
  std::uint64_t digest() const;
  // Values by file (without .toml) and dotted key (list entries as "list[2].field"); throw
  // ConfigError when missing, mistyped or out of range.
  int get_int(std::string_view file, std::string_view key, Range range) const;
  float get_float(std::string_view file, std::string_view key, Range range) const;
  bool get_bool(std::string_view file, std::string_view key) const;
  std::string get_string(std::string_view file, std::string_view key) const;
  std::vector<float> get_floats(std::string_view file, std::string_view key, Range each,
                                Count count) const;
  std::vector<std::string> get_strings(std::string_view file, std::string_view key,
                                       Count count) const;
  Vec3 get_vec3(std::string_view file, std::string_view key, Range3 range) const;
  // [x, y].
  Vec2 get_vec2(std::string_view file, std::string_view key, Range range) const;
  // [r, g, b] or [r, g, b, a], each 0 to 1.
  Color get_color(std::string_view file, std::string_view key) const;
  // Lists of [x, y, z] points.
  std::vector<Vec3> get_vec3s(std::string_view file, std::string_view key, Range3 each,
                              Count count) const;
  bool has(std::string_view file, std::string_view key) const;
  // A value the game's rules fix in code may still be named in config (a caption, say); it must
  // then be the rule's value. Throws naming the file, the key, both values and `why`.
  void check_rule(std::string_view file, std::string_view key, std::string_view rule,
                  std::string_view why) const;
  // How many entries the list at `key` holds (0 when it is missing or not a list).
  std::size_t size_of(std::string_view file, std::string_view key) const;

  // Throws ConfigError naming the file and the key.
  [[noreturn]] static void fail(std::string_view file, std::string_view key, std::string_view why);

  Config();
  ~Config();
  Config(Config&&) noexcept;
  Config& operator=(Config&&) noexcept;

  struct Files;

 private:
  std::unique_ptr<Files> files_;
};

}  // namespace dv
