/*
 * Feeds small text scripts to an Automation built over the test harness and checks the JSON it
 * prints, one object per answer, along with what the commands did to the scene, the preferences
 * and the clock. The fixtures build a scene and hand Automation a set of hooks, so that frames,
 * restarts and interruptions can be counted or provoked from a test. A script goes in through
 * run(), which parses the printed lines and passes back the error count. Separate tests exercise
 * the pieces underneath: UTF-8 repair, path resolution and the splitting of a line into words.
 */
#include "app/automation.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "engine/core/utf8.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tests/core/recorder.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

using nlohmann::json;

// The hooks capture this fixture and the stream is passed in from it, so the Automation is
// declared as the last member: members are destroyed in reverse order, and it goes before the
// harness and the stream.
struct AutomationFixture : ::testing::Test {
  Harness h;
  std::vector<std::string> calls;
  std::ostringstream out;
  int restarts = 0;
  int frames_run = 0;
  // A negative value turns the interruption off, since the hook tests for that before it compares
  // the counts.
  int stop_after_frames = -1;  // the interruption comes after this many frames
  std::unique_ptr<Automation> a;

  void SetUp() override {
    h.build([&](Scene& s) {
      Object& t = s.create("target");
      auto& r = t.add<Recorder>();
      r.out = &calls;
      r.id = "t";
      Object& canvas = s.create("canvas");
      canvas.add<Canvas>();
      auto& b = s.create("button_ok", &canvas).add<Button>();
      // The binding names its behaviour and method by string, so "click button_ok" shows up as
      // "t:ping" in calls.
      b.on_click.push_back({Ref<Object>(t), "Recorder", "Ping", {}});
      auto& label = s.create("label", &canvas).add<Text>();
      label.text = "за руль";
      label.color = {1, 0.5f, 0, 1};
      // The limit counts characters, not bytes: "Анна Мария" is cut to "Анна ", five characters
      // but nine bytes in UTF-8.
      s.create("name_field", &canvas).add<TextField>().character_limit = 5;
      Object& hidden = s.create("hidden_button", &canvas);
      hidden.add<Button>();
      hidden.set_active(false);
      // Two roots with one name, so that a plain "twin" is ambiguous and has to be refused.
      s.create("twin");
      s.create("twin");
    });
    Automation::Hooks hooks;
    // The runtime is fetched through a function at the time of use, which lets a derived fixture
    // build another scene after the Automation exists.
    hooks.runtime = [this]() -> Runtime& { return h.rt; };
    // Counting here lets a test prove that a refused command let no time pass, or that an
    // interrupted one stopped at the right frame.
    hooks.frame = [this] {
      h.rt.frame();
      ++frames_run;
    };
    hooks.restart = [this] { ++restarts; };
    hooks.interrupted = [this] {
      return stop_after_frames >= 0 && frames_run >= stop_after_frames;
    };
    a = std::make_unique<Automation>(hooks, out);
  }

  // Runs a script; returns the JSON lines it printed.
  std::vector<json> run(const std::string& script, int* errors = nullptr) {
    // Emptied first, so that a test can call run() several times and get back just the answers of
    // the latest script. The Automation itself is kept between calls, and with it such state as
    // how far the log has been read.
    out.str("");
    std::istringstream in(script);
    int e = a->run_script(in);
    if (errors) *errors = e;
    std::vector<json> lines;
    std::istringstream printed(out.str());
    std::string line;
    while (std::getline(printed, line)) lines.push_back(json::parse(line));
    return lines;
  }
};

