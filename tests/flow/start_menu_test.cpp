// The start menu as built from config: language, menu states, the new-game wipe, character
// choice, the name check, the advice and the other-games link.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/play/pref_keys.h"
#include "game/play/start_game.h"
#include "platform/store.h"
#include "scenes/scenes.h"
#include "tests/flow/flow_support.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

// Builds the menu scene from the real configuration and runs its first frame, in which the menu
// settles its language and fills in its texts. The system language is set before the build for
// that reason, and whatever a test wants the menu to find in the store must be there before this
// call too. The reference points into the harness's scene, so it is good only while that harness
// lives.
Start_game& open_menu(Harness& h, const std::string& system_language = "English") {
  h.device().language = system_language;
  h.build([](Scene& s) { build_start_menu(s, game_config()); }, kStartMenuScene);
  auto& menu = *h.scene().find("Start_game")->get<Start_game>();
  h.frames(1);
  return menu;
}

// The harness is new for each test, and menu stays null until open() is called. Tests that loop
// over cases make a harness of their own per case instead, because a store or a scene left from
// the previous case would change the result of the next.
class StartMenu : public ::testing::Test {
 protected:
  Harness h;
  Start_game* menu = nullptr;

  void open(const std::string& system_language = "English") {
    menu = &open_menu(h, system_language);
  }
  // The name must exist in the built scene: the pointer that find returns is dereferenced without
  // a check.
  Object& obj(const char* name) { return *h.scene().find(name); }
  std::string text(const char* name) { return obj(name).get<Text>()->text; }
  Object& camera() { return obj("Main Camera"); }
  // Counts how often the "click" clip appears among the recorded clip names, so a test can tell a
  // button press that was accepted from one that was ignored.
  int clicks() {
    auto names = h.audio().clip_names();
    return static_cast<int>(std::count(names.begin(), names.end(), "click"));
  }
  void click(const char* button) { obj(button).get<Button>()->click(); }
  // The scene index after the frame in which a load would take effect.
  int scene_next_frame() {
    h.frames(1);
    return h.scene().index();
  }
};

TEST(StartMenuLanguage, FirstFrameAppliesTheLanguageRuleAndTheTexts) {
  struct Case {
    const char* system;
    float stored;  // below 0: nothing stored
    float expected;
    const char* newgame;
  };
  // In the first six rows nothing is stored and the system language decides: four languages give
  // 1, the others 0. In the last two a stored number wins over the system, so a Russian system
  // with 0 stored still shows "new game".
  const Case cases[] = {
      {"Ukrainian", -1, 1, "новая игра"}, {"Belarusian", -1, 1, "новая игра"},
      {"Romanian", -1, 1, "новая игра"},  {"Russian", -1, 1, "новая игра"},
      {"English", -1, 0, "new game"},     {"German", -1, 0, "new game"},
      {"English", 1, 1, "новая игра"},    {"Russian", 0, 0, "new game"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.system) + ", stored " + std::to_string(c.stored));
    Harness h;
    // Zero is a real stored value, the English one, so only a negative number means that the key
    // is left out.
    if (c.stored >= 0) h.store().set_float("language", c.stored);
    auto& menu = open_menu(h, c.system);
    // The menu writes its decision back as a float even when nothing was stored before, so the key
    // exists after the first frame in each case.
    EXPECT_EQ(h.store().type_of("language"), PrefType::float32);
    EXPECT_EQ(h.store().get_float("language"), c.expected);
    EXPECT_EQ(menu.language_nomber, c.expected);
    EXPECT_EQ(h.scene().find("text_button_newgame")->get<Text>()->text, c.newgame);
    // Which tip appears is a random draw, so the test checks only that the text comes from the
    // list of the language in force.
    const auto& list = c.expected == 1 ? menu.ru_advices : menu.en_advices;
    const auto shown = h.scene().find("text_advice")->get<Text>()->text;
    EXPECT_NE(std::find(list.begin(), list.end(), shown), list.end()) << shown;
  }
}

TEST(StartMenuLanguage, AdviceListsHoldTheSameTipsInBothLanguages) {
  Harness h;
  auto& menu = open_menu(h);
  EXPECT_GE(menu.en_advices.size(), 8u);
  EXPECT_EQ(menu.en_advices.size(), menu.ru_advices.size());
}

