// The garage's widgets: the wallet and garage button on the game screen, the drop panel, the
// header, the feature bars, the main, upgrade and tuning screens, the shop, the settings and the
// two black covers. Layout pixels, 1280x720 around the screen's centre.
#include <array>
#include <string>

#include "game/garage/garage_controller.h"
#include "game/garage/upgrade_tuning.h"
#include "scenes/build_util.h"
#include "scenes/city/garage_build.h"

namespace dv::garage {

namespace {

constexpr Color kPanel{0.07f, 0.08f, 0.11f, 0.86f};
// Panels with many small texts over the room: opaque enough that nothing of the room shows
// through behind the texts.
constexpr Color kSolidPanel{0.07f, 0.08f, 0.11f, 0.97f};
// The settings' choice buttons: dark, so both greys of their captions read on them.
constexpr Color kChoice{0.11f, 0.12f, 0.16f, 1};
constexpr Color kCard{0.16f, 0.18f, 0.24f, 0.95f};
constexpr Color kBlue = palette::kBlueButton;
constexpr Color kGreen{0.16f, 0.62f, 0.3f, 0.95f};
constexpr Color kGrey{0.26f, 0.28f, 0.33f, 0.95f};
// Buttons in this colour lie over a card's picture, so it must stay nearly transparent.
constexpr Color kOverlay{1, 1, 1, 0.06f};
constexpr Color kWhite = palette::kText;
constexpr Color kGoldText{1, 0.8f, 0.25f, 1};
// Under the shop and the settings: opaque, so nothing of the screens beneath shows through.
constexpr Color kBackdrop{0.03f, 0.035f, 0.05f, 0.96f};
constexpr Color kWindow{0.05f, 0.06f, 0.09f, 0.96f};
constexpr Vec2 kScreen{kUiWidth, kUiHeight};

using G = Garage_controller;
using U = Upgrade_tuning;

// Builds widgets under a parent and binds buttons to the garage object's behaviours.
struct Ui {
  // Every button built through this struct calls a method on `garage`, which therefore has to
  // carry both behaviours.
  Scene& s;
  Object& garage;