// Six answers come from seven lines, because the comment line prints nothing. The error count
// starts at -1 so that the 0 expected below must have been written by the run.
TEST_F(AutomationFixture, QueriesPrintOneJsonObjectEach) {
  int errors = -1;
  auto lines =
      run("# comment\n"
          "text label\n"
          "active hidden_button\n"
          "active nothing\n"
          "position target\n"
          "get GameControl.driving\n"
          "scene\n",
          &errors);
  EXPECT_EQ(errors, 0);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0]["value"], "за руль");
  // Colour parts such as 0.5 are exact in binary, so the float in the scene and the double in the
  // JSON compare equal without a tolerance.
  EXPECT_EQ(lines[0]["color"], json::array({1, 0.5, 0, 1}));
  EXPECT_EQ(lines[0]["active"], true);
  // A switched-off object and a missing one are told apart by "exists"; asking about a missing one
  // is an answer here, not an error.
  EXPECT_EQ(lines[1]["value"], false);
  EXPECT_EQ(lines[1]["exists"], true);
  EXPECT_EQ(lines[2]["exists"], false);
  EXPECT_EQ(lines[3]["value"], json::array({0, 0, 0}));
  EXPECT_EQ(lines[3]["euler"], json::array({0, 0, 0}));
  EXPECT_EQ(lines[4]["cmd"], "get");
  EXPECT_EQ(lines[4]["value"], false);
  EXPECT_EQ(lines[5]["value"], 0);
}

TEST_F(AutomationFixture, ActionsChangeTheGame) {
  int errors = -1;
  auto lines =
      run("click button_ok\n"
          "call target Count 4\n"
          "call Recorder Flag true\n"
          "type name_field \"Анна Мария\"\n"
          "place target 1 2 3 90\n"
          "position target\n"
          "setpref moneys_save int 120\n"
          "pref moneys_save\n"
          "setpref language float 1\n"
          "pref language\n"
          "frames 3\n"
          "wait 0.5\n"
          "restart\n",
          &errors);
  EXPECT_EQ(errors, 0);
  // Whatever else the recorder notes is filtered out, leaving just the calls the script caused.
  // "call Recorder Flag true" reaches the target by its class name, which works because a single
  // object carries that class.
  std::vector<std::string> bound;
  for (auto& c : calls)
    if (c == "t:ping" || c.starts_with("t:count") || c.starts_with("t:flag")) bound.push_back(c);
  EXPECT_EQ(bound, (std::vector<std::string>{"t:ping", "t:count 4", "t:flag on"}));
  EXPECT_EQ(h.scene().find("name_field")->get<TextField>()->text, "Анна ");
  auto field = run("text name_field\n");
  ASSERT_EQ(field.size(), 1u);
  EXPECT_EQ(field[0]["value"], "Анна ");
  // Commands that act print nothing when they succeed, so the three answers belong to position and
  // the two pref lines. The fourth number given to place comes back as the second Euler angle.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["value"], json::array({1, 2, 3}));
  EXPECT_NEAR(lines[0]["euler"][1].get<double>(), 90, 1e-3);
  EXPECT_EQ(lines[1]["value"], 120);
  EXPECT_EQ(lines[1]["type"], "int");
  EXPECT_EQ(lines[2]["type"], "float");
  // Three frames of 1/60 s and a wait of 0.5 s make 0.55 s. The restart leaves the clock alone
  // because the hook here merely counts.
  EXPECT_NEAR(h.rt.time(), 3.0 / 60 + 0.5, 1e-9);
  EXPECT_EQ(restarts, 1);
}

TEST_F(AutomationFixture, ErrorsNameTheLineAndTheScriptGoesOn) {
  int errors = -1;
  auto lines =
      run("click hidden_button\n"
          "click nothing\n"
          "click label\n"
          "text twin\n"
          "call target Nope\n"
          "type label \"unclosed\n"
          "get No.such\n"
          "fly away\n"
          "scene\n",
          &errors);
  // The first eight lines fail for different reasons: inactive button, missing object, object
  // without a button, shared name, unknown method, open quote, unknown field and unknown command.
  // The ninth still runs, and line numbers in the answers start at 1.
  EXPECT_EQ(errors, 8);
  ASSERT_EQ(lines.size(), 9u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(lines[i].contains("error")) << lines[i].dump();
    EXPECT_EQ(lines[i]["line"], i + 1);
  }
  EXPECT_EQ(lines[8]["cmd"], "scene");
}

