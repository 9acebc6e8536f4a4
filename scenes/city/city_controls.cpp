// The on-screen controls: pedals, steering, hand brake, shift, camera switch and get out on the
// in-car panel shown while driving; the stick, jump, the find-car button and the horn outside it;
// the get-in and open buttons, which the game and the car-entry logic show and hide; the keys
// that work them and the help panel that lists the keys. Layout pixels at 1280x720 from the
// screen's centre; each control is anchored to the corner it sits in, so it keeps its place
// from the screen's edges at any size.
#include "game/play/game_control.h"
#include "game/play/game_controller.h"
#include "scenes/build_util.h"
#include "scenes/city/city_build.h"

namespace dv::city {

namespace {

const Color kPedal{0.15f, 0.15f, 0.17f, 0.85f};
const Color kAction{0.12f, 0.35f, 0.6f, 0.9f};
const Color kWarm{0.75f, 0.45f, 0.1f, 0.9f};

// A button whose label child bears the given name (the game writes some labels).
Button& labelled(Scene& s, const std::string& name, Object* parent, Vec2 pos, Vec2 size,
                 Color color, const std::string& label_name, const std::string& label,
                 Text** label_out = nullptr) {
  Button& b = add_button(s, name, parent, pos, size, "", color);
  Text& t = add_text(s, label_name, &b.object(), {0, 0}, label, 22, {1, 1, 1, 1}, size);
  if (label_out) *label_out = &t;
  return b;
}

Button& plain(Scene& s, const std::string& name, Object* parent, Vec2 pos, Vec2 size, Color color,
              const std::string& label) {
  return labelled(s, name, parent, pos, size, color, name + "_text", label);
}

constexpr Vec2 kBottomLeft{-1, -1}, kBottomRight{1, -1}, kBottom{0, -1};

// The keys and what they do, listed by the help panel (F1); the pause menu writes its text from
// the bindings in force.
void build_help(Scene& s, Object& canvas, KeyShortcuts& keys) {
  Object& help =
      add_panel(s, "help_keys", &canvas, {0, 10}, {920, 540}, {0.04f, 0.05f, 0.08f, 0.94f});
  add_text(s, "help_keys_text", &help, {0, 0}, "", 25, {1, 1, 1, 1}, {870, 510}).align =
      TextAlign::left;
  help.set_active(false);
  keys.help = &help;
}

}  // namespace

Controls build_controls(Scene& s, const Config&) {
  Controls ui;
  Object& canvas = add_canvas(s, "Canvas");
  ui.canvas = &canvas;

  // On foot: the stick walks (in the touch mode) relative to the camera.
  Object& stick = s.create("joystick", &canvas);
  stick.set_local_position({-480, -200});
  auto& joystick = stick.add<Joystick>();
  joystick.size = {240, 240};
  ui.jump = &plain(s, "button_jump", &canvas, {580, -60}, {110, 90}, kAction, "JUMP");
  ui.get_in = &labelled(s, "getInVehicle", &canvas, {420, -20}, {180, 70}, kWarm,
                        "button_incar_text", "drive", &ui.button_incar_text);
  ui.get_in->object().set_active(false);  // the car-entry logic shows it at the handle
  ui.open_parts = &labelled(s, "button_open_carElements", &canvas, {420, 70}, {240, 64}, kAction,
                            "openbut_text", "", &ui.openbut_text);
  ui.open_parts->object().set_active(false);
  ui.find_car =
      &plain(s, "button_find_teleport_car", &canvas, {-520, 50}, {200, 60}, kWarm, "FIND CAR");
  // The horn sounds on the car, so on foot it helps to find it too.
  ui.horn = &plain(s, "button_horn", &canvas, {-520, -20}, {200, 60}, kPedal, "HORN");

  // Driving.
  Object& panel = add_panel(s, "in_car_controls", &canvas, {0, 0});
  ui.in_car_panel = &panel;
  ui.gas = &plain(s, "button_accel_forward", &panel, {570, -230}, {110, 190}, kPedal, "GAS");
  ui.reverse = &plain(s, "button_accel_back", &panel, {440, -262}, {110, 126}, kPedal, "BRAKE");
  // The walking stick stays on the canvas; while driving this pad covers it and takes its
  // touches, so the steering buttons do not sit over a live stick.
  add_panel(s, "steering_pad", &panel, {-480, -200}, {300, 260}, {0.08f, 0.08f, 0.1f, 1});
  ui.steer_left = &plain(s, "button_steer_left", &panel, {-555, -200}, {140, 240}, kPedal, "<");
  ui.steer_right = &plain(s, "button_steer_right", &panel, {-405, -200}, {140, 240}, kPedal, ">");
  ui.hand_brake = &plain(s, "button_hand_brake", &panel, {310, -285}, {110, 70}, kPedal, "HB");
  ui.shift = &plain(s, "button_shift", &panel, {310, -200}, {110, 70}, kPedal, "BOOST");
  // In the jump button's place, opaque over it: the garage button holds the top corner, and
  // jumping means nothing in the car.
  ui.camera_switch = &plain(s, "button_camera_switch", &panel, {580, -60}, {110, 90},
                            {kPedal.r, kPedal.g, kPedal.b, 1}, "CAM");
  ui.get_out = &plain(s, "getOutVehicle", &panel, {420, -20}, {180, 70}, kWarm, "GET OUT");
  Object& speedo =
      add_panel(s, "speedometer", &panel, {0, -300}, {150, 56}, {0.05f, 0.05f, 0.07f, 0.8f});
  ui.speed_text = &add_text(s, "speed_text", &speedo, {0, 0}, "0", 34, {1, 1, 1, 1}, {150, 56});
  panel.set_active(false);

  for (Object* o : {&stick, &ui.find_car->object(), &ui.horn->object()}) anchor(*o, kBottomLeft);
  for (Button* b : {ui.jump, ui.get_in, ui.open_parts, ui.gas, ui.reverse, ui.hand_brake, ui.shift,
                    ui.camera_switch, ui.get_out})
    anchor(b->object(), kBottomRight);
  for (const char* name : {"steering_pad", "button_steer_left", "button_steer_right"})
    anchor(*panel.child(name), kBottomLeft);
  anchor(speedo, kBottom);
  return ui;
}

void build_minimap_view(Scene& s, const Config& c, Object& ui_game, Object& minimap_camera) {
  // The map keeps the size and place it has at 1280x720, from the top left corner, so it is
  // never stretched and never drifts into the middle of a wide screen.
  const std::vector<float> vp = c.get_floats(kCityFile, "minimap.viewport", {0, 1}, {4, 4});
  Object& o = s.create("minimap_view", &ui_game);
  o.set_local_position(
      {(vp[0] + vp[2] / 2 - 0.5f) * kUiWidth, (vp[1] + vp[3] / 2 - 0.5f) * kUiHeight, 0});
  anchor(o, {-1, 1});
  auto& view = o.add<CameraView>();
  view.size = {vp[2] * kUiWidth, vp[3] * kUiHeight};
  view.camera = minimap_camera.get<Camera>();
}

void bind_controls(const Controls& ui, const Config& c, Object& game_control,
                   Object& game_controller) {
  const char* gc = GameControl::kTypeName.data();
  const float fwd = c.get_float(kCityFile, "controls.accel_forward", {-1, 1});
  const float back = c.get_float(kCityFile, "controls.accel_back", {-1, 1});
  const float steer = c.get_float(kCityFile, "controls.steer", {-1, 1});
  // Held controls: the value while pressed, back to rest on release.
  struct Held {
    Button* button;
    const char* method;
    Arg down, up;
  };
  const Held held[] = {
      {ui.gas, "VehicleAccelForward", fwd, 0.0f},
      {ui.reverse, "VehicleAccelBack", back, 0.0f},
      {ui.steer_left, "VehicleSteer", -steer, 0.0f},
      {ui.steer_right, "VehicleSteer", steer, 0.0f},
      {ui.hand_brake, "VehicleHandBrake", true, false},
      {ui.shift, "VehicleShift", true, false},
  };
  for (const auto& h : held) {
    bind_press(*h.button, game_control, gc, h.method, h.down);
    bind_release(*h.button, game_control, gc, h.method, h.up);
  }
  const std::pair<Button*, const char*> clicks[] = {
      {ui.jump, "Jumping"},
      {ui.get_in, "GetInVehicle"},
      {ui.get_out, "GetOutVehicle"},
      {ui.camera_switch, "CameraSwitch"},
      {ui.open_parts, "Open_Car_Elements"},
  };
  for (const auto& [button, method] : clicks) bind_click(*button, game_control, gc, method);
  // Getting in is also an ad occasion.
  if (Object* ads = game_control.scene().find(kAdsObjectName))
    bind_click(*ui.get_in, *ads, "rotator_reclam", "Reclam_Get_in_car");

  const char* pc = Game_controller::kTypeName.data();
  bind_click(*ui.find_car, game_controller, pc, "ButtonTeleportMainCar");
  bind_press(*ui.horn, game_controller, pc, "HornOn");
  bind_release(*ui.horn, game_controller, pc, "HornOff");

  // The keys work the buttons, so a key does just what its button does, bindings and all. The
  // movement keys and Space drive and walk through the packages themselves.
  Scene& s = ui.canvas->scene();
  auto& keys = ui.canvas->add<KeyShortcuts>();
  const std::pair<Action, Button*> shortcuts[] = {
      {Action::enter_exit, ui.get_in},         {Action::enter_exit, ui.get_out},
      {Action::camera_view, ui.camera_switch}, {Action::horn, ui.horn},
      {Action::find_car, ui.find_car},         {Action::open_part, ui.open_parts},
  };
  for (const auto& [action, button] : shortcuts) keys.add(action, *button);
  for (const char* name : {"button_garage_enter", "button_garage_exit"})
    if (Object* o = s.find(name); o && o->get<Button>())
      keys.add(Action::garage, *o->get<Button>());
  // Escape leaves the garage as its "to game" button does; on the game screen it pauses.
  if (Object* o = s.find("button_garage_exit"); o && o->get<Button>())
    keys.add(Action::pause, *o->get<Button>());
  if (ui.pause) keys.add(Action::pause, *ui.pause);
  build_help(s, *ui.canvas, keys);
}

}  // namespace dv::city
