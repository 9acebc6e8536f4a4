// The rating terminal and its spawner: where it stands, its texts and displays by stage and
// language, the camera's distance, the connectivity probe, the four buttons and the review flow.
#include <gtest/gtest.h>

#include <deque>

#include "game/city/rating_terminal.h"
#include "game/city/rating_terminal_spawn.h"
#include "platform/animation.h"
#include "tests/city/economy_world.h"

namespace dv::test {
namespace {

// A marker that none of the terminal's own texts equals. A widget that still shows it has not been
// written to.
constexpr const char* kTemplateText = "as the template has it";
constexpr const char* kProbe = "http://probe.test/";

// A web whose answers the test hands out by itself, one request at a time.
class HeldWeb : public Web {
 public:
  // Requests in the order they were made; answer() takes them from the front.
  std::deque<std::shared_ptr<WebRequest>> asked;
  // Returns the request unfinished and ignores the timeout, so it stays open until the test calls
  // answer().
  std::shared_ptr<WebRequest> get(std::string url, float) override {
    auto r = std::make_shared<WebRequest>();
    r->url = std::move(url);
    asked.push_back(r);
    return r;
  }
  // Needs at least one open request, since front() on an empty deque is undefined. The caller of
  // get() shares the object, so it sees the result after the request has left the queue.
  void answer(bool ok) {
    auto r = asked.front();
    asked.pop_front();
    r->done = true;
    r->network_error = !ok;
    if (!ok) r->error = "timed out";
  }
};

// The terminal's template, kept inactive: the person with its audio player and animation
// controller, the interface with its displays, texts and four buttons.
Object& add_terminal_template(Scene& s) {
  Object& root = s.create("rate_terminal");
  // Switched off before the components are added, so the template itself does not start. The
  // spawner's copy is the one that runs.
  root.set_active(false);
  root.add<AudioSource>();
  auto& t = root.add<Rating_terminal>();
  t.AnimController_human = &s.create("human", &root).add<Animator>();
  t.click = named_clip("click");
  t.connection_probe_url = kProbe;
  Object& ui = s.create("UI_rating_terminal", &root);
  t.UI_rating_terminal = &ui;
  // With no parent given, the object goes under the interface root, so hiding that root hides it
  // too.
  auto object = [&](const char* name, Object* parent = nullptr) -> Object& {
    return s.create(name, parent ? parent : &ui);
  };
  auto text = [&](const char* name, Object* parent = nullptr) -> Text& {
    Text& w = add_text_object(s, name, parent ? parent : &ui);
    w.text = kTemplateText;
    return w;
  };
  t.UI_terminal_display = &object("UI_terminal_display");
  t.UI_display_no_connection = &object("UI_display_no_connection");
  t.UI_display_success = &object("UI_display_success");
  // These starting visibilities equal those of stage 0: rate and no are shown, change-mind and
  // remove hidden, and the terminal display is on.
  t.UI_display_no_connection->set_active(false);
  t.UI_display_success->set_active(false);
  t.Button_rating = &object("Button_rating");
  t.Button_changemind = &object("Button_changemind");
  t.Button_no = &object("Button_no");
  t.Button_delete = &object("Button_delete");
  t.Button_changemind->set_active(false);
  t.Button_delete->set_active(false);
  t.text_dialog = &text("text_dialog");
  t.text_term_display = &text("text_term_display");
  t.text_button_rating = &text("text_button_rating");
  t.text_button_changemind = &text("text_button_changemind");
  t.text_button_no = &text("text_button_no");
  t.text_button_delete = &text("text_button_delete");
  t.text_button_to_gp = &text("text_button_to_gp");
  t.text_no_connect = &text("text_no_connect");
  return root;
}

// The saved values a world starts with. Language 0 gives English and 1 Russian; sex 1 gets the
// "handsome" greeting and 2 the "beauty" one.
struct Prefs {
  float language = 0;
  int sex = 1;
  bool no_rating = false;
};

// A city with the effect object, a spawner with three places, the terminal's template and a
// review stand-in; the terminal has had its first frame at place `pick`.
struct TerminalWorld : EconomyWorld {
  // h belongs to the base class, which is constructed before this member, so its results queue
  // already exists here.
  NullReview review{h.rt.results()};
  HeldWeb held_web;

