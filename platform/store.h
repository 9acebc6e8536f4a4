#pragma once
// The preference store: the whole saved game, a flat set of typed entries.
#include <cstdint>
#include <string>
#include <string_view>

namespace dv {

enum class PrefType { none, int32, float32, text };

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;
  virtual bool has_key(std::string_view key) const = 0;
  // The type an entry was written with, or none when absent.
  virtual PrefType type_of(std::string_view key) const = 0;
  // Absent, or written with another type: 0, 0.0 or the empty text.
  virtual std::int32_t get_int(std::string_view key) const = 0;
  virtual float get_float(std::string_view key) const = 0;
  virtual std::string get_string(std::string_view key) const = 0;
  virtual void set_int(std::string_view key, std::int32_t value) = 0;
  virtual void set_float(std::string_view key, float value) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;
  virtual void delete_all() = 0;
  // Called by the runtime at the end of every frame and on quit: makes this frame's writes durable
  // (or hands them to a writer that will). Never called by game code.
  virtual void commit() {}
};

}  // namespace dv
