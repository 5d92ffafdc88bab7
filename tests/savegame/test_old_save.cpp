// The old binary save file, generated here in its record layout: whole
// slots into the game, globals alone, the used-slot tests and erasing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/bitarray.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/tags.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "savegame/load_game.h"
#include "savegame/old_save.h"
#include "savegame/save_slots.h"
#include "support/test_files.h"
#include "support_save_game.h"

namespace fs = std::filesystem;

namespace {

// A slot is two records of 15000 words, 60000 bytes in the file, and zero wherever a test sets
// nothing. Word 0 of the first record is the version, and a version of 0 makes the slot empty.
struct OldSlot {
  std::vector<int16_t> a = std::vector<int16_t>(15000, 0);
  std::vector<int16_t> b = std::vector<int16_t>(15000, 0);
};

// Words go out low byte first, so 0x0305 becomes the bytes 05 03. The cast to uint16_t keeps the
// sign of a negative word out of the shift.
std::string record_bytes(const std::vector<int16_t>& words) {
  std::string out;
  for (int16_t w : words) {
    out += char(uint16_t(w) & 0xFF);
    out += char(uint16_t(w) >> 8);
  }
  return out;
}

// Slots follow one another without a header, so slot 2 starts at byte 120000.
std::string old_file(const std::vector<OldSlot>& slots) {
  std::string out;
  for (const OldSlot& s : slots) out += record_bytes(s.a) + record_bytes(s.b);
  return out;
}

// A slot with gold 125, the leader at stored x 40, an NPC at stored x 40,
// inventory form 0 with the word 0x0305 in slot 0, and some globals.
OldSlot sample_slot(int version) {
  OldSlot s;
  s.a[0] = int16_t(version);
  s.a[1] = 7;   // map 7: offset (2, 0)
  // The offset is added to stored positions on loading: 40 plus 2 tiles of 20 gives the 80 the
  // test expects.
  s.a[2] = 40;
  s.a[4] = 2;
  // Gold is kept as text, one character to a word.
  s.a[9] = '1';
  s.a[10] = '2';
  s.a[11] = '5';
  // These two words come back as gen[42] and gen[57].
  s.a[34 + 42] = 11;   // game-over script
  s.a[34 + 57] = 12;   // load-game script
  s.a[535 + 0] = 40;   // NPC 0 x
  s.a[535 + 600] = 3;  // NPC 0 definition + 1
  s.a[2636] = 1 << 5;  // tag 5
  // One-time bits follow 1000 tag bits, so bit 3 is bit 1003 of the run: word 62, bit 11.
  s.a[2636 + 1000 / 16] = int16_t(1 << (1003 % 16));   // one-time bit 3
  s.a[11956] = 0;
  // Form 0 packs an item into one word. The low byte is the item's id plus one, so 5 means item 4,
  // and the high byte is the count, 3.
  s.a[11959] = 0x0305;
  // For the low globals the two halves lie in separate tables, at 5013 and 6513. From global 1025
  // on they lie side by side, so 5 and 1 below make 5 + 65536 = 65541.
  s.b[5013 + 7] = int16_t(0xFFFF);   // global 7 low half: unsigned
  s.b[6513 + 7] = 0;
  s.b[7538 + 2 * (2000 - 1025)] = 5;
  s.b[7538 + 2 * (2000 - 1025) + 1] = 1;
  s.b[0 + 1] = 9;   // shop 0 entry 1 stock
  // Riding NPC 0, rising; the definition's words: speed 3, passes walls and
  // bit 9 (not kept in this layout), elevation 12.
  s.b[6038] = 1;
  // Word 5 is the NPC's index, word 6 holds state bits with rising at bit 1, and word 7 is the old
  // speed. Words 8 and 21 are where write_vehicle_lump also puts speed and elevation.
  s.b[6038 + 5] = 0;
  s.b[6038 + 6] = 1 << 1;
  s.b[6038 + 7] = 4;
  s.b[6038 + 8] = 3;
  s.b[6038 + 9] = 1 | (1 << 9);
  s.b[6038 + 21] = 12;
  return s;
}

class OldSave : public SaveGameTest {};

// Slot 0 stays zero, so it must count as unused, and the sample has to be found at slot 1's own
// place in the file.
TEST_F(OldSave, ASlotComesBackIntoTheGame) {
  std::vector<OldSlot> slots(2);
  slots[1] = sample_slot(3);
  fixtures::write_file_bytes(old_savefile, old_file(slots));
  EXPECT_TRUE(save_slot_used(1, ""));
  EXPECT_FALSE(save_slot_used(0, ""));
  EXPECT_EQ(count_used_save_slots(), 1);
  ASSERT_EQ(read_save_slot(1, ""), "");
  ASSERT_EQ(loadgame(1, ""), "");
  // lastsaveslot counts from 1, so slot 1 gives 2.
  EXPECT_EQ(lastsaveslot, 2);
  EXPECT_EQ(gold, 125);
  EXPECT_EQ(gam.map, 7);
  EXPECT_EQ(herox(0), 80);
  EXPECT_EQ(npc[0].x, 80);
  EXPECT_EQ(npc[0].id, 3);
  EXPECT_EQ(tag_is_on(5), -1);
  EXPECT_EQ(readbit(onetime_bits, 0, 3), 1);
  EXPECT_EQ(inventory[0].used, -1);
  EXPECT_EQ(inventory[0].id, 4);
  EXPECT_EQ(inventory[0].num, 3);
  EXPECT_EQ(inventory[1].used, 0);
  EXPECT_EQ(global_variables[7], 0xFFFF);
  EXPECT_EQ(global_variables[2000], 5 + 65536);
  EXPECT_EQ(gam.shop_stock[0][1], 9);
  EXPECT_EQ(gen[42], 11);
  EXPECT_EQ(gen[57], 12);
  EXPECT_EQ(vstate.active, -1);
  EXPECT_EQ(vstate.npc, 0);
  EXPECT_EQ(vstate.id, -1) << "taken from the vehicle's NPC once the map is prepared";
  EXPECT_TRUE(vstate.rising);
  EXPECT_FALSE(vstate.mounting);
  EXPECT_EQ(vstate.old_speed, 4);
  EXPECT_EQ(vstate.speed, 3);
  EXPECT_EQ(vstate.elevation, 12);
  EXPECT_TRUE(vstate.dat.flags[0]);
  EXPECT_FALSE(vstate.dat.flags[9]);
}

// The four slots have versions 2, 7, 3 and 0: readable though not listed, unsupported, current and
// empty.
TEST_F(OldSave, VersionsOptionsAndGlobalsAlone) {
  std::vector<OldSlot> slots(4);
  slots[0] = sample_slot(2);
  slots[1].a[0] = 7;
  slots[2] = sample_slot(3);
  fixtures::write_file_bytes(old_savefile, old_file(slots));
  EXPECT_FALSE(save_slot_used(0, "")) << "version 2 is not listed";
  ASSERT_EQ(read_save_slot(0, ""), "");
  // Chosen to differ from the 11 and 12 in the slot, so that the checks after loading tell whose
  // ids were kept.
  gen[42] = 1;
  gen[57] = 2;
  gen[101 + 76] |= 1 << (18 - 16);   // keep the game's own trigger ids
  ASSERT_TRUE(preference_bit(18));
  ASSERT_EQ(loadgame(0, ""), "");
  EXPECT_EQ(gen[95], 3);
  EXPECT_EQ(gen[42], 1);
  EXPECT_EQ(gen[57], 2);
  EXPECT_EQ(read_save_slot(1, ""), "Unsupported or corrupt (SAV version 7)");
  EXPECT_EQ(read_save_slot(3, ""), "Save slot is empty");
  EXPECT_EQ(read_save_slot(9, ""), "Save slot is empty") << "beyond the file's end";

  // Filled with 3 so that a 0 found afterwards proves clearing and is no leftover.
  std::fill(global_variables.begin(), global_variables.end(), 3);
  load_slot_globals(2, 0, 5000);
  EXPECT_EQ(global_variables[7], 0xFFFF);
  EXPECT_EQ(global_variables[2000], 5 + 65536);
  EXPECT_EQ(global_variables[4096], 0) << "cleared, and beyond what the old file holds";

  // Erasing sets the version to 0 in place. The file keeps its length of four slots, 240000 bytes,
  // so the other slots stay where they were.
  erase_save_slot(2);
  EXPECT_EQ(old_slot_version(2), 0);
  EXPECT_EQ(fs::file_size(old_savefile), 4u * 60000);
  erase_save_slot(7);   // beyond the file: unchanged
  EXPECT_EQ(fs::file_size(old_savefile), 4u * 60000);
}

// Works through the command-line tool, so the result is judged by exit codes and dumped text, not
// by the game state of this test.
TEST_F(OldSave, SaveConvertWritesTheSlotAsASaveDocument) {
  std::vector<OldSlot> slots(1);
  slots[0] = sample_slot(3);
  slots[0].a[1] = 0;
  fixtures::write_file_bytes(dir.at("old.sav"), old_file(slots));
  fixtures::TempDir games("qnd_convert");
  ASSERT_TRUE(fixtures::write_file_bytes(games.at("x"), ""));
  const std::string demo = games.at("demo.rpg");
  // The demo game of the player's own runs.
  CommandRun make = run_enginetool(games.path(), "make-game '" + games.path() + "'");
  ASSERT_EQ(make.exit_code, 0) << make.out;
  // The arguments are the game, the old save file, the slot number and the file to write.
  const CommandRun conv = run_enginetool(
      dir.path(), "save-convert '" + demo + "' '" + dir.at("old.sav") + "' 0 '" + dir.at("0.rsav") + "'");
  ASSERT_EQ(conv.exit_code, 0) << conv.out;
  const CommandRun dump = run_enginetool(dir.path(), "save-dump '" + dir.at("0.rsav") + "'");
  EXPECT_NE(dump.out.find("state/gold=125\n"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("tag 5=1\n"), std::string::npos);
  EXPECT_NE(dump.out.find("inventory/slots/slot[0]/item=4\n"), std::string::npos);
  // The old file has a single slot, so slot 3 lies beyond its end and the tool must answer with
  // exit code 2.
  EXPECT_EQ(run_enginetool(dir.path(), "save-convert '" + demo + "' '" + dir.at("old.sav") + "' 3 '" +
                                           dir.at("3.rsav") + "'").exit_code, 2);
}

}  // namespace
