// The widget tree over the scene: where widgets land, what is on top, text, and pointers
// (mouse and fingers) on buttons, sliders, the stick and the text field.
#include "platform/ui.h"

#include <SDL.h>
#include <imgui.h>

#include "engine/window/ui_system.h"
#include "platform/input.h"
#include "tests/window/window_fixture.h"

namespace dv::test {
namespace {

// Colours as read back from the window, with channels up to 255, while widget colours are set as
// floats: Color {1, 0, 0, 1} is compared with kRed. kBlack is also the camera background that
// open() sets, so on a bare spot it means nothing was drawn there.
const Rgba kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlack{0, 0, 0};

// Returns the object, not the Canvas, because tests use it as the parent of widgets and switch it
// off as a whole; the component is still reachable with get<Canvas>().
Object& canvas(Scene& s, int sort_order = 0) {
  auto& o = s.create("canvas");
  o.add<Canvas>().sort_order = sort_order;
  return o;
}

// The position is relative to the parent, in layout units with y up and the origin at the centre.
// At 640x360 a child of a canvas at (200, 0) is centred on window pixel (420, 180).
Image& image(Scene& s, Object& parent, Vec2 at, Vec2 size, Color c) {
  auto& o = s.create("image", &parent);
  o.set_local_position({at.x, at.y, 0});
  auto& im = o.add<Image>();
  im.size = size;
  im.color = c;
  return im;
}

// Queues a left-button or motion event at window pixels, y down. Motion and button data are
// different members of the SDL_Event union, so the coordinates must go into the one that matches
// the type. SDL_PushEvent copies the event, so a local is enough; nothing reacts until the test
// pumps events or runs a frame.
void push_mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  }
  SDL_PushEvent(&e);
}

// SDL gives finger positions as fractions of the window, so callers divide pixels by its size:
// pixel (160, 180) of 640x360 is (0.25, 0.5). The id tells simultaneous fingers apart and must
// stay the same from down to up.
void push_finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  SDL_PushEvent(&e);
}

// Each test runs once per graphics context, chosen by the bool parameter. A test calls open(),
// builds widgets in the scene, runs a frame so that they are laid out, then pushes SDL events and
// checks pixels, widget state or the calls logged by the probe.
class UiTest : public ::testing::TestWithParam<bool> {
 protected:
  // Can be called again within a test to get a window of another shape; objects taken from the
  // former fixture must not be used afterwards.
  void open(int width = 640, int height = 360) {
    // The old fixture goes first; assignment alone would build the new window while the old one
    // still existed.
    w.reset();
    w = std::make_unique<WindowFixture>(GetParam(), width, height);
    ASSERT_TRUE(w->ok()) << w->error;
    w->scene().create("cam").add<Camera>().background = {0, 0, 0, 1};
  }
  std::unique_ptr<WindowFixture> w;
};

TEST_P(UiTest, LayoutIsScaledToFitTheWindow) {
  struct Case {
    int width, height;
    int x, y;  // where the image's centre lands
  };
  // Authored at 1280x720: a 16:9 window halves it; a 4:3 one of the same width too, centred.
  for (Case c : {Case{640, 360, 420, 130}, Case{640, 480, 420, 190}, Case{1280, 720, 840, 260}}) {
    SCOPED_TRACE(c.height);
    open(c.width, c.height);
    auto& cv = canvas(w->scene());
    auto& panel = w->scene().create("panel", &cv);
    panel.set_local_position({100, 50, 0});
    panel.set_local_scale({2, 1, 1});
    image(w->scene(), panel, {50, 50}, {50, 50}, {1, 0, 0, 1});  // at (200, 100), 100x50
    w->frame();
    // Width alone gives the scale here because none of the three windows is wider than 16:9. The
    // values are exactly 0.5 or 1, so the float comparison below can be exact.
    float s = static_cast<float>(c.width) / 1280;
    EXPECT_TRUE(looks(w->pixel(c.x, c.y), kRed));
    // The panel's x scale stretches the image to half extents of 50 by 25 units. So 45 across is
    // still inside, while 55 across and 30 down are outside; without the stretch 45 would miss as
    // well.
    EXPECT_TRUE(looks(w->pixel(c.x + static_cast<int>(45 * s), c.y), kRed));
    EXPECT_TRUE(looks(w->pixel(c.x + static_cast<int>(55 * s), c.y), kBlack));
    EXPECT_TRUE(looks(w->pixel(c.x, c.y + static_cast<int>(30 * s)), kBlack));
    EXPECT_EQ(w->app->ui().layout().scale, s);
  }
}

