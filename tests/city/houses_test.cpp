// House dealers: the offer, the buy button and its label, the sale and what it starts, a buy
// that cannot be paid, and the dealer's panel and removal by the camera's distance.
#include <gtest/gtest.h>

#include "tests/city/houses_world.h"

namespace dv::test {
namespace {

// What a sale of each house should lead to: the price, the key it is saved under, the seconds
// until the first income payment, the size of that payment and the number of the prompt.
struct Deal {
  int house, price;
  const char* key;
  float interval;
  int pay, prompt;
};
// Kept in house order, because the label test finds a house's row at its number minus one.
constexpr Deal kDeals[] = {
    {1, 10000, "purchased_house1_save", 2.4f, 3, 3},
    {2, 7000, "purchased_house2_save", 1.3f, 1, 4},
    {3, 4000, "purchased_house3_save", 1.9f, 1, 5},
};

// One dealer with the camera at it, the player named Alex.
struct DealerWorld : EconomyWorld {
  // Points into the scene, so it must not be used once the dealer has been removed; tests that
  // reach that point look the dealer up by name instead.
  house_sale* sale = nullptr;
  std::string k;
  // Name, language and money go into the store before the scene is built, so they are in place
  // when the behaviours load. The camera moves to the dealer before the first frame, so the tests
  // begin within range of its panel.
  explicit DealerWorld(int house, float language = 0, int money = 0) : k(std::to_string(house)) {
    h.store().set_string("playername_save", "Alex");
    h.store().set_float("language", language);
    h.store().set_int("moneys_save", money);
    build([&](Scene& s) {
      add_homes(s);
      sale = &add_dealer(s, house);
    });
    camera_at(dealer_place(house));
    h.frames(1);
  }
  Object& dealer() { return sale->object(); }
  bool button_shown() { return shown("UI_game_buttonBuyHouse_" + k); }
  std::string label() { return text("UI_game_buttonBuyHouse_text_" + k); }
  std::string dialog() { return text("text_dialog_" + k); }
};

TEST(HouseSale, OffersItsHouseByNameInTheLanguage) {
  struct Case {
    int house;
    float language;
    const char* text;
  };
  // Language 0 is English and 1 Russian. The texts are compared to the letter, including how each
  // writes its price: house 2 costs 7000 in English and 7,000 in Russian.
  const Case cases[] = {
      {1, 0,
       "I'm glad to see you Alex! Do you prefer country life? This excellent two-floor house sells "
       "for only 10,000. Every minute you are in the game, it will bring you 100 money."},
      {2, 1,
       "Рад тебя видеть Alex! Центр города и отличная транспортная доступность. Эта квартира "
       "продается за 7,000. Каждую минуту пока ты в игре она будет приносить тебе 60 денег."},
      {3, 0,
       "I'm glad to see you Alex! Hmm, this is for not rich people, a dorm room for 4000. Every "
       "minute you are in the game, it will bring you 40 money."},
      // The texts are formatted from the house's row: the other language of each.
      {1, 1,
       "Рад тебя видеть Alex! Предпочитаешь загородную жизнь? Этот отличиный двухэтажный дом "
       "продается всего лишь за 10,000. Каждую минуту пока ты в игре он будет приносить тебе 100 "
       "денег."},
      {2, 0,
       "I'm glad to see you Alex! City center and excellent transport accessibility. This "
       "apartment is being sold for 7000. Every minute you are in the game, it will bring you 60 "
       "money."},
      {3, 1,
       "Рад тебя видеть Alex! Хм, вариант для не слишком богатых людей мягко говоря, комната в "
       "общежитии за 4,000. Каждую минуту пока ты в игре она будет приносить тебе 40 денег."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.house);
    DealerWorld w(c.house, c.language);
    // Before a sale the dialog stage is the house's own number. The camera being near brings up
    // the offer, but the button waits for the player's body.
    EXPECT_EQ(w.sale->dialog_stage, c.house);
    EXPECT_EQ(w.dialog(), c.text);
    EXPECT_FALSE(w.button_shown());
  }
}

TEST(HouseSale, TheLabelFollowsTheMoneyWhileThePlayerStands) {
  struct Case {
    int house;
    float language;
    const char* offer;
    const char* short_of_money;
  };
  for (const Case c : {Case{1, 0, "Buy for 10,000", "Not enough money"},
                       Case{2, 1, "Купить за 7,000", "Не хватает денег"},
                       Case{3, 0, "Buy for 4,000", "Not enough money"}}) {
    SCOPED_TRACE(c.house);
    const Deal& d = kDeals[c.house - 1];
    // One short of the price, so a single unit of income moves the label across the boundary: 9999
    // is too little for house 1, and 10000 is enough.
    DealerWorld w(c.house, c.language, d.price - 1);
    w.stay(w.dealer(), "pedestrian");
    EXPECT_FALSE(w.button_shown());
    w.stay(w.dealer(), "player");
    EXPECT_TRUE(w.button_shown());
    EXPECT_EQ(w.label(), c.short_of_money);
    Wallet::earn_income(1);  // income arriving while the player waits
    // The label is read again after another stay notice, which is what reaches the dealer while
    // the player keeps standing there.
    w.stay(w.dealer(), "player");
    EXPECT_EQ(w.label(), c.offer);
    // Someone else walking off must not take the button from the player still standing there.
    w.leave(w.dealer(), "pedestrian");
    EXPECT_TRUE(w.button_shown());
    w.leave(w.dealer(), "player");
    EXPECT_FALSE(w.button_shown());
  }
}

TEST(HouseSale, ASaleWithTheExactPriceSavesItAndStartsTheIncome) {
  for (const Deal& d : kDeals) {
    SCOPED_TRACE(d.house);
    DealerWorld w(d.house, 0, d.price);
    w.stay(w.dealer(), "player");
    // The handler is called directly, as a press would do. The money equals the price, so the
    // purse ends at exactly 0, and the store has to agree.
    w.sale->ButtonBuyHouse();
    EXPECT_EQ(Garage_controller::moneys, 0);
    EXPECT_EQ(w.h.store().get_int("moneys_save"), 0);
    EXPECT_EQ(w.h.store().get_int(d.key), 1);
    for (int n = 1; n <= 3; ++n)
      EXPECT_EQ(w.shown("purchased_house" + std::to_string(n)), n == d.house) << n;
    // Stage 4 follows the three offers and is the same for each house, so the farewell does not
    // depend on which was sold.
    EXPECT_EQ(w.sale->dialog_stage, 4);
    EXPECT_EQ(w.dialog(), "Great deal, here are your keys. Good by Alex!");
    EXPECT_EQ(w.played("buy_house"), 1);
    EXPECT_FALSE(w.dealer().get<BoxCollider>()->enabled());
    EXPECT_FALSE(w.shown("mission_round_" + w.k));
    EXPECT_FALSE(w.button_shown());
    EXPECT_TRUE(UIGame_promt_shared::prompt_active);
    EXPECT_TRUE(UIGame_promt_shared::prompt_stopactive);
    EXPECT_EQ(UIGame_promt_shared::prompt_nomber, d.prompt);
    // The garage starts the income at its next frame; the first payment comes an interval on.
    w.h.seconds(d.interval - 0.05);
    EXPECT_EQ(Garage_controller::moneys, 0);
    w.h.seconds(0.1);
    EXPECT_EQ(Garage_controller::moneys, d.pay);
  }
}

TEST(HouseSale, TheFarewellIsInRussianToo) {
  DealerWorld w(3, 1, 4000);
  // No stay notice comes first: the sale depends on the money, not on the button having been
  // shown.
  w.sale->ButtonBuyHouse();
  EXPECT_EQ(w.dialog(), "Отличная сделка, вот ваши ключи. До встречи Alex!");
}

TEST(HouseSale, ABuyThatCannotBePaidChangesNothing) {
  // One below the price of 7000, the nearest amount that must still be refused.
  DealerWorld w(2, 0, 6999);
  w.stay(w.dealer(), "player");
  w.sale->ButtonBuyHouse();
  EXPECT_EQ(w.played("click"), 1);
  // A refused buy is not silent: it plays the click and raises this shared flag. What belongs to
  // the sale stays untouched, and the offer, button and collider remain, so the player can try
  // again.
  EXPECT_TRUE(rotator_reclam_shared::reclam_on_easy);
  EXPECT_EQ(Garage_controller::moneys, 6999);
  EXPECT_EQ(w.h.store().get_int("moneys_save"), 6999);
  EXPECT_FALSE(w.h.store().has_key("purchased_house2_save"));
  EXPECT_FALSE(w.garage->add_money_forPurchaseHouse2);
  EXPECT_FALSE(w.shown("purchased_house2"));
  EXPECT_EQ(w.sale->dialog_stage, 2);
  EXPECT_TRUE(w.button_shown());
  EXPECT_TRUE(w.dealer().get<BoxCollider>()->enabled());
  EXPECT_FALSE(UIGame_promt_shared::prompt_active);
}

TEST(HouseSale, ThePanelShowsBelowTwentyMetres) {
  DealerWorld w(1);
  const Vec3 at = dealer_place(1);
  struct Step {
    float away;
    bool shown;
  };
  // Exactly 20 m already hides the panel. The third step goes back to the dealer to show that
  // hiding is not final.
  for (const Step s : {Step{19.99f, true}, Step{20, false}, Step{0, true}, Step{500, false}}) {
    w.camera_at(at + Vec3{0, 0, s.away});
    // Half a second leaves the distance check time to notice the move.
    w.h.seconds(0.5);
    EXPECT_EQ(w.shown("UI_dealer_dialog_1"), s.shown) << s.away;
  }
}

TEST(HouseSale, ASoldDealerGoesOnceTheCameraIsBeyondFortyMetres) {
  DealerWorld w(1, 0, 10000);
  w.sale->ButtonBuyHouse();
  const Vec3 at = dealer_place(1);
  w.camera_at(at + Vec3{10, 0, 0});
  w.h.seconds(1);
  EXPECT_TRUE(w.shown("UI_dealer_dialog_1"));  // the farewell stays readable nearby
  w.camera_at(at + Vec3{40, 0, 0});
  // At exactly 40 m the dealer must stay. The wait is long on purpose: one centimetre further on
  // it has to be gone within 2.6 s, so 7.5 s at the boundary would have exposed a removal.
  w.h.seconds(7.5);
  EXPECT_TRUE(w.exists("house_sale_01"));
  w.camera_at(at + Vec3{40.01f, 0, 0});
  w.h.seconds(2.6);
  EXPECT_FALSE(w.exists("house_sale_01"));
  // The button is an object of its own and has to go together with its dealer.
  EXPECT_FALSE(w.exists("UI_game_buttonBuyHouse_1"));
}

TEST(HouseSale, ASavedSaleRemovesTheDealerAtTheFirstFrame) {
  EconomyWorld w;
  // The saved sale must be in the store before the scene is built, because the dealer looks for it
  // as it starts.
  w.h.store().set_int("purchased_house3_save", 1);
  w.build([](Scene& s) {
    add_homes(s);
    add_dealer(s, 3);
  });
  // The second frame leaves time for the removal to be completed before the names are looked up.
  w.h.frames(2);
  EXPECT_FALSE(w.exists("house_sale_03"));
  EXPECT_FALSE(w.exists("UI_game_buttonBuyHouse_3"));
}

TEST(HouseSale, GettingIntoTheCarAtTheDealerHidesTheButton) {
  DealerWorld w(1, 0, 20000);
  w.stay(w.dealer(), "player");
  ASSERT_TRUE(w.button_shown());
  w.control->GetInVehicle();  // the body is switched off: no leave notice comes
  w.h.frames(1);
  EXPECT_FALSE(w.button_shown());
  // Even a stay notice that still arrives after the player has got in must not bring the button
  // back.
  w.stay(w.dealer(), "player");
  EXPECT_FALSE(w.button_shown());
}

}  // namespace
}  // namespace dv::test
