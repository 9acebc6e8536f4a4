#pragma once
// The player's keys, gamepad buttons and look settings, kept in controls.toml in the data
// folder, apart from the saved game (a new game keeps them). Read into the runtime's input
// when made; written whenever they change, at the end of that frame, paused or not. A file
// that cannot be read leaves the defaults in force with one error line, and stays as it is
// until the player next changes a key.
#include <filesystem>

#include "platform/frame.h"
#include "platform/input.h"

namespace dv {

class ControlsFile : public System {
 public:
  static constexpr const char* kFileName = "controls.toml";
  ControlsFile(Runtime& runtime, std::filesystem::path data_dir);
  ~ControlsFile() override;
  ControlsFile(const ControlsFile&) = delete;
  ControlsFile& operator=(const ControlsFile&) = delete;

  void overlay_frame(float) override;
  std::filesystem::path file() const { return dir_ / kFileName; }

 private:
  void write();
  Runtime& runtime_;
  std::filesystem::path dir_;
  KeyBindings written_;
  LookSettings written_look_;
  SystemRegistration registration_;  // last, so it ends first
};

}  // namespace dv
