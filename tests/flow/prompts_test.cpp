// Prompts: the panel serving queued, replacing and hide requests, the texts by language, and
// the two tip volumes as the city builds them.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/play/prompts_trigger_controller.h"
#include "game/play/ui_game_promt.h"
#include "scenes/city/city_parts.h"
#include "tests/flow/flow_support.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

// Drives the prompt panel through its static request fields and reads the outcome from the scene,
// the audio log and the store. raise_prompt files a number and whether it replaces the prompt on
// screen; the panel takes the request on a frame, waits about a second, opens the window with a
// sound and closes it ten seconds later. Tip volumes file the same kind of request when the player
// stays in them, and save a key so the tip comes once. The fields are static and outlive a round,
// so a test that loops over volumes resets them first.
class Prompts : public ::testing::Test {
 protected:
  Harness h;
  FakeGarage* garage = nullptr;
  UIGame_promt* panel = nullptr;

  void SetUp() override {
    h.build([&](Scene& s) {
      CityParts parts;
      garage = &add_fake_garage(s);
      parts.garage = &garage->object();
      parts.canvas = &s.create("UI_game");
      build_city_prompts(s, game_config(), parts);
      // Both bodies are parked far below the volumes; contact is reported by hand through stay().
      add_body(s, "player", "Player", {0, -100, 0});
      add_body(s, "pedestrian", "Human", {0, -100, 0});
    });
    panel = h.scene().find("UIGame_promt")->get<UIGame_promt>();
    h.frames(1);
  }
  // Asks the whole hierarchy, so a window under a switched-off parent counts as hidden.
  bool window_on() { return h.scene().find("UI_game_prompt")->active_in_hierarchy(); }
  std::string title() { return h.scene().find("prompt_name_text")->get<Text>()->text; }
  std::string content() { return h.scene().find("prompt_content_text")->get<Text>()->text; }
  // Counts over the whole audio log, so the number grows through a test and does not start again
  // with each prompt.
  int notifications() {
    auto n = h.audio().clip_names();
    return static_cast<int>(std::count(n.begin(), n.end(), "notification"));
  }
  std::string config_text(const std::string& field) {
    return game_config().get_string("prompts", "texts." + field);
  }
  Collider& body(const char* name) { return *h.scene().find(name)->get<Collider>(); }
  void stay(const char* volume, const char* who) {
    h.rt.send_trigger(*h.scene().find(volume), Runtime::Notice::trigger_stay, body(who));
  }
};

TEST_F(Prompts, AQueuedPromptShowsAfterASecondForTenSeconds) {
  raise_prompt(6, false);
  h.frames(1);
  // The request field is cleared as soon as the panel takes the request, while prompt_visible
  // already holds during the delay, before the window opens.
  EXPECT_FALSE(UIGame_promt::prompt_active);
  EXPECT_TRUE(panel->prompt_visible);
  // The checks stand on both sides of each limit: 0.9 s and then 1.05 s around the one-second
  // delay, and about 10.95 s and 11.1 s around the end of the ten seconds.
  h.seconds(0.9);
  EXPECT_FALSE(window_on());
  EXPECT_EQ(notifications(), 0);
  h.seconds(0.15);
  EXPECT_TRUE(window_on());
  EXPECT_EQ(notifications(), 1);
  EXPECT_EQ(title(), config_text("prompt_lostmycar_en_name"));
  EXPECT_EQ(content(), config_text("prompt_lostmycar_en_content"));
  h.seconds(9.9);
  EXPECT_TRUE(window_on());
  h.seconds(0.15);
  EXPECT_FALSE(window_on());
  EXPECT_FALSE(panel->prompt_visible);
}

TEST_F(Prompts, EachNumberHasItsTitleAndTextInBothLanguages) {
  struct Case {
    int number;
    const char* name;
    const char* content;
  };
  // Numbers 3 to 5 share one title but have a text each, which is why the title and the text have
  // separate columns.
  const Case cases[] = {
      {0, "prompt_startgame", "prompt_startgame"},
      {1, "prompt_first_nearcar", "prompt_first_nearcar"},
      {2, "prompt_sentence_buy_house", "prompt_sentence_buy_house"},
      {3, "prompt_purchasedhouse", "prompt_purchasedhouse1"},
      {4, "prompt_purchasedhouse", "prompt_purchasedhouse2"},
      {5, "prompt_purchasedhouse", "prompt_purchasedhouse3"},
      {6, "prompt_lostmycar", "prompt_lostmycar"},
  };
  for (const auto& c : cases)
    for (float language : {0.0f, 1.0f}) {
      SCOPED_TRACE(std::to_string(c.number) + (language == 1 ? " ru" : " en"));
      // Number 4 in Russian, for example, reads prompt_purchasedhouse_ru_name and
      // prompt_purchasedhouse2_ru_content.
      const std::string lang = language == 1 ? "_ru_" : "_en_";
      garage->language = language;
      // Setting the number and calling ChoosePrompt directly fills the texts without the delay or
      // the window.
      UIGame_promt::prompt_nomber = c.number;
      panel->ChoosePrompt();
      EXPECT_EQ(title(), config_text(std::string(c.name) + lang + "name"));
      EXPECT_EQ(content(), config_text(std::string(c.content) + lang + "content"));
    }
  // Titles and texts differ between languages and between prompts.
  EXPECT_NE(config_text("prompt_startgame_ru_content"), config_text("prompt_startgame_en_content"));
  EXPECT_NE(config_text("prompt_purchasedhouse1_en_content"),
            config_text("prompt_purchasedhouse2_en_content"));
}