TEST_F(AutomationFixture, LogListsNewLinesOnce) {
  h.log().info("save_player_position");
  h.log().error("something failed");
  auto lines = run("log\nlog\nquit\nscene\n");
  // The first log command takes both entries and the second finds nothing new, so it prints an
  // empty list. The scene command after quit would have made a third answer.
  ASSERT_EQ(lines.size(), 2u) << "nothing runs after quit";
  EXPECT_EQ(lines[0]["value"], json::parse(R"([{"level":"info","text":"save_player_position"},
                                               {"level":"error","text":"something failed"}])"));
  EXPECT_EQ(lines[1]["value"], json::array());
  EXPECT_TRUE(a->quit_requested());
}

TEST_F(AutomationFixture, ObjectsListNamesWithTheirChildren) {
  auto lines = run("objects\nobjects canvas\nobjects label\nobjects nowhere\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["arg"], "");
  std::vector<std::string> roots;
  for (auto& e : lines[0]["value"]) roots.push_back(e["name"]);
  EXPECT_EQ(roots, (std::vector<std::string>{"target", "canvas", "twin", "twin"}));
  // Children are counted whether active or not: the button, the label, the text field and the
  // hidden button make 4. The listing keeps creation order, which puts hidden_button at index 3
  // below.
  EXPECT_EQ(lines[0]["value"][1]["children"], 4);
  EXPECT_EQ(lines[1]["arg"], "canvas");
  EXPECT_EQ(lines[1]["value"][3],
            json::parse(
                R"({"name":"hidden_button","path":"hidden_button","children":0,"active":false})"));
  EXPECT_EQ(lines[0]["value"][2]["path"], "twin#1");
  EXPECT_EQ(lines[0]["value"][3]["path"], "twin#2");
  // An object without children gives an empty list, while a name that matches nothing gives an
  // error.
  EXPECT_EQ(lines[2]["value"], json::array());
  EXPECT_TRUE(lines[3].contains("error"));
}

// Numbers a script cannot mean: each is an error naming the limit, and no time passes.
TEST_F(AutomationFixture, OutOfRangeNumbersAreErrors) {
  // `says` is a fragment looked for inside the message. The twenty-digit frame count does not fit
  // in 64 bits, yet must be reported as over the limit like the smaller one; 99999999999 likewise
  // exceeds a 32-bit int.
  struct Case {
    const char* line;
    const char* says;
  } cases[] = {
      {"wait 1e30", "at most 86400"},    {"wait 1e12", "at most 86400"},
      {"wait 86400.5", "at most 86400"}, {"wait -1", "not a number"},
      {"wait inf", "not a number"},      {"wait nan", "not a number"},
      {"frames 10000001", "at most"},    {"frames 99999999999999999999", "at most"},
      {"frames -1", "not a count"},      {"frames 2x", "not a count"},
      {"load 7", "no scene 7"},          {"load -1", "not a scene index"},
      {"press", "usage: press PATH"},    {"setpref k int 99999999999", "expected int"},
  };
  for (auto& c : cases) {
    int errors = 0;
    auto lines = run(std::string(c.line) + "\n", &errors);
    EXPECT_EQ(errors, 1) << c.line;
    ASSERT_EQ(lines.size(), 1u) << c.line;
    EXPECT_NE(lines[0]["error"].get<std::string>().find(c.says), std::string::npos)
        << c.line << ": " << lines[0].dump();
  }
  // Checked after the whole table, so a single frame run or scene loaded by one of the refused
  // commands would show.
  EXPECT_EQ(frames_run, 0);
  EXPECT_EQ(h.scene().index(), 0);
}

// The hook turns true after the third frame, so "frames 100" ends 97 frames early and neither
// setpref nor scene runs. Being interrupted is not counted as an error.
TEST_F(AutomationFixture, AnInterruptionStopsTheScriptAtOnce) {
  stop_after_frames = 3;
  int errors = -1;
  auto lines = run("frames 100\nsetpref marker int 2\nscene\n", &errors);
  EXPECT_EQ(frames_run, 3);
  EXPECT_EQ(errors, 0);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(h.store().type_of("marker"), PrefType::none) << "a command ran after the stop";
  EXPECT_TRUE(a->interrupted());
}

// Bytes that are not UTF-8, wherever they come in, end as U+FFFD in well-formed answers.
TEST_F(AutomationFixture, TextThatIsNotUtf8NeverAborts) {
  // The runtime is given the string's address, so the bad byte assigned after registration is what
  // get reads. The string has to stay alive while scripts run.
  std::string probe;
  h.rt.class_values().add("Probe", "name", &probe);
  probe = "A\xff";
  auto lines =
      run("click \xff\n"
          "type name_field \"\xc3\xa9\xffz\"\n"
          "text name_field\n"
          "setpref who string \xe2\x82\n"
          "pref who\n"
          "get Probe.name\n"
          "\xfe\n");
  // Seven commands give five answers, since type and setpref print nothing on success.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["error"], "no object \"\xEF\xBF\xBD\"");
  EXPECT_EQ(h.scene().find("name_field")->get<TextField>()->text, "\xc3\xa9\xEF\xBF\xBDz");
  EXPECT_EQ(lines[1]["value"], "\xc3\xa9\xEF\xBF\xBDz");
  // The two bytes are the start of one three-byte character, so they become one replacement
  // character, not two.
  EXPECT_EQ(lines[2]["value"], "\xEF\xBF\xBD");
  EXPECT_EQ(lines[3]["value"], "A\xEF\xBF\xBD");
  EXPECT_EQ(lines[4]["error"], "unknown command \"\xEF\xBF\xBD\"");

  // Text already in the scene or the log is replaced as it is written.
  h.scene().find("label")->get<Text>()->text = "\xc0\xafx";
  h.log().info("bad \xed\xa0\x80");
  lines = run("text label\nlog\n");
  ASSERT_EQ(lines.size(), 2u);
  // The bytes C0 and AF cannot form a character together, so each is replaced by itself and the x
  // survives.
  EXPECT_EQ(lines[0]["value"], "\xEF\xBF\xBD\xEF\xBF\xBDx");
  EXPECT_EQ(lines[1]["value"][0]["text"], "bad \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");

  // Random lines over a small alphabet of commands, names and bad bytes: every answer parses.
  const char* pieces[] = {"click ",   "type ",    "text ", "active ", "name_field ",
                          "label ",   "\"",       "\xff",  "\xc3",    "\xa9",
                          "\xe2\x82", "\xf4\x90", " ",     "x",       "setpref k string ",
                          "pref k",   "objects "};
  // The fixed seed makes the same 500 lines on each run, so a failure can be repeated. Pieces may
  // also join into valid text: C3 followed by A9 is "é".
  std::mt19937 gen(7);
  std::string script;
  for (int i = 0; i < 500; ++i) {
    for (int k = 0; k < 4; ++k) script += pieces[gen() % std::size(pieces)];
    script += '\n';
  }
  // Errors in these lines are expected and the count is ignored. What matters is that nothing
  // throws: the JSON library by default throws when it writes out ill-formed UTF-8, and the parse
  // in run() throws on a malformed answer.
  EXPECT_NO_THROW(run(script));
}

// A sequence cut short is replaced as one part, but a byte that cannot follow its lead ends the
// part at once. In F4 90 80 80 the second byte is too high for F4, so F4 is one part and the three
// bytes after it are one each, giving four replacements.
TEST(ValidUtf8, ReplacesEachIllFormedPart) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    // Strings rather than char pointers, so that the case with an embedded zero byte can keep its
    // length of 3.
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"за руль €𝄞", "за руль €𝄞"},
      {"\xff", r},
      {"a\x80"
       "b",
       "a" + r + "b"},                           // a lone continuation byte
      {"\xc3", r},                               // cut at the end
      {"\xc3x", r + "x"},                        // cut before an ASCII byte
      {"\xe2\x82", r},                           // a cut three-byte form is one part
      {"\xe2\x82\xe2\x82\xac", r + "€"},         // the next lead byte starts again
      {"\xc0\xaf", r + r},                       // overlong '/'
      {"\xe0\x80\xaf", r + r + r},               // overlong, three bytes
      {"\xed\xa0\x80", r + r + r},               // a surrogate
      {"\xf4\x90\x80\x80", r + r + r + r},       // past U+10FFFF
      {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},  // U+10FFFF itself
      {"\xf5\x80", r + r},                       // never a lead byte
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (auto& c : cases) EXPECT_EQ(valid_utf8(c.in), c.out) << ::testing::PrintToString(c.in);
}

