// The city's economy area: the estate agent and the three house dealers with their homes, panels
// and buttons on the game screen, the owner plates, the coin spawn points with the coin and
// pickup templates, the five part drops, and their marks on the minimap. Places come from the
// placement lists of config/economy.toml.
//
// Build order matters: the agent is built before the dealers, so its creation call hides them
// before any of them has its first frame, and restores the owned homes before their dealers look
// at the store.
#include <array>
#include <string>

#include "game/city/drop_object.h"
#include "game/city/house_owner_plate.h"
#include "game/city/house_sale.h"
#include "game/city/houses_sentence_buy.h"
#include "game/city/money_spawn_point.h"
#include "game/play/world/spin_and_timers.h"
#include "platform/physics.h"
#include "scenes/build_util.h"
#include "scenes/city/city_build.h"
#include "scenes/city/city_parts.h"
#include "scenes/city/economy_build.h"

namespace dv {

namespace {

using namespace economy_scene;
using namespace ranges;

constexpr Color kCard{0.06f, 0.08f, 0.13f, 0.88f};
constexpr Color kBuy = palette::kGreenButton;
constexpr Color kConfirm = palette::kBlueButton;

// Where a person's panel and button sit on the game screen (layout pixels from the centre):
// the panel low in the middle, clear of the stick and the pedals, the button under it.
constexpr Vec2 kDialogAt{0, -170}, kDialogSize{620, 120};
constexpr Vec2 kButtonAt{0, -282}, kButtonSize{300, 66};
// The owner plate keeps to the top edge, between the minimap and the wallet, clear of the
// dialogue a dealer still says when the home is bought.
constexpr Vec2 kPlateAt{-72, 318}, kPlateSize{400, 40};

// A person's pieces on the game screen, under "UI_<person>": the dialogue panel with its text
// and the game-screen button with its label, both hidden until the behaviour shows them.
struct PersonUi {
  Object* dialog = nullptr;  // "UI_dealer_dialog"
  Text* text = nullptr;      // "text_dialog"
  Button* button = nullptr;  // "UI_game_buttonBuyHouse"
  Text* label = nullptr;     // "UI_game_buttonBuyHouse_text"
};

PersonUi person_ui(Scene& s, Object& ui_game, const std::string& person, Color stripe,
                   Color button_color) {
  PersonUi ui;
  Object& group = s.create("UI_" + person, &ui_game);
  Object& dialog = add_panel(s, "UI_dealer_dialog", &group, kDialogAt, kDialogSize, kCard);
  // A stripe in the colours the person wears, so the panel says who is speaking.
  add_image(s, "UI_dealer_dialog_stripe", &dialog, {-kDialogSize.x / 2 + 7, 0}, {14, kDialogSize.y},
            stripe);
  ui.text = &add_text(s, "text_dialog", &dialog, {8, 0}, "", 19, {1, 1, 1, 1},
                      {kDialogSize.x - 44, kDialogSize.y - 14});
  ui.text->align = TextAlign::left;
  dialog.set_active(false);
  ui.dialog = &dialog;
  ui.button =
      &add_button(s, "UI_game_buttonBuyHouse", &group, kButtonAt, kButtonSize, "", button_color);
  ui.label = &add_text(s, "UI_game_buttonBuyHouse_text", &ui.button->object(), {0, 0}, "", 24,
                       {1, 1, 1, 1}, kButtonSize);
  ui.button->object().set_active(false);
  return ui;
}

// The trigger volume round a person, where the player is offered the button.
void person_volume(const Config& c, Object& o) {
  auto& volume = o.add<BoxCollider>();
  volume.size = c.get_vec3(economy_scene::kFile, "people.volume", Range3(kSize));
  volume.center = {0, volume.size.y / 2, 0};
  volume.set_trigger(true);
}

// ---- Minimap marks ---------------------------------------------------------------------------

struct Marks {
  int layer = 0;
  float height = 0;  // above the map's roads, below the car's icon
  float size = 0;
  std::shared_ptr<Material> sale, owned, agent;

  static Marks read(const Config& c) {
    Marks m;
    m.layer = c.get_int(city::kCityFile, "minimap.layer", kLayer);
    m.height = c.get_float(city::kCityFile, "minimap.map_height", {-1000, 1000}) + 1.5f;
    m.size = c.get_float(economy_scene::kFile, "minimap.mark_size", {1, 500});
    auto make = [&](const char* name, const char* key) {
      auto mat = make_material(name, rgb(c.get_vec3(economy_scene::kFile, key, Range3(kUnit))));
      mat->unlit = true;
      return mat;
    };
    m.sale = make("minimap_house_sale", "minimap.sale_color");
    m.owned = make("minimap_house_owned", "minimap.owned_color");
    m.agent = make("minimap_agent", "minimap.agent_color");
    return m;
  }
  static Color rgb(Vec3 v) { return {v.x, v.y, v.z, 1}; }

