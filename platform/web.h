#pragma once
// Web requests: an HTTP GET whose result is handed back between frames, and flat JSON records.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dv {

struct WebRequest {
  std::string url;
  bool done = false;
  // No HTTP answer came: no network, refused, unreachable, a failed TLS handshake, a time-out,
  // too many redirects or a body over the cap. An answer of any status is not an error.
  bool network_error = false;
  long status = 0;
  std::string text;   // the body
  std::string error;  // what failed, for the log
};

class Web {
 public:
  virtual ~Web() = default;
  // Starts a GET; the request fills in at the start of a later frame (never inside this call),
  // unless every holder of it has let it go. `timeout_seconds` bounds the whole request.
  virtual std::shared_ptr<WebRequest> get(std::string url, float timeout_seconds = 10) = 0;
};

// A flat JSON object read into text fields by key (numbers and booleans as their text);
// nothing when the text is not a JSON object.
std::optional<std::map<std::string, std::string>> parse_flat_json(std::string_view text);

}  // namespace dv