TEST_F(AutomationFixture, GetReadsAFieldOfAComponentOnAnObject) {
  int errors = 0;
  auto lines =
      run("get label.text\n"
          "get canvas/button_ok.interactable\n"
          "get button_ok.on_click\n"
          "get name_field.character_limit\n"
          "get label.color\n"
          "get GameControl.driving\n"
          "get label.nothing\n"
          "get twin.text\n",
          &errors);
  // An object's field may be reached by bare name or by a path with slashes, with the field after
  // the dot. The binding is printed as names, with null for its empty argument.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0]["value"], "за руль");
  EXPECT_EQ(lines[1]["value"], true);
  EXPECT_EQ(lines[2]["value"], json::parse(R"([{"target": "target", "behaviour": "Recorder",
                                               "method": "Ping", "arg": null}])"));
  EXPECT_EQ(lines[3]["value"], 5);
  EXPECT_EQ(lines[4]["value"], json::array({1, 0.5, 0, 1}));
  EXPECT_EQ(lines[5]["value"], false);  // class-wide values come first
  EXPECT_EQ(lines[6]["error"], "no field \"nothing\" on label");
  EXPECT_TRUE(lines[7].contains("error"));  // a name two objects share
  EXPECT_EQ(errors, 2);
}

// Objects that share names, as templates and their copies, coins and pairs do.
struct NamesakesFixture : AutomationFixture {
  // The scene is laid out so that the same name occurs at the root, below different parents and
  // below one parent. The tests rely on creation order: the K in name#K and the position in a bare
  // #N both count from 1 in that order.
  Object *tmpl = nullptr, *copy = nullptr, *copy_button = nullptr, *only_here = nullptr;
  Object *left = nullptr, *right = nullptr;
  std::vector<Object*> coins;