  // With the default size and colour this is an invisible node that only groups its children and
  // gives them a common origin.
  Object& panel(Object& parent, const std::string& name, Vec2 pos, Vec2 size = {},
                Color color = {0, 0, 0, 0}) {
    return add_panel(s, name, &parent, pos, size, color);
  }
  Text& text(Object& parent, const std::string& name, Vec2 pos, Vec2 size, float font,
             std::string value = "", TextAlign align = TextAlign::center, Color color = kWhite) {
    // Most captions are made empty here and stored in the behaviours' fields, to be written
    // through those.
    Text& t = add_text(s, name, &parent, pos, std::move(value), font, color, size);
    t.align = align;
    return t;
  }
  Image& image(Object& parent, const std::string& name, Vec2 pos, Vec2 size,
               std::shared_ptr<const Picture> pic, Color color = kWhite) {
    return add_image(s, name, &parent, pos, size, color, std::move(pic));
  }
  Button& button(Object& parent, const std::string& name, Vec2 pos, Vec2 size, Color color) {
    // The button's own caption stays empty; icons and texts are added as children of its object,
    // so they move and hide with it.
    return add_button(s, name, &parent, pos, size, "", color);
  }
  // A button named after the method it calls.
  Button& garage_button(Object& parent, const std::string& method, Vec2 pos, Vec2 size, Color color,
                        Arg arg = {}, const std::string& name = "") {
    // A separate name is needed where the method's name would not tell the buttons apart, as with
    // the two quality buttons that share `button_quality`.
    Button& b = button(parent, name.empty() ? method : name, pos, size, color);
    // The method is found by its name as text, which the compiler does not check: a method renamed
    // in the behaviour must be renamed in the strings here too.
    bind_click(b, garage, std::string(G::kTypeName), method, arg);
    return b;
  }
  void bind_tuning(Button& b, const std::string& method, Arg arg = {}) {
    // Only the behaviour differs from garage_button(): the call goes to the tuning. The button
    // itself is built beforehand, with a name of its own.
    bind_click(b, garage, std::string(U::kTypeName), method, arg);
  }
  // An icon and a number side by side (a price, a wallet).
  Text& amount(Object& parent, const std::string& name, Vec2 pos, Pic icon, float font,
               std::string value = "") {
    // The icon is named after the text with "_icon" added; build_header() looks it up by that
    // name. Its side is the font size plus 4, so it grows with the number.
    image(parent, name + "_icon", {pos.x - 34, pos.y}, {font + 4, font + 4}, picture(icon));
    // The box is 100 wide and centred 30 to the right, so left-aligned text starts at pos.x - 20.
    // With font 26 the icon is 30 wide and ends at pos.x - 19, right beside it.
    return text(parent, name, {pos.x + 30, pos.y}, {100, font + 8}, font, std::move(value),
                TextAlign::left);
  }
};

// ---- Game screen, drop panel ----------------------------------------------------------------

void build_game_screen(Ui& ui, Object& ui_game, G& g) {
  Object& wallet = ui.panel(ui_game, "wallet_ingame", {300, 322}, {300, 50}, kPanel);
  g.text_money_ingame = ui.amount(wallet, "text_money_ingame", {-90, 0}, Pic::money, 26, "0");
  g.text_gold_parts_ingame =
      ui.amount(wallet, "text_gold_parts_ingame", {60, 0}, Pic::gold_part, 26, "0");
  Button& enter = ui.garage_button(ui_game, "button_garage_enter", {560, 310}, {110, 80},
                                   {0.92f, 0.5f, 0.12f, 0.95f});
  ui.image(enter.object(), "button_garage_enter_icon", {0, 0}, {56, 56},
           picture(Pic::maingarage_icon));
  // Both keep to the top right corner when the screen's shape differs from the 1280x720 layout.
  // The icon and numbers are children and follow.
  anchor(wallet, {1, 1});
  anchor(enter.object(), {1, 1});
}

void build_drop_panel(Ui& ui, Object& ui_game, G& g) {
  Object& p = ui.panel(ui_game, "ui_panel_find_drop", {0, 170}, {380, 200}, kPanel);
  g.ui_panel_find_drop = &p;
  // Wheel 3 is only the starting picture; the widget is kept in a field so that it can be changed
  // to the one that was found.
  g.image_drop_panel = ui.image(p, "image_drop_panel", {0, 20}, {120, 120}, wheel_picture(3));
  g.text_drop_unlock = ui.text(p, "text_drop_unlock", {0, -72}, {360, 40}, 30, "unlocked !",
                               TextAlign::center, kGoldText);
  // The finds start at wheel set 3 and spoiler 2, the same numbers from which build_tuning_panel()
  // adds lock marks. Keep the two in step.
  g.wheel03sprite = wheel_picture(3);
  g.wheel04sprite = wheel_picture(4);
  g.wheel05sprite = wheel_picture(5);
  g.spoiler02sprite = spoiler_picture(2);
  g.spoiler03sprite = spoiler_picture(3);
  // Hidden until there is a find to show.
  p.set_active(false);
}

Object& cover(Ui& ui, Object& parent, const std::string& name) {
  // Opaque black, and hidden from the start, since an active cover would hide the whole screen.
  Object& c = ui.panel(parent, name, {0, 0}, kScreen, {0, 0, 0, 1});
  anchor(c, {0, 0}, true, true);  // the whole screen, whatever its shape
  c.set_active(false);
  return c;
}

// ---- Header and feature bars ----------------------------------------------------------------

void build_header(Ui& ui, Object& ui_garage, G& g) {
  // 76 high around y = 322, so it runs from 360, the top of the layout, down to 284, where the
  // shop and settings backdrops begin.
  Object& h = ui.panel(ui_garage, "garage_header", {0, 322}, {1280, 76}, kPanel);

  // The garage, shop and setting avatars stand at the same spot, and so do the three titles below.
  // Nothing is hidden here: each pair goes into `g.headers` under its own index so that one can be
  // shown at a time.
  Object& mine = ui.panel(h, "my_garage_avatar", {-590, 0});
  g.headers[G::kGarageHeader].avatar = &mine;
  g.avatar_image = ui.image(mine, "avatar_image", {0, 0}, {60, 60}, picture(Pic::avatar_man));
  g.text_player_name =
      ui.text(mine, "text_player_name", {118, 0}, {170, 36}, 24, "", TextAlign::left);
  // Both pictures are handed over besides the image, so the avatar can be changed without building
  // anything.
  g.avatar_man = picture(Pic::avatar_man);
  g.avatar_woman = picture(Pic::avatar_woman);
  Object& shop = ui.panel(h, "shop_avatar", {-590, 0});
  ui.image(shop, "shop_avatar_picture", {0, 0}, {56, 56}, picture(Pic::shop_picture));
  g.headers[G::kShopHeader].avatar = &shop;
  Object& setting = ui.panel(h, "setting_avatar", {-590, 0});
  ui.image(setting, "setting_avatar_picture", {0, 0}, {56, 56}, picture(Pic::settings_picture));
  g.headers[G::kSettingHeader].avatar = &setting;

  Object& title = ui.panel(h, "my_garage_text", {-240, 0});
  g.headers[G::kGarageHeader].title = &title;
  g.maingarage_image =
      ui.image(title, "maingarage_image", {-100, 0}, {46, 46}, picture(Pic::maingarage_icon));
  g.text_menugarage_name =
      ui.text(title, "text_menugarage_name", {40, 0}, {230, 44}, 32, "", TextAlign::left);
  // The icons of the three screens that share this title; `maingarage_image` starts with the first
  // of them.
  g.maingarage_icon = picture(Pic::maingarage_icon);
  g.upgrademenu_icon = picture(Pic::upgrademenu_icon);
  g.tuningmenu_icon = picture(Pic::tuningmenu_icon);
  Object& shop_title = ui.panel(h, "shop_text", {-240, 0});
  g.headers[G::kShopHeader].title = &shop_title;
  g.text_menugarage_name_shop =
      ui.text(shop_title, "text_menugarage_name_shop", {0, 0}, {300, 44}, 32);
  Object& setting_title = ui.panel(h, "setting_text", {-240, 0});
  g.headers[G::kSettingHeader].title = &setting_title;
  g.text_menugarage_name_setting =
      ui.text(setting_title, "text_menugarage_name_setting", {0, 0}, {300, 44}, 32);

  // Placed directly on the bar, not in a group, so the text and its icon each need an anchor
  // further down.
  g.text_money = ui.amount(h, "text_money", {180, 0}, Pic::money, 26, "0");
  g.text_gold_parts = ui.amount(h, "text_gold_parts", {345, 0}, Pic::gold_part, 26, "0");
  Button& settings = ui.garage_button(h, "button_setting_enter", {480, 0}, {58, 58}, kGrey);
  ui.image(settings.object(), "button_setting_enter_icon", {0, 0}, {44, 44},
           picture(Pic::settings_picture));
  Button& exit = ui.garage_button(h, "button_garage_exit", {577, 0}, {120, 56}, kBlue);
  g.text_button_back_to_game =
      ui.text(exit.object(), "text_button_back_to_game", {0, 0}, {116, 40}, 22);

  // The bar spans the top edge; the player and the screen's title keep to its left end, the
  // wallet, settings and "to game" to its right.
  anchor(h, {0, 1}, true);
  // The bar stretches with the screen, so its children need corners of their own. Anchoring a
  // group is enough for all that is inside it.
  for (Object* o : {&mine, &shop, &setting, &title, &shop_title, &setting_title})
    anchor(*o, {-1, 1});
  // amount() returns only the text, so the icons are reached by name. The result of child() is
  // used at once, so these names must match those given above.
  for (const char* name :
       {"text_money", "text_money_icon", "text_gold_parts", "text_gold_parts_icon"})
    anchor(*h.child(name), {1, 1});
  anchor(settings.object(), {1, 1});
  anchor(exit.object(), {1, 1});
}

void build_feature_panel(Ui& ui, Object& ui_garage, G& g) {
  Object& p = ui.panel(ui_garage, "ui_leftfeaturepanel", {-455, 70}, {320, 260}, kPanel);
  anchor(p, {-1, 0});
  g.ui_leftfeaturepanel = &p;
  struct Row {
    const char* name;
    const char* value;
    const char* line;
    Color color;
  };
  // The order is that of `g.features`: power, speed, control. Rows are matched to fields by index
  // alone.
  const std::array<Row, 3> rows{{
      {"text_feature_power",
       "text_feature_power_float",
       "feature_power_line",
       {0.95f, 0.45f, 0.2f, 1}},
      {"text_feature_speed",
       "text_feature_speed_float",
       "feature_speed_line",
       {0.25f, 0.7f, 0.95f, 1}},
      {"text_feature_control",
       "text_feature_control_float",
       "feature_control_line",
       {0.4f, 0.85f, 0.35f, 1}},
  }};
  constexpr float kBar = 270;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows stand at 80, 0 and -80; the name and value sit above each row's centre and the bar
    // below it.
    float y = 80 - 80 * static_cast<float>(i);
    const Row& r = rows[i];
    G::Feature& f = g.features[i];
    f.name = ui.text(p, r.name, {-45, y + 18}, {200, 32}, 22, "", TextAlign::left);
    f.value_text = ui.text(p, r.value, {105, y + 18}, {80, 32}, 22, "", TextAlign::right);
    // The dark track has the full length of a bar, so the unfilled part stays visible.
    ui.image(p, std::string(r.line) + "_back", {0, y - 14}, {kBar, 14}, nullptr,
             {0.25f, 0.27f, 0.3f, 1});
    // Scaled from its left end, so the bar grows to the right.
    Object& line = ui.panel(p, r.line, {-kBar / 2, y - 14});
    // Shifted right by half its length, which puts the fill's left end on the parent's origin. At
    // a scale of 1 it covers the track from -135 to 135; at 0.5 it ends at 0.
    ui.image(line, std::string(r.line) + "_fill", {kBar / 2, 0}, {kBar, 14}, nullptr, r.color);
    f.line = &line;
  }
}

// ---- Main and upgrade screens ---------------------------------------------------------------

void build_main_panel(Ui& ui, Object& ui_garage, G& g) {
  // Only a group, without size or colour of its own; the buttons are placed relative to it and
  // follow its anchor to the right edge.
  Object& p = ui.panel(ui_garage, "ui_mainpanel", {440, -20});
  anchor(p, {1, 0});
  g.ui_mainpanel = &p;
  Button& up = ui.garage_button(p, "button_upgrade_enter", {0, 80}, {320, 86}, kBlue);
  ui.image(up.object(), "button_upgrade_enter_icon", {-115, 0}, {52, 52},
           picture(Pic::upgrademenu_icon));
  g.text_button_menuupgrades =
      ui.text(up.object(), "text_button_menuupgrades", {30, 0}, {220, 44}, 30);
  Button& shop = ui.garage_button(p, "button_shop_enter", {0, -25}, {320, 86}, kGreen);
  ui.image(shop.object(), "button_shop_enter_icon", {-115, 0}, {52, 52},
           picture(Pic::shop_picture));
  g.text_button_menushop = ui.text(shop.object(), "text_button_menushop", {30, 0}, {220, 44}, 30);
}

void build_upgrade_panel(Ui& ui, Object& ui_garage, G& g) {
  Object& p = ui.panel(ui_garage, "ui_upgradepanel", {390, -10}, {470, 450}, kSolidPanel);
  anchor(p, {1, 0});
  g.ui_upgradepanel = &p;
  struct Line {
    const char* buy_method;
    float y;
    const char* lamp_name;
    const char* cost_panel_name;
    const char* money_name;
    const char* gold_name;
    const char* maxlvl_object_name;
    const char* maxlvl_text_name;
    const char* name_name;
  };
  // The order is that of `g.upgrade_lines`: engine power first, then top speed. `buy_method` is
  // both the button's name and the method it calls, so it cannot be changed just for looks.
  const std::array<Line, 2> lines{{
      {"button_upgrade_powerengine", 140, "green_powerengine_lvl_", "buttonpanel_cost_powerupgrade",
       "text_button_upgrade_power_money_cost", "text_button_upgrade_power_goldpart_cost",
       "textobj_button_upgrade_power_maxlvl", "text_button_upgrade_power_maxlvl",
       "text_upgrade_powerengine_name"},
      {"button_upgrade_maxspeed", 20, "green_maxspeed_lvl_", "buttonpanel_cost_speedupgrade",
       "text_button_upgrade_speed_money_cost", "text_button_upgrade_speed_goldpart_cost",
       "textobj_button_upgrade_speed_maxlvl", "text_button_upgrade_speed_maxlvl",
       "text_upgrade_maxspeed_name"},
  }};
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const Line& l = lines[k];
    G::UpgradeLine& f = g.upgrade_lines[k];
    f.name = ui.text(p, l.name_name, {-95, l.y + 30}, {240, 36}, 26, "", TextAlign::left);
    // Levels count from 1 and the lamps from 0. Both this loop and the lamp array rely on
    // kMaxLevel.
    for (int i = 1; i <= G::kMaxLevel; ++i) {
      // Lamps are 34 apart and 28 wide, which leaves gaps of 6: level 1 at -190, level 2 at -156,
      // and so on to the right.
      Vec2 at{-190 + 34 * static_cast<float>(i - 1), l.y - 14};
      std::string n = l.lamp_name + std::to_string(i);
      // The grey lamp stays in place under the green one, so hiding the green one is enough to
      // show a level not yet reached.
      ui.image(p, n + "_off", at, {28, 16}, nullptr, {0.25f, 0.27f, 0.3f, 1});
      Object& lamp = ui.image(p, n, at, {28, 16}, nullptr, {0.3f, 0.9f, 0.35f, 1}).object();
      f.lamps[static_cast<std::size_t>(i - 1)] = &lamp;
    }
    // The buy button lives in the price panel, so it goes with the price at the top level.
    Object& cost = ui.panel(p, l.cost_panel_name, {130, l.y});
    f.cost_panel = &cost;
    Button& buy = ui.garage_button(cost, l.buy_method, {0, 0}, {180, 84}, kGreen);
    f.money_cost = ui.amount(buy.object(), l.money_name, {-20, 18}, Pic::money, 22);
    f.gold_cost = ui.amount(buy.object(), l.gold_name, {-20, -18}, Pic::gold_part, 22);
    // At the same spot as the price panel, so only one of the two should be active at a time. Both
    // are kept in fields for that.
    Object& maxlvl = ui.panel(p, l.maxlvl_object_name, {130, l.y});
    f.maxlvl_label = &maxlvl;
    f.maxlvl_text = ui.text(maxlvl, l.maxlvl_text_name, {0, 0}, {210, 40}, 24, "",
                            TextAlign::center, kGoldText);
  }
  g.text_upgrade_tuning_name =
      ui.text(p, "text_upgrade_tuning_name", {-95, -110}, {240, 36}, 26, "", TextAlign::left);
  Button& tuning = ui.garage_button(p, "button_tuning_enter", {130, -110}, {180, 64}, kBlue);
  ui.image(tuning.object(), "button_tuning_enter_icon", {-60, 0}, {40, 40},
           picture(Pic::tuningmenu_icon));
  g.text_button_menutuning =
      ui.text(tuning.object(), "text_button_menutuning", {20, 0}, {120, 40}, 24);
  Button& back =
      ui.garage_button(p, "button_upgrade_exit_to_maingarage", {0, -190}, {210, 52}, kGrey);
  g.text_button_back_to_maingarage =
      ui.text(back.object(), "text_button_back_to_maingarage", {0, 0}, {200, 40}, 24);
}

