// The party slots and the questions asked of them.
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/needs_game.h"
#include "game/game_state.h"
#include "support/game_state_hooks.h"
#include "support/temp_log.h"

namespace {

class Party : public TempLogTest {
 protected:
  Party() : TempLogTest("qnd_party", kTempLogResetErrors | kTempLogToFile | kTempLogNoKeyWait) {}
  void SetUp() override {
    TempLogTest::SetUp();
    reset_game_state_records();
  }
  void TearDown() override {
    reset_game_state_records();
    TempLogTest::TearDown();
  }
  // Ids are 100 plus the slot number, so slot 1 holds hero 101 and an answer that mixes up slot
  // and id shows.
  static void fill(std::initializer_list<int> slots) {
    for (int s : slots) gam.hero[size_t(s)].id = 100 + s;
  }
};

TEST_F(Party, StartOfProgramValues) {
  for (const HeroState& hero : gam.hero) {
    EXPECT_EQ(hero.id, -1);
    for (int32_t item : hero.equip) EXPECT_EQ(item, -1);
  }
  EXPECT_EQ(inventory.size(), 600u);
  EXPECT_EQ(inventory[0].text, std::string(11, ' '));
  EXPECT_EQ(party_hero_count(), 0);
  EXPECT_EQ(average_party_level(), 0);
  EXPECT_EQ(first_free_party_slot(), 0);
  EXPECT_EQ(first_free_reserve_slot(), 40);
}

TEST_F(Party, HeroesInSlotsZeroAndTwo) {
  fill({0, 2});
  gam.hero[2].sl = reinterpret_cast<Slice*>(0x10);
  EXPECT_EQ(active_party_size(), 2);
  // Ranks count filled slots and skip gaps: with slots 0 and 2 taken, rank 1 is slot 2 and there
  // is no rank 2.
  EXPECT_EQ(rank_to_party_slot(1), 2);
  EXPECT_EQ(rank_to_party_slot(2), -1);
  EXPECT_EQ(party_slot_to_rank(2), 1);
  EXPECT_EQ(first_free_active_slot(), 1);
  EXPECT_EQ(party_slot_to_rank(41), -1);
  EXPECT_EQ(party_slot_to_rank(1), -1);
  EXPECT_NE(log().find("PARTY_SLOT_TO_RANK: empty slot"), std::string::npos);
  update_hero_cat_slots();
  EXPECT_EQ(herow[0].party_slot, 0);
  EXPECT_EQ(herow[1].party_slot, 2);
  EXPECT_EQ(herow[1].sl, gam.hero[2].sl);
  EXPECT_EQ(herow[2].party_slot, -1);
  EXPECT_EQ(herow[2].sl, nullptr);
}

TEST_F(Party, AFullPartyHasNoFreeSlot) {
  for (int s = 0; s < kPartySlots; ++s) fill({s});
  EXPECT_EQ(party_hero_count(), 41);
  EXPECT_EQ(free_party_slots(), 0);
  EXPECT_EQ(first_free_party_slot(), -1);
  EXPECT_EQ(first_free_reserve_slot(), -1);
  gam.hero[40].id = -1;
  EXPECT_EQ(party_hero_count(), 40);
  EXPECT_EQ(first_free_party_slot(), 40);
  EXPECT_EQ(first_free_reserve_slot(), 40);
}

TEST_F(Party, FindheroStepsAndDirection) {
  // Steps 1 and 2 start at slot 0; -1 comes from the far end, so it meets the copy in slot 4
  // first. A step of 0 finds nothing rather than looping on one slot.
  gam.hero[3].id = 7;
  gam.hero[4].id = 7;
  EXPECT_EQ(findhero(7, 2), 4) << "step 2 looks at 0, 2, 4...";
  EXPECT_EQ(findhero(7, 1), 3);
  EXPECT_EQ(findhero(7, -1), 4);
  gam.hero[4].id = -1;
  EXPECT_EQ(findhero(7, 2), -1);
  EXPECT_EQ(findhero(7, 0), -1);
  EXPECT_EQ(log().find("Couldn't find hero"), std::string::npos);
  EXPECT_EQ(findhero(9, 1, 3), -1);
  EXPECT_NE(log().find("Couldn't find hero with ID 9 in the party"), std::string::npos);
}

TEST_F(Party, AverageLevelRoundsHalfToEven) {
  // 3.5 and 2.5 both go to their even neighbour, 4 and 2; rounding half up would give 3 for the
  // second.
  fill({0, 1});
  gam.hero[0].lev = 3, gam.hero[1].lev = 4;
  EXPECT_EQ(average_party_level(), 4);
  gam.hero[0].lev = 2, gam.hero[1].lev = 3;
  EXPECT_EQ(average_party_level(), 2);
  fill({5});
  gam.hero[5].lev = 99;  // the reserve does not count
  EXPECT_EQ(average_party_level(), 2);
}

TEST_F(Party, TheLowerLibrariesSeeTheSlots) {
  fill({1});
  gam.hero[1].name = "Ana";
  gam.hero[1].cur[0] = 12;
  EXPECT_EQ(party_slot_hero_id(1), 101);
  EXPECT_EQ(party_slot_hero_name(1), "Ana");
  EXPECT_EQ(party_slot_stat(1, 0), 12);
  EXPECT_EQ(party_slot_hero_id(41), -1);
  EXPECT_EQ(party_slot_stat(1, 12), 0);
  gam.hero[1].id = -1;   // a deleted hero keeps its name in the record
  EXPECT_EQ(gam.hero[1].name, "Ana");
  EXPECT_EQ(party_slot_hero_name(1), "");
}

}  // namespace
