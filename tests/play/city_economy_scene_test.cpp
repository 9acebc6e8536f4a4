// The real city's economy as built from the project's config: the coin spawn points, the drops,
// the estate agent and the dealers, each wired to what its behaviour uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "game/city/drop_object.h"
#include "game/city/house_owner_plate.h"
#include "game/city/house_sale.h"
#include "game/city/houses_sentence_buy.h"
#include "game/city/moneta.h"
#include "game/city/money_ring_destroy.h"
#include "game/city/money_spawn_point.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "scenes/scenes.h"
#include "tests/support/harness.h"

namespace dv::test {
namespace {

// All tests read this one scene through static members and none of them steps a frame, so they see
// the city exactly as built. A test that changed an object would change it for the tests after it.
class CityEconomy : public ::testing::Test {
 protected:
  // The config comes first because the build lambda reads it through the static pointer.
  static void SetUpTestSuite() {
    config_ = new Config(Config::load(Config::default_dir()));
    harness_ = new Harness;
    harness_->build([](Scene& s) { build_city(s, *config_); }, kCityScene);
  }
  // The harness goes before the config its scene was built from.
  static void TearDownTestSuite() {
    delete harness_;
    delete config_;
  }
  static Scene& scene() { return harness_->scene(); }
  // Index in the scene's object list, used below as build order. An object that is not listed gets
  // the list's size, which compares as later than every listed one.
  static std::size_t order_of(const Object& o) {
    const auto& all = scene().objects();
    return static_cast<std::size_t>(std::find(all.begin(), all.end(), &o) - all.begin());
  }
  // A null object or a scene without ui_game gives false, so an unset reference shows up as a
  // failed expectation instead of a crash.
  static bool on_game_screen(const Object* o) {
    const Object* ui_game = scene().find("ui_game");
    return o && ui_game && o->is_descendant_of(*ui_game);
  }
  // The button calls `method` of `behaviour` on `target`, and only that.
  static void expect_bound(const Object* button, const Object& target, const char* behaviour,
                           const char* method) {
    // A failed assertion in this helper leaves only the helper; the calling test carries on.
    ASSERT_TRUE(button && button->get<Button>());
    const auto& calls = button->get<Button>()->on_click;
    // Must hold before calls[0] is read.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].target.get(), &target);
    EXPECT_EQ(calls[0].behaviour, behaviour);
    EXPECT_EQ(calls[0].method, method);
  }
  static inline Config* config_ = nullptr;
  static inline Harness* harness_ = nullptr;
};

TEST_F(CityEconomy, SpawnPointsAreSpreadAndShareOneWiredCoin) {
  const auto points = scene().find_components<MoneySpawnPoint>();
  ASSERT_GE(points.size(), 60u);
  // Sets drop duplicates, so their sizes tell how many different coins and places the points use.
  std::set<const Object*> templates;
  std::set<std::pair<int, int>> places;  // to the metre
  for (const auto* p : points) {
    templates.insert(p->money_pref.get());
    // The cast cuts off the fraction: x of 10.2 and 10.9 both become 10 and count as one place,
    // while 10.9 and 11.1 count as two although they are closer.
    places.insert(
        {static_cast<int>(p->object().position().x), static_cast<int>(p->object().position().z)});
  }
  EXPECT_EQ(places.size(), points.size()) << "two spawn points share a place";
  ASSERT_EQ(templates.size(), 1u);
  const Object& coin = **templates.begin();
  EXPECT_FALSE(coin.active_self()) << "the template must not collect coins itself";
  const auto* m = coin.get<moneta>();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(coin.get<SphereCollider>() && coin.get<SphereCollider>()->is_trigger());
  EXPECT_NE(coin.get<Animator>(), nullptr);
  // The parts must lie under this very coin, which catches a reference to a part of some other
  // object. Each is checked for null before it is used.
  for (const Object* part :
       {m->moneymodel.get(), m->moneyLight.get(), m->goldpartmodel.get(), m->goldpartLight.get()}) {
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->is_descendant_of(coin));
  }
  EXPECT_NE(m->moneyLight->get<Light>(), nullptr);
  EXPECT_NE(m->goldpartLight->get<Light>(), nullptr);
  const Object* effect = m->ring_sound_destroy.get();
  ASSERT_NE(effect, nullptr);
  // Like the coin, the effect is a template that stays inactive in the scene.
  EXPECT_FALSE(effect->active_self());
  ASSERT_NE(effect->get<money_ring_destroy>(), nullptr);
  EXPECT_TRUE(effect->get<money_ring_destroy>()->money_ring);
  EXPECT_NE(effect->get<AudioSource>(), nullptr);
}

TEST_F(CityEconomy, TheFiveDropsUnlockTheirItemsFarFromTheStart) {
  // Object name to the identifier its drop must carry; a new drop needs an entry here, or the
  // count below fails.
  const std::map<std::string, int> drops{{"Drop_wheel03", 1},
                                         {"Drop_wheel04", 2},
                                         {"Drop_wheel05", 3},
                                         {"Drop_spoiler02", 4},
                                         {"Drop_spoiler03", 5}};
  // Together with the loop, which finds each name once with its own drop component, the equal
  // count proves there is no further drop under another name.
  EXPECT_EQ(scene().find_components<Drop_object>().size(), drops.size());
  const Vec3 start = scene().find("main_character_man")->position();
  for (const auto& [name, id] : drops) {
    SCOPED_TRACE(name);
    // Uniqueness comes first, since the lookup by name below is dereferenced without a check.
    ASSERT_EQ(scene().count_named(name), 1);
    const Object& o = *scene().find(name);
    const auto* d = o.get<Drop_object>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->idetificator, id);
    EXPECT_TRUE(d->ring_sound_destroy && !d->ring_sound_destroy->active_self());
    ASSERT_TRUE(o.get<SphereCollider>() && o.get<SphereCollider>()->is_trigger());
    // Straight distance from where the man stands in the built scene, height included.
    EXPECT_GT(distance(o.position(), start), 40.0f);
  }
}