TEST(StartMenuLanguage, TipsQuoteTheNumbersOfTheRules) {
  Harness h;
  auto& menu = open_menu(h);
  auto has = [](const std::vector<std::string>& tips, std::string_view part) {
    return std::any_of(tips.begin(), tips.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
  };
  for (const auto* tips : {&menu.en_advices, &menu.ru_advices})
    EXPECT_FALSE(has(*tips, "{"));
  // These phrases are literals with the numbers already in them, so a change to a quoted number or
  // to the wording has to be made here as well, in both languages.
  for (const char* part : {"comes back about two minutes later.", "six levels each.",
                           "watch a video there for 400."})
    EXPECT_TRUE(has(menu.en_advices, part)) << part;
  for (const char* part : {"примерно через две минуты.", "по шесть уровней.",
                           "посмотри там видео за 400."})
    EXPECT_TRUE(has(menu.ru_advices, part)) << part;
}

TEST(StartMenuLanguage, ANumberThatIsNeitherLanguageSetsNoTexts) {
  Harness h;
  // Only 0 and 1 select a language. A value between them matches neither, and the labels keep the
  // empty text they were built with.
  h.store().set_float("language", 0.5f);
  open_menu(h);
  EXPECT_EQ(h.scene().find("text_button_newgame")->get<Text>()->text, "");
  EXPECT_EQ(h.scene().find("text_advice")->get<Text>()->text, "");
}

TEST_F(StartMenu, MainMenuShowsItsPanelAndShadesContinueBySavedGame) {
  open();
  EXPECT_TRUE(obj("UI_main_start").active_self());
  EXPECT_FALSE(obj("UI_choose_character").active_self());
  EXPECT_FALSE(obj("UI_choose_character_name").active_self());
  EXPECT_FALSE(obj("MainCharacter_man").active_self());
  EXPECT_FALSE(obj("input_error_text").active_self());
  EXPECT_EQ(obj("text_button_continue").get<Text>()->color, Start_game::kNoContinueShade);

  // A second harness is needed because the key must be in the store before the menu opens; the
  // first one shows the shade without a saved game.
  Harness saved;
  saved.store().set_int("continue_save", 1);
  open_menu(saved);
  EXPECT_EQ(saved.scene().find("text_button_continue")->get<Text>()->color,
            Start_game::kContinueShade);
}

TEST_F(StartMenu, ContinueWithoutASavedGameIsIgnoredEntirely) {
  open();
  click("button_continue");
  // Ignored means neither sound nor scene change: the click must not be heard, and the frame after
  // it must still be in the menu.
  EXPECT_EQ(clicks(), 0);
  EXPECT_EQ(scene_next_frame(), kStartMenuScene);
}

TEST_F(StartMenu, ContinueWithASavedGameOpensTheCity) {
  h.store().set_int("continue_save", 1);
  open();
  click("button_continue");
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(scene_next_frame(), kCityScene);
}

TEST_F(StartMenu, NewGameKeepsOnlyTheRatingAnswer) {
  for (bool rated : {false, true}) {
    SCOPED_TRACE(rated ? "rated" : "not rated");
    Harness k;
    auto& s = k.store();
    s.set_int("moneys_save", 5000);
    s.set_float("player_posX", 1000);
    s.set_string("playername_save", "Tommy");
    s.set_int("continue_save", 1);
    s.set_int("GameQuality", 2);
    if (rated) s.set_int("no_rating_save", 1);
    // Russian gives language number 1, which can be told from 0 when the number is checked again
    // after the wipe.
    auto& menu = open_menu(k, "Russian");
    // Since continue_save is set, the first click only raises the question; the wipe comes with
    // the click on yes.
    k.scene().find("button_newgame")->get<Button>()->click();
    k.scene().find("button_newgame_yes")->get<Button>()->click();
    // The test never stored "language" itself: the menu wrote it in its first frame, and the wipe
    // has to remove it with the rest.
    for (const char* key : {"moneys_save", "player_posX", "playername_save", "continue_save",
                            "GameQuality", "language"})
      EXPECT_FALSE(s.has_key(key)) << key;
    EXPECT_EQ(s.has_key("no_rating_save"), rated);
    if (rated) {
      EXPECT_EQ(s.get_int("no_rating_save"), 1);
    }
    // The language in force stays in memory.
    EXPECT_EQ(menu.language_nomber, 1);
    // The state flags change within the click, while the panels and the camera are checked only
    // after one more frame.
    EXPECT_TRUE(menu.choose_menu);
    EXPECT_FALSE(menu.main_menu);
    k.frames(1);
    EXPECT_TRUE(k.scene().find("UI_choose_character")->active_self());
    EXPECT_FALSE(k.scene().find("UI_main_start")->active_self());
    EXPECT_TRUE(k.scene().find("MainCharacter_woman")->active_self());
    EXPECT_TRUE(k.scene().find("MainCharacter_man")->active_self());
    // The camera waits at the choice point.
    EXPECT_LT(distance(k.scene().find("Main Camera")->position(),
                       k.scene().find("camera_choosemenu_point")->position()),
              1e-4f);
  }
}

// Over a saved game "new game" asks first, in the player's language: no leaves everything as
// it was, yes wipes. Without a saved game nothing is asked.
TEST(StartMenuNewGame, OverASavedGameItAsksOnce) {
  // Without a saved game the answer is null and is never looked up, because the click on it sits
  // inside the branch for saved games. That row still expects a wipe, as new game then goes ahead
  // without asking.
  struct Case {
    bool saved;
    const char* answer;  // the button clicked when asked
    bool wiped;
  };
  for (const char* language : {"English", "Russian"})
    for (const Case c : {Case{false, nullptr, true}, Case{true, "button_newgame_no", false},
                         Case{true, "button_newgame_yes", true}}) {
      SCOPED_TRACE(::testing::Message() << language << (c.saved ? ", saved, " : ", no save, ")
                                        << (c.answer ? c.answer : ""));
      Harness k;
      auto& s = k.store();
      // This key is stored in each case, saved game or not, and serves as the witness of whether
      // the wipe took place.
      s.set_int("moneys_save", 5000);
      if (c.saved) s.set_int("continue_save", 1);
      auto& menu = open_menu(k, language);
      auto find = [&](const char* name) { return k.scene().find(name); };
      find("button_newgame")->get<Button>()->click();
      k.frames(1);
      EXPECT_EQ(find("UI_newgame_ask")->active_self(), c.saved);
      if (c.saved) {
        EXPECT_FALSE(find("UI_main_start")->active_self()) << "the menu waits for the answer";
        EXPECT_TRUE(s.has_key("moneys_save")) << "asking changes nothing";
        const bool ru = std::string(language) == "Russian";
        EXPECT_EQ(find("text_button_newgame_yes")->get<Text>()->text,
                  ru ? "да, начать заново" : "yes, start over");
        EXPECT_EQ(find("text_button_newgame_no")->get<Text>()->text, ru ? "нет" : "no");
        EXPECT_NE(find("text_newgame_ask")->get<Text>()->text, "");
        find(c.answer)->get<Button>()->click();
        k.frames(1);
      }
      EXPECT_FALSE(find("UI_newgame_ask")->active_self());
      EXPECT_EQ(s.has_key("moneys_save"), !c.wiped);
      // The key can remain only in the row that had it and answered no. In the first row it was
      // never there, and in the last one the wipe took it.
      EXPECT_EQ(s.has_key("continue_save"), c.saved && !c.wiped);
      EXPECT_EQ(menu.choose_menu, c.wiped);
      EXPECT_EQ(find("UI_choose_character")->active_self(), c.wiped);
      EXPECT_EQ(find("UI_main_start")->active_self(), !c.wiped);
    }
}

TEST_F(StartMenu, ChoosingACharacterSavesItAndMovesTheCameraToIt) {
  struct Case {
    int sexual;
    const char* name;
    const char* point;
    const char* character;
  };
  for (const Case c : {Case{1, "Tommy", "camera_man_point", "MainCharacter_man"},
                       Case{2, "Natalia", "camera_woman_point", "MainCharacter_woman"}}) {
    SCOPED_TRACE(c.name);
    Harness k;
    auto& menu = open_menu(k);
    k.scene().find("button_newgame")->get<Button>()->click();
    k.frames(1);
    k.scene()
        .find(c.sexual == 1 ? "button_choose_man" : "button_choose_woman")
        ->get<Button>()
        ->click();
    EXPECT_EQ(k.store().get_int("sexual_character"), c.sexual);
    // Choosing a character already marks the game as one to continue, while the name is saved only
    // once it has been confirmed; until then it is just a suggestion in the text field.
    EXPECT_TRUE(k.store().has_key("continue_save"));
    EXPECT_FALSE(k.store().has_key("playername_save"));
    EXPECT_EQ(k.scene().find("name_field")->get<TextField>()->text, c.name);
    EXPECT_TRUE(menu.choose_menu_selected);
    // At 60 frames a second this is 90 frames, well beyond the 51 steps the camera needs, so it
    // must have arrived.
    k.seconds(1.5);
    EXPECT_TRUE(k.scene().find("UI_choose_character_name")->active_self());
    EXPECT_FALSE(k.scene().find("UI_choose_character")->active_self());
    EXPECT_TRUE(k.scene().find(c.character)->active_self());
    EXPECT_LT(
        distance(k.scene().find("Main Camera")->position(), k.scene().find(c.point)->position()),
        1e-3f);
  }
}

TEST_F(StartMenu, TheCameraReachesTheCharacterAfterFiftyOneSteps) {
  open();
  menu->ButtonNewGame();
  // This frame brings the camera to the choice point, from which the steps are counted.
  h.frames(1);
  const Vec3 from = obj("camera_choosemenu_point").position();
  const Vec3 to = obj("camera_man_point").position();
  menu->ButtonChoose(1);  // step 1 at once, then one step a frame
  h.frames(49);           // steps 2 to 50
  // After 1 + 49 = 50 steps more than a hundredth of the way must still remain. The bound is a
  // share of the distance, so moving the points in the configuration does not upset it.
  EXPECT_GT(distance(camera().position(), to), 0.01f * distance(from, to));
  h.frames(1);  // step 51
  EXPECT_LT(distance(camera().position(), to), 1e-3f);
}

TEST_F(StartMenu, EachChoiceDancesOnceByTheDraw) {
  struct Case {
    int draw;
    const char* dance;
  };
  // The draws sit on both sides of each limit: 0 to 10 gives the first dance, 11 to 20 the second,
  // 21 to 29 the third.
  const Case cases[] = {{0, "dance_1"},  {10, "dance_1"}, {11, "dance_2"},
                        {20, "dance_2"}, {21, "dance_3"}, {29, "dance_3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.draw);
    Harness k;
    auto& menu = open_menu(k);
    menu.ButtonNewGame();
    // Scripted only after the menu has opened, because the first advice takes a draw too and would
    // otherwise use up this number.
    k.random().script_int(c.draw);
    menu.ButtonChoose(2);
    auto* woman = k.scene().find("MainCharacter_woman")->get<Animator>();
    EXPECT_TRUE(woman->get_bool(c.dance));
    k.seconds(0.2);
    EXPECT_FALSE(woman->get_bool(c.dance));
    // Two entries mean that the flag was raised once and lowered once, so the dance is not started
    // again; the other character must have received nothing.
    ASSERT_EQ(woman->history().size(), 2u);
    EXPECT_EQ(woman->history()[0].name, c.dance);
    EXPECT_TRUE(k.scene().find("MainCharacter_man")->get<Animator>()->history().empty());
  }
}

TEST_F(StartMenu, NameNeedsThreeCharactersNotThreeBytes) {
  struct Case {
    const char* name;
    bool accepted;
    const char* saved;
  };
  // Spaces around the name do not count towards it and are not kept.
  const Case cases[] = {{"", false, ""},          {"ab", false, ""},      {"Ян", false, ""},
                        {"abc", true, "abc"},     {"Яна", true, "Яна"},   {"Tommy", true, "Tommy"},
                        {"Natalia", true, "Natalia"}, {"     ", false, ""}, {" ab ", false, ""},
                        {"  Ann Lee ", true, "Ann Lee"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness k;
    auto& menu = open_menu(k);
    menu.ButtonNewGame();
    menu.ButtonChoose(1);
    // Replaces the name that choosing the character put into the field; without this even the
    // empty case would be tested with "Tommy".
    k.scene().find("name_field")->get<TextField>()->set_text(c.name);
    k.scene().find("button_name_select")->get<Button>()->click();
    EXPECT_EQ(k.store().has_key("playername_save"), c.accepted);
    EXPECT_EQ(menu.input_error, !c.accepted);
    // Both outcomes need this frame: an accepted name has its scene loaded in it, and a refused
    // one has its message shown.
    k.frames(1);
    if (c.accepted) {
      EXPECT_EQ(k.scene().index(), kCityScene);
      EXPECT_EQ(k.store().get_string("playername_save"), c.saved);
    } else {
      EXPECT_EQ(k.scene().index(), kStartMenuScene);
      EXPECT_TRUE(k.scene().find("input_error_text")->active_self());
      EXPECT_TRUE(k.scene().find("UI_choose_character_name")->active_self());
    }
  }
}

TEST_F(StartMenu, EnterInTheNameFieldDoesWhatSelectDoes) {
  open();
  menu->ButtonNewGame();
  menu->ButtonChoose(1);
  auto* field = obj("name_field").get<TextField>();
  field->set_text("Al");
  field->submit();
  EXPECT_TRUE(menu->input_error) << "a short name is refused as by the button";
  // A refusal does not lock the field, so a longer name entered afterwards goes through without
  // any reset.
  field->set_text("Alex");
  field->submit();
  EXPECT_EQ(h.store().get_string("playername_save"), "Alex");
  EXPECT_EQ(scene_next_frame(), kCityScene);
}

TEST_F(StartMenu, TheNameErrorShowsInRedThenFadesAway) {
  open();
  menu->ButtonNewGame();
  menu->ButtonChoose(2);
  obj("name_field").get<TextField>()->set_text("N");
  menu->ButtonStartGame();
  auto* message = obj("input_error_text").get<Text>();
  EXPECT_EQ(message->color, Start_game::kErrorColor);
  // The message holds full strength for about 0.1 s before it starts to fade, so alpha is still
  // exactly 1 here.
  h.seconds(0.1);
  EXPECT_TRUE(obj("input_error_text").active_self());
  EXPECT_EQ(message->color.a, 1);
  h.seconds(0.9);  // 0.9 s of fading at 0.6 a second
  EXPECT_TRUE(obj("input_error_text").active_self());
  EXPECT_NEAR(message->color.a, 1 - 0.6f * 0.9f, 0.03f);
  EXPECT_EQ(message->color.r, 1);
  // Now 1.9 s have passed since the error. Fading from 1 at 0.6 a second takes about 1.67 s after
  // the hold, so the message is gone and the error flag is cleared with it.
  h.seconds(0.9);
  EXPECT_FALSE(obj("input_error_text").active_self());
  EXPECT_FALSE(menu->input_error);
}

TEST(StartMenuError, TheColourIsTheMessageObjectsEvenWhenTheLabelIsAnotherWidget) {
  Harness h;
  Start_game* menu = nullptr;
  Text *message = nullptr, *label = nullptr;
  h.build([&](Scene& s) {
    message = &s.create("input_error_text").add<Text>();
    label = &s.create("text_error_name").add<Text>();
    // Blue differs from the error colour, so if the menu coloured or faded the label instead of
    // the message, the last check would show it.
    label->color = {0, 0, 1, 1};
    menu = &s.create("Start_game").add<Start_game>();
    menu->input_error_text = &message->object();
    menu->text_error_name = label;
    // Both lists need at least one tip, since an empty one stops the build.
    menu->ru_advices = menu->en_advices = {"tip"};
  });
  h.frames(1);
  menu->InputError();
  EXPECT_EQ(message->color, Start_game::kErrorColor);
  h.seconds(1);
  EXPECT_NEAR(message->color.a, 1 - 0.6f * 0.9f, 0.03f);
  EXPECT_EQ(label->color, (Color{0, 0, 1, 1}));
}

TEST_F(StartMenu, OtherGamesOpensTheConfiguredStorePage) {
  open();
  click("button_othergames");
  EXPECT_EQ(clicks(), 1);
  // An assertion rather than an expectation, because the next line indexes the list and must not
  // run when it is empty.
  ASSERT_EQ(h.device().opened.size(), 1u);
  EXPECT_EQ(h.device().opened[0], game_config().get_string("menu", "menu.othergames_url"));
}

TEST_F(StartMenu, TheCameraGlidesToOnePointAndBackThenStartsAgain) {
  open();
  const Vec3 p0 = obj("camera_default_point0").position();
  const Vec3 p1 = obj("camera_default_point1").position();
  EXPECT_LT(distance(camera().position(), p0), 0.001f * distance(p0, p1));  // one frame in
  h.seconds(24.9);
  const float to_p1 = distance(camera().position(), p1);
  // e^-1 is about 0.37, so the distance left should lie between 0.3 and 0.45 of the whole. The
  // glide slows down as it nears the point and does not reach it before turning back.
  EXPECT_LT(to_p1, distance(p0, p1) * 0.45f);  // 1 - e^-1 of the way, less a little
  EXPECT_GT(to_p1, distance(p0, p1) * 0.3f);
  const float to_p0 = distance(camera().position(), p0);
  h.seconds(25);
  // The way back is measured against where the camera actually turned, not against the full
  // distance between the points.
  EXPECT_LT(distance(camera().position(), p0), to_p0 * 0.45f);
  h.seconds(1.5);
  // About 51.4 s have gone by, so a timer below 2 shows that it started over instead of running
  // on.
  EXPECT_LT(menu->cam_move_timer, 2);
}

// A menu with its own advice lists, for the next-advice draws.
class Advice : public ::testing::Test {
 protected:
  Harness h;
  Start_game* menu = nullptr;
  Text* shown = nullptr;
  void open(std::vector<std::string> tips, int first_draw) {
    // Queued before the build so that it is the number the first advice takes; it is an index into
    // the list of tips.
    h.random().script_int(first_draw);
    h.build([&](Scene& s) {
      shown = &s.create("text_advice").add<Text>();
      menu = &s.create("Start_game").add<Start_game>();
      menu->text_advice = shown;
      menu->en_advices = tips;
      menu->ru_advices = {"совет"};
    });
    h.frames(1);
  }
};

TEST(AdviceDraws, NextAdviceDrawsAgainAtMostThreeTimes) {
  struct Case {
    std::vector<int> draws;
    int shown;  // index of the tip on screen afterwards
  };
  // One press may draw four times, the first draw and three redraws, and a draw counts as used up
  // when it repeats the tip on screen. Starting from tip 0, the draws 0, 0, 0, 1 therefore still
  // reach tip 1, while four zeros leave tip 0 in place.
  const Case cases[] = {
      {{2}, 2},           // a new tip at once
      {{0, 0, 3}, 3},     // drawn again
      {{0, 0, 0, 1}, 1},  // the third redraw still counts
      {{0, 0, 0, 0}, 0},  // out of draws: the tip stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.draws));
    Harness k;
    k.random().script_int(0);
    Start_game* m = nullptr;
    Text* t = nullptr;
    k.build([&](Scene& s) {
      t = &s.create("text_advice").add<Text>();
      m = &s.create("Start_game").add<Start_game>();
      m->text_advice = t;
      m->en_advices = {"a", "b", "c", "d"};
      m->ru_advices = {"совет"};
    });
    k.frames(1);
    ASSERT_EQ(t->text, "a");
    // Queued only once "a" is on screen, so that these numbers go to the button press and not to
    // the opening advice.
    for (int d : c.draws) k.random().script_int(d);
    m->ButtonNextAdvice();
    EXPECT_EQ(t->text, m->en_advices[static_cast<std::size_t>(c.shown)]);
    EXPECT_EQ(m->last_advice_nomber, c.shown);
  }
}

TEST_F(Advice, WithOneTipTheAdviceNeverChanges) {
  open({"only"}, 0);
  // No draws are scripted for these presses: with a single tip any result must lead back to it,
  // and the call must return rather than go on looking for another.
  for (int i = 0; i < 5; ++i) menu->ButtonNextAdvice();
  EXPECT_EQ(shown->text, "only");
}

TEST_F(Advice, AnEmptyListStopsTheBuildNamingIt) {
  try {
    h.build([&](Scene& s) {
      auto& m = s.create("Start_game").add<Start_game>();
      // Only the Russian list is filled, so the English one is the field the message has to name.
      m.ru_advices = {"совет"};
    });
    // FAIL returns from the test, so a build that wrongly succeeds is reported here and does not
    // reach the catch.
    FAIL() << "the build went through";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "object Start_game: Start_game has an empty pick list field en_advices");
  }
}

// Escape asks before the game closes, in the menu's language; Escape again or "no" stays, "yes"
// quits as the application does.
TEST_F(StartMenu, EscapeAsksBeforeQuitting) {
  open("Russian");
  // Press and release both come before the frame, which must still see the press. Clearing the
  // input afterwards keeps the same press from being seen again in the next frame, where it would
  // close the question it had just opened.
  auto tap = [&] {
    h.input().set_held(Key::escape, true);
    h.input().set_held(Key::escape, false);
    h.frames(1);
    h.input().new_frame();
  };
  tap();
  EXPECT_TRUE(obj("quit_question").active_self());
  EXPECT_EQ(text("text_quit_question"), "Выйти из игры?");
  tap();
  EXPECT_FALSE(obj("quit_question").active_self());
  tap();
  click("button_quit_no");
  EXPECT_FALSE(obj("quit_question").active_self());
  EXPECT_FALSE(h.rt.quit_requested());
  tap();
  click("button_quit_yes");
  // Quitting is only a request recorded by the runtime, so the test can read it after the click
  // and carry on.
  EXPECT_TRUE(h.rt.quit_requested());
}

}  // namespace
}  // namespace dv::test