// ---- Tuning screen ----------------------------------------------------------------------------

// One option of a tuning page: a card with its picture, the button over it, and its marks.
struct Slot {
  // Both point at objects in the scene, so a Slot may be dropped once its pointers have been
  // copied to the behaviours' fields.
  Object* card = nullptr;
  Button* button = nullptr;
};

// Later widgets lie over earlier ones, so the order is backing, picture, then the button over the
// whole card. Marks that callers add to the card afterwards come out on top of the button.
Slot slot(Ui& ui, Object& page, const std::string& key, float x, std::shared_ptr<const Picture> pic,
          Color swatch, const std::string& button_name, Color backing = {0, 0, 0, 0}) {
  Slot out;
  Object& card = ui.panel(page, "slot_" + key, {x, 0}, {150, 170}, kCard);
  // Wanted only behind a see-through swatch; the default alpha of 0 leaves it out.
  if (backing.a > 0)
    ui.image(card, "slot_" + key + "_backing", {0, 14}, {100, 100}, nullptr, backing);
  // Without a picture this is a plain square in the swatch's colour, which is how the paints and
  // tints are shown. With a picture the callers pass white.
  ui.image(card, "slot_" + key + "_picture", {0, 14}, {100, 100}, std::move(pic), swatch);
  out.card = &card;
  out.button = &ui.button(card, button_name, {0, 0}, {150, 170}, kOverlay);
  return out;
}

