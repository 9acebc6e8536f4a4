// The player's keys in controls.toml: a change is written at the end of its frame and read back
// by the next run on the same folder; a damaged file gives the defaults with one error line.
#include "engine/core/controls_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "tests/support/harness.h"

namespace dv::test {
namespace {

struct Folder {
  std::filesystem::path dir;
  Folder() {
    dir = std::filesystem::temp_directory_path() /
          ("dv_controls_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~Folder() { std::filesystem::remove_all(dir); }
  std::filesystem::path file() const { return dir / ControlsFile::kFileName; }
  void put(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
  std::string get() const {
    std::ifstream f(file(), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

// One run of the game on the folder: a runtime with its controls file.
struct GameRun {
  Harness h;
  std::unique_ptr<ControlsFile> file;
  explicit GameRun(const Folder& f) {
    file = std::make_unique<ControlsFile>(h.rt, f.dir);
    h.build([](Scene& s) { s.create("city"); });
  }
  std::size_t errors() const { return h.errors().size(); }
};

TEST(ControlsFileTest, AChangeSurvivesARestart) {
  Folder f;
  {
    GameRun first(f);
    EXPECT_TRUE(first.h.input().bindings == KeyBindings::defaults());
    EXPECT_EQ(first.errors(), 0u);
    first.h.frames(2);
    EXPECT_FALSE(std::filesystem::exists(f.file())) << "nothing to keep yet";
    auto& in = first.h.input();
    ASSERT_EQ(in.bindings.set_key(Action::jump, Key::j).change, KeyBindings::Change::taken);
    ASSERT_EQ(in.bindings.set_pad(Action::horn, PadButton::y).change, KeyBindings::Change::swapped);
    in.look = {.sensitivity = 0.6f, .invert = true};
    first.h.rt.set_paused(true);  // written in a paused frame as well (the menu holds the game)
    first.h.frames(1);
    EXPECT_TRUE(std::filesystem::exists(f.file()));
  }
  GameRun second(f);
  const Input& in = second.h.input();
  EXPECT_EQ(in.bindings.key(Action::jump), Key::j);
  EXPECT_EQ(in.bindings.pad(Action::horn), PadButton::y);
  EXPECT_EQ(in.bindings.pad(Action::find_car), PadButton::left_shoulder);
  EXPECT_FLOAT_EQ(in.look.sensitivity, 0.6f);
  EXPECT_TRUE(in.look.invert);
  EXPECT_EQ(second.errors(), 0u);
  // And the player's key works in play.
  second.h.input().set_held(Key::j, true);
  EXPECT_TRUE(second.h.input().held(Action::jump));
  EXPECT_FALSE(second.h.input().held(Action::horn));
}

TEST(ControlsFileTest, ADamagedFileGivesTheDefaultsWithOneLine) {
  const std::string good = write_controls(KeyBindings::defaults(), LookSettings{});
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"not text", std::string("\x00\xff\xfe garbage", 12)},
      {"an unknown section", "[keyz]\njump = \"j\"\n"},
      {"an unknown action", "[keys]\nfly = \"j\"\n"},
      {"an unknown key", "[keys]\njump = \"banana\"\n"},
      {"an unquoted key", "[keys]\njump = j\n"},
      {"two actions on one key", "[keys]\njump = \"e\"\n"},
      {"an arrow", "[keys]\nhorn = \"up\"\n"},
      {"the pause key moved", "[keys]\npause = \"p\"\n"},
      {"two actions on one button", "[pad]\nhorn = \"a\"\n"},
      {"sensitivity out of range", "[look]\nsensitivity = 40\n"},
      {"sensitivity not a number", "[look]\nsensitivity = nan\n"},
      {"invert not a bool", "[look]\ninvert = 1\n"},
      {"cut short", good.substr(0, good.size() / 2) + "\n[keys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    f.put(c.text);
    GameRun run(f);
    EXPECT_TRUE(run.h.input().bindings == KeyBindings::defaults());
    EXPECT_FLOAT_EQ(run.h.input().look.sensitivity, LookSettings{}.sensitivity);
    EXPECT_EQ(run.errors(), 1u);
    run.h.frames(2);
    EXPECT_EQ(f.get(), c.text) << "left as it is until a key changes";
  }
  // Entries left out keep their defaults: a sound file with one change.
  Folder f;
  f.put("# mine\n[keys]\njump = \"j\"\n\n[look]\ninvert = true\n");
  GameRun run(f);
  EXPECT_EQ(run.errors(), 0u);
  EXPECT_EQ(run.h.input().bindings.key(Action::jump), Key::j);
  EXPECT_EQ(run.h.input().bindings.key(Action::horn), Key::h);
  EXPECT_TRUE(run.h.input().look.invert);
}

}  // namespace
}  // namespace dv::test