  // Services, saved values and the scripted draw are set before the scene is built, because the
  // spawner and the terminal use them in their first frames. hold_web swaps in the web whose
  // answers the test gives by hand.
  explicit TerminalWorld(Prefs p = {}, int pick = 1, bool hold_web = false) {
    Services s;
    s.review = &review;
    if (hold_web) s.web = &held_web;
    h.rt.use(s);
    h.store().set_float("language", p.language);
    h.store().set_int("sexual_character", p.sex);
    h.store().set_string("playername_save", "Alex");
    // Written just for a dismissed terminal. In the other worlds the key is absent, so has_key()
    // later shows whether the terminal saved it.
    if (p.no_rating) h.store().set_int("no_rating_save", 1);
    h.web().answers[kProbe] = {};
    // The next random integer is the zero-based index of the place: 2 stands for terminal_point_2.
    h.random().script_int(pick);
    build([&](Scene& sc) {
      sc.create("Effect_darkUI");
      Object& tmpl = add_terminal_template(sc);
      auto& spawn = sc.create("Rating_terminal_spawn").add<Rating_terminal_spawn>();
      spawn.rate_terminal_template = &tmpl;
      // The places lie at x = 100, 200 and 300 with turns of 0, 30 and 60 degrees, so position and
      // turn both tell which one was taken.
      for (int i = 0; i < 3; ++i) {
        Object& point = sc.create("terminal_point_" + std::to_string(i));
        point.set_position({100.0f * static_cast<float>(i + 1), 0, 50});
        point.set_euler_angles({0, 30.0f * static_cast<float>(i), 0});
        spawn.spawn_terminal_points.push_back(&point);
      }
    });
    // About 541 m from the default place at (200, 0, 50), well outside the 22 m within which the
    // interface shows and the probe runs.
    camera_at({500, 0, 500});  // far away
    h.frames(2);               // the spawner's first frame, then the terminal's
  }

