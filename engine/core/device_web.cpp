/*
 * Three stateless helpers: one tests whether link text may be opened, one turns a language code
 * into an English name, and one reads a flat JSON object into strings.
 */
#include <nlohmann/json.hpp>

#include "platform/device.h"
#include "platform/web.h"

namespace dv {

bool is_openable_url(std::string_view url) {
  for (unsigned char c : url)
    if (c < 0x21 || c == 0x7f) return false;  // no spaces or control characters
  auto starts = [&](std::string_view p) { return url.substr(0, p.size()) == p; };
  if (starts("https://") || starts("http://")) return url.size() > (starts("https://") ? 8 : 7);
  return starts("market://") && url.size() > 9;
}

std::string language_name(std::string_view code) {
  static const std::pair<std::string_view, std::string_view> names[] = {
      {"ru", "Russian"},   {"be", "Belarusian"}, {"ro", "Romanian"}, {"uk", "Ukrainian"},
      {"en", "English"},   {"de", "German"},     {"fr", "French"},   {"es", "Spanish"},
      {"it", "Italian"},   {"pt", "Portuguese"}, {"pl", "Polish"},   {"tr", "Turkish"},
      {"kk", "Kazakh"},    {"zh", "Chinese"},    {"ja", "Japanese"}, {"ko", "Korean"},
  };
  // Accept "ru", "ru_RU", "ru_RU.UTF-8" and names already spelt out.
  auto lang = code.substr(0, code.find_first_of("_.-@"));
  std::string lower;
  for (char c : lang) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto& [c, n] : names)
    if (lower == c) return std::string(n);
  // An unlisted code comes back whole, region included: "sv_SE" stays "sv_SE".
  return std::string(code);
}

std::optional<std::map<std::string, std::string>> parse_flat_json(std::string_view text) {
  // The last argument turns exceptions off; malformed text comes back as a discarded value
  // instead.
  auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  std::map<std::string, std::string> out;
  for (auto& [k, v] : j.items()) {
    // Strings lose their quotes, numbers and booleans keep their JSON spelling (true becomes
    // "true"), and nulls, arrays and nested objects are left out.
    if (v.is_string())
      out[k] = v.get<std::string>();
    else if (v.is_primitive() && !v.is_null())
      out[k] = v.dump();
  }
  return out;
}

}  // namespace dv