TEST_P(UiTest, CanvasesBySortOrderWidgetsByTreeOrder) {
  open();
  auto& top = canvas(w->scene(), 5);
  auto& bottom = canvas(w->scene(), -1);  // built later, drawn first
  image(w->scene(), top, {-200, 0}, {100, 100}, {0, 1, 0, 1});
  image(w->scene(), bottom, {-200, 0}, {100, 100}, {1, 0, 0, 1});
  // In one canvas the later sibling is on top; a hidden one is not drawn at all.
  image(w->scene(), bottom, {200, 0}, {100, 100}, {1, 0, 0, 1});
  image(w->scene(), bottom, {200, 0}, {100, 100}, {0, 1, 0, 1});
  // Last sibling at the same spot, so if it were drawn its white would replace the green expected
  // at (420, 180).
  auto& hidden = image(w->scene(), bottom, {200, 0}, {50, 50}, {1, 1, 1, 1});
  hidden.object().set_active(false);
  w->frame();
  EXPECT_TRUE(looks(w->pixel(220, 180), kGreen));
  EXPECT_TRUE(looks(w->pixel(420, 180), kGreen));
  // 9 now beats the other canvas's 5, so the red image must cover the green one on the next frame,
  // with nothing rebuilt.
  bottom.get<Canvas>()->sort_order = 9;
  w->frame();
  EXPECT_TRUE(looks(w->pixel(220, 180), kRed));
}

TEST_P(UiTest, TextIsDrawnInItsColourWithCyrillicGlyphs) {
  open();
  ImFont* font = w->app->ui().font_for(24);
  ASSERT_NE(font, nullptr);
  // The lookup without fallback returns null for a missing glyph, where the plain one would hand
  // back a substitute and hide the gap.
  for (ImWchar c : {ImWchar(0x0416), ImWchar(0x044F), ImWchar('A'), ImWchar(0x20BD)})
    EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << c;

  auto& cv = canvas(w->scene());
  auto& o = w->scene().create("title", &cv);
  auto& t = o.add<Text>();
  t.size = {400, 100};
  t.font_size = 80;
  t.color = {0, 1, 0, 1};
  // Counts pixels close to a colour in a box round the text, which at half scale takes x 220..420
  // and y 155..205; the box has spare rows above and below.
  auto count = [&](Rgba want) {
    int n = 0;
    for (int y = 130; y < 230; ++y)
      for (int x = 220; x < 420; ++x) n += near(w->pixel(x, y), want, 40);
    return n;
  };
  w->frame();
  EXPECT_EQ(count(kGreen), 0);  // no text yet
  t.text = "ЖЖЖ";
  w->frame();
  int green = count(kGreen);
  EXPECT_GT(green, 400);
  t.color = {1, 0, 0, 1};
  w->frame();
  EXPECT_EQ(count(kGreen), 0);
  // The same glyphs in another colour should cover about the same area; a tenth is allowed for
  // blended edge pixels.
  EXPECT_NEAR(count(kRed), green, green / 10);
}