  // Passes over the inactive template of the same name and a terminal being removed. Returns null
  // when none was spawned or it has gone.
  Object* terminal_object() {
    for (Object* o : h.scene().objects())
      if (o->name() == "rate_terminal" && o->active_self() && !o->removing()) return o;
    return nullptr;
  }
  // Looks the terminal up anew at each call and does not check for null, so it must not be called
  // in a dismissed world or after the removal.
  Rating_terminal& t() { return *terminal_object()->get<Rating_terminal>(); }
  bool on(const Ref<Object>& o) { return o.get() && o->active_self(); }
  // The camera this far from the terminal, along x.
  void camera_off(float d) {
    const Vec3 at = terminal_object()->position();
    // Takes y and z from the terminal, so the distance is exactly d.
    camera_at({at.x + d, at.y, at.z});
  }
  // Compares whole lines, so "no connection" does not count as "connection".
  bool logged(const std::string& line) {
    for (const auto& l : h.log().lines())
      if (l.text == line) return true;
    return false;
  }
  // The visibilities of the rate, no, change-mind and remove buttons and both displays.
  std::array<bool, 6> shown_by_stage() {
    Rating_terminal& r = t();
    return {on(r.Button_rating), on(r.Button_no),           on(r.Button_changemind),
            on(r.Button_delete), on(r.UI_terminal_display), on(r.UI_display_success)};
  }
};

// Counts requests to the probe address alone, leaving out whatever else asked the web. It reads
// the harness's web; a world with held_web looks at its queue instead.
int requests_for(const NullWeb& web) {
  int n = 0;
  for (const auto& u : web.requested) n += u == kProbe;
  return n;
}

TEST(RatingTerminalSpawn, PlacesOneTerminalAtTheDrawnPlaceUnlessDismissedForGood) {
  for (bool dismissed : {false, true}) {
    SCOPED_TRACE(dismissed);
    TerminalWorld w({.no_rating = dismissed}, 2);
    Object* terminal = w.terminal_object();
    ASSERT_EQ(terminal != nullptr, !dismissed);
    const auto& spawn = *w.find("Rating_terminal_spawn")->get<Rating_terminal_spawn>();
    if (dismissed) {
      // A dismissed terminal stops the spawner before it picks a place, not just before it creates
      // the object.
      EXPECT_FALSE(spawn.spawn_point);
      continue;
    }
    EXPECT_EQ(spawn.spawn_point.get(), w.find("terminal_point_2"));
    // Index 2 gives x = 100 * (2 + 1) = 300 and a turn of 30 * 2 = 60 degrees.
    EXPECT_LT(distance(terminal->position(), {300, 0, 50}), 1e-4f);
    EXPECT_NEAR(terminal->euler_angles().y, 60, 1e-3f);
    EXPECT_EQ(w.t().dialog_stage, 0);
    EXPECT_EQ(w.t().player_name, "Alex");
    EXPECT_EQ(w.t().garage_controller.get(), w.find("Garage_controller"));
    EXPECT_EQ(w.t().effect_obj.get(), w.find("Effect_darkUI"));
  }
}

TEST(RatingTerminal, GreetsByCharacterAndLanguage) {
  struct Case {
    float language;
    int sex;
    const char* dialog;
    const char* title;
  };
  // The last case has a sex that is neither 1 nor 2: the greeting stays as the template has it,
  // while the title is still written in the chosen language.
  for (const Case c : {
           Case{0, 1, "Hello handsome Alex! In this terminal you can rate the game",
                "Rate game on Google Play"},
           Case{0, 2, "Hello beauty Alex! In this terminal you can rate the game",
                "Rate game on Google Play"},
           Case{1, 1, "Привет красавчик Alex! В этом терминале ты можешь оценить игру",
                "Поставить оценку в Google Play"},
           Case{1, 2, "Привет красавица Alex! В этом терминале ты можешь оценить игру",
                "Поставить оценку в Google Play"},
           Case{1, 0, kTemplateText, "Поставить оценку в Google Play"},
       }) {
    SCOPED_TRACE(c.dialog);
    TerminalWorld w({.language = c.language, .sex = c.sex});
    EXPECT_EQ(w.t().text_dialog->text, c.dialog);
    EXPECT_EQ(w.t().text_term_display->text, c.title);
    EXPECT_EQ(w.shown_by_stage(), (std::array{true, true, false, false, true, false}));
  }
  // The button labels depend on the language alone, so one world for each language is enough.
  TerminalWorld en;
  const Rating_terminal& t = en.t();
  EXPECT_EQ(t.text_button_no->text, "Not");
  EXPECT_EQ(t.text_button_delete->text, "Remove");
  EXPECT_EQ(t.text_button_rating->text, "Rate");
  EXPECT_EQ(t.text_button_changemind->text, "Change mind");
  EXPECT_EQ(t.text_no_connect->text, "NO INTERNET CONNECTION");
  EXPECT_EQ(t.text_button_to_gp->text, "Go to Google Play");
  TerminalWorld ru({.language = 1});
  const Rating_terminal& r = ru.t();
  EXPECT_EQ(r.text_button_no->text, "Нет");
  EXPECT_EQ(r.text_button_delete->text, "Убрать");
  EXPECT_EQ(r.text_button_rating->text, "Оценить");
  EXPECT_EQ(r.text_button_changemind->text, "Передумать");
  EXPECT_EQ(r.text_no_connect->text, "НЕТ ИНТЕРНЕТ СОЕДИНЕНИЯ");
  EXPECT_EQ(r.text_button_to_gp->text, "Перейти в Google Play");
}

TEST(RatingTerminal, ALanguageOtherThanZeroOrOneWritesNothing) {
  TerminalWorld w({.language = 2});
  w.t().Button_delete->set_active(true);  // against the stage-0 visibilities
  // In a known language stage 1 would hide rate and no and show change-mind. An update that wrote
  // anything here would therefore be seen in the flags below.
  w.t().dialog_stage = 1;
  w.t().UpdateInformation();
  for (const Ref<Text>* text :
       {&w.t().text_dialog, &w.t().text_term_display, &w.t().text_button_rating,
        &w.t().text_button_changemind, &w.t().text_button_no, &w.t().text_button_delete,
        &w.t().text_button_to_gp, &w.t().text_no_connect})
    EXPECT_EQ((*text)->text, kTemplateText);
  // The fourth flag is the remove button switched on by hand; the other five are as the template
  // has them. Visibilities are thus left alone together with the texts.
  EXPECT_EQ(w.shown_by_stage(), (std::array{true, true, false, true, true, false}));
}

// Two limits, each tested just below and exactly on it. Under 6.5 m the effect object is switched
// off, from 6.5 m it is on; the interface shows under 22 m and is hidden from 22 m.
TEST(RatingTerminal, TheCameraDistanceShowsTheInterfaceAndSwitchesTheEffect) {
  struct Case {
    float d;
    bool effect, shown;
  };
  for (const Case c : {Case{6.4f, false, true}, Case{6.5f, true, true}, Case{21.9f, true, true},
                       Case{22, true, false}}) {
    SCOPED_TRACE(c.d);
    TerminalWorld w;
    w.camera_off(c.d);
    w.h.seconds(0.25);  // the check comes 0.3 s after the first frame
    EXPECT_TRUE(w.on(w.t().effect_obj)) << "left as the scene has it";
    w.h.seconds(0.1);
    EXPECT_EQ(w.on(w.t().effect_obj), c.effect);
    EXPECT_EQ(w.on(w.t().UI_rating_terminal), c.shown);
    EXPECT_EQ(w.t().check_connection, c.shown);
    // The probe runs every 3 s, and only within 22 m.
    w.h.seconds(3);
    // The probe's first pass came before the distance check had allowed it, so it waited 3 s.
    // After about 3.35 s one request has gone out, and the next is not yet due.
    EXPECT_EQ(requests_for(w.h.web()), c.shown ? 1 : 0);
  }
}

TEST(RatingTerminal, TheProbeSwapsTheDisplaysAndWaitsForItsAnswer) {
  TerminalWorld w({}, 1, /*hold_web=*/true);
  w.camera_off(10);
  w.h.seconds(0.35);
  ASSERT_TRUE(w.t().check_connection);
  w.h.seconds(3);  // the probe's 3 s wait after a pass that had nothing to probe
  ASSERT_EQ(w.held_web.asked.size(), 1u);
  EXPECT_EQ(w.held_web.asked.front()->url, kProbe);
  // Not yet answered: the displays stay and no second probe starts.
  w.h.seconds(10);
  EXPECT_EQ(w.held_web.asked.size(), 1u);
  EXPECT_TRUE(w.on(w.t().UI_terminal_display));
  EXPECT_FALSE(w.logged("connection") || w.logged("no connection"));

  w.held_web.answer(false);
  // The answer is noticed in the next frame, not inside answer().
  w.h.frames(1);
  EXPECT_TRUE(w.on(w.t().UI_display_no_connection));
  EXPECT_FALSE(w.on(w.t().UI_terminal_display));
  EXPECT_TRUE(w.logged("no connection"));
  // The next probe 3 s after the answer.
  w.h.seconds(2.9);
  EXPECT_TRUE(w.held_web.asked.empty());
  // 2.9 s and then 0.15 s bracket the 3 s wait, which is counted from the answer and not from the
  // request.
  w.h.seconds(0.15);
  ASSERT_EQ(w.held_web.asked.size(), 1u);
  w.held_web.answer(true);
  w.h.frames(1);
  EXPECT_FALSE(w.on(w.t().UI_display_no_connection));
  EXPECT_TRUE(w.on(w.t().UI_terminal_display));
  EXPECT_TRUE(w.logged("connection"));
}

TEST(RatingTerminal, NoThenRemoveSaysGoodbyeAndGoesForGoodSixSecondsLater) {
  TerminalWorld w;
  w.t().ButtonNo();
  EXPECT_EQ(w.t().dialog_stage, 1);
  EXPECT_EQ(w.t().text_dialog->text,
            "Alex! I'm so sorry... Find me again if you change your mind...");
  // After a no, rate and no give way to change-mind and remove, and the terminal display stays on.
  EXPECT_EQ(w.shown_by_stage(), (std::array{false, false, true, true, true, false}));
  EXPECT_TRUE(w.t().AnimController_human->get_bool("dialog_next_pose"));
  EXPECT_FALSE(w.h.store().has_key("no_rating_save")) << "a no alone does not end it";

  w.t().ButtonDelete();
  EXPECT_EQ(w.t().dialog_stage, 2);
  EXPECT_EQ(w.t().text_dialog->text, "Goodbye Alex! It's your choice, we'll never meet again...");
  // Saying goodbye hides the four buttons and both displays at once, though the terminal itself
  // stands for another 6 s.
  EXPECT_EQ(w.shown_by_stage(), (std::array{false, false, false, false, false, false}));
  // The dismissal is saved right at the press, so it does not depend on the terminal living
  // through its last seconds.
  EXPECT_EQ(w.h.store().get_int("no_rating_save"), 1);
  EXPECT_EQ(w.played("click"), 2);
  // Within 22 m, a removed terminal is not probed any more.
  w.camera_off(5);
  // Long enough for a probe at 3 s, had it still been allowed. Together with the next 0.15 s it
  // brackets the removal at 6 s.
  w.h.seconds(5.9);
  EXPECT_NE(w.terminal_object(), nullptr);
  EXPECT_EQ(requests_for(w.h.web()), 0);
  w.h.seconds(0.15);
  EXPECT_EQ(w.terminal_object(), nullptr);
}

TEST(RatingTerminal, RatingThanksAndPassesTheTokenToTheReviewFlow) {
  TerminalWorld w({.language = 1});
  w.review.request_answer = ReviewErrorCode::none;
  w.t().ButtonReview();
  EXPECT_EQ(w.t().dialog_stage, 3);
  EXPECT_EQ(w.t().text_dialog->text, "Спасибо Alex! Твое мнение очень важно для нас.");
  EXPECT_EQ(w.shown_by_stage(), (std::array{false, false, false, false, false, true}));
  EXPECT_TRUE(w.t().AnimController_human->get_bool("dialog_success_pose"));
  EXPECT_EQ(w.review.requests, 1);
  // Pressing the button does not end the terminal for good; the key is written after the review
  // request has been answered.
  EXPECT_FALSE(w.h.store().has_key("no_rating_save"));
  w.h.frames(1);  // the request's answer
  w.h.frames(1);
  EXPECT_EQ(w.h.store().get_int("no_rating_save"), 1);
  // Copied now because the terminal empties its own token after the launch, and the launched one
  // is still to be compared with it.
  const ReviewInfo token = w.t()._playReviewInfo;
  ASSERT_TRUE(token);
  // 0.05 s and then 0.1 s bracket the 0.1 s pause between the token and the launch.
  w.h.seconds(0.05);
  EXPECT_EQ(w.review.launches, 0) << "the flow launches 0.1 s later";
  w.h.seconds(0.1);
  ASSERT_EQ(w.review.launched.size(), 1u);
  EXPECT_EQ(w.review.launched[0], token);
  w.h.frames(2);
  EXPECT_FALSE(w.t()._playReviewInfo);
  EXPECT_FALSE(w.logged("Ошибка подключения"));
}

// With launch_fails false it is the request that fails, so no flow is launched; with true the
// request succeeds and the launch fails.
TEST(RatingTerminal, AFailedReviewStillThanksButTheTerminalComesBack) {
  for (bool launch_fails : {false, true}) {
    SCOPED_TRACE(launch_fails);
    TerminalWorld w;
    w.review.request_answer =
        launch_fails ? ReviewErrorCode::none : ReviewErrorCode::internal_error;
    w.review.launch_answer = ReviewErrorCode::internal_error;
    // Within probing range, so in the 8 s below a terminal that still probed would send requests.
    w.camera_off(3);
    w.t().ButtonReview();
    w.h.seconds(8);
    EXPECT_EQ(w.t().dialog_stage, 3);
    EXPECT_TRUE(w.on(w.t().UI_display_success));
    // The failure is logged in Russian even here, where the language is 0.
    EXPECT_TRUE(w.logged("Ошибка подключения"));
    EXPECT_EQ(w.review.launches, launch_fails ? 1 : 0);
    // The key is written with the answer to the request, before the launch. A failed launch
    // therefore leaves it saved, and a failed request leaves it unset.
    EXPECT_EQ(w.h.store().has_key("no_rating_save"), launch_fails);
    // A thanked terminal is not probed: the thank-you display stays.
    EXPECT_EQ(requests_for(w.h.web()), 0);
    EXPECT_FALSE(w.on(w.t().UI_terminal_display));
  }
}

TEST(RatingTerminal, AProbeOutWhileRatingLeavesTheThanks) {
  TerminalWorld w({}, 1, /*hold_web=*/true);
  w.camera_off(10);
  w.h.seconds(3.35);
  // The probe is out before the button is pressed, so stopping new probes is not enough: its late
  // answer must also respect the new stage.
  ASSERT_EQ(w.held_web.asked.size(), 1u);
  w.t().ButtonReview();
  // In stage 0 a good answer would switch the terminal display on; after the thanks it must not.
  w.held_web.answer(true);
  w.h.frames(1);
  EXPECT_TRUE(w.on(w.t().UI_display_success));
  EXPECT_FALSE(w.on(w.t().UI_terminal_display));
}

TEST(RatingTerminal, TheStorePageEndsItOnlyWhenTheLinkOpened) {
  for (bool opens : {true, false}) {
    SCOPED_TRACE(opens);
    TerminalWorld w;
    // An id with a line break makes opening the store page fail, which gives the second case.
    if (!opens) w.h.device().package = "bad\nid";
    w.t().ButtonGoToGP();
    // Unlike the rate button, this one leaves the dialog at its first stage, whether or not the
    // link opened.
    EXPECT_EQ(w.t().dialog_stage, 0);
    EXPECT_EQ(w.h.device().opened,
              opens ? std::vector<std::string>{"market://details?id=com.drivolta.city"}
                    : std::vector<std::string>{});
    // Had the key been saved on a failed link, the player would lose the terminal without having
    // seen the store page.
    EXPECT_EQ(w.h.store().has_key("no_rating_save"), opens);
    EXPECT_EQ(w.played("click"), 1);
  }
}

}  // namespace
}  // namespace dv::test