  // A mark under `owner` (so it shows and goes with it) over the owner's place on the map,
  // north up whatever way the owner faces; the owner must stand in its place already.
  void house(Scene& s, const std::string& name, Object& owner, Vec3 at,
             const std::shared_ptr<Material>& m) const {
    Object& mark = s.create(name, &owner);
    mark.set_position({at.x, height, at.z});
    mark.set_euler_angles({0, 0, 0});
    mark.set_layer(layer);
    add_shape(s, name + "_walls", &mark, box_mesh(), m, {0, 0, -size * 0.1f},
              {size * 0.7f, 0.2f, size * 0.55f})
        .set_layer(layer);
    Object& roof = add_shape(s, name + "_roof", &mark, box_mesh(), m, {0, 0, size * 0.22f},
                             {size * 0.6f, 0.2f, size * 0.6f});
    roof.set_local_euler_angles({0, 45, 0});
    roof.set_layer(layer);
  }
  void person(Scene& s, const std::string& name, Object& owner) const {
    const Vec3 at = owner.position();
    Object& mark = add_shape(s, name, &owner, cylinder_mesh(), agent, {}, {size, 0.1f, size});
    mark.set_position({at.x, height, at.z});
    mark.set_layer(layer);
  }
};

// ---- The estate ------------------------------------------------------------------------------

struct Estate {
  houses_sentence_buy* agent = nullptr;
  std::array<house_sale*, 3> dealers{};
  std::array<Object*, 3> bought{};
  std::array<Text*, 3> plates{};
};

void build_estate(Scene& s, const Config& c, Object& ui_game) {
  const Marks marks = Marks::read(c);
  Estate e;
  const auto click = synth_clip("click");
  const auto bought_sound = synth_clip("buy");
  const Color marker_color = c.get_color(economy_scene::kFile, "houses.marker_color");
  const float marker_radius = c.get_float(economy_scene::kFile, "houses.marker_radius", {0.1f, 20});
  auto marker_m = make_material("mission_round", marker_color, marker_color.a < 1);
  marker_m->unlit = true;
  auto top_of = [](const Placement& p) {
    const Vec3 v = p.vec3("top", Range3(kUnit));
    return Color{v.x, v.y, v.z, 1};
  };

  const PlaceKinds kinds{
      {"agent",
       [&](Scene& sc, const Placement& p, Object*) -> Object& {
         if (e.agent) Config::fail(p.file(), p.key("kind"), "the city has one estate agent");
         Object& o = sc.create(p.name);
         build_person(sc, c, p, o);
         person_volume(c, o);
         auto& agent = o.add<houses_sentence_buy>();
         const PersonUi ui = person_ui(sc, ui_game, p.name, top_of(p), kConfirm);
         agent.UI_dealer_dialog = ui.dialog;
         agent.text_dialog = ui.text;
         agent.UI_game_buttonBuyHouse = &ui.button->object();
         agent.UI_game_buttonBuyHouse_text = ui.label;
         bind_click(*ui.button, o, std::string(houses_sentence_buy::kTypeName), "ButtonUnderstand");
         e.agent = &agent;
         return o;
       }},
      {"dealer",
       [&](Scene& sc, const Placement& p, Object*) -> Object& {
         if (!e.agent) Config::fail(p.file(), p.key("kind"), "dealers come after the estate agent");
         const int house = p.whole("house", {1, 3});
         auto& slot = e.dealers[static_cast<std::size_t>(house - 1)];
         if (slot) Config::fail(p.file(), p.key("house"), "a second dealer for the same house");
         Object* bought = e.bought[static_cast<std::size_t>(house - 1)];
         if (!bought) Config::fail(p.file(), p.key("house"), "its home is not placed before it");
         Object& o = sc.create(p.name);
         build_person(sc, c, p, o);
         person_volume(c, o);
         add_audio(o, nullptr);
         auto& sale = o.add<house_sale>();
         sale.count_this_house = house;
         const PersonUi ui = person_ui(sc, ui_game, p.name, top_of(p), kBuy);
         sale.UI_dealer_dialog = ui.dialog;
         sale.text_dialog = ui.text;
         sale.UI_game_buttonBuyHouse = &ui.button->object();
         sale.UI_game_buttonBuyHouse_text = ui.label;
         bind_click(*ui.button, o, std::string(house_sale::kTypeName), "ButtonBuyHouse");
         // The round marker on the ground at the dealer, turning slowly; under the dealer, it is
         // hidden with it until the agent has spoken.
         Object& round = sc.create("mission_round", &o);
         round.add<Miss_check_rotate>().spin_speed = 40;
         add_shape(sc, "mission_round_ring", &round, cylinder_mesh(), marker_m, {0, 0.03f, 0},
                   {2 * marker_radius, 0.02f, 2 * marker_radius});
         add_shape(sc, "mission_round_notch", &round, box_mesh(), marker_m,
                   {marker_radius, 0.05f, 0}, {0.5f, 0.03f, 0.25f});
         sale.mission_round = &round;
         sale.click = click;
         sale.buy_house = bought_sound;
         slot = &sale;
         return o;
       }},
  };
  auto home_kind = [&](bool country) {
    return [&, country](Scene& sc, const Placement& p, Object*) -> Object& {
      const int number =
          p.name.size() > 6 && p.name.rfind("house_", 0) == 0 ? p.name.back() - '0' : 0;
      if (number < 1 || number > 3)
        Config::fail(p.file(), p.key("name"), "a home is named \"house_1\" to \"house_3\"");
      if (e.bought[static_cast<std::size_t>(number - 1)])
        Config::fail(p.file(), p.key("name"), "the home is placed twice");
      const Home home =
          country ? build_country_house(sc, c, p, number) : build_lot_home(sc, c, p, number);
      e.bought[static_cast<std::size_t>(number - 1)] = home.bought;
      // The owner plate: a card on the game screen, shown near the door of an owned home.
      Object& card = add_panel(sc, "house_plate_" + std::to_string(number), &ui_game, kPlateAt,
                               kPlateSize, {0.93f, 0.9f, 0.8f, 0.92f});
      Text& plate = add_text(sc, "table_purchased_house_" + std::to_string(number), &card, {0, 0},
                             "", 22, {0.15f, 0.12f, 0.1f, 1}, kPlateSize);
      card.add<ScreenAnchor>().at = {0, 1};
      card.set_active(false);
      e.plates[static_cast<std::size_t>(number - 1)] = &plate;
      Object& at_door = sc.create(p.name + "_plate_point", home.bought);
      at_door.set_position(home.door);
      at_door.add<house_owner_plate>().plate = &card;
      marks.house(sc, p.name + "_map_mark", *home.bought, home.root->position(), marks.owned);
      return *home.root;
    };
  };
  PlaceKinds all = kinds;
  all.emplace("country_house", home_kind(true));
  all.emplace("apartment", home_kind(false));
  all.emplace("dorm", home_kind(false));
  build_placements(s, c, economy_scene::kFile, "places", city::city_space(c), {7, 7}, all);

  for (std::size_t i = 0; i < 3; ++i)
    if (!e.dealers[i] || !e.bought[i])
      Config::fail(economy_scene::kFile, "places",
                   "house " + std::to_string(i + 1) + " needs its home and its dealer");
  // Every dealer and the agent know all three homes once all are built.
  for (house_sale* sale : e.dealers) {
    sale->purchased_house1 = e.bought[0];
    sale->purchased_house2 = e.bought[1];
    sale->purchased_house3 = e.bought[2];
  }
  houses_sentence_buy& agent = *e.agent;
  agent.house_sale_01 = &e.dealers[0]->object();
  agent.house_sale_02 = &e.dealers[1]->object();
  agent.house_sale_03 = &e.dealers[2]->object();
  agent.purchased_house1 = e.bought[0];
  agent.purchased_house2 = e.bought[1];
  agent.purchased_house3 = e.bought[2];
  agent.table_purchased_house_1 = e.plates[0];
  agent.table_purchased_house_2 = e.plates[1];
  agent.table_purchased_house_3 = e.plates[2];
  // The marks go on once the people stand in their places, so they keep north up on the map.
  marks.person(s, "Estate_agent_map_mark", agent.object());
  for (house_sale* sale : e.dealers)
    marks.house(s, sale->object().name() + "_map_mark", sale->object(), sale->object().position(),
                marks.sale);
}

// ---- Coins and drops -------------------------------------------------------------------------

void build_coins_and_drops(Scene& s, const Config& c) {
  Object& effect = build_effect_template(s, c);
  Object& coin = build_coin_template(s, c, effect);
  const PlaceKinds coin_kinds{
      {"coin_point",
       [&](Scene& sc, const Placement& p, Object* parent) -> Object& {
         Object& o = sc.create(p.name, parent);
         o.add<MoneySpawnPoint>().money_pref = &coin;
         return o;
       }},
  };
  build_placements(s, c, economy_scene::kFile, "coins.places", city::city_space(c), {60, 1000},
                   coin_kinds);
  const PlaceKinds drop_kinds{
      {"drop",
       [&](Scene& sc, const Placement& p, Object*) -> Object& {
         return build_drop(sc, c, p, effect);
       }},
  };
  build_placements(s, c, economy_scene::kFile, "drops.places", city::city_space(c), {5, 5},
                   drop_kinds);
}

}  // namespace

void build_city_economy(Scene& s, const Config& c, CityParts& parts) {
  Object* canvas = parts.canvas ? parts.canvas : &add_canvas(s, "UI_economy");
  // The panels and buttons belong to the game screen, so they hide while the garage is open.
  Object* ui_game = canvas->child("ui_game");
  if (!ui_game) ui_game = &s.create("ui_game", canvas);
  build_estate(s, c, *ui_game);
  build_coins_and_drops(s, c);
}

}  // namespace dv
