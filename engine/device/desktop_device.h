#pragma once
// The desktop's device services: the system language, the package id, and opening links with
// the system's opener, started without a shell and given the address as its one argument.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"

namespace dv {

class DesktopDevice : public Device {
 public:
  static constexpr std::string_view kDefaultPackageId = "com.drivolta.city";

  // An empty language is read from LC_ALL, LC_MESSAGES or LANG (English when none is set).
  explicit DesktopDevice(std::string system_language = {},
                         std::string package_id = std::string(kDefaultPackageId),
                         std::string opener = "xdg-open");
  ~DesktopDevice() override;
  DesktopDevice(const DesktopDevice&) = delete;
  DesktopDevice& operator=(const DesktopDevice&) = delete;

  std::string system_language() const override { return language_; }
  std::string package_id() const override { return package_id_; }
  // Refuses anything but an http, https or market address; false when refused or not started.
  bool open_url(std::string_view url) override;

  // Waits for the openers started so far; returns the exit status of the last one (-1 if none).
  int wait_for_openers();

  // The language name from the environment, as the constructor reads it.
  static std::string environment_language();

 private:
  void reap_finished();

  std::string language_;
  std::string package_id_;
  std::string opener_;
  std::vector<pid_t> children_;
};

}  // namespace dv
