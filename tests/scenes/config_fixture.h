#pragma once
// A copy of the project's config in a temporary folder, with lines of it rewritten, so a test
// can change one value and build the scenes from it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scenes/config.h"

namespace dv::test {

class ConfigCopy {
 public:
  ConfigCopy() {
    dir_ = std::filesystem::temp_directory_path() /
           ("drivolta-config-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    for (const auto& e : std::filesystem::directory_iterator(Config::default_dir()))
      if (e.path().extension() == ".toml")
        std::filesystem::copy_file(e.path(), dir_ / e.path().filename());
  }
  ~ConfigCopy() { std::filesystem::remove_all(dir_); }
  ConfigCopy(const ConfigCopy&) = delete;
  ConfigCopy& operator=(const ConfigCopy&) = delete;

  // Replaces the first line of `file`.toml that reads exactly `line`; fails the test if none does.
  void rewrite(const std::string& file, const std::string& line, const std::string& with) {
    const auto path = dir_ / (file + ".toml");
    std::ifstream in(path);
    std::ostringstream out;
    std::string l;
    bool done = false;
    while (std::getline(in, l)) {
      if (!done && l == line) {
        out << with << "\n";
        done = true;
      } else {
        out << l << "\n";
      }
    }
    in.close();
    ASSERT_TRUE(done) << file << ".toml has no line \"" << line << "\"";
    std::ofstream(path) << out.str();
  }
  void append(const std::string& file, const std::string& text) {
    std::ofstream(dir_ / (file + ".toml"), std::ios::app) << "\n" << text << "\n";
  }
  Config load() const { return Config::load(dir_); }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path dir_;
};

}  // namespace dv::test