// Built hidden: the tuning shows the mark of the option in force, and none for a value out of
// range.
Object& ok_mark(Ui& ui, Object& card, const std::string& name) {
  // The card is 150 by 170, so this spot lies in its top right corner, 5 pixels in from both
  // edges.
  Object& m = ui.image(card, name, {52, 62}, {36, 36}, picture(Pic::ok_mark)).object();
  m.set_active(false);
  return m;
}

Object& lock_mark(Ui& ui, Object& card, const std::string& name) {
  // As large as the card and mostly opaque black, so the option beneath looks dimmed. Unlike the
  // ok mark it is left active, so an option reads as locked until its mark is hidden.
  Object& m = ui.panel(card, name, {0, 0}, {150, 170}, {0, 0, 0, 0.6f});
  ui.image(m, name + "_picture", {0, 10}, {64, 64}, picture(Pic::lock_mark));
  return m;
}

Text& caption(Ui& ui, Button& b, const std::string& name) {
  // The caption and the price panel of a slot share this place at the card's foot, so an option
  // that has both should show one of them at a time.
  return ui.text(b.object(), name, {0, -64}, {140, 28}, 20);
}

// Hands back two things: the panel as the result, and the number's text through `text_field`.
// Callers whose price is never hidden on its own ignore the result.
Object& price_panel(Ui& ui, Button& b, const std::string& name, const std::string& text_name,
                    dv::Ref<Text>& text_field) {
  Object& p = ui.panel(b.object(), name, {0, -64}, {140, 30}, {0, 0, 0, 0.45f});
  text_field = ui.amount(p, text_name, {-4, 0}, Pic::money, 20);
  return p;
}

