#pragma once
// Device services: the system language, the package id, opening web and store links.
#include <string>
#include <string_view>

namespace dv {

class Device {
 public:
  virtual ~Device() = default;
  // The system language as an English name ("Russian", "English", ...).
  virtual std::string system_language() const = 0;
  virtual std::string package_id() const = 0;
  // Opens an http, https or market address with the system's opener; false when refused.
  virtual bool open_url(std::string_view url) = 0;
};

// An http, https or market address with no control characters: the only kinds opened.
bool is_openable_url(std::string_view url);
// The English name for a language code ("ru" -> "Russian"), or the code when unknown.
std::string language_name(std::string_view code);

}  // namespace dv