  void SetUp() override {
    // The base set-up is still needed for the Automation and its hooks; the scene built next is
    // the one the tests then look at.
    AutomationFixture::SetUp();
    h.build(
        [&](Scene& s) {
          for (Object** t : {&tmpl, &copy}) {
            *t = &s.create("terminal");
            // Overwritten on the second pass, so it ends up as the button below the copy.
            copy_button = &s.create("button", &s.create("panel", *t));
          }
          // Inactive objects still take part in lookup and numbering, so this one remains
          // terminal#1.
          tmpl->set_active(false);
          // Exists below the copy alone, so "terminal/only_here" is clear although "terminal" is
          // not.
          only_here = &s.create("only_here", copy);
          for (int i = 0; i < 3; ++i) {
            Object& coin = s.create("coin");
            auto& r = s.create("model", &coin).add<MeshRenderer>();
            // A material per coin, so the colours stay apart: green is 0, 0.25 and 0.5 for coins
            // 1, 2 and 3.
            r.material = std::make_shared<Material>();
            r.material->name = "gold";
            r.material->color = {1, 0.25f * static_cast<float>(i), 0, 1};
            coin.add<ParticleSystem>();
            coins.push_back(&coin);
          }
          coins[1]->get<ParticleSystem>()->play();
          Object& pair = s.create("pair");
          left = &s.create("walker", &pair);
          right = &s.create("walker", &pair);
          // This walker carries both an animator and a playing audio source, which lets the tests
          // ask for "playing" on the object and on one named component.
          auto& anim = right->add<Animator>();
          anim.set_bool("talk", true);
          anim.set_bool("walk", false);
          anim.set_float("speed", 1.5f);
          right->add<AudioSource>().clip = synth_clip("horn");
          left->add<AudioSource>();
          tmpl->add<Recorder>();
          copy->add<Recorder>();
          // Names that clash with the path syntax, holding a slash, a # with a number, or nothing
          // at all. Such objects can be addressed by their position in the scene.
          s.create("a/b");
          s.create("x#2");
          s.create("");
        },
        1);
    right->get<AudioSource>()->play();
  }
  Object* at(const std::string& path, std::string* error) {
    return resolve_path(h.scene(), path, error);
  }
};

