/*
 * Loads the saved controls into the runtime's input on construction, then compares them each
 * overlay frame with copies of what was last loaded or written. A difference makes write() save
 * them again. Those copies, not the file, are the reference, so edits made to the file while the
 * program runs are not noticed.
 */
#include "engine/core/controls_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/log.h"

namespace dv {

ControlsFile::ControlsFile(Runtime& runtime, std::filesystem::path data_dir)
    : runtime_(runtime), dir_(std::move(data_dir)), registration_(runtime.add_system(*this, SystemPhase::services)) {
  Input& in = runtime_.input();
  std::ifstream f(file(), std::ios::binary);
  if (f) {
    std::ostringstream text;
    text << f.rdbuf();
    std::string why;
    KeyBindings b;
    LookSettings look;
    if (read_controls(text.str(), &b, &look, &why)) {
      in.bindings = b;
      in.look = look;
    } else {
      in.bindings.reset();
      in.look = LookSettings{};
      runtime_.log().error("controls: " + file().string() + " " + why +
                           "; the default keys are in force");
    }
  }
  written_ = in.bindings;
  written_look_ = in.look;
}

// Ends the registration before any member is destroyed.
ControlsFile::~ControlsFile() { registration_.reset(); }

void ControlsFile::overlay_frame(float) {
  const Input& in = runtime_.input();
  if (in.bindings == written_ && in.look.sensitivity == written_look_.sensitivity &&
      in.look.invert == written_look_.invert)
    return;
  write();
}

// Through a file beside it, renamed over it, so an end mid-write leaves the old file whole.
void ControlsFile::write() {
  const Input& in = runtime_.input();
  // Copied before the write is tried, so a failure is logged once and not again every frame.
  written_ = in.bindings;
  written_look_ = in.look;
  const std::filesystem::path tmp = dir_ / (std::string(kFileName) + ".new");
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << write_controls(in.bindings, in.look);
    // Flushing brings out a failed write before the rename can replace the old file.
    if (!f.flush()) {
      runtime_.log().error("controls: " + tmp.string() + " cannot be written");
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file(), ec);
  if (ec)
    runtime_.log().error("controls: " + file().string() + " cannot be written: " + ec.message());
}

}  // namespace dv