TEST_F(CityEconomy, TheAgentKnowsTheDealersAndComesFirst) {
  const auto agents = scene().find_components<houses_sentence_buy>();
  ASSERT_EQ(agents.size(), 1u);
  const houses_sentence_buy& a = *agents[0];
  // The numbered fields are put in arrays so that index i stands for house i + 1 in all three.
  const std::array<const Object*, 3> dealers{a.house_sale_01.get(), a.house_sale_02.get(),
                                             a.house_sale_03.get()};
  const std::array<const Object*, 3> homes{a.purchased_house1.get(), a.purchased_house2.get(),
                                           a.purchased_house3.get()};
  const std::array<const Text*, 3> plates{a.table_purchased_house_1.get(),
                                          a.table_purchased_house_2.get(),
                                          a.table_purchased_house_3.get()};
  ASSERT_TRUE(a.object().get<BoxCollider>() && a.object().get<BoxCollider>()->is_trigger());
  EXPECT_TRUE(on_game_screen(a.UI_dealer_dialog.get()));
  // The text must sit inside the agent's own panel; one under another dialog would fail even
  // though it is set.
  EXPECT_TRUE(a.text_dialog && a.text_dialog->object().is_descendant_of(*a.UI_dealer_dialog));
  EXPECT_TRUE(on_game_screen(a.UI_game_buttonBuyHouse.get()));
  expect_bound(a.UI_game_buttonBuyHouse.get(), a.object(), "houses_sentence_buy",
               "ButtonUnderstand");
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    ASSERT_TRUE(dealers[i] && homes[i] && plates[i]);
    const auto* sale = dealers[i]->get<house_sale>();
    ASSERT_NE(sale, nullptr);
    // Ties the agent's field order to the dealers' own numbers: the dealer in house_sale_01 must
    // sell house 1, and so on.
    EXPECT_EQ(sale->count_this_house, static_cast<int>(i + 1));
    // Its creation call hides the dealers before their first frame: it must be built first.
    EXPECT_LT(order_of(a.object()), order_of(*dealers[i]));
    EXPECT_FALSE(homes[i]->active_self()) << "a home shows as bought only once restored";
    EXPECT_TRUE(on_game_screen(&plates[i]->object()));
    // A plate refers to the object that holds the text, so the match is made against the text's
    // parent. If several match, the last one found is used.
    const Object* plate_point = nullptr;
    for (const auto* p : scene().find_components<house_owner_plate>())
      if (p->plate.get() == plates[i]->object().parent()) plate_point = &p->object();
    ASSERT_NE(plate_point, nullptr) << "nothing shows the owner plate";
    // The point that shows the plate must belong to the same house as the text, so swapped plates
    // are caught here.
    EXPECT_TRUE(plate_point->is_descendant_of(*homes[i]));
  }
}

