#pragma once
// Class-wide values: static members of the classes that own them (the wallet, the control
// state...), registered once by their owners, reset when the application starts, read by the
// automation.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace dv {

class ClassValues {
 public:
  // Reset gives zero, false or empty, whatever the value held when it was registered.
  template <class T>
  void add(std::string cls, std::string name, T* value) {
    Entry e;
    e.reset = [value] { *value = T{}; };
    e.json = [value] { return to_json(*value); };
    entries_[cls + "." + name] = std::move(e);
  }
  void add_custom(std::string full_name, std::function<void()> reset,
                  std::function<std::string()> json) {
    entries_[std::move(full_name)] = {std::move(reset), std::move(json)};
  }
  void reset_all() {
    for (auto& [_, e] : entries_) e.reset();
  }
  // The value as JSON text, or nothing for an unknown name.
  std::optional<std::string> json(std::string_view full_name) const;

  static std::string to_json(bool v) { return v ? "true" : "false"; }
  static std::string to_json(int v) { return std::to_string(v); }
  static std::string to_json(float v);
  static std::string to_json(double v) { return to_json(static_cast<float>(v)); }
  static std::string to_json(const std::string& v);

 private:
  struct Entry {
    std::function<void()> reset;
    std::function<std::string()> json;
  };
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace dv
