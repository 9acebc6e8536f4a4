// The estate agent: the first meeting, "understand" revealing the dealers, the restore of owned
// houses and plates at every start, and the agent's removal by the camera's distance.
#include <gtest/gtest.h>

#include "tests/city/houses_world.h"

namespace dv::test {
namespace {

// Takes the estate agent from the first greeting, through the "understand" button that reveals the
// dealers, to its removal, and also starts the city from a store that already holds sales.
// EstateWorld fills the store, builds the whole estate, puts the camera at the agent and runs one
// frame, so a test begins with the start-up work done. From there tests send stay and leave
// notices, press the button by calling its method, or move the camera and let time pass. Results
// are read from the scene objects, the store and the static prompt and money values.
struct EstateWorld : EconomyWorld {
  houses_sentence_buy* agent = nullptr;
  // `saved` fills the store before the city starts.
  explicit EstateWorld(const std::function<void(MemoryStore&)>& saved = {}, bool agent_first = true,
                       int character = 1, float language = 0) {
    h.store().set_string("playername_save", "Sam");
    h.store().set_int("sexual_character", character);
    h.store().set_float("language", language);
    // Runs after the defaults, so a test can override them, and before the build, so the
    // behaviours find these values when they start.
    if (saved) saved(h.store());
    build([agent_first](Scene& s) { add_estate(s, agent_first); });
    // Valid only while the agent exists; tests that expect its removal look it up by name instead.
    agent = h.scene().find_component<houses_sentence_buy>();
    camera_at(kAgentPlace);
    h.frames(1);
  }
  Object& agent_object() { return *find("estate_agent"); }
  bool dealer_shown(int n) { return shown("house_sale_0" + std::to_string(n)); }
  bool confirm_shown() { return shown("UI_game_buttonBuyHouse_agent"); }
};

TEST(EstateAgent, GreetsANewcomerByCharacterAndLanguage) {
  struct Case {
    int character;
    float language;
    const char* greeting;
    const char* label;
  };
  const Case cases[] = {
      {1, 0,
       "Hello handsome Sam! I haven't seen you here before, have you recently moved here? Several "
       "houses are for sale in our city.",
       "understand"},
      {2, 0,
       "Hello beauty Sam! I haven't seen you here before, have you recently moved here? Several "
       "houses are for sale in our city.",
       "understand"},
      {1, 1,
       "Привет красавчик Sam! Я тебя раньше тут не видел, ты недавно переехал? В нашем городе как "
       "раз продается несколько домов.",
       "понял"},
      {2, 1,
       "Привет красавица Sam! Я тебя раньше тут не видел, ты недавно переехала? В нашем городе "
       "как раз продается несколько домов.",
       "поняла"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.greeting);
    EstateWorld w({}, true, c.character, c.language);
    EXPECT_EQ(w.text("text_dialog_agent"), c.greeting);
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(w.dealer_shown(n)) << n;
    EXPECT_EQ(w.agent->sentence_buy_house, 0);
    EXPECT_FALSE(w.confirm_shown());
    // The button answers to the player alone, so another body standing there must not bring it up.
    w.stay(w.agent_object(), "pedestrian");
    EXPECT_FALSE(w.confirm_shown());
    w.stay(w.agent_object(), "player");
    EXPECT_TRUE(w.confirm_shown());
    EXPECT_EQ(w.text("UI_game_buttonBuyHouse_text_agent"), c.label);
    w.leave(w.agent_object(), "player");
    EXPECT_FALSE(w.confirm_shown());
  }
}

// Only house 2 is saved as bought, yet all three plates must carry the player's name. The language
// value picks the wording: 0 gives English and 1 gives Russian.
TEST(EstateAgent, PlatesCarryTheNameInBothLanguagesAlsoOnUnboughtHomes) {
  struct Case {
    float language;
    const char* plates[3];
  };
  for (const Case c :
       {Case{0, {"House owner: Sam", "Apartment No.26 Owner: Sam", "Room No.6 Owner Sam"}},
        Case{1,
             {"Владелец дома: Sam", "Квартира №26 Владелец: Sam", "Комната №6 Проживает: Sam"}}}) {
    SCOPED_TRACE(c.language);
    EstateWorld w([](MemoryStore& s) { s.set_int("purchased_house2_save", 1); }, true, 1,
                  c.language);
    for (int n = 1; n <= 3; ++n)
      EXPECT_EQ(w.text("table_purchased_house_" + std::to_string(n)), c.plates[n - 1]) << n;
  }
}

TEST(EstateAgent, UnderstandRevealsTheDealersOnce) {
  EstateWorld w;
  w.stay(w.agent_object(), "player");
  w.agent->ButtonUnderstand();
  EXPECT_EQ(w.text("text_dialog_agent"),
            "Wait, now I mark them on your map ... That's it, done. I hope you find yourself a "
            "decent variant. See you again Sam!");
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(w.dealer_shown(n)) << n;
  EXPECT_EQ(w.agent->sentence_buy_house, 1);
  EXPECT_EQ(w.h.store().get_int("sentence_buy_house_save"), 1);
  EXPECT_TRUE(UIGame_promt_shared::prompt_active);
  EXPECT_TRUE(UIGame_promt_shared::prompt_stopactive);
  EXPECT_EQ(UIGame_promt_shared::prompt_nomber, 2);
  EXPECT_FALSE(w.confirm_shown());
  // A stay notice keeps coming while the player remains in the trigger, so the button must not
  // return once the agent has been answered.
  w.stay(w.agent_object(), "player");  // still standing there
  EXPECT_FALSE(w.confirm_shown());
}

TEST(EstateAgent, RevealedDealersShowTheirPanelsWhateverTheBuildOrder) {
  for (bool agent_first : {true, false}) {
    SCOPED_TRACE(agent_first ? "agent first" : "dealers first");
    EstateWorld w({}, agent_first);
    // Lets the dealers pass some frames while hidden, so that the reveal acts on dealers from a
    // city already running, in either build order.
    w.h.frames(2);
    w.agent->ButtonUnderstand();
    // Dealer 2 stands at x = 2000, so the camera is at 2005, well inside the panel's range and
    // 1000 m from the next dealer.
    w.camera_at(dealer_place(2) + Vec3{5, 0, 0});
    w.h.seconds(0.6);
    EXPECT_TRUE(w.shown("UI_dealer_dialog_2"));
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // opening words and leaves the rest of the offer free.
    EXPECT_EQ(w.text("text_dialog_2").rfind("I'm glad to see you Sam!", 0), 0u);
    EXPECT_FALSE(w.shown("UI_game_buttonBuyHouse_2"));
  }
}

TEST(EstateAgent, GoesOnceTheCameraIsBeyondFortyMetres) {
  EstateWorld w;
  w.agent->ButtonUnderstand();
  // Exactly 40 m must keep the agent. The 2.6 s further down is enough for a removal, so 7.5 s
  // here leaves ample time for a wrong one to show. The offset is upwards, so height counts
  // towards the distance.
  w.camera_at(kAgentPlace + Vec3{0, 40, 0});
  w.h.seconds(7.5);
  EXPECT_TRUE(w.exists("estate_agent"));
  w.camera_at(kAgentPlace + Vec3{0, 40.01f, 0});
  w.h.seconds(2.6);
  EXPECT_FALSE(w.exists("estate_agent"));
  // The button is an object of its own, not a child of the agent, so it has to be removed
  // separately.
  EXPECT_FALSE(w.exists("UI_game_buttonBuyHouse_agent"));
}

TEST(EstateAgent, ThePanelShowsBelowTwentyMetres) {
  EstateWorld w;
  // The limit itself is outside: 19.99 m shows the panel and 20 m hides it. The agent stands at x
  // = 0, so the offset along x is not rounded by a large coordinate.
  for (const auto& [away, on] : {std::pair{19.99f, true}, std::pair{20.0f, false}}) {
    w.camera_at(kAgentPlace + Vec3{away, 0, 0});
    w.h.seconds(0.5);
    EXPECT_EQ(w.shown("UI_dealer_dialog_agent"), on) << away;
  }
}

TEST(EstateAgent, ALaterStartRestoresOwnedHousesAndLeavesTheUnsoldDealers) {
  // The first key marks the meeting as done, which removes the agent; the second makes house 2
  // owned, which removes its dealer and turns its home on.
  EstateWorld w([](MemoryStore& s) {
    s.set_int("sentence_buy_house_save", 1);
    s.set_int("purchased_house2_save", 1);
  });
  w.h.frames(1);
  EXPECT_FALSE(w.exists("estate_agent"));
  EXPECT_FALSE(w.exists("UI_game_buttonBuyHouse_agent"));
  EXPECT_TRUE(w.dealer_shown(1));
  EXPECT_FALSE(w.exists("house_sale_02"));
  EXPECT_TRUE(w.dealer_shown(3));
  EXPECT_FALSE(w.shown("purchased_house1"));
  EXPECT_TRUE(w.shown("purchased_house2"));
  EXPECT_FALSE(w.shown("purchased_house3"));
  w.h.seconds(1.35);  // house 2 pays 1 every 1.3 s
  EXPECT_EQ(Garage_controller::moneys, 1);
}

TEST(EstateAgent, AllThreeOwnedRestartsEveryIncomeAndShowsNoDealer) {
  EstateWorld w([](MemoryStore& s) {
    s.set_int("sentence_buy_house_save", 1);
    for (const char* k :
         {"purchased_house1_save", "purchased_house2_save", "purchased_house3_save"})
      s.set_int(k, 1);
  });
  w.h.frames(1);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_FALSE(w.exists("house_sale_0" + std::to_string(n))) << n;
    EXPECT_FALSE(w.exists("UI_game_buttonBuyHouse_" + std::to_string(n))) << n;
    EXPECT_TRUE(w.shown("purchased_house" + std::to_string(n))) << n;
  }
  // Runs the clock up to 2.5 s in total, whatever the frames so far have used. House 1 has then
  // paid 3 once, and houses 2 and 3 have paid 1 each, their second payments being due only at
  // about 2.6 and 3.8 s, which makes 5.
  w.h.seconds(2.5 - w.h.rt.time());  // 3 at 2.4 s, 1 at 1.3 s, 1 at 1.9 s
  EXPECT_EQ(Garage_controller::moneys, 5);
}

TEST(EstateAgent, GettingIntoTheCarAtTheAgentHidesTheButton) {
  EstateWorld w;
  w.stay(w.agent_object(), "player");
  ASSERT_TRUE(w.confirm_shown());
  // The button was on because of the player's stay notice, and no leave notice is sent here, so
  // the change to the car alone must hide it.
  w.control->GetInVehicle();
  w.h.frames(1);
  EXPECT_FALSE(w.confirm_shown());
  w.stay(w.agent_object(), "player");
  EXPECT_FALSE(w.confirm_shown());
}

}  // namespace
}  // namespace dv::test
