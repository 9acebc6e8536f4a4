// The garage area of the city: the object "Garage_controller" with its two behaviours and its
// audio player, the garage room with the display car and the garage camera, and every garage
// screen. Prices, colours, captions and the privacy-policy address come from config/garage.toml.
#include <array>
#include <string>
#include <vector>

#include "game/garage/garage_controller.h"
#include "game/garage/upgrade_tuning.h"
#include "game/play/world/ui_ratio_size.h"
#include "platform/device.h"
#include "platform/scene_names.h"
#include "scenes/build_util.h"
#include "scenes/city/city_parts.h"
#include "scenes/city/garage_build.h"

namespace dv {

namespace {

using U = Upgrade_tuning;

int price(const Config& c, const std::string& key) {
  return c.get_int("garage", key, ranges::kPrice);
}

// The city car's wheels of one set, told apart by where they sit on the car.
void assign_city_wheels(std::array<Ref<Object>, 4>& fl_fr_bl_br, Object* group) {
  if (!group) return;
  for (Object* w : group->children()) {
    Vec3 p = w->local_position();
    bool left = p.x<0, front = p.z> 0;
    std::size_t i = (front ? 0 : 2) + (left ? 0 : 1);
    fl_fr_bl_br[i] = w;
  }
}

// The display car shows the city car's paint and glass: one material each for both cars.
void share_material(Object& root, const std::shared_ptr<Material>& from,
                    const std::shared_ptr<Material>& to) {
  if (!from || !to || from == to) return;
  std::vector<MeshRenderer*> renderers;
  root.get_all_in_children(renderers);
  for (auto* r : renderers)
    if (r->material == from) r->material = to;
}

}  // namespace

void build_city_garage(Scene& s, const Config& c, CityParts& parts) {
  Object* canvas = parts.canvas ? parts.canvas : &add_canvas(s, "Garage_canvas");
  // The game screen's controls hide while the garage is open. When the city has not grouped
  // them under "ui_game", the widgets it has put on its canvas so far are grouped here.
  Object* ui_game = canvas->child("ui_game");
  if (!ui_game) {
    std::vector<Object*> controls = canvas->children();
    ui_game = &s.create("ui_game", canvas);
    for (Object* o : controls) o->set_parent(ui_game, false);
  }

  garage::Room room = garage::build_room(s, c);
  garage::Sounds sounds = garage::make_sounds();

  Object& go = s.create(std::string(names::kGarage));
  auto& g = go.add<Garage_controller>();
  auto& t = go.add<Upgrade_tuning>();
  add_audio(go, sounds.click);
  parts.garage = &go;

  g.main_car = parts.car.root;
  g.main_camera = parts.main_camera;
  g.garage_camera = room.camera;
  g.click_sound = sounds.click;
  g.privacy_policy_url = c.get_string("garage", "settings.privacy_policy_url");
  if (!is_openable_url(g.privacy_policy_url))
    Config::fail("garage", "settings.privacy_policy_url", "not an http or https address");

  t.main_game_car = parts.car.root;
  t.garage_car = room.display_car.root;
  t.garage_car_position = room.display_car.root->local_position();
  t.garage_car_body = room.display_car.body;
  t.car_body = parts.car.paint ? parts.car.paint : room.display_car.paint;
  t.car_glass = parts.car.glass ? parts.car.glass : room.display_car.glass;
  share_material(*room.display_car.root, room.display_car.paint, t.car_body);
  share_material(*room.display_car.root, room.display_car.glass, t.car_glass);

  static_assert(std::tuple_size_v<decltype(t.wheel_sets)> ==
                std::tuple_size_v<decltype(parts.car.wheel_sets)>);
  for (std::size_t k = 0; k < t.wheel_sets.size(); ++k) {
    // The tuning shows the city car's set wheel by wheel, so every group stays on, with set 1
    // fitted until it chooses: a stored choice outside 1 to 5 changes no wheel.
    if (Object* group = parts.car.wheel_sets[k]) {
      group->set_active(true);
      for (Object* wheel : group->children()) wheel->set_active(k == 0);
    }
    assign_city_wheels(t.wheel_sets[k].city_wheels, parts.car.wheel_sets[k]);
    t.wheel_sets[k].garage_group = room.display_car.wheel_sets[k];
    // Set 1 is free.
    if (k >= 1) t.wheel_sets[k].sale.cost = price(c, "tuning.cost_wheel" + std::to_string(k + 1));
  }
  static_assert(std::tuple_size_v<decltype(t.spoilers)> ==
                std::tuple_size_v<decltype(parts.car.spoilers)>);
  for (std::size_t k = 0; k < t.spoilers.size(); ++k) {
    t.spoilers[k].game_spoiler = parts.car.spoilers[k];
    t.spoilers[k].garage_spoiler = room.display_car.spoilers[k];
    t.spoilers[k].sale.cost = price(c, "tuning.cost_spoiler" + std::to_string(k + 1));
  }

  t.cost_all_colors = price(c, "tuning.cost_all_colors");
  t.cost_all_tinted = price(c, "tuning.cost_all_tinted");
  t.cost_all_suspens = price(c, "tuning.cost_all_suspens");
  t.select_text_eng = c.get_string("garage", "tuning.select_text_eng");
  t.select_text_rus = c.get_string("garage", "tuning.select_text_rus");
  t.click_sound = sounds.click;
  t.purchased_sound = sounds.purchased;
  t.install_sound = sounds.install;
  t.painting_sound = sounds.painting;

  garage::build_screens(s, c, *canvas, *ui_game, go, g, t);
  // The shop's cards show the exchange's own sums; a caption left in config must agree.
  const std::pair<const char*, std::int32_t> captions[] = {
      {"shop.slot1_prize", Garage_controller::kRewardedVideoMoney},
      {"shop.slot2_prize", Garage_controller::kPartSaleMoney},
      {"shop.slot3_prize", Garage_controller::kPartsPerPurchase},
  };
  for (const auto& [key, sum] : captions)
    c.check_rule("garage", key, std::to_string(sum),
                 "the shop's card shows what the exchange pays");

  // The garage's panels, and the prompt card, follow the screen's shape.
  auto& ratio = canvas->add<UI_ratio_size>();
  auto panel = [&](const char* name) {
    Object* o = s.find(name);
    if (!o) throw ConfigError(std::string("the garage has no panel ") + name);
    return Ref<Object>(o);
  };
  ratio.Panel_upgrade_elements = panel("ui_upgradepanel");
  ratio.Panel_left_feature = panel("ui_leftfeaturepanel");
  ratio.Panel_buttons_group = panel("ui_mainpanel");
  ratio.Panel_DOWN_mainpanel_garage = panel("ui_tuningpanel");
  ratio.int_shop_panel = panel("shop_window");
  ratio.int_setting_panel = panel("setting_window");
}

}  // namespace dv