TEST_F(CityEconomy, EachDealerSellsItsOwnHomeFromItsOwnButton) {
  const auto& a = *scene().find_component<houses_sentence_buy>();
  const std::array<const Object*, 3> homes{a.purchased_house1.get(), a.purchased_house2.get(),
                                           a.purchased_house3.get()};
  // Filled with one panel and one button per dealer. Two dealers sharing a panel would leave two
  // entries instead of three, which the size checks at the end catch.
  std::set<const Object*> panels, buttons;
  for (const auto* sale : scene().find_components<house_sale>()) {
    SCOPED_TRACE(sale->count_this_house);
    const Object& d = sale->object();
    ASSERT_TRUE(d.get<BoxCollider>() && d.get<BoxCollider>()->is_trigger());
    EXPECT_NE(d.get<AudioSource>(), nullptr);
    EXPECT_TRUE(sale->click && sale->buy_house);
    EXPECT_TRUE(on_game_screen(sale->UI_dealer_dialog.get()));
    EXPECT_TRUE(sale->text_dialog &&
                sale->text_dialog->object().is_descendant_of(*sale->UI_dealer_dialog));
    EXPECT_TRUE(sale->UI_game_buttonBuyHouse_text &&
                sale->UI_game_buttonBuyHouse_text->object().is_descendant_of(
                    *sale->UI_game_buttonBuyHouse));
    // The click must reach this dealer's object; a button wired to a neighbour would fail on the
    // target even with the right method name.
    expect_bound(sale->UI_game_buttonBuyHouse.get(), d, "house_sale", "ButtonBuyHouse");
    panels.insert(sale->UI_dealer_dialog.get());
    buttons.insert(sale->UI_game_buttonBuyHouse.get());
    // The marker is the dealer's, so it hides with the dealer until the agent has spoken.
    ASSERT_TRUE(sale->mission_round);
    EXPECT_TRUE(sale->mission_round->is_descendant_of(d));
    // Each dealer holds all three homes, not just its own, and in the same order as the agent.
    EXPECT_EQ(sale->purchased_house1.get(), homes[0]);
    EXPECT_EQ(sale->purchased_house2.get(), homes[1]);
    EXPECT_EQ(sale->purchased_house3.get(), homes[2]);
    // Near its own home: the panel shows within 20 m of the dealer.
    const Object* home = homes[static_cast<std::size_t>(sale->count_this_house - 1)]->parent();
    // House numbers start at 1, so house 1 picks homes[0]. The distance is measured to the parent
    // of the purchased home, not to the home object itself.
    EXPECT_LT(distance(d.position(), home->position()), 25.0f);
  }
  EXPECT_EQ(panels.size(), 3u);
  EXPECT_EQ(buttons.size(), 3u);
}

TEST_F(CityEconomy, TheMinimapMarksTheAgentAndTheHomes) {
  // A layer serves as a bit position in a camera's 32-bit culling mask, hence the range 0 to 31.
  const int layer = config_->get_int("city", "minimap.layer", {0, 31});
  const auto& a = *scene().find_component<houses_sentence_buy>();
  // Looks through the owner's own hierarchy, and the first shape on the minimap layer decides the
  // result. With no such shape the owner counts as unmarked.
  auto marked = [&](const Object& owner) {
    std::vector<MeshRenderer*> shapes;
    owner.get_all_in_children(shapes);
    for (const auto* r : shapes)
      if (r->object().layer() == layer) {
        const Vec3 at = r->object().position();
        // Height is left out, so a marker may hang far above its owner. The two axes are tested
        // apart, which makes the area a square: an offset of 19 by 19 passes although it is about
        // 27 away.
        return std::abs(at.x - owner.position().x) < 20 && std::abs(at.z - owner.position().z) < 20;
      }
    return false;
  };
  EXPECT_TRUE(marked(a.object()));
  for (const auto* dealer : {a.house_sale_01.get(), a.house_sale_02.get(), a.house_sale_03.get()})
    EXPECT_TRUE(marked(*dealer)) << dealer->name();
  // The search starts at each home's parent, so a marker placed beside the purchased home, not
  // under it, counts too.
  for (const auto* home :
       {a.purchased_house1.get(), a.purchased_house2.get(), a.purchased_house3.get()})
    EXPECT_TRUE(marked(*home->parent())) << home->name();
}

}  // namespace
}  // namespace dv::test
