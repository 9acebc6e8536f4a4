// The reader of web answers: any bytes give a map or nothing, and every value it hands back can be
// written out again as JSON (the automation and the log print them).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/web.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto fields = dv::parse_flat_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!fields) return 0;
  nlohmann::json out = nlohmann::json::object();
  for (auto& [key, value] : *fields) out[key] = value;
  out.dump();  // throws, and so stops the run, on a key or value that is not valid UTF-8
  return 0;
}
