// Formation records: the fields as stored, the backdrop frame count within
// the game's backdrops, a bad index and the round trip through the writer.
#include <gtest/gtest.h>

#include "core/needs_gamedata.h"
#include "fixtures/battle_records.h"
#include "fixtures/lumps.h"
#include "fixtures/records.h"
#include "gamedata/formation_records.h"
#include "support/log_capture.h"

namespace {

// Sets up the general data that loading depends on: the backdrop count limits the frames, and the
// default music goes into a new formation. Files go to a directory of the test's own.
class FormationRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    gen.assign(500, 0);
    gen[100] = 4;   // backdrops
    // Stored one up, so a new formation gets music 3 - 1 = 2.
    gen[4] = 3;     // default music + 1
  }
  fixtures::TempDir dir{"qnd_formations"};
};

TEST_F(FormationRecords, FieldsAsStoredWithFramesWithinTheBackdrops) {
  fixtures::FormationSpec a{{{0, 40, 80}, {-1, 5, 6}, {3, 90, 110}}, 2};
  a.music = 4;
  a.frames = 1;
  a.ticks = 7;
  a.victory_tag = 20;
  a.no_game_over = 1;
  a.hero_form = 2;
  fixtures::FormationSpec b = a;
  // Loading adds the one back, giving 10, and then lowers it to the 4 backdrops set in gen[100].
  b.frames = 10;   // stored 9: more than the game's 4 backdrops
  ASSERT_TRUE(fixtures::write_records(dir.at("f.for"), 40, {fixtures::formation_record(a), fixtures::formation_record(b)}));
  Formation form;
  LoadFormation(form, dir.at("f.for"), 0);
  EXPECT_EQ(form.slots[0].id, 0);
  EXPECT_EQ(form.slots[0].x, 40);
  EXPECT_EQ(form.slots[0].y, 80);
  EXPECT_EQ(form.slots[1].id, -1);
  EXPECT_EQ(form.slots[2].id, 3);
  // The spec fills only three slots; one it does not mention reads as empty, id -1.
  EXPECT_EQ(form.slots[7].id, -1);
  EXPECT_EQ(form.background, 2);
  EXPECT_EQ(form.music, 4);
  EXPECT_EQ(form.background_frames, 1);
  EXPECT_EQ(form.background_ticks, 7);
  EXPECT_EQ(form.victory_tag, 20);
  EXPECT_EQ(form.no_game_over, 1);
  EXPECT_EQ(form.hero_form, 2);
  // Loads over the first record's result, so the frames seen must come from this record.
  LoadFormation(form, dir.at("f.for"), 1);
  EXPECT_EQ(form.background_frames, 4);

  // Writes index 3 of a file that does not exist yet. What is saved is the limited count of 4, so
  // loading and saving such a record does not bring back its stored 9.
  SaveFormation(form, dir.at("g.for"), 3);
  Formation again;
  LoadFormation(again, dir.at("g.for"), 3);
  EXPECT_EQ(again.slots[2].x, 90);
  EXPECT_EQ(again.background_frames, 4);
  EXPECT_EQ(again.victory_tag, 20);
}

TEST_F(FormationRecords, AnIndexThatIsNotThereGivesANewFormationAndIsLogged) {
  ASSERT_TRUE(fixtures::write_records(dir.at("f.for"), 40, {fixtures::formation_record({{{1, 2, 3}}, 1})}));
  LogCapture log;
  Formation form;
  // A leftover value, to show that a bad index resets the formation and does not leave it as it
  // was.
  form.slots[0].id = 5;
  LoadFormation(form, dir.at("f.for"), 99);
  EXPECT_TRUE(log.contains("LoadFormation: invalid index 99"));
  EXPECT_EQ(form.slots[0].id, -1);
  EXPECT_EQ(form.music, 2);
  EXPECT_EQ(form.background_frames, 1);
  LoadFormation(form, dir.at("f.for"), -1);
  EXPECT_TRUE(log.contains("LoadFormation: invalid index -1"));
}

}  // namespace

namespace {

// Compares field by field, so a field added to Formation has to be added here too, or the test
// below will not notice when the two ways of loading differ in it.
bool same_formation(const Formation& a, const Formation& b) {
  for (size_t s = 0; s < a.slots.size(); ++s)
    if (a.slots[s].id != b.slots[s].id || a.slots[s].x != b.slots[s].x || a.slots[s].y != b.slots[s].y)
      return false;
  return a.music == b.music && a.background == b.background && a.background_frames == b.background_frames &&
         a.background_ticks == b.background_ticks && a.victory_tag == b.victory_tag &&
         a.no_game_over == b.no_game_over && a.hero_form == b.hero_form;
}

// Every formation from one read of the file is what reading each gives,
// past the end (and a record cut short) included.
TEST_F(FormationRecords, AllAtOnceReadLikeOneByOne) {
  std::vector<std::vector<int16_t>> records;
  for (int16_t n = 0; n < 5; ++n) {
    fixtures::FormationSpec f{{{n, int16_t(10 * n), int16_t(-20 * n)}, {-1, 0, 0}, {int16_t(n + 2), 1, 2}},
                              int16_t(n % 3)};
    // Music runs from -1 to 3 and frames from 0 to 4, so the lowest values are compared as well as
    // the ordinary ones.
    f.music = n - 1;
    f.frames = n;
    f.victory_tag = -n;
    records.push_back(fixtures::formation_record(f));
  }
  ASSERT_TRUE(fixtures::write_records(dir.at("f.for"), 40, records));
  std::string bytes = fixtures::read_file_bytes(dir.at("f.for"));
  // Dropping 6 bytes leaves records 0 to 3 whole and record 4 incomplete.
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("f.for"), bytes.substr(0, bytes.size() - 6)));
  LogCapture log;
  // The second argument is the last index, not a count: 6 gives the seven formations 0 to 6, of
  // which 5 and 6 lie past the end of the file.
  const std::vector<Formation> all = load_formations(dir.at("f.for"), 6);
  ASSERT_EQ(all.size(), 7u);
  for (int n = 0; n <= 6; ++n) {
    Formation one;
    LoadFormation(one, dir.at("f.for"), n);
    EXPECT_TRUE(same_formation(all[size_t(n)], one)) << n;
  }
  // One message comes from the read of all and one from the single read of index 4.
  EXPECT_EQ(log.count("LoadFormation: invalid index 4"), 2);   // the record cut short
  // A last index of -1 means no formations at all.
  EXPECT_TRUE(load_formations(dir.at("none.for"), -1).empty());
}

}  // namespace
