// The slot menus' previews and listed slots, save-slot text codes and the
// text-box save actions, on slot documents written here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "core/textcodes.h"
#include "game/main_loop_requests.h"
#include "menus/needs_savegame.h"
#include "savegame/save_document.h"
#include "savegame/save_slots.h"
#include "savegame/slot_menu.h"
#include "savegame/slot_preview.h"
#include "savegame/slot_text_codes.h"
#include "storage/reload.h"
#include "support_save_game.h"
#include "support_slot_files.h"

namespace fs = std::filesystem;

namespace {

// Option bit 44 is counted from bit 16, the first one in word 177, so it is handed to setbit as
// bit 28 from there. In 16-bit words that is bit 12 of word 178, the place option_bit works out in
// test_slot_tools.cpp.
constexpr int kShortListWord = 177, kShortListBit = 44 - 16;

class SlotMenus : public SaveGameTest {
 protected:
  void write(int slot, const SlotFile& file) {
    ASSERT_TRUE(write_slot_file(save_slot_file(slot), file));
  }
  // 60000 bytes are the room of exactly one slot, the same 2 * 15000 * 2 stride that
  // write_old_slot uses in test_slot_tools.cpp, so a file made here holds slot 0 and nothing for
  // slot 1.
  std::string old_file_with_slot0() {
    std::string bytes(60000, '\0');
    bytes[0] = 3;   // version word 3: a readable old slot
    bytes[2] = 4;   // map 4
    return bytes;
  }
};

// A hero is given as party position, hero id, name, level, battle picture and palette. Position 1
// stays empty, which separates codes that go by position from those that count heroes: ${P2} and
// ${C1} both give Bo, while ${C2} gives nothing.
SlotFile party_of_ann_and_bo() {
  SlotFile f;
  f.map = 2;
  f.heroes = {{0, 3, "Ann", 12, 4, 1}, {2, 5, "Bo", 3, 6, 2}};
  f.hours = 1;
  f.globals = {{0, 11}, {50000, -4}};
  f.strings = {{2, "saved text"}};
  return f;
}

TEST_F(SlotMenus, TextCodesAreAnsweredFromTheSlot) {
  write(0, party_of_ann_and_bo());
  SlotFile empty_lead = party_of_ann_and_bo();
  // The only hero stands at position 1, so ${P0} on this slot has to come out empty and must not
  // fall through to the next hero.
  empty_lead.heroes = {{1, 3, "Cy"}};
  write(1, empty_lead);
  struct Case {
    int slot;
    const char* text;
    const char* expected;
  } cases[] = {
      {0, "${P0}", "Ann"},       {1, "${P0}", ""},          {0, "${C0}", "Ann"},
      {0, "${C1}", "Bo"},        {0, "${C2}", ""},          {0, "${V60000}", ""},
      {0, "${V7}", "0"},         {0, "${V0}", "11"},        {0, "${V50000}", "-4"},
      {0, "${S2}", "saved text"}, {0, "${S3}", ""},         {0, "${H5}", "Bo"},
      {0, "${h3}", "Ann"},       {0, "${X3}", "${X3}"},     {0, "${x3}", "${x3}"},
      {0, "at ${P2}: ${V0}", "at Bo: 11"},
      {3, "${P0}", "${P0}"},     {0, "${H9}", ""},
  };
  // Three outcomes are kept apart. A global that was not stored reads as 0 (V7), a known code with
  // nothing behind it becomes empty (V60000, S3, H9), and an unknown code (X3) or a slot without a
  // save (3) leaves the text as written.
  for (const Case& c : cases)
    EXPECT_EQ(embed_text_codes(c.text, c.slot), c.expected) << c.text << " slot " << c.slot;
}

TEST_F(SlotMenus, OldFormatSlotsAndBadSlotNumbersLeaveCodesAsWritten) {
  // The old file counts as a used slot, yet codes are not answered from it, so being used is not
  // enough for a slot to replace its codes.
  ASSERT_TRUE(fixtures::write_file_bytes(old_savefile, old_file_with_slot0()));
  ASSERT_TRUE(save_slot_used(0, ""));
  EXPECT_EQ(embed_text_codes("${P0} ${V1}", 0), "${P0} ${V1}");
  mark();
  EXPECT_EQ(embed_text_codes("${P0}", 1000), "${P0}");
  EXPECT_NE(log_since_mark().find("saveslot_quick_load_node: called on invalid save slot 1000"),
            std::string::npos);
}

TEST_F(SlotMenus, OneDocumentIsSharedByTheCodesOfAnOpening) {
  write(0, party_of_ann_and_bo());
  // The scope has to be opened while the slot file still exists. embed_text_codes is given only
  // the text and the slot number, so it finds the held document by itself.
  SlotDocumentScope shared(0);
  ASSERT_NE(shared.root(), nullptr);
  // The file goes: the codes still read the document held for the opening.
  fs::remove(save_slot_file(0));
  EXPECT_EQ(embed_text_codes("${P0}/${P2}", 0), "Ann/Bo");
}

TEST_F(SlotMenus, PreviewsOfNewAndOldSlots) {
  SlotFile f = party_of_ann_and_bo();
  // This hero is first in the file but stands at position 5. A preview that took the first hero
  // listed, instead of the one at position 0, would name the wrong leader.
  f.heroes.insert(f.heroes.begin(), SlotHero{5, 9, "Far away"});   // not in the active party
  f.days = 2;
  f.minutes = 1;
  write(0, f);
  SaveSlotPreview p;
  get_save_slot_preview(0, p);
  EXPECT_TRUE(p.used);
  EXPECT_EQ(p.map, 2);
  EXPECT_EQ(p.leader_name, "Ann");
  EXPECT_EQ(p.leader_level, 12);
  EXPECT_EQ(p.party[0].id_plus_one, 4);
  EXPECT_EQ(p.party[0].battle_pic, 4);
  EXPECT_EQ(p.party[1].id_plus_one, 0);
  EXPECT_EQ(p.party[2].id_plus_one, 6);
  EXPECT_EQ(p.party[2].battle_pal, 2);
  EXPECT_EQ(p.play_time, "2 days 1 hour 1 minute ");

  // The old file now stands beside the new slot file, and both hold slot 0. Their maps differ (2
  // and 4), which tells which of them a preview was read from.
  ASSERT_TRUE(fixtures::write_file_bytes(old_savefile, old_file_with_slot0()));
  get_save_slot_preview(1, p);
  // p still holds slot 0's preview here, so this also shows that an empty slot overwrites the used
  // flag left by an earlier call.
  EXPECT_FALSE(p.used) << "nothing in slot 1";
  get_save_slot_preview(0, p);
  EXPECT_TRUE(p.used) << "the slot file wins over the old file";
  fs::remove(save_slot_file(0));
  get_save_slot_preview(0, p);
  EXPECT_TRUE(p.used);
  // With the slot file gone the preview falls back to the old file, whose map word is 4.
  EXPECT_EQ(p.map, 4);

  SlotFile no_map = party_of_ann_and_bo();
  no_map.with_map = false;
  write(2, no_map);
  mark();
  get_save_slot_preview(2, p);
  EXPECT_TRUE(p.used);
  // p.map was 4 from the preview before, so 0 means the field was reset and not just left alone
  // when the map node is missing. The slot still counts as used.
  EXPECT_EQ(p.map, 0);
  EXPECT_NE(log_since_mark().find("Save slot 2: savegame:1474, in new_get_save_slot_preview: Expected "
                                  "node parent:/state/current_map missing"),
            std::string::npos);
  // Previews must not leave a slot marked as current, not even after the one that logged an error
  // for slot 2.
  EXPECT_EQ(current_save_slot, -1);
}

TEST_F(SlotMenus, PlayTimeTexts) {
  EXPECT_EQ(play_time_text(0, 1, 0), "1 hour ");
  EXPECT_EQ(play_time_text(0, 0, 0), "");
  EXPECT_EQ(play_time_text(1, 2, 3), "1 day 2 hours 3 minutes ");
  // A negative part is dropped just like a zero one. Each part shown brings its own trailing
  // space, so no time at all gives an empty text.
  EXPECT_EQ(play_time_text(-1, 0, 59), "59 minutes ");
}

TEST_F(SlotMenus, TheSlotsListed) {
  gen[197] = 0;
  // The result is the last slot's index from 0, so 3 means four rows. A slot count of 0 stands for
  // the default of four.
  EXPECT_EQ(slot_menu_last_shown(true), 3);
  EXPECT_EQ(slot_menu_setup(true, false).rows.size(), 4u);
  gen[197] = 20;
  EXPECT_EQ(slot_menu_last_shown(true), 19);
  setbit(gen, kShortListWord, kShortListBit, 1);
  EXPECT_EQ(slot_menu_last_shown(true), 3) << "no used slot";
  // Saving offers one row more than loading, so that an unused slot can be reached: 4 against 3
  // here, and 7 against 6 once slot 6 is used.
  EXPECT_EQ(slot_menu_last_shown(false), 4);
  write(6, party_of_ann_and_bo());
  EXPECT_EQ(slot_menu_last_shown(true), 6) << "7 rows loading";
  EXPECT_EQ(slot_menu_last_shown(false), 7) << "8 rows saving";
  write(19, party_of_ann_and_bo());
  // The extra row for saving would be slot 20, but the game has only 20 slots, so the list ends at
  // 19.
  EXPECT_EQ(slot_menu_last_shown(false), 19);
  setbit(gen, kShortListWord, kShortListBit, 0);
  gen[197] = 2000;
  mark();
  EXPECT_EQ(slot_menu_last_shown(true), 999);
  EXPECT_NE(log_since_mark().find("Can't allow last save slot to be 1999, 999 is the max."),
            std::string::npos);
}

TEST_F(SlotMenus, WhatTheMenuOpensWith) {
  write(1, party_of_ann_and_bo());
  SlotMenuSetup save = slot_menu_setup(false, false);
  EXPECT_EQ(save.cursor, -1) << "no slot saved or loaded: on CANCEL";
  EXPECT_EQ(save.left_caption, "CANCEL");
  // lastsaveslot counts from 1 and uses 0 for none, so 2 puts the cursor on slot 1.
  lastsaveslot = 2;
  save = slot_menu_setup(false, false);
  EXPECT_EQ(save.cursor, 1);
  ASSERT_TRUE(save.rows[1].preview.used);
  EXPECT_EQ(save.rows[1].level_text, "Level 12");
  EXPECT_FALSE(save.rows[0].preview.used);
  // lastsaveslot is still 2, yet the title's menu opens on slot 0.
  const SlotMenuSetup title = slot_menu_setup(true, true);
  EXPECT_EQ(title.cursor, 0);
  EXPECT_EQ(title.left_caption, "NEW GAME");
  EXPECT_EQ(title.exit_caption, "EXIT");

  fs::remove(save_slot_file(1));
  EXPECT_EQ(pick_load_slot(true, true), -1) << "nothing to load: no menu, new game";
}

TEST_F(SlotMenus, TextBoxActions) {
  struct Case {
    const char* what;
    int lastslot;                 // lastsaveslot before
    std::vector<int> used;        // slots (from 0) holding a save before
    // Positive numbers are slots counted from 1, so saving to 4 fills slot 3. 0 does nothing, -1
    // means the last slot used, and a load of -3 quits to the title. Deleting comes before saving
    // and loading, so a slot deleted in the same call can no longer be loaded.
    int del, save, load;
    std::vector<int> used_after;
    int load_request_after;
    bool leave_after;
  } cases[] = {
      {"delete and save the last slot", 3, {2}, -1, -1, 0, {2}, 0, false},
      {"load the last slot after a new game", 0, {0}, 0, 0, -1, {0}, 0, false},
      {"load the last slot", 3, {2}, 0, 0, -1, {2}, 3, false},
      {"delete the last slot, then load it", 3, {2}, -1, 0, -1, {}, 0, false},
      {"delete slot 2, load slot 1", 0, {0, 1}, 2, 0, 1, {0}, 1, false},
      {"delete and load slots not used", 0, {}, 2, 0, 2, {}, 0, false},
      {"save into slot 4", 0, {}, 0, 4, 0, {3}, 0, false},
      {"save into the last slot when there is none", 0, {}, 0, -1, 0, {}, 0, false},
      {"quit to the title", 0, {1}, 0, 0, -3, {1}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Slot files and the request globals outlive a case, so each case clears all four slots and
    // both requests before it acts.
    for (int s = 0; s < 4; ++s) fs::remove(save_slot_file(s));
    for (int s : c.used) write(s, party_of_ann_and_bo());
    lastsaveslot = c.lastslot;
    load_request = 0;
    leave_game_request = false;
    delete_save_load_for_textbox(c.del, c.save, c.load);
    for (int s = 0; s < 4; ++s) {
      const bool expected = std::find(c.used_after.begin(), c.used_after.end(), s) != c.used_after.end();
      EXPECT_EQ(save_slot_used(s, ""), expected) << "slot " << s;
    }
    EXPECT_EQ(load_request, c.load_request_after);
    EXPECT_EQ(leave_game_request, c.leave_after);
  }
  // The deleted-then-saved slot is a fresh save of the running game, not
  // the file that was there.
  write(2, party_of_ann_and_bo());
  // A used slot alone would prove nothing, since an untouched file passes that check too. The
  // bytes and the leader's name must both differ from what was there.
  const std::string before = fixtures::read_file_bytes(save_slot_file(2));
  lastsaveslot = 3;
  delete_save_load_for_textbox(-1, -1, 0);
  ASSERT_TRUE(save_slot_used(2, ""));
  EXPECT_NE(fixtures::read_file_bytes(save_slot_file(2)), before);
  SaveSlotPreview p;
  get_save_slot_preview(2, p);
  EXPECT_NE(p.leader_name, "Ann");
  load_request = 0;
  leave_game_request = false;
}

}  // namespace