// Centres a row of `count` slots on the page, 175 apart. Five slots run from -350 to 350; with
// four the first is at -262.5.
float slot_x(int i, int count) { return (static_cast<float>(i) - (count - 1) / 2.0f) * 175; }

void build_tuning_panel(Ui& ui, Object& ui_garage, const Config& c, G& g, U& t) {
  Object& p = ui.panel(ui_garage, "ui_tuningpanel", {0, 0});
  g.ui_tuningpanel = &p;
  Button& back =
      ui.garage_button(p, "button_tuning_exit_to_upgrademenu", {545, 240}, {180, 52}, kGrey);
  g.text_button_back_to_menuupgrades =
      ui.text(back.object(), "text_button_back_to_menuupgrades", {0, 0}, {170, 40}, 24);

  // Tabs. The caption is written by the garage's texts and coloured by the tuning's tabs.
  struct TabDef {
    const char* method;
    Pic icon;
    const char* icon_name;
    const char* caption_name;
    // Says which of the garage's fields takes the caption, so that one loop can fill five
    // differently named fields.
    dv::Ref<Text> G::*garage_caption;
  };
  // The index ties together this table, `page_names`, `t.tabs` and the numbers passed to page(). A
  // new or moved tab has to change in all of them.
  const std::array<TabDef, 5> tabs{{
      {"button_select_menu_changewheels", Pic::tab_wheel, "icon_wheel_select", "text_changewheels",
       &G::text_changewheels},
      {"button_select_menu_changecolors", Pic::tab_color, "icon_color_select", "text_changecolors",
       &G::text_changecolors},
      {"button_select_menu_changetinted", Pic::tab_tint, "icon_tinted_select", "text_changetinted",
       &G::text_changetinted},
      {"button_select_menu_changesuspens", Pic::tab_suspension, "icon_suspens_select",
       "text_changesuspension", &G::text_changesuspension},
      {"button_select_menu_changespoiler", Pic::tab_spoiler, "icon_spoiler_select",
       "text_changespoiler", &G::text_changespoiler},
  }};
  Object& bar = ui.panel(p, "tuning_tabs", {0, -95}, {1250, 66}, kPanel);
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const TabDef& d = tabs[i];
    // The 2 is the index of the middle one of five tabs, giving centres from -492 to 492. With
    // widths of 236 the gaps are 10, and the row fits the bar of 1250.
    Button& b = ui.button(bar, d.method, {(static_cast<float>(i) - 2) * 246, 0}, {236, 56}, kGrey);
    ui.bind_tuning(b, d.method);
    t.tabs[i].icon = ui.image(b.object(), d.icon_name, {-90, 0}, {40, 40}, picture(d.icon));
    Text& cap = ui.text(b.object(), d.caption_name, {26, 0}, {180, 40}, 20);
    // The same text is stored in both behaviours, one for its wording and one for its colour, so
    // neither may replace the widget on its own.
    t.tabs[i].caption = cap;
    g.*d.garage_caption = cap;
  }

  Object& pages = ui.panel(p, "tuning_pages", {0, -240}, {1250, 220}, kPanel);
  const char* page_names[] = {"Panel_wheelpanels", "Panel_colorpanels", "Panel_tintedpanels",
                              "Panel_suspenspanels", "Panel_spoilerpanels"};
  // Makes the page for a tab and records it with that tab. All pages lie on the same spot and none
  // is hidden here; showing just one is done through `t.tabs`.
  auto page = [&](std::size_t tab) -> Object& {
    Object& o = ui.panel(pages, page_names[tab], {0, 0});
    t.tabs[tab].page = &o;
    return o;
  };

  // Wheels. Sets from 2 are sold, sets from 3 locked until their drop is found.
  Object& wheels = page(0);
  // Taken from the tuning's own array, so the slots always match its fields. There are five looks,
  // though, and wheel_picture() would repeat the last one for further sets.
  const int wheel_count = static_cast<int>(t.wheel_sets.size());
  for (int k = 1; k <= wheel_count; ++k) {
    U::WheelSet& set = t.wheel_sets[static_cast<std::size_t>(k - 1)];
    std::string n = std::to_string(k);
    Slot sl = slot(ui, wheels, "wheel" + n, slot_x(k - 1, wheel_count), wheel_picture(k), kWhite,
                   "Button_select_wheel" + n);
    // Each set has a method of its own, with a number of two digits: set 3 calls
    // `button_select_wheel_03`. The zero is fixed text, so this form holds only up to 9.
    ui.bind_tuning(*sl.button, "button_select_wheel_0" + n);
    set.button = &sl.button->object();
    set.caption = caption(ui, *sl.button, "text_wheel" + n + "_select");
    // The first set is not sold, so its price fields stay unset, and code going over all sets has
    // to allow for that.
    if (k >= 2)
      set.sale.price_panel = &price_panel(ui, *sl.button, "panel_cost_in_wheel" + n,
                                          "text_cost_moneys_wheel" + n, set.sale.price_text);
    set.fitted_mark = &ok_mark(ui, *sl.card, "Image_ok_corner_wheel" + n);
    if (k >= 3) set.lock.lock_mark = &lock_mark(ui, *sl.card, "Image_block_corner_wheel" + n);
  }

  // Colours: four presets and the random colour.
  Object& colors = page(1);
  for (int k = 1; k <= 4; ++k) {
    auto i = static_cast<std::size_t>(k - 1);
    U::Option& o = t.color_presets[i];
    std::string n = std::to_string(k);
    // Read from the settings once and stored in the tuning, and the card's swatch is painted from
    // the same value, so the two cannot differ.
    t.car_colors[i] = c.get_color("garage", "tuning.car_color_" + n);
    Slot sl = slot(ui, colors, "color" + n, slot_x(k - 1, 5), nullptr, t.car_colors[i],
                   "Button_select_color" + n);
    // The presets share one method and pass their number, counted from 1. The random colour passes
    // 5, the next number after the four presets.
    ui.bind_tuning(*sl.button, "button_select_color", Arg{k});
    o.button = &sl.button->object();
    price_panel(ui, *sl.button, "price_color" + n, "text_cost_moneys_color" + n, o.price_text);
    o.fitted_mark = &ok_mark(ui, *sl.card, "Image_ok_corner_color" + n);
  }
  {
    // The fifth slot of the row. It gets a price but no ok mark, and its widgets go into single
    // fields instead of an option in the array.
    Slot sl = slot(ui, colors, "colorrandom", slot_x(4, 5), picture(Pic::random_color), kWhite,
                   "Button_select_colorrandom");
    ui.bind_tuning(*sl.button, "button_select_color", Arg{5});
    t.Button_select_colorrandom = &sl.button->object();
    price_panel(ui, *sl.button, "price_colorrandom", "text_cost_moneys_colorrandom",
                t.text_cost_moneys_colorrandom);
  }

  // Three options with a button, a mark and a price each (tints, suspensions).
  struct Simple {
    std::string key;
    std::shared_ptr<const Picture> pic;
    Color swatch;
    std::string label;
  };
  // `opts` and `fields` are paired by index, so the order in which the options are listed decides
  // which field and which number each one gets.
  auto simple_page = [&](Object& pg, const std::string& method, const std::array<Simple, 3>& opts,
                         std::array<U::Option, 3>& fields) {
    for (int k = 0; k < 3; ++k) {
      const Simple& o = opts[static_cast<std::size_t>(k)];
      U::Option& f = fields[static_cast<std::size_t>(k)];
      // A tint is seen against the sky.
      Color backing = o.pic ? Color{0, 0, 0, 0} : Color{0.72f, 0.86f, 0.97f, 1};
      Slot sl =
          slot(ui, pg, o.key, slot_x(k, 3), o.pic, o.swatch, "Button_select_" + o.key, backing);
      // Numbered from 1, as the colours are: for the suspensions neutral passes 1, down 2 and up
      // 3.
      ui.bind_tuning(*sl.button, method, Arg{k + 1});
      f.button = &sl.button->object();
      // Added to the card after the button, so it lies over both the swatch and the button's
      // overlay.
      if (!o.label.empty())
        ui.text(*sl.card, "slot_" + o.key + "_label", {0, 14}, {100, 40}, 28, o.label);
      price_panel(ui, *sl.button, "price_" + o.key, "text_cost_moneys_" + o.key, f.price_text);
      f.fitted_mark = &ok_mark(ui, *sl.card, "Image_ok_corner_" + o.key);
    }
  };
  Object& tints = page(2);
  // The label and the swatch's alpha are separate values: the card marked "50 %" is drawn with
  // alpha 0.74. A change to one does not carry over to the other.
  simple_page(tints, "button_select_tinted",
              {{{"tinted0", nullptr, {0, 0, 0, 0.55f}, "0 %"},
                {"tinted50", nullptr, {0, 0, 0, 0.74f}, "50 %"},
                {"tinted90", nullptr, {0, 0, 0, 0.92f}, "90 %"}}},
              t.tints);
  Object& susp = page(3);
  simple_page(susp, "button_select_suspension",
              {{{"suspens_neutral", picture(Pic::suspension_neutral), kWhite, ""},
                {"suspens_down", picture(Pic::suspension_down), kWhite, ""},
                {"suspens_up", picture(Pic::suspension_up), kWhite, ""}}},
              t.suspensions);

  // Spoilers: none, then spoilers 1 to 3; spoilers from 2 are locked until their drop is found.
  Object& spoilers = page(4);
  const int spoiler_count = static_cast<int>(t.spoilers.size());
  {
    // The slot without a spoiler takes place 0, hence the count plus one here and below: with
    // three spoilers the four slots stand at -262.5, -87.5, 87.5 and 262.5.
    Slot sl = slot(ui, spoilers, "nospoiler", slot_x(0, spoiler_count + 1),
                   picture(Pic::no_spoiler), kWhite, "Button_select_nospoiler");
    ui.bind_tuning(*sl.button, "button_select_no_spoiler");
    t.Button_select_nospoiler = &sl.button->object();
    t.text_nospoiler_select = caption(ui, *sl.button, "text_nospoiler_select");
    t.Image_ok_corner_nospoiler = &ok_mark(ui, *sl.card, "Image_ok_corner_nospoiler");
  }
  for (int k = 1; k <= spoiler_count; ++k) {
    U::Spoiler& sp = t.spoilers[static_cast<std::size_t>(k - 1)];
    std::string n = std::to_string(k);
    Slot sl = slot(ui, spoilers, "spoiler" + n, slot_x(k, spoiler_count + 1), spoiler_picture(k),
                   kWhite, "Button_select_spoiler" + n);
    // As with the wheels there is one method per spoiler, but here the number has no leading zero.
    ui.bind_tuning(*sl.button, "button_select_spoiler_" + n);
    sp.button = &sl.button->object();
    sp.caption = caption(ui, *sl.button, "text_spoiler" + n + "_select");
    // Every spoiler gets a price panel, the first included, unlike the wheel sets.
    sp.sale.price_panel = &price_panel(ui, *sl.button, "panel_cost_in_spoiler" + n,
                                       "text_cost_moneys_spoiler" + n, sp.sale.price_text);
    sp.fitted_mark = &ok_mark(ui, *sl.card, "Image_ok_corner_spoiler" + n);
  }
  for (int k = 2; k <= spoiler_count; ++k) {
    U::Spoiler& sp = t.spoilers[static_cast<std::size_t>(k - 1)];
    // The field holds the button's object, and slot() made that a child of the card, so its parent
    // is the card the mark has to cover.
    sp.lock.lock_mark =
        &lock_mark(ui, *sp.button->parent(), "Image_block_corner_spoiler" + std::to_string(k));
  }
}