// Ambiguity is judged on the whole path, not on its first part. An index starts at 1, so coin#0
// finds nothing, and neither does a trailing slash, which leaves an empty last part.
TEST_F(NamesakesFixture, APathPicksOneObjectOrIsAnError) {
  struct Case {
    const char* path;
    std::function<Object*()> want;  // null: an error that says `says`
    const char* says = "";
  } cases[] = {
      {"terminal#1", [&] { return tmpl; }},
      {"terminal#2", [&] { return copy; }},
      {"terminal#2/panel/button", [&] { return copy_button; }},
      {"terminal/only_here", [&] { return only_here; }},  // only one of them has it
      {"panel#2/button", [&] { return copy_button; }},
      {"coin#3", [&] { return coins[2]; }},
      {"pair/walker#2", [&] { return right; }},
      {"#1", [&] { return tmpl; }},
      {"Recorder#2", [&] { return copy; }},  // the K-th object carrying the class
      {"terminal", nullptr, "matches 2 objects (terminal#1, terminal#2)"},
      {"terminal/panel/button", nullptr, "matches 2 objects"},
      {"coin/model", nullptr, "matches 3 objects"},
      {"pair/walker", nullptr, "matches 2 objects (walker#1, walker#2)"},
      {"Recorder", nullptr, "matches 2 objects"},
      {"coin#4", nullptr, "no object"},
      {"coin#0", nullptr, "no object"},
      {"terminal#2/", nullptr, "no object"},
      {"", nullptr, "no object"},
  };
  for (auto& c : cases) {
    std::string error;
    Object* got = at(c.path, &error);
    // An empty function converts to false, which marks the cases that must fail.
    if (c.want) {
      EXPECT_EQ(got, c.want()) << c.path << ": " << error;
    } else {
      EXPECT_EQ(got, nullptr) << c.path;
      EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
    }
  }
}

// Whatever the names, the path printed for an object finds that object and no other.
TEST_F(NamesakesFixture, EveryObjectsPathFindsItAlone) {
  const auto& all = h.scene().objects();
  // The result runs parallel to the list passed in, so paths[i] belongs to all[i] and can be
  // resolved straight back to it.
  const auto paths = unique_paths(h.scene(), all);
  ASSERT_EQ(paths.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    std::string error;
    EXPECT_EQ(at(paths[i], &error), all[i]) << paths[i] << ": " << error;
  }
  EXPECT_EQ(paths[0], "terminal#1");
  EXPECT_EQ(paths[6], "only_here");

  // And every command takes it: `objects` prints it, the other commands read it back.
  int errors = 0;
  auto lines = run(
      "objects\nobjects pair\nactive terminal#1\nactive terminal\ncall terminal#2 Ping\n", &errors);
  ASSERT_EQ(lines.size(), 4u);
  std::vector<std::string> listed;
  for (auto& e : lines[0]["value"]) listed.push_back(e["path"]);
  // The two terminals with their panels and buttons take positions 1 to 6, only_here 7, the coins
  // with their models 8 to 13, and the pair with its walkers 14 to 16. That puts "a/b", "x#2" and
  // the empty name at 17, 18 and 19.
  EXPECT_EQ(listed, (std::vector<std::string>{"terminal#1", "terminal#2", "coin#1", "coin#2",
                                              "coin#3", "pair", "#17", "#18", "#19"}));
  EXPECT_EQ(lines[1]["value"][1]["path"], "walker#2");
  EXPECT_EQ(lines[2]["value"], false);
  EXPECT_EQ(lines[2]["exists"], true);
  EXPECT_TRUE(lines[3].contains("error")) << "a shared name is not an object that is missing";
  EXPECT_EQ(errors, 1) << "the call found its object";
}