TEST_F(Prompts, ANumberOutsideTheTableKeepsTheLastTexts) {
  UIGame_promt::prompt_nomber = 2;
  panel->ChoosePrompt();
  const std::string t = title(), c = content();
  // The table runs from 0 to 6, so -1 and 7 are the nearest numbers outside it.
  for (int n : {-1, 7, 100}) {
    UIGame_promt::prompt_nomber = n;
    panel->ChoosePrompt();
    EXPECT_EQ(title(), t);
    EXPECT_EQ(content(), c);
  }
}

TEST_F(Prompts, AQueuedRequestWaitsForThePromptOnScreen) {
  raise_prompt(6, true);
  h.seconds(2);  // prompt 6 on screen since about 1 s
  raise_prompt(0, false);
  // Counted from the first request, this is about 10.9 s, just before prompt 6 leaves at about 11
  // s. The queued request is still untaken, so prompt_active stays true.
  h.seconds(8.9);
  EXPECT_EQ(title(), config_text("prompt_lostmycar_en_name"));
  EXPECT_TRUE(UIGame_promt::prompt_active);
  h.seconds(0.3);  // prompt 6 gone; prompt 0 waits its second
  EXPECT_FALSE(window_on());
  EXPECT_FALSE(UIGame_promt::prompt_active);
  h.seconds(1);
  EXPECT_TRUE(window_on());
  EXPECT_EQ(title(), config_text("prompt_startgame_en_name"));
}

TEST_F(Prompts, AReplacingRequestHidesThePromptAtOnce) {
  raise_prompt(0, false);
  h.seconds(2);
  ASSERT_TRUE(window_on());
  raise_prompt(6, true);
  h.frames(1);
  EXPECT_FALSE(window_on());
  // The panel clears the hide request once it has acted on it; left set, it would hide the new
  // prompt too.
  EXPECT_FALSE(UIGame_promt::prompt_stopactive);
  h.seconds(1.05);
  EXPECT_TRUE(window_on());
  EXPECT_EQ(title(), config_text("prompt_lostmycar_en_name"));
  // The first prompt's timer was stopped with it: the new one gets its full ten seconds.
  h.seconds(9.8);
  // About 12.9 s after the first request. The first prompt's own timer would have closed the
  // window at about 11 s.
  EXPECT_TRUE(window_on());
}

TEST_F(Prompts, HidingDuringTheDelayCancelsThePrompt) {
  raise_prompt(6, true);
  h.seconds(0.5);
  UIGame_promt::prompt_stopactive = true;  // getting into the car
  // Only half a second of the delay was left, so three seconds are ample for a prompt that was not
  // cancelled to show and sound.
  h.seconds(3);
  EXPECT_FALSE(window_on());
  EXPECT_EQ(notifications(), 0);
}

TEST_F(Prompts, TheLanguageIsTheOneInForceWhenThePromptShows) {
  raise_prompt(1, false);
  h.seconds(0.5);
  // Switched halfway through the delay, so a title picked when the request was filed would still
  // be English.
  garage->language = 1;
  h.seconds(0.6);
  EXPECT_EQ(title(), config_text("prompt_first_nearcar_ru_name"));
}

TEST(PromptsStart, ARequestFromBeforeThePanelStartsIsDropped) {
  Harness h;
  h.build([&](Scene& s) {
    CityParts parts;
    parts.garage = &add_fake_garage(s).object();
    build_city_prompts(s, game_config(), parts);
  });
  // Filed after the build but before any frame has run, so the panel's start comes later and
  // clears it.
  raise_prompt(2, false);
  h.seconds(3);
  EXPECT_FALSE(h.scene().find("UI_game_prompt")->active_self());
  EXPECT_FALSE(UIGame_promt::prompt_active);
}