// ---- Shop and settings ------------------------------------------------------------------------

void build_shop(Ui& ui, Object& ui_garage, G& g) {
  // 644 high around y = -38, so it runs from 284, the header's lower edge, to -360, the bottom of
  // the layout. The header stays visible above it.
  Object& backdrop = ui.panel(ui_garage, "ui_shoppanel", {0, -38}, {1280, 644}, kBackdrop);
  anchor(backdrop, {0, 0}, true, true);  // from under the header to the bottom edge
  g.ui_shoppanel = &backdrop;
  Object& p = ui.panel(backdrop, "shop_window", {0, 18}, {1000, 540}, kWindow);
  struct Card {
    const char* key;
    Pic big;
    Pic prize_icon;
    const char* prize_name;
    std::int32_t gives;  // what the slot gives, as the exchange pays it
  };
  // The amounts come from the controller's own constants, so the number on a card changes along
  // with them. The order is that of `g.shop_slots` and of the switch below.
  const std::array<Card, 3> cards{{
      {"slot1", Pic::video, Pic::money, "text_shop_slot1_prize_money_count",
       G::kRewardedVideoMoney},
      {"slot2", Pic::money, Pic::money, "text_shop_slot2_prize_money_count", G::kPartSaleMoney},
      {"slot3", Pic::gold_part, Pic::gold_part, "text_shop_slot3_prize_part_count",
       G::kPartsPerPurchase},
  }};
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const Card& d = cards[i];
    G::ShopSlot& f = g.shop_slots[i];
    std::string key = d.key;
    // Cards are 290 wide and 320 apart, at -320, 0 and 320, which leaves gaps of 30.
    Object& card =
        ui.panel(p, "shop_" + key, {(static_cast<float>(i) - 1) * 320, 30}, {290, 400}, kCard);
    f.name = ui.text(card, "text_shop_" + key + "_name", {0, 165}, {270, 40}, 26);
    ui.image(card, "shop_" + key + "_picture", {0, 75}, {110, 110}, picture(d.big));
    f.prize = ui.amount(card, d.prize_name, {-10, -35}, d.prize_icon, 30, std::to_string(d.gives));
    // Set by every branch of the switch, whose default takes the third card, so it is not null
    // when the caption is added.
    Button* b = nullptr;
    Pic pay_icon = Pic::video;
    switch (i) {
      case 0:
        // The rewarded video goes on this button: reclam_controller's ShowRewardedAD, bound
        // once the ads object exists. Until then it only clicks.
        b = &ui.garage_button(card, "button_shop_clicksound", {0, -140}, {230, 66}, kGreen, {},
                              "button_shop_slot1");
        break;
      case 1:
        // This slot takes gold parts and gives money, the next one the reverse, so the icon on the
        // button shows what is paid and the one on the card what is received.
        b = &ui.garage_button(card, "button_shop_change_parts_to_money", {0, -140}, {230, 66},
                              kGreen);
        pay_icon = Pic::gold_part;
        break;
      default:
        b = &ui.garage_button(card, "button_shop_change_money_to_parts", {0, -140}, {230, 66},
                              kGreen);
        pay_icon = Pic::money;
        break;
    }
    // The first slot's button carries words, so it gets a plain centred text; the other two show a
    // price with its icon. Either way the text ends up in `f.button`.
    if (i == 0)
      f.button = ui.text(b->object(), "text_shop_slot1_button", {0, 0}, {220, 44}, 26);
    else
      f.button = ui.amount(b->object(), "text_shop_" + key + "_button", {-10, 0}, pay_icon, 26);
  }
  Button& back = ui.garage_button(p, "button_shop_exit", {0, -220}, {210, 52}, kGrey);
  g.text_shop_button_back = ui.text(back.object(), "text_shop_button_back", {0, 0}, {200, 40}, 24);
}

