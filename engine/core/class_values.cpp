/*
 * Looks up a class's values by full name, giving nullopt for an unknown one, and writes floats and
 * strings as JSON.
 */
#include "platform/class_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace dv {

std::optional<std::string> ClassValues::json(std::string_view full_name) const {
  auto it = entries_.find(full_name);
  if (it == entries_.end()) return std::nullopt;
  return it->second.json();
}

std::string ClassValues::to_json(float v) {
  // JSON has no NaN or infinity.
  if (!std::isfinite(v)) return "null";
  char buf[32];
  // Gives the shortest text that reads back as the same float, whatever the locale: 0.1f becomes
  // 0.1.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string ClassValues::to_json(const std::string& v) {
  std::string out = "\"";
  // Unsigned, so UTF-8 bytes from 0x80 up pass through unchanged instead of testing as negative
  // control characters.
  for (unsigned char c : v) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace dv