TEST_P(UiTest, ButtonsPressOnDownReleaseAndClickOnUp) {
  open();
  auto& cv = canvas(w->scene());
  auto& bo = w->scene().create("button", &cv);
  bo.set_local_position({-320, 0, 0});  // window (160, 180), 100x40 at half scale
  auto& b = bo.add<Button>();
  b.size = {200, 80};
  // The name given to call() is the handler, and the probe logs a shorter word for it: "pressed"
  // appears as "press", "released" as "release" and "clicked" as "click".
  b.on_press.push_back(w->call("pressed"));
  b.on_release.push_back(w->call("released"));
  b.on_click.push_back(w->call("clicked"));
  auto& caption = w->scene().create("caption", &bo);
  caption.add<Text>().text = "Go";
  w->frame();  // widgets are hit where they were last drawn
  // A reference to the live log, so it shows later calls and clearing it resets the probe between
  // steps.
  auto& calls = w->probe().calls;

  push_mouse(SDL_MOUSEBUTTONDOWN, 170, 185);  // on the caption: the button takes it
  // Only events are pumped, with no frame, which shows that the press is handled as the event
  // arrives.
  w->app->pump_events();
  EXPECT_EQ(calls, (std::vector<std::string>{"press"}));
  EXPECT_TRUE(b.held());
  push_mouse(SDL_MOUSEBUTTONUP, 170, 185);
  w->frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"press", "release", "click"}));

  calls.clear();  // let go away from it: released, not clicked
  push_mouse(SDL_MOUSEBUTTONDOWN, 160, 180);
  push_mouse(SDL_MOUSEMOTION, 400, 300);
  push_mouse(SDL_MOUSEBUTTONUP, 400, 300);
  w->frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"press", "release"}));

  calls.clear();  // a finger works the same
  push_finger(SDL_FINGERDOWN, 7, 160.0f / 640, 180.0f / 360);
  push_finger(SDL_FINGERUP, 7, 160.0f / 640, 180.0f / 360);
  w->frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"press", "release", "click"}));

  calls.clear();  // a panel drawn over it takes the pointer; so does nothing elsewhere
  // A later sibling of the button, so it is on top, and half transparent, so being see-through
  // does not let the pointer pass. It spans x 85..235, y 105..255 in the window; the second tap at
  // (600, 30) is clear of it and of the button.
  auto& cover = image(w->scene(), cv, {-320, 0}, {300, 300}, {0, 0, 0, 0.5f});
  w->frame();
  push_mouse(SDL_MOUSEBUTTONDOWN, 160, 180);
  push_mouse(SDL_MOUSEBUTTONUP, 160, 180);
  push_mouse(SDL_MOUSEBUTTONDOWN, 600, 30);
  push_mouse(SDL_MOUSEBUTTONUP, 600, 30);
  w->frame();
  EXPECT_TRUE(calls.empty());

  cover.object().set_active(false);  // a button that cannot be pressed does nothing either
  b.interactable = false;
  w->frame();
  push_mouse(SDL_MOUSEBUTTONDOWN, 160, 180);
  push_mouse(SDL_MOUSEBUTTONUP, 160, 180);
  w->frame();
  EXPECT_TRUE(calls.empty());
}

