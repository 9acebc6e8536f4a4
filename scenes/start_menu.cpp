// Scene 1: the start menu. A small square with the two characters, the gliding camera and its
// points, the three panels (main menu, character choice, name entry) and Start_game over them.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/city/money_spawn_point.h"
#include "game/garage/garage_controller.h"
#include "game/play/quit_question.h"
#include "game/play/start_game.h"
#include "game/play/world/ui_ratio_size.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/scene_names.h"
#include "scenes/build_util.h"
#include "scenes/city/city_parts.h"
#include "scenes/humanoid.h"
#include "scenes/scenes.h"

namespace dv {

namespace {

// Each setting in this scene is read from this config under a dotted key such as "stage.road_z",
// and number and vector reads carry their allowed range with them. Config::fail gets the same
// name, so a mismatch between two lists is reported against the right config and key.
constexpr const char* kFile = "menu";

using namespace ranges;
// The stage is a small square round the origin.
constexpr Range kStage{-200, 200};
// How many entries a list may have. Zero is allowed, so a stage without buildings or trees is
// valid and their loops simply do not run.
constexpr Count kStageCount{0, 100};

// Small counts in words, by language; "one" and "two" take the feminine in Russian (minutes).
enum class Words { en, ru, ru_feminine };
// Covers 1 to 10 in words and gives digits for the rest. With ru_feminine, 2 becomes "две" while 5
// falls through to the shared Russian table and becomes "пять".
std::string count_in_words(int n, Words w) {
  static constexpr std::array<std::string_view, 10> kEn{"one", "two",   "three", "four", "five",
                                                        "six", "seven", "eight", "nine", "ten"};
  static constexpr std::array<std::string_view, 10> kRu{
      "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять", "десять"};
  // This test also guards the table lookup below: with n at 0, n - 1 would turn into a huge index
  // when cast to size_t. A count of 12 comes back as "12".
  if (n < 1 || n > 10) return std::to_string(n);
  // Only the first two words change with gender, so the feminine case needs no table of its own.
  if (w == Words::ru_feminine && n <= 2) return n == 1 ? "одна" : "две";
  // Anything but English takes the Russian table, which is how ru_feminine from 3 up gets its
  // word.
  return std::string((w == Words::en ? kEn : kRu)[static_cast<std::size_t>(n - 1)]);
}

// The tips quote the rules' numbers from the rules themselves.
std::vector<std::string> filled_tips(std::vector<std::string> tips, bool russian) {
  // Whole minutes, with any remainder dropped: 330 would give 5, and the tip would say five.
  const int coin_minutes = static_cast<int>(MoneySpawnPoint::kRespawnAfter / 60);
  // The money stays in digits in both languages, while the other two are spelled out. The levels
  // use the plain Russian form and the minutes the feminine one, so a new field has to pick the
  // form that fits its noun.
  const std::array<std::pair<std::string_view, std::string>, 3> fields{{
      {"{video_money}", std::to_string(Garage_controller::kRewardedVideoMoney)},
      {"{upgrade_levels}",
       count_in_words(Garage_controller::kMaxLevel, russian ? Words::ru : Words::en)},
      {"{coin_minutes}", count_in_words(coin_minutes, russian ? Words::ru_feminine : Words::en)},
  }};
  // Replaces each occurrence of each field, and a tip without fields passes through unchanged. The
  // search resumes after the inserted value, so inserted text is not scanned again for the same
  // field: a field found at 10 and replaced by three characters continues from 13.
  for (auto& tip : tips)
    for (const auto& [field, value] : fields)
      for (auto at = tip.find(field); at != std::string::npos;
           at = tip.find(field, at + value.size()))
        tip.replace(at, field.size(), value);
  // The tips came in by value, so the edits above touched this function's own list, which is moved
  // out here.
  return tips;
}

// Makes an empty object that only marks where the camera can stand and where it looks. The key
// gives two settings: "man_point" reads "camera.man_point" for the place and
// "camera.man_point_euler" for the angles.
Object& point(Scene& s, const Config& c, const std::string& name, const std::string& key) {
  Object& o = s.create(name);
  o.set_position(c.get_vec3(kFile, "camera." + key, kStage));
  o.set_euler_angles(c.get_vec3(kFile, "camera." + key + "_euler", kAngle));
  return o;
}

// A jointed figure with its animation controller on the root, facing the camera.
Object& character(Scene& s, const Config& c, const std::string& name, Vec3 position,
                  Color shirt_color, bool woman) {
  Object& root = s.create(name);
  root.set_position(position);
  // Both figures share one heading, turned about the vertical axis only, so they face the same way
  // and stay upright.
  root.set_euler_angles({0, c.get_float(kFile, "stage.characters_heading", kAngle), 0});
  HumanLook look;
  look.woman = woman;
  look.skin = c.get_color(kFile, "stage.skin");
  look.top = shirt_color;
  // The dress is one colour from top to bottom, so the woman's look does not use the trousers
  // setting.
  look.bottom = woman ? shirt_color : c.get_color(kFile, "stage.trousers");
  look.hair_color = c.get_color(kFile, "stage.hair");
  look.hair = woman ? Hair::long_hair : Hair::short_cut;
  look.clothes = woman ? Clothes::dress : Clothes::trousers;
  build_humanoid(s, root, look);
  return root;
}

// A parked car, the city's own model without its tuning parts, for the street behind the square.
void parked_car(Scene& s, const Config& c) {
  CarModel car =
      build_car_model(s, "menu_car", nullptr, c.get_vec3(kFile, "stage.car_position", kStage),
                      {.style = CarStyle::saloon, .tuning = false});
  // A quarter turn about the vertical axis; the road in stage() is laid out along x.
  car.root->set_euler_angles({0, 90, 0});
  car.paint->color = c.get_color(kFile, "stage.car_paint");
  car.glass->color = {0.15f, 0.2f, 0.25f, 0.8f};
}

// Lays the set from the ground up: ground, road with its markings, buildings, trees, the parked
// car and the sun. Nothing is returned, because the menu logic needs none of these objects later.
void stage(Scene& s, const Config& c) {
  auto ground = make_material("menu_ground", c.get_color(kFile, "stage.ground"));
  ground->surface = Surface::paving;
  add_shape(s, "menu_ground", nullptr, plane_mesh(), ground, {0, 0, 0}, {8, 1, 8});
  const float road_z = c.get_float(kFile, "stage.road_z", kStage);
  const float road_w = c.get_float(kFile, "stage.road_width", {0.5, 100});
  auto road = make_material("menu_road", c.get_color(kFile, "stage.road_color"));
  road->surface = Surface::asphalt;
  // The box is 0.02 thick and centred at 0.01, so it rests on the ground and its top lies at 0.02.
  // Level with the ground, the two surfaces would flicker through each other.
  add_shape(s, "menu_road", nullptr, box_mesh(), road, {0, 0.01f, road_z}, {80, 0.02f, road_w});
  auto line = make_material("menu_road_line", c.get_color(kFile, "stage.line_color"));
  // Ten dashes 8 apart, with centres from -36 to 36 on a road reaching from -40 to 40. Each is 3
  // long, which leaves gaps of 5, and at 0.025 with a thickness of 0.01 it lies on the road's top.
  for (int i = 0; i < 10; ++i)
    add_shape(s, "menu_road_line_" + std::to_string(i + 1), nullptr, box_mesh(), line,
              {-36 + 8.0f * i, 0.025f, road_z}, {3, 0.01f, 0.15f});

  const auto places = c.get_vec3s(kFile, "stage.buildings", kStage, kStageCount);
  const auto sizes = c.get_vec3s(kFile, "stage.building_sizes", kSize, kStageCount);
  // Unlike the two lists above, this one needs at least one entry, because the loop below takes a
  // remainder by its size.
  const auto colors = c.get_vec3s(kFile, "stage.building_colors", kUnit, {1, 100});
  // The loop reads both lists with one index, so unequal lengths have to stop the build before it
  // starts.
  if (places.size() != sizes.size())
    Config::fail(kFile, "stage.building_sizes", "one size for each of stage.buildings");
  for (std::size_t i = 0; i < places.size(); ++i) {
    // Colours repeat when there are fewer of them than buildings: with three colours, the fourth
    // building (i = 3) takes the first again.
    const Vec3 col = colors[i % colors.size()];
    // Each building gets its own material because each may differ in colour; the trees below share
    // one trunk and one leaf material.
    auto wall = make_material("menu_building_" + std::to_string(i + 1), {col.x, col.y, col.z, 1});
    wall->surface = Surface::wall;
    // The configured place is the foot of the building, while a box is placed by its centre. A
    // building 12 high at y = 0 is centred at 6 and stands from 0 to 12.
    add_shape(s, "menu_building_" + std::to_string(i + 1), nullptr, box_mesh(), wall,
              places[i] + Vec3{0, sizes[i].y / 2, 0}, sizes[i]);
  }
  auto trunk = make_material("menu_tree_trunk", c.get_color(kFile, "stage.tree_trunk"));
  auto leaves = make_material("menu_tree_leaves", c.get_color(kFile, "stage.tree_leaves"));
  trunk->surface = Surface::bark;
  leaves->surface = Surface::leaves;
  int n = 0;
  for (const Vec3& p : c.get_vec3s(kFile, "stage.trees", kStage, kStageCount)) {
    // Trunk and leaves are children of this object, so their offsets count from the tree's foot
    // and moving the tree moves both.
    Object& tree = s.create("menu_tree_" + std::to_string(++n));
    tree.set_position(p);
    add_shape(s, tree.name() + "_trunk", &tree, cylinder_mesh(), trunk, {0, 1.5f, 0},
              {0.35f, 1.5f, 0.35f});
    add_shape(s, tree.name() + "_leaves", &tree, sphere_mesh(), leaves, {0, 4, 0},
              {3.4f, 3.0f, 3.4f});
  }
  parked_car(s, c);
  Object& sun = s.create("menu_sun");
  auto& light = sun.add<Light>();
  light.kind = Light::Kind::directional;
  // No position is set, since a directional light depends only on its angles.
  sun.set_euler_angles({50, -30, 0});
}

// Makes a button without a caption and lays an empty text of the same size over it as a child. The
// text comes back through label, which is written without a check and so must not be null; the
// caller hands it on to whatever fills in the words.
Button& menu_button(Scene& s, const std::string& name, Object* parent, Vec2 pos, Vec2 size,
                    const std::string& label_name, Text** label) {
  Button& b = add_button(s, name, parent, pos, size);
  *label = &add_text(s, label_name, &b.object(), {0, 0}, "", 26, {1, 1, 1, 1}, size);
  return b;
}

}  // namespace

// Builds the set, camera and figures first, then the panels, and only then Start_game, which
// receives pointers to all of them. Button clicks are bound last, when both the buttons and their
// target exist. The quit question is built separately and shares nothing with Start_game.
void build_start_menu(Scene& s, const Config& c) {
  stage(s, c);
  Object& cam_obj = s.create(std::string(names::kMainCamera));
  auto& camera = cam_obj.add<Camera>();
  camera.background = c.get_color(kFile, "stage.sky");
  cam_obj.add<AudioListener>();

  Object& p0 = point(s, c, "camera_default_point0", "default_point0");
  Object& p1 = point(s, c, "camera_default_point1", "default_point1");
  Object& pc = point(s, c, "camera_choosemenu_point", "choosemenu_point");
  Object& pm = point(s, c, "camera_man_point", "man_point");
  Object& pw = point(s, c, "camera_woman_point", "woman_point");
  // The camera starts exactly on the first default point, so the opening view does not depend on
  // where a new object happens to be placed.
  cam_obj.set_position(p0.position());
  cam_obj.set_rotation(p0.rotation());

  Object& man =
      character(s, c, "MainCharacter_man", c.get_vec3(kFile, "stage.man_position", kStage),
                c.get_color(kFile, "stage.man_shirt"), false);
  Object& woman =
      character(s, c, "MainCharacter_woman", c.get_vec3(kFile, "stage.woman_position", kStage),
                c.get_color(kFile, "stage.woman_shirt"), true);
  // Both figures start hidden, as do the question, choice and naming panels, which leaves the main
  // panel as the one showing on this canvas.
  man.set_active(false);
  woman.set_active(false);

  const auto en = filled_tips(c.get_strings(kFile, "advices.en", {1, 1000}), false);
  const auto ru = filled_tips(c.get_strings(kFile, "advices.ru", {1, 1000}), true);
  // Only the counts are compared. Whoever edits the config has to keep the order the same by hand.
  if (en.size() != ru.size())
    Config::fail(kFile, "advices.ru", "the same tips as advices.en, in the same order");

  // Panels.
  Object& canvas = add_canvas(s, "UI_start_menu");
  // Its two panel pointers are set near the end, once those panels exist.
  auto& layout = canvas.add<UI_ratio_size_startmenu>();

  // Parent of the title and both right-hand panels, so switching this one object off hides the
  // whole main page. The question, choice and naming panels are its siblings and can show without
  // it.
  Object& main_start = add_panel(s, "UI_main_start", &canvas, {0, 0});
  Text& game_name = add_text(s, "text_game_name", &main_start, {-330, 250}, "Drivolta", 72,
                             {1, 0.85f, 0.35f, 1}, {560, 100});
  Object& right_main = add_panel(s, "right_panel_main", &main_start, {390, 40}, {380, 300},
                                 {0.05f, 0.06f, 0.1f, 0.55f});
  // These have no value until the menu_button calls below fill them, so they must not be read
  // earlier.
  Text *t_continue, *t_newgame, *t_othergames;
  Button& b_continue = menu_button(s, "button_continue", &right_main, {0, 95}, {320, 70},
                                   "text_button_continue", &t_continue);
  Button& b_newgame = menu_button(s, "button_newgame", &right_main, {0, 0}, {320, 70},
                                  "text_button_newgame", &t_newgame);
  Button& b_othergames = menu_button(s, "button_othergames", &right_main, {0, -95}, {320, 70},
                                     "text_button_othergames", &t_othergames);
  Object& right_advice = add_panel(s, "right_panel_advice", &main_start, {390, -230}, {380, 150},
                                   {0.05f, 0.06f, 0.1f, 0.55f});
  // The text spans x from -180 to 140 and the next button starts at 143, so a full line of advice
  // stops just short of it.
  Text& advice =
      add_text(s, "text_advice", &right_advice, {-20, 0}, "", 18, {1, 1, 1, 1}, {320, 130});
  advice.align = TextAlign::left;
  Button& b_advice = add_button(s, "button_next_advice", &right_advice, {165, -50}, {44, 44}, ">");

  // Asked before "new game" wipes a saved game.
  Object& ask =
      add_panel(s, "UI_newgame_ask", &canvas, {0, 0}, {640, 300}, {0.05f, 0.06f, 0.1f, 0.92f});
  ask.set_active(false);
  Text& ask_text = add_text(s, "text_newgame_ask", &ask, {0, 60}, "", 28, {1, 1, 1, 1}, {580, 130});
  Text *t_yes, *t_no;
  Button& b_yes = menu_button(s, "button_newgame_yes", &ask, {-150, -85}, {270, 70},
                              "text_button_newgame_yes", &t_yes);
  Button& b_no = menu_button(s, "button_newgame_no", &ask, {150, -85}, {270, 70},
                             "text_button_newgame_no", &t_no);
  b_yes.color = {0.62f, 0.2f, 0.2f, 0.95f};  // the answer that loses the saved game

  Object& choose = add_panel(s, "UI_choose_character", &canvas, {0, 0});
  choose.set_active(false);
  Text& choose_text =
      add_text(s, "text_choose_character", &choose, {0, 290}, "", 40, {1, 1, 1, 1}, {700, 60});
  // Each choice button takes its colour from the same setting as its character's shirt, so the two
  // keep matching when the config changes.
  Button& b_man = add_button(s, "button_choose_man", &choose, {-215, -270}, {240, 70}, "Tommy",
                             c.get_color(kFile, "stage.man_shirt"));
  Button& b_woman = add_button(s, "button_choose_woman", &choose, {215, -270}, {240, 70}, "Natalia",
                               c.get_color(kFile, "stage.woman_shirt"));

  // Beside the chosen character, who stands in the middle of the view, never over it.
  Object& naming = add_panel(s, "UI_choose_character_name", &canvas, {390, -40}, {460, 250},
                             {0.05f, 0.06f, 0.1f, 0.85f});
  naming.set_active(false);
  Text& header =
      add_text(s, "text_header_choose_name", &naming, {0, 85}, "", 32, {1, 1, 1, 1}, {420, 50});
  Object& field_obj = s.create("name_field", &naming);
  field_obj.set_local_position({0, 20, 0});
  auto& field = field_obj.add<TextField>();
  field.size = {400, 56};
  // At least the three characters a name needs.
  field.character_limit = c.get_int(kFile, "menu.name_limit", {3, 256});
  Text* t_select;
  Button& b_select = menu_button(s, "button_name_select", &naming, {0, -60}, {240, 60},
                                 "text_button_name_select", &t_select);
  Text& error = add_text(s, "input_error_text", &naming, {0, -105}, "", 22, Start_game::kErrorColor,
                         {400, 34});

  // The menu itself.
  Object& menu = s.create("Start_game");
  add_audio(menu, nullptr);
  // The component reaches the scene through the pointers set here. A new panel or label has to be
  // created above and then assigned in this block.
  auto& sg = menu.add<Start_game>();
  sg.Main_camera = &cam_obj;
  sg.MainCharacter_man = &man;
  sg.MainCharacter_woman = &woman;
  // The animators belong to the figures' root objects and are looked up there, so character() must
  // have run first.
  sg.AnimController_man = man.get<Animator>();
  sg.AnimController_woman = woman.get<Animator>();
  sg.camera_default_point0 = &p0;
  sg.camera_default_point1 = &p1;
  sg.camera_choosemenu_point = &pc;
  sg.camera_man_point = &pm;
  sg.camera_woman_point = &pw;
  sg.UI_main_start = &main_start;
  sg.UI_choose_character = &choose;
  sg.UI_choose_character_name = &naming;
  sg.UI_newgame_ask = &ask;
  sg.text_newgame_ask = &ask_text;
  sg.text_button_newgame_yes = t_yes;
  sg.text_button_newgame_no = t_no;
  // The error line is handed over twice: its object here, for showing and hiding, and its Text
  // below as text_error_name, for the words.
  sg.input_error_text = &error.object();
  sg.name_field = &field;
  sg.text_game_name = &game_name;
  sg.text_button_continue = t_continue;
  sg.text_button_newgame = t_newgame;
  sg.text_button_othergames = t_othergames;
  sg.text_advice = &advice;
  sg.text_choose_character = &choose_text;
  sg.text_error_name = &error;
  sg.text_header_choose_name = &header;
  sg.text_button_name_select = t_select;
  sg.en_advices = en;
  sg.ru_advices = ru;
  sg.click_sound = synth_clip("click");
  sg.othergames_url = c.get_string(kFile, "menu.othergames_url");

  layout.right_panel_main = &right_main;
  layout.right_panel_advice = &right_advice;

  // Component and method are given as strings, which the compiler does not check. Renaming a
  // Start_game method means changing its name here too.
  bind_click(b_continue, menu, "Start_game", "ButtonContinueGame");
  bind_click(b_newgame, menu, "Start_game", "ButtonNewGame");
  bind_click(b_othergames, menu, "Start_game", "ButtonOtherGames");
  bind_click(b_yes, menu, "Start_game", "ButtonNewGameYes");
  bind_click(b_no, menu, "Start_game", "ButtonNewGameNo");
  bind_click(b_advice, menu, "Start_game", "ButtonNextAdvice");
  // Both choice buttons call the same method, and the number tells them apart: 1 is the man, 2 the
  // woman.
  bind_click(b_man, menu, "Start_game", "ButtonChoose", 1);
  bind_click(b_woman, menu, "Start_game", "ButtonChoose", 2);
  bind_click(b_select, menu, "Start_game", "ButtonStartGame");
  // Enter in the name field submits it as the button does.
  field.on_submit.push_back({Ref<Object>(&menu), "Start_game", "ButtonStartGame", {}});

  // Escape asks before the game closes; a canvas of its own, over the menu's.
  Object& quit_canvas = add_canvas(s, "UI_quit_question", 10);
  // Eight times the UI's width and height, centred, so the dark backdrop still covers the view on
  // screens of unusual shape.
  Object& quit_panel = add_panel(s, "quit_question", &quit_canvas, {0, 0},
                                 {8 * kUiWidth, 8 * kUiHeight}, {0, 0, 0, 0.55f});
  Object& quit_box = add_panel(s, "quit_question_box", &quit_panel, {0, 0}, {520, 220},
                               {0.06f, 0.07f, 0.1f, 0.96f});
  // The component sits on the canvas, which stays active, and not on the panel that starts hidden,
  // so hiding the question does not switch its own logic off.
  auto& quit = quit_canvas.add<Quit_question>();
  quit.panel = &quit_panel;
  quit.text_question =
      &add_text(s, "text_quit_question", &quit_box, {0, 50}, "", 32, {1, 1, 1, 1}, {480, 50});
  Button& yes = add_button(s, "button_quit_yes", &quit_box, {-120, -45}, {200, 60}, "",
                           {0.55f, 0.16f, 0.14f, 1});
  quit.text_yes =
      &add_text(s, "text_quit_yes", &yes.object(), {0, 0}, "", 26, {1, 1, 1, 1}, {200, 60});
  Button& no = add_button(s, "button_quit_no", &quit_box, {120, -45}, {200, 60}, "",
                          {0.2f, 0.24f, 0.32f, 1});
  quit.text_no =
      &add_text(s, "text_quit_no", &no.object(), {0, 0}, "", 26, {1, 1, 1, 1}, {200, 60});
  // The box, its texts and both buttons hang under this panel, so one switch hides them together.
  quit_panel.set_active(false);
  bind_click(yes, quit_canvas, "Quit_question", "Yes");
  bind_click(no, quit_canvas, "Quit_question", "No");
}

}  // namespace dv
