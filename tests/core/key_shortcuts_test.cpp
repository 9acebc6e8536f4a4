// Keys that work the on-screen buttons: hold and let go, a tap within one frame, a button that
// goes while its key is held, one button a press, and the help panel.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui.h"
#include "tests/core/recorder.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

class KeyShortcutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.build([&](Scene& s) {
      Object& t = s.create("target");
      auto& r = t.add<Recorder>();
      r.out = &calls;
      r.id.push_back('t');  // (a literal assigned here trips a false -Wrestrict in g++ 12)
      Object& canvas = s.create("canvas");
      canvas.add<Canvas>();
      auto button = [&](const char* name, const char* method, Arg arg) -> Button& {
        auto& b = s.create(name, &canvas).add<Button>();
        b.on_press.push_back({Ref<Object>(t), "Recorder", "Flag", true});
        b.on_release.push_back({Ref<Object>(t), "Recorder", "Flag", false});
        b.on_click.push_back({Ref<Object>(t), "Recorder", method, arg});
        return b;
      };
      get_in = &button("get_in", "Count", 1);
      get_out = &button("get_out", "Count", 2);
      keys = &canvas.add<KeyShortcuts>();
      keys->add(Action::enter_exit, *get_in);
      keys->add(Action::enter_exit, *get_out);
      help = &s.create("help", &canvas);
      help->set_active(false);
      keys->help = help;
    });
    h.frames(1);
  }
  // One frame as the window runs it: the keys' changes, the frame, then the edges go.
  void frame(std::initializer_list<std::pair<Key, bool>> changes = {}) {
    for (auto [k, on] : changes) h.input().set_held(k, on);
    h.frames(1);
    h.input().new_frame();
  }
  std::vector<std::string> taken() {
    std::vector<std::string> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [](const std::string& c) {
      return c.starts_with("t:flag") || c.starts_with("t:count");
    });
    calls.clear();
    return out;
  }
  using Calls = std::vector<std::string>;
  Harness h;
  std::vector<std::string> calls;
  Button *get_in = nullptr, *get_out = nullptr;
  KeyShortcuts* keys = nullptr;
  Object* help = nullptr;
};

TEST_F(KeyShortcutsTest, AKeyPressesItsShownButtonAndLettingGoClicksIt) {
  get_out->object().set_active(false);
  taken();
  frame({{Key::e, true}});
  EXPECT_EQ(taken(), (Calls{"t:flag on"}));
  EXPECT_TRUE(get_in->held());
  frame();
  EXPECT_EQ(taken(), Calls{}) << "held, not pressed again";
  frame({{Key::e, false}});
  EXPECT_EQ(taken(), (Calls{"t:flag off", "t:count 1"}));

  // Down and up between two frames: still one click.
  frame({{Key::e, true}, {Key::e, false}});
  EXPECT_EQ(taken(), (Calls{"t:flag on", "t:flag off", "t:count 1"}));

  // The button goes while the key is held: let go away from it, no click.
  frame({{Key::e, true}});
  get_in->object().set_active(false);
  frame();
  EXPECT_EQ(taken(), (Calls{"t:flag on", "t:flag off"}));
  EXPECT_FALSE(get_in->held());
  frame({{Key::e, false}});
  EXPECT_EQ(taken(), Calls{}) << "nothing shown on that key";

  // A button that cannot be pressed takes no key.
  get_in->object().set_active(true);
  get_in->interactable = false;
  frame({{Key::e, true}, {Key::e, false}});
  EXPECT_EQ(taken(), Calls{});
}

TEST_F(KeyShortcutsTest, OnePressWorksOneButton) {
  // Both shown (the get-in button still up as the panel with get-out appears): the first wins.
  taken();
  frame({{Key::e, true}, {Key::e, false}});
  EXPECT_EQ(taken(), (Calls{"t:flag on", "t:flag off", "t:count 1"}));
  get_in->object().set_active(false);
  frame({{Key::e, true}, {Key::e, false}});
  EXPECT_EQ(taken(), (Calls{"t:flag on", "t:flag off", "t:count 2"}));
}

TEST_F(KeyShortcutsTest, TheHelpKeyTogglesThePanelAndEscapeHidesIt) {
  frame({{Key::f1, true}});
  EXPECT_TRUE(help->active_self());
  frame({{Key::f1, false}});
  frame({{Key::f1, true}, {Key::f1, false}});
  EXPECT_FALSE(help->active_self());
  keys->ToggleHelp();  // the on-screen way
  EXPECT_TRUE(help->active_self());
  frame({{Key::escape, true}});
  EXPECT_FALSE(help->active_self());
  frame({{Key::escape, false}});
  frame({{Key::escape, true}});
  EXPECT_FALSE(help->active_self()) << "escape never opens it";
}

}  // namespace
}  // namespace dv::test