TEST_F(NamesakesFixture, GetReadsWhatComponentsAreDoing) {
  int errors = 0;
  auto lines =
      run("get coin#2/model.color\n"
          "get coin#3/model.material\n"
          "get coin#2.playing\n"
          "get coin#1.playing\n"
          "get coin#1.rate\n"
          "get walker#2.parameters\n"
          "get walker#2.floats\n"
          "get walker#2.clip\n"
          "get walker#2.playing\n"
          "get walker#1.clip\n"
          "get walker#1.playing\n"
          "get coin/model.color\n"
          "get pair.playing\n"
          "get walker#2.AudioSource.playing\n"
          "get walker#2.Animator.playing\n"
          "get walker#2.Camera.playing\n"
          "get walker#3.AudioSource.playing\n",
          &errors);
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0]["value"], json::array({1, 0.25, 0, 1}));
  EXPECT_EQ(lines[1]["value"], "gold");
  EXPECT_EQ(lines[2]["value"], true);
  EXPECT_EQ(lines[3]["value"], false);
  EXPECT_EQ(lines[4]["value"], 20);  // fields the table lists still come first
  EXPECT_EQ(lines[5]["value"], json::parse(R"({"talk":true,"walk":false})"));
  EXPECT_EQ(lines[6]["value"], json::parse(R"({"speed":1.5})"));
  EXPECT_EQ(lines[7]["value"], "horn");
  EXPECT_EQ(lines[8]["value"], true);
  // The left walker has an audio source without a clip, which reads as null and not as a missing
  // field.
  EXPECT_EQ(lines[9]["value"], nullptr);
  EXPECT_EQ(lines[10]["value"], false);
  EXPECT_NE(lines[11]["error"].get<std::string>().find("matches 3"), std::string::npos);
  EXPECT_EQ(lines[12]["error"], "no field \"playing\" on pair");
  // A class after the path reads that component only.
  EXPECT_EQ(lines[13]["value"], true);
  // The audio source on the same object is playing, but naming the Animator keeps the search from
  // falling through to it.
  EXPECT_EQ(lines[14]["error"], "no field \"playing\" on walker#2.Animator");
  EXPECT_EQ(lines[15]["error"], "walker#2 has no component Camera");
  EXPECT_EQ(lines[16]["error"], "no object \"walker#3\"");
  // The five are the shared coin path, the pair without such a field, the Animator without it, the
  // absent Camera and the absent third walker.
  EXPECT_EQ(errors, 5);
}

// Quotes keep spaces inside one word and are dropped from it, while a backslash before a quote
// keeps that quote as text. An unclosed quote makes the split fail instead of returning a partial
// word as good.
TEST(SplitWords, QuotesAndEscapes) {
  std::vector<std::string> w;
  std::string err;
  ASSERT_TRUE(split_words(R"(type a/b "two words \"quoted\"" x)", &w, &err));
  EXPECT_EQ(w, (std::vector<std::string>{"type", "a/b", "two words \"quoted\"", "x"}));
  EXPECT_FALSE(split_words("type \"open", &w, &err));
}

}  // namespace
}  // namespace dv::test