TEST_F(Prompts, TipVolumesGiveTheirTipOnceToThePlayer) {
  struct Case {
    const char* volume;
    const char* key;
    int prompt;
    bool replacing;
  };
  for (const Case c : {Case{"Prompts_trigger_start", "startPrompt_save", 0, false},
                       Case{"Prompts_trigger_nearcar", "nearcarPrompt_save", 1, true}}) {
    SCOPED_TRACE(c.volume);
    UIGame_promt::prompt_active = UIGame_promt::prompt_stopactive = false;
    // No prompt has the number -1, so the check further down proves that the volume wrote its own.
    UIGame_promt::prompt_nomber = -1;
    stay(c.volume, "pedestrian");
    h.frames(1);
    EXPECT_FALSE(h.store().has_key(c.key));
    ASSERT_NE(h.scene().find(c.volume), nullptr);
    stay(c.volume, "player");
    // Read before a frame runs: the key and the request are set within the notice itself, while
    // the volume is gone only after the next frame.
    EXPECT_EQ(h.store().get_int(c.key), 1);
    EXPECT_TRUE(UIGame_promt::prompt_active);
    EXPECT_EQ(UIGame_promt::prompt_stopactive, c.replacing);
    EXPECT_EQ(UIGame_promt::prompt_nomber, c.prompt);
    // The volume is still there at this point, so a second notice can reach it and must do no
    // harm.
    stay(c.volume, "player");  // later steps of the same frame
    h.frames(1);
    EXPECT_EQ(h.scene().find(c.volume), nullptr);
  }
}

TEST(PromptsVolumes, ASavedTipRemovesItsVolumeAtTheFirstFrame) {
  struct Case {
    const char* key;
    bool start_gone, nearcar_gone;
  };
  // The first row saves nothing, so both volumes must stay. In the other rows a key removes its
  // own volume and leaves the other one.
  for (const Case c : {Case{"", false, false}, Case{"startPrompt_save", true, false},
                       Case{"nearcarPrompt_save", false, true}}) {
    SCOPED_TRACE(c.key);
    Harness h;
    if (*c.key) h.store().set_int(c.key, 1);
    h.build([&](Scene& s) {
      CityParts parts;
      build_city_prompts(s, game_config(), parts);
    });
    h.frames(2);
    EXPECT_EQ(h.scene().find("Prompts_trigger_start") == nullptr, c.start_gone);
    EXPECT_EQ(h.scene().find("Prompts_trigger_nearcar") == nullptr, c.nearcar_gone);
    EXPECT_FALSE(UIGame_promt::prompt_active);
  }
}

TEST(PromptsVolumes, AnOwnNumberWithoutATipDoesNothing) {
  Harness h;
  Prompts_trigger_controller* t = nullptr;
  h.build([&](Scene& s) {
    Object& o = s.create("volume");
    o.add<BoxCollider>().set_trigger(true);
    t = &o.add<Prompts_trigger_controller>();
    t->prompt_nomber = 3;
    add_body(s, "player", "Player", {});
  });
  // Shows that a saved start tip does not remove this volume. Its number is 3, while the tips
  // belong to 0 and 1.
  h.store().set_int("startPrompt_save", 1);
  h.frames(1);
  h.rt.send_trigger(t->object(), Runtime::Notice::trigger_stay,
                    *h.scene().find("player")->get<Collider>());
  h.frames(1);
  EXPECT_NE(h.scene().find("volume"), nullptr);
  EXPECT_FALSE(UIGame_promt::prompt_active);
}

TEST(PromptsVolumes, VolumesStandWhereThePlayerStartsAndBesideTheCar) {
  Harness h;
  h.build([&](Scene& s) {
    CityParts parts;
    build_city_prompts(s, game_config(), parts);
  });
  // The fresh player stands 1 m above 20.3 (20.8 with the half-metre lift); the car's doors.
  EXPECT_TRUE(inside_box(*h.scene().find("Prompts_trigger_start"), {1124.4f, 20.8f, 900.68f}));
  Object& near = *h.scene().find("Prompts_trigger_nearcar");
  // Two points lie 1.5 to either side of the car's x of 1131.1, and the third lies 2.82 from it
  // along z.
  for (Vec3 beside :
       {Vec3{1129.6f, 20.8f, 925.98f}, Vec3{1132.6f, 20.8f, 925.98f}, Vec3{1131.1f, 20.8f, 928.8f}})
    EXPECT_TRUE(inside_box(near, beside));
  // If the volume reached the starting place, a fresh player would set off both tips at once.
  EXPECT_FALSE(inside_box(near, {1124.4f, 20.8f, 900.68f}));
}

}  // namespace
}  // namespace dv::test
