#pragma once
// The car's tuning: five choices (wheels, colour, tint, suspension, spoiler), their locks and
// bought items, applied to the city car and to the garage's display car, and the tuning menu
// kept in step with them. Lives beside Garage_controller on the object "Garage_controller".
// upgrade_tuning.cpp holds the state and how it is applied; upgrade_tuning_menus.cpp the tabs and
// the option buttons.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/play/pref_keys.h"
#include "platform/audio.h"
#include "platform/frame.h"
#include "platform/render.h"
#include "platform/ui.h"

class Garage_controller;

class Upgrade_tuning : public dv::Behaviour {
  DV_COMPONENT(Upgrade_tuning)
 public:
  using ObjectRef = dv::Ref<dv::Object>;
  using TextRef = dv::Ref<dv::Text>;

  ObjectRef main_game_car;
  ObjectRef garage_car;
  // Where the display car stands in the garage room; the scene sets it from the room it builds.
  dv::Vec3 garage_car_position{-6.35f, -1.5f, 0.3f};
  ObjectRef garage_car_body;
  // The city car's physics wheels, in the order the suspension is set: FR, FL, BR, BL.
  std::array<ObjectRef, 4> physics_wheels;
  std::shared_ptr<dv::Material> car_body;
  std::shared_ptr<dv::Material> car_glass;
  std::int32_t my_wheels = 1, my_color = 2, my_suspension = 1, my_tinted = 1, my_spoiler = 1;
  std::string select_text_eng, select_text_rus;
  std::string select_text_multilang;

  // A tab of the tuning panel: wheels, colours, tints, suspensions, spoilers.
  struct Tab {
    ObjectRef page;
    dv::Ref<dv::Image> icon;
    TextRef caption;
  };
  std::array<Tab, 5> tabs;

  // What an item bought once has (wheel sets 2 to 5, spoilers 1 to 3).
  struct Sale {
    ObjectRef price_panel;
    TextRef price_text;
    std::int32_t cost = 0;
    bool purchased = false;
  };
  // What an item a part drop unlocks has (wheel sets 3 to 5, spoilers 2 and 3).
  struct Lock {
    ObjectRef lock_mark;
    bool locked = false;
  };

  // Wheels. The records' rows are in upgrade_tuning_tables.h, which tells which are sold and
  // locked.
  struct WheelSet {
    std::array<ObjectRef, 4> city_wheels;  // FL, FR, BL, BR
    ObjectRef garage_group;
    ObjectRef fitted_mark;
    ObjectRef button;
    TextRef caption;  // the owned caption
    Sale sale;
    Lock lock;
  };
  std::array<WheelSet, 5> wheel_sets;

  // The options of the other kinds: a button hidden and a mark shown while fitted, a price.
  struct Option {
    ObjectRef fitted_mark;
    ObjectRef button;
    TextRef price_text;
  };

  // Colours: four presets, then the random colour.
  std::array<Option, 4> color_presets;
  std::array<dv::Color, 4> car_colors;
  ObjectRef Button_select_colorrandom;
  TextRef text_cost_moneys_colorrandom;
  std::int32_t cost_all_colors = 0;
  float random_color_r = 0, random_color_g = 0, random_color_b = 0;

  std::array<Option, 3> tints;
  std::int32_t cost_all_tinted = 0;

  std::array<Option, 3> suspensions;
  std::int32_t cost_all_suspens = 0;

  // Spoilers: none, then spoilers 1 to 3.
  ObjectRef Image_ok_corner_nospoiler, Button_select_nospoiler;
  TextRef text_nospoiler_select;
  struct Spoiler {
    ObjectRef game_spoiler;    // on the city car
    ObjectRef garage_spoiler;  // on the display car
    ObjectRef fitted_mark;
    ObjectRef button;
    TextRef caption;
    Sale sale;
    Lock lock{{}, true};
  };
  std::array<Spoiler, 3> spoilers;

  std::shared_ptr<const dv::AudioClip> click_sound, purchased_sound, install_sound, painting_sound;

  void fields(dv::FieldTable& t) override;
  void on_create() override;
  void on_start() override;
  void bind(dv::BindingTable& b) override;

  // State and how it is applied.
  void InsertAllParametrs();
  void AssignColor();
  void AssignTinted();
  void AssignSuspension();
  void AssignSpoiler();
  void SearchWheelsCollidersOnScene();
  void DapCar();

  // Tabs.
  void button_select_menu_changewheels();
  void button_select_menu_changecolors();
  void button_select_menu_changetinted();
  void button_select_menu_changesuspens();
  void button_select_menu_changespoiler();
  // Options.
  void button_select_wheel_01();
  void button_select_wheel_02();
  void button_select_wheel_03();
  void button_select_wheel_04();
  void button_select_wheel_05();
  void button_select_color(int nomber_color);
  void button_select_tinted(int nomber_tinted);
  void button_select_suspension(int nomber_suspens);
  void button_select_no_spoiler();
  void button_select_spoiler_1();
  void button_select_spoiler_2();
  void button_select_spoiler_3();

 private:
  Garage_controller* garage() const;
  void play(const std::shared_ptr<const dv::AudioClip>& clip);
  void open_tab(int tab);
  // A bought item (wheel set 2 to 5 or spoiler 1 to 3): fits it, buying it first if need be.
  // False when it cannot be paid (the shop is opened instead).
  bool pay_once(Sale& sale, keys::FlagKey key);
  // An item paid at every change: false when it cannot be paid.
  bool pay_each_time(std::int32_t price);
  void buy_wheels(int set);      // 2 to 5
  void buy_spoiler(int spoiler);  // 1 to 3
  void fit_wheels(int set);
  void fit_spoiler(int choice);
  void refresh_all();
};
