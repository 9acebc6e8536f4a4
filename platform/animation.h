#pragma once
// Animation: a controller per character with boolean parameters by name; the renderer turns
// them into simple poses.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame.h"

namespace dv {

class Animator : public Component {
  DV_COMPONENT(Animator)
 public:
  void set_bool(std::string_view name, bool value) {
    params_[std::string(name)] = value;
    history_.push_back({std::string(name), value});
  }
  bool get_bool(std::string_view name) const {
    auto it = params_.find(std::string(name));
    return it != params_.end() && it->second;
  }
  const std::map<std::string, bool>& params() const { return params_; }
  struct Change {
    std::string name;
    bool value;
  };
  // Every change in order, for tests.
  const std::vector<Change>& history() const { return history_; }

 private:
  std::map<std::string, bool> params_;
  std::vector<Change> history_;
};

}  // namespace dv