TEST_P(UiTest, AWindowFillingCoverTakesEveryPointerAtEveryShape) {
  // A 4:3 and a 20:9 window: the layout's 16:9 band leaves room above or beside it, where the
  // anchored controls sit.
  for (auto [width, height] : {std::pair{400, 300}, std::pair{800, 360}}) {
    SCOPED_TRACE(::testing::Message() << width << "x" << height);
    open(width, height);
    auto& cv = canvas(w->scene());
    auto& bo = w->scene().create("corner_button", &cv);
    bo.set_local_position({590, 310, 0});
    bo.add<ScreenAnchor>().at = {1, 1};
    auto& b = bo.add<Button>();
    b.size = {100, 100};
    b.on_click.push_back(w->call("clicked"));
    auto& fo = w->scene().create("field", &cv);
    fo.set_local_position({-500, -300, 0});
    fo.add<ScreenAnchor>().at = {-1, -1};
    fo.add<TextField>().size = {200, 80};
    auto& top = canvas(w->scene(), 10);
    auto& cover = image(w->scene(), top, {0, 0}, {kUiWidth, kUiHeight}, {0, 0, 0, 1});
    cover.object().add<ScreenAnchor>().fill_window = true;
    w->frame();
    EXPECT_TRUE(looks(w->pixel(2, 2), kBlack));
    EXPECT_TRUE(looks(w->pixel(width - 3, height - 3), kBlack));
    // The rectangles are read after a frame has laid the widgets out, and serve again once the
    // cover is gone because the controls themselves do not move.
    const UiRect br = w->app->ui().layout().rect(b),
                 fr = w->app->ui().layout().rect(*fo.get<TextField>());
    auto tap = [&](const UiRect& r) {
      push_mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(r.cx()), static_cast<int>(r.cy()));
      push_mouse(SDL_MOUSEBUTTONUP, static_cast<int>(r.cx()), static_cast<int>(r.cy()));
      w->frame(2);
    };
    tap(br);
    tap(fr);
    EXPECT_TRUE(w->probe().calls.empty());
    EXPECT_FALSE(w->app->ui().typing());
    top.set_active(false);  // without the cover both take the pointer
    // Hits go by the last drawn frame, so one must pass before the cover stops taking the taps.
    w->frame();
    tap(br);
    tap(fr);
    EXPECT_EQ(w->probe().calls, (std::vector<std::string>{"click"}));
    EXPECT_TRUE(w->app->ui().typing());
  }
}

TEST_P(UiTest, SliderAndStickFollowTheirPointersTogether) {
  open();
  auto& cv = canvas(w->scene());
  auto& so = w->scene().create("slider", &cv);
  so.set_local_position({0, 200, 0});  // window x 220..420 at y 80
  auto& slider = so.add<Slider>();
  slider.size = {400, 40};
  slider.on_value_changed.push_back(w->call("changed"));
  auto& jo = w->scene().create("stick", &cv);
  jo.set_local_position({-400, -100, 0});  // window centre (120, 230), travel 50 px
  auto& stick = jo.add<Joystick>();
  stick.size = {200, 200};
  auto& gas = w->scene().create("gas", &cv);
  gas.set_local_position({400, -100, 0});  // window (520, 230)
  auto& gas_button = gas.add<Button>();
  gas_button.on_press.push_back(w->call("pressed"));
  gas_button.on_release.push_back(w->call("released"));
  w->frame();
  Input& in = w->rt->input();

  // The track is 200 pixels wide from x 220, so 370 gives 150 / 200 = 0.75.
  push_mouse(SDL_MOUSEBUTTONDOWN, 370, 80);
  w->app->pump_events();
  EXPECT_FLOAT_EQ(slider.value(), 0.75f);
  EXPECT_FLOAT_EQ(w->probe().value, 0.75f);
  // x 900 is off the track and outside the 640 pixel window, yet the slider keeps following the
  // pointer that pressed it.
  push_mouse(SDL_MOUSEMOTION, 900, 80);  // dragged past the end: clamped
  push_mouse(SDL_MOUSEBUTTONUP, 900, 80);
  w->app->pump_events();
  EXPECT_FLOAT_EQ(slider.value(), 1.0f);

  // One finger on the stick, another on the gas button, at the same time.
  push_finger(SDL_FINGERDOWN, 1, 145.0f / 640, 230.0f / 360);
  push_finger(SDL_FINGERDOWN, 2, 520.0f / 640, 230.0f / 360);
  w->frame();
  EXPECT_NEAR(in.joystick.x, 0.5f, 0.02f);
  EXPECT_NEAR(in.joystick.y, 0.0f, 0.02f);
  EXPECT_TRUE(gas_button.held());
  // 100 pixels up is twice the travel, so the raw length of 2 is cut to 1. Up is positive for the
  // stick although window y grows downwards.
  push_finger(SDL_FINGERMOTION, 1, 120.0f / 640, 130.0f / 360);  // far up: length cut to 1
  w->frame();
  EXPECT_NEAR(in.joystick.x, 0.0f, 0.02f);
  EXPECT_NEAR(in.joystick.y, 1.0f, 0.02f);
  push_finger(SDL_FINGERUP, 1, 120.0f / 640, 130.0f / 360);
  w->frame();
  EXPECT_EQ(in.joystick.x, 0.0f);
  EXPECT_EQ(in.joystick.y, 0.0f);
  EXPECT_TRUE(gas_button.held());  // the other finger still holds it
  push_finger(SDL_FINGERUP, 2, 520.0f / 640, 230.0f / 360);
  w->frame();
  EXPECT_FALSE(gas_button.held());
}