void build_settings(Ui& ui, Object& ui_garage, G& g) {
  Object& backdrop = ui.panel(ui_garage, "ui_settingpanel", {0, -38}, {1280, 644}, kBackdrop);
  anchor(backdrop, {0, 0}, true, true);  // from under the header to the bottom edge
  g.ui_settingpanel = &backdrop;
  Object& p = ui.panel(backdrop, "setting_window", {0, 18}, {860, 540}, kWindow);
  struct Choice {
    const char* button;
    const char* method;
    int arg;
    const char* caption;
    dv::Ref<Text> G::*field;
    Vec2 pos;
  };
  // The arguments are the controller's own codes and do not follow the layout: low quality passes
  // 2 and high 1, while the languages pass 0 for English and 1 for Russian.
  const std::array<Choice, 4> choices{{
      {"button_quality_low",
       "button_quality",
       2,
       "text_button_quality_low",
       &G::text_button_quality_low,
       {-140, 135}},
      {"button_quality_high",
       "button_quality",
       1,
       "text_button_quality_high",
       &G::text_button_quality_high,
       {140, 135}},
      {"button_language_en",
       "button_language",
       0,
       "text_button_language_en",
       &G::text_button_language_en,
       {-140, 20}},
      {"button_language_ru",
       "button_language",
       1,
       "text_button_language_ru",
       &G::text_button_language_ru,
       {140, 20}},
  }};
  g.text_quality_graphic = ui.text(p, "text_quality_graphic", {0, 195}, {600, 40}, 28);
  g.text_language_game = ui.text(p, "text_language_game", {0, 80}, {600, 40}, 28);
  for (const Choice& ch : choices) {
    // Named after `ch.button`, because two buttons call the same method and would otherwise share
    // a name.
    Button& b = ui.garage_button(p, ch.method, ch.pos, {240, 58}, kChoice, Arg{ch.arg}, ch.button);
    // `ch.field` picks the controller's field that receives this caption, so a new choice needs
    // only a row in the table and a field to point to.
    g.*ch.field = ui.text(b.object(), ch.caption, {0, 0}, {230, 44}, 26, "", TextAlign::center,
                          {0.85f, 0.85f, 0.85f, 1});
  }
  g.text_sound_volume = ui.text(p, "text_sound_volume", {0, -40}, {600, 40}, 28);
  Object& sl = ui.panel(p, "ui_settings_sound_slider", {0, -90});
  auto& slider = sl.add<Slider>();
  // The panel that holds the slider has no size of its own, so the slider's is given here.
  slider.size = {440, 30};
  slider.min_value = 0;
  slider.max_value = 1;
  // Bound by name like the buttons, so `ChangeVol` has to keep its name in the controller. No
  // starting value is set here.
  slider.on_value_changed.push_back(
      checked_call(ui.s.engine(), ui.garage, std::string(G::kTypeName), "ChangeVol"));
  // The field keeps the object, not the Slider on it.
  g.ui_settings_sound_slider = &sl;
  Button& privacy = ui.garage_button(p, "button_privacy_policy", {0, -160}, {480, 52}, kGrey);
  g.text_privacypolicy = ui.text(privacy.object(), "text_privacypolicy", {0, 0}, {470, 40}, 22);
  Button& back = ui.garage_button(p, "button_setting_exit", {0, -222}, {210, 50}, kGrey);
  g.text_button_settings_back =
      ui.text(back.object(), "text_button_settings_back", {0, 0}, {200, 40}, 24);
}

}  // namespace