TEST_P(UiTest, TextFieldTakesTypedUtf8UpToItsLimit) {
  open();
  auto& cv = canvas(w->scene());
  auto& fo = w->scene().create("name", &cv);
  auto& field = fo.add<TextField>();
  field.size = {400, 60};
  // The limit counts characters, not bytes: the four Cyrillic letters typed below take eight
  // bytes, and the three that are kept take six.
  field.character_limit = 3;
  field.on_value_changed.push_back(w->call("typed"));
  w->frame();
  push_mouse(SDL_MOUSEBUTTONDOWN, 320, 180);
  push_mouse(SDL_MOUSEBUTTONUP, 320, 180);
  w->frame(2);
  EXPECT_TRUE(w->app->ui().typing());

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "Жора");
  SDL_PushEvent(&text);
  SDL_Event key{};  // keys typed into the field do not walk the player
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_W;
  SDL_PushEvent(&key);
  w->frame(2);
  EXPECT_EQ(field.text, "Жор");
  EXPECT_FALSE(w->rt->input().held(Key::w));
  EXPECT_FALSE(w->probe().calls.empty());
}

TEST_P(UiTest, EnterInATextFieldSubmitsIt) {
  open();
  auto& cv = canvas(w->scene());
  auto& fo = w->scene().create("name", &cv);
  auto& field = fo.add<TextField>();
  field.size = {400, 60};
  // The probe's click handler stands in for a submit handler, so one submit is logged as "click".
  field.on_submit.push_back(w->call("clicked"));
  w->frame();
  push_mouse(SDL_MOUSEBUTTONDOWN, 320, 180);
  push_mouse(SDL_MOUSEBUTTONUP, 320, 180);
  w->frame(2);
  ASSERT_TRUE(w->app->ui().typing());
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "Ann");
  SDL_PushEvent(&text);
  w->frame(2);
  EXPECT_TRUE(w->probe().calls.empty()) << "typing does not submit";
  // Both key events are queued before any frame runs, and exactly one submit must come of the
  // pair.
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event key{};
    key.type = type;
    key.key.keysym.scancode = SDL_SCANCODE_RETURN;
    key.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&key);
  }
  w->frame(3);
  EXPECT_EQ(field.text, "Ann");
  EXPECT_EQ(w->probe().calls, (std::vector<std::string>{"click"}));
}

TEST_P(UiTest, QuickTapsBetweenFramesAllReachTheTextField) {
  open();
  auto& cv = canvas(w->scene());
  auto& field = w->scene().create("name", &cv).add<TextField>();
  field.size = {400, 60};
  field.set_text("Alexey");
  w->frame();
  push_mouse(SDL_MOUSEBUTTONDOWN, 320, 180);
  push_mouse(SDL_MOUSEBUTTONUP, 320, 180);
  w->frame(2);
  ASSERT_TRUE(w->app->ui().typing());
  // Three Backspace taps 12 ms apart all land between two frames.
  for (int i = 0; i < 3; ++i)
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event key{};
      key.type = type;
      key.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
      key.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      SDL_PushEvent(&key);
    }
  // Three taps make six key changes. Eight frames leave room for them to be taken in one per
  // frame, so the test checks that none is lost, not that all are handled at once.
  w->frame(8);
  EXPECT_EQ(field.text, "Ale");
}

// The parameter goes to WindowFixture as its first argument: false runs as "gl33", true as
// "gles30". The generated suffixes must differ, since they become part of the test names.
INSTANTIATE_TEST_SUITE_P(Contexts, UiTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "gles30" : "gl33"; });

}  // namespace
}  // namespace dv::test