void build_screens(Scene& s, const Config& c, Object& canvas, Object& ui_game, Object& garage,
                   Garage_controller& g, Upgrade_tuning& t) {
  // Holds only references and is needed just while building; the widgets themselves belong to the
  // scene.
  Ui ui{s, garage};
  g.ui_game = &ui_game;
  build_game_screen(ui, ui_game, g);

  // The root of all garage screens: whatever is built under it shows and hides with this one
  // object.
  Object& ui_garage = ui.panel(canvas, "ui_garage", {0, 0});
  g.ui_garage = &ui_garage;
  // Later pieces lie over earlier ones, so the shop and the settings come after the panels they
  // have to hide.
  build_header(ui, ui_garage, g);
  build_feature_panel(ui, ui_garage, g);
  build_main_panel(ui, ui_garage, g);
  build_upgrade_panel(ui, ui_garage, g);
  build_tuning_panel(ui, ui_garage, c, g, t);
  build_shop(ui, ui_garage, g);
  build_settings(ui, ui_garage, g);
  // The covers go last, over everything of their screen.
  g.blackout_garage = &cover(ui, ui_garage, "blackout_garage");
  // The game starts on the game screen, so the garage is hidden as a whole; its panels keep their
  // own active flags underneath.
  ui_garage.set_active(false);

  // A find's panel belongs to the game screen: it waits out its time hidden in the garage.
  build_drop_panel(ui, ui_game, g);
  // Built after the drop panel so that it covers that too when the game screen goes black.
  g.blackout_game = &cover(ui, ui_game, "blackout_game");
}

}  // namespace dv::garage
