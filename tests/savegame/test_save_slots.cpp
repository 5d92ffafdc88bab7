// Saving into slot files and the slot operations: which slots are normal,
// the save folder's name, globals-only saves, and that no failure of a write
// (a kill while writing, a full disk) costs the slot what it held.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "debug/frame_profiler.h"
#include "game/game_state.h"
#include "savegame/load_game.h"
#include "savegame/save_document.h"
#include "savegame/save_slots.h"
#include "savegame/save_write.h"
#include "storage/folders.h"
#include "storage/reload.h"
#include "storage/reload_io.h"
#include "storage/settings.h"
#include "support_save_game.h"
#include "support/save_failures.h"

namespace fs = std::filesystem;

namespace {

// Saves, loads, counts and erases slots as real files in the fixture's folder, then checks the
// files, the game's globals and the log. A slot's file is its prefix, its number and ".rsav";
// savegame writes a ".tmp" beside it and renames that over the old file, which is what the kill,
// full-disk and link tests rely on. The reading functions return an error text, empty on success,
// and the saving ones return true or false. Tests change gold or lastsaveslot between saving and
// loading, so that the value seen afterwards shows where it came from. mark() sets the point from
// which log_since_mark() returns the log.
class SaveSlots : public SaveGameTest {};

TEST_F(SaveSlots, NormalAndSpecialSlotsAndTheLastSlotSaved) {
  ASSERT_TRUE(savegame(2, ""));
  EXPECT_TRUE(fs::exists(dir.at("2.rsav")));
  // Slots count from 0, but lastsaveslot is one higher: slot 2 gives 3.
  EXPECT_EQ(lastsaveslot, 3);
  ASSERT_TRUE(savegame(5, ""));   // 4 normal slots while gen(197) is 0
  // Slot 5 is written all the same, but as it lies past the normal slots 0 to 3 it doesn't become
  // the last slot.
  EXPECT_EQ(lastsaveslot, 3);
  EXPECT_TRUE(fs::exists(dir.at("5.rsav")));
  // A prefix makes any slot special, even number 0, and gives it a file apart from the plain slot
  // 0.
  ASSERT_TRUE(savegame(0, "quick"));
  EXPECT_TRUE(fs::exists(dir.at("quick0.rsav")));
  EXPECT_EQ(lastsaveslot, 3);
  EXPECT_FALSE(save_slot_used(0, ""));
  EXPECT_TRUE(save_slot_used(0, "quick"));
  EXPECT_EQ(count_used_save_slots(), 1) << "slot 2 only: 5 is beyond, quick0 is special";
  // Seven normal slots, 0 to 6, now take in slot 5 as well, so slots 2 and 5 are counted.
  gen[197] = 7;
  EXPECT_EQ(count_used_save_slots(), 2);
  EXPECT_TRUE(is_normal_save_slot(6, ""));
  EXPECT_FALSE(is_normal_save_slot(7, ""));
  gen[197] = 2000;
  EXPECT_FALSE(is_normal_save_slot(1000, "")) << "normal slots end at 999";
  // A negative count means no normal slots, although files are there.
  gen[197] = -1;
  EXPECT_EQ(new_count_used_save_slots(), 0);

  mark();
  EXPECT_FALSE(savegame(1, "sub/x"));
  // Both kinds of slash are refused, whatever the platform's own separator is.
  EXPECT_FALSE(savegame(1, "sub\\x"));
  EXPECT_NE(log_since_mark().find("SAVEGAME: Not allowed to include path in save prefix!"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.at("sub")));
  EXPECT_FALSE(save_slot_used(1, "../x"));
  EXPECT_NE(log_since_mark().find("save_slot_used: save slot prefix may not include path"), std::string::npos);
  EXPECT_EQ(read_save_slot(1, "a/b"), "loadgame: save slot prefix is not allowed to include path");

  erase_save_slot(2);
  EXPECT_FALSE(fs::exists(dir.at("2.rsav")));
}

TEST_F(SaveSlots, GlobalsOnlySavesKeepTheRestOfTheFile) {
  fill_game();
  // Each global gets 100 plus its own number, so 9 holds 109 and 21 holds 121, and a value in the
  // wrong place would show.
  for (int g = 5; g <= 25; ++g) global_variables[size_t(g)] = 100 + g;
  ASSERT_TRUE(savegame(7, ""));
  const std::string before = fixtures::read_file_bytes(dir.at("7.rsav"));
  for (int g = 5; g <= 25; ++g) global_variables[size_t(g)] = 0;
  // The running game now differs from the file inside the range and outside it; only what lies in
  // 10 to 20 may reach the file.
  global_variables[10] = -1;
  global_variables[15] = 0;
  gold = 1;
  ASSERT_TRUE(savegame_globals_only(7, 10, 20));
  Reload::Doc* doc = Reload::loaddocument(dir.at("7.rsav"), Reload::optLoadWhole);
  Reload::Node* root = Reload::DocumentRoot(doc);
  // The file keeps its gold of 125 although the running game has 1.
  EXPECT_EQ(Reload::GetInteger(Reload::Ext::NodeByPath(root, "/state/gold")), 125);
  EXPECT_EQ(Reload::GetInteger(Reload::Ext::NodeByPath(root, "/script/globals/global[10]/int")), -1);
  // Global 15 was saved as 115 and is now zero. Zero has no node, so the old node must be taken
  // out or the old value would come back.
  EXPECT_EQ(Reload::Ext::NodeByPath(root, "/script/globals/global[15]"), nullptr);
  // 9 and 21 are the neighbours of the range: both are zero in the running game but keep their
  // saved values.
  EXPECT_EQ(Reload::GetInteger(Reload::Ext::NodeByPath(root, "/script/globals/global[9]/int")), 109);
  EXPECT_EQ(Reload::GetInteger(Reload::Ext::NodeByPath(root, "/script/globals/global[21]/int")), 121);
  Reload::FreeDocument(doc);

  // Read back: a range, and one saved value beside the running one.
  load_slot_globals(7, 9, 10);
  EXPECT_EQ(global_variables[9], 109);
  EXPECT_EQ(global_variables[10], -1);
  load_slot_globals(3, 10, 20);   // no file at all: zeros
  EXPECT_EQ(global_variables[10], 0);

  mark();
  // A missing file is no failure: a new one is made, and the log says so.
  ASSERT_TRUE(savegame_globals_only(3, 10, 20));
  EXPECT_NE(log_since_mark().find("Save file missing: " + dir.at("3.rsav")), std::string::npos);
  EXPECT_NE(log_since_mark().find("generating a globals-only file"), std::string::npos);

  // A file that is there but is no document is not overwritten.
  fixtures::write_file_bytes(dir.at("4.rsav"), "RELD garbage");
  mark();
  EXPECT_FALSE(savegame_globals_only(4, 10, 20));
  EXPECT_NE(log_since_mark().find("savegame_globals_only: slot file unreadable, not overwriting"),
            std::string::npos);
  EXPECT_EQ(fixtures::read_file_bytes(dir.at("4.rsav")), "RELD garbage");
  (void)before;
}

TEST_F(SaveSlots, TheSaveFolderIsNamedAfterTheSaveName) {
  fixtures::TempDir games("qnd_save_names");
  game_path = games.at("mygame.rpg");
  Reload::Node* general = get_general_reld();
  Reload::Node* saved = Reload::SetChildNode(general, "saved_games");
  // The colon and the star can't be in file names everywhere and are dropped, which gives
  // "MyGame".
  Reload::SetChildString(saved, "savename", "My:Game*");
  init_save_folder();
  EXPECT_EQ(savedir, games.at("MyGame.saves"));
  EXPECT_TRUE(fs::is_directory(savedir));
  EXPECT_EQ(old_savefile, games.at("MyGame.sav"));
  // A folder there that differs only in letter case is used as it is.
  fs::remove(games.at("MyGame.saves"));
  // The name is still "MyGame", so the match must come from comparing the folders without regard
  // to case.
  fs::create_directory(games.at("MYGAME.saves"));
  init_save_folder();
  EXPECT_EQ(savedir, games.at("MYGAME.saves"));
  // No name, or one of dots only: the game's short name.
  fs::remove(games.at("MYGAME.saves"));
  // MYGAME.saves had to be removed first: it matches mygame.saves apart from case and would have
  // been used again.
  Reload::SetChildString(saved, "savename", "..");
  init_save_folder();
  EXPECT_EQ(savedir, games.at("mygame.saves"));
  Reload::SetChildString(saved, "savename", "");
  init_save_folder();
  EXPECT_EQ(savedir, games.at("mygame.saves"));
  // The general document and game_path outlive this test, so both are put back.
  Reload::freenode(saved);
  game_path.clear();
}

// Saves slot 1 over an older save in a child process that is killed at
// stage (1: half the temporary file written, 2: just before the rename).
void save_killed_at(int stage) {
  // The save runs in a child process, so its gold of 999 never reaches this one; only the files it
  // leaves behind do.
  EXPECT_TRUE(test_support::save_killed_at_stage(stage, [] {
    gold = 999;
    savegame(1, "");
  }));
}

TEST_F(SaveSlots, LoadingCountsNormalSlotsUpToAThousand) {
  gen[197] = 2000;
  // The files are there whether a slot is normal or not, so each load below succeeds and only
  // lastsaveslot differs.
  for (int slot : {999, 1000, 1001}) ASSERT_TRUE(savegame(slot, ""));
  const struct {
    int slot;
    int lastsaveslot;   // after loading it; 7 is "left alone"
  } cases[] = {{999, 1000}, {1000, 1001}, {1001, 7}};
  // With 2000 slots asked for, loading still takes slot 1000 as normal and sets 1001; slot 1001 is
  // the first that leaves the 7 alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    lastsaveslot = 7;
    mark();
    ASSERT_EQ(loadgame(c.slot, ""), "");
    EXPECT_EQ(lastsaveslot, c.lastsaveslot);
    const std::string how = c.lastsaveslot == 7 ? " is special non-normal slot" : " is a valid normal slot";
    EXPECT_NE(log_since_mark().find("loadgame: " + std::to_string(c.slot) + how), std::string::npos);
  }
  gen[197] = 1000;   // slots 0 to 999
  lastsaveslot = 7;
  ASSERT_EQ(loadgame(1000, ""), "");
  EXPECT_EQ(lastsaveslot, 7) << "beyond the game's slot count";
}

TEST_F(SaveSlots, AKillOrAFullDiskKeepsTheOldSlotAndTheNextSaveWorks) {
  gold = 125;
  ASSERT_TRUE(savegame(1, ""));
  const std::string old = fixtures::read_file_bytes(dir.at("1.rsav"));
  for (int stage : {1, 2}) {
    SCOPED_TRACE(stage);
    save_killed_at(stage);
    // At either stage the rename hasn't happened, so the slot must be the old file byte for byte.
    EXPECT_EQ(fixtures::read_file_bytes(dir.at("1.rsav")), old);
    // Cleared so that the 125 below can only come from the file.
    gold = 0;
    ASSERT_EQ(read_save_slot(1, ""), "");
    loadgame(1, "");
    EXPECT_EQ(gold, 125) << "the stale .tmp is never read";
  }
  // A full disk: the file-size limit stops the temporary file.
  const bool wrote = test_support::with_file_size_limit(4096, [] {
    gold = 999;
    return savegame(1, "");
  });
  EXPECT_FALSE(wrote);
  EXPECT_EQ(fixtures::read_file_bytes(dir.at("1.rsav")), old);
  // A write that fails cleans up its temporary file, which a killed process can't do.
  EXPECT_FALSE(fs::exists(dir.at("1.rsav.tmp")));
  gold = 321;
  // The save after the failures goes through, so nothing left by them blocks the slot.
  ASSERT_TRUE(savegame(1, ""));
  gold = 0;
  ASSERT_EQ(read_save_slot(1, ""), "");
  loadgame(1, "");
  EXPECT_EQ(gold, 321);
}

TEST_F(SaveSlots, ALinkAtTheSlotIsReplacedNotFollowed) {
  fixtures::write_file_bytes(dir.at("victim.txt"), "keep me");
  // Both names lead to the victim, the slot and its temporary file. Opening either one for writing
  // in the plain way would overwrite the victim's text.
  fs::create_symlink(dir.at("victim.txt"), dir.at("1.rsav"));
  fs::create_symlink(dir.at("victim.txt"), dir.at("1.rsav.tmp"));
  ASSERT_TRUE(savegame(1, ""));
  EXPECT_EQ(fixtures::read_file_bytes(dir.at("victim.txt")), "keep me");
  EXPECT_FALSE(fs::is_symlink(dir.at("1.rsav")));
  EXPECT_TRUE(new_save_slot_used(1, ""));
}

TEST_F(SaveSlots, SlotsThatCannotBeReadAreReportedWithTheirPath) {
  const std::string empty = dir.at("0.rsav"), cut = dir.at("1.rsav"), deep = dir.at("2.rsav");
  fixtures::write_file_bytes(empty, "");
  gold = 5;
  ASSERT_TRUE(savegame(1, ""));
  std::string bytes = fixtures::read_file_bytes(cut);
  fixtures::write_file_bytes(cut, bytes.substr(0, bytes.size() / 2));
  // 100 000 nested nodes.
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* node = Reload::createnode(doc, "rsav");
  Reload::setrootnode(doc, node);
  Reload::SetChildInteger(node, "ver", 7);
  // appendchildnode returns the new child, so each turn goes one level deeper and no node has a
  // long row of children.
  for (int i = 0; i < 100000; ++i) node = Reload::appendchildnode(node, "state");
  Reload::SerializeBin(deep, doc);
  Reload::FreeDocument(doc);
  for (int slot = 0; slot < 3; ++slot) {
    const std::string path = dir.at(std::to_string(slot) + ".rsav");
    // An empty file, a file cut in half and one nested too deep all give the same text, while the
    // missing slot 3 below is just empty.
    EXPECT_EQ(read_save_slot(slot, ""), "Save file couldn't be opened or is corrupt: " + path);
  }
  EXPECT_EQ(read_save_slot(3, ""), "Save slot empty");
  mark();
  gold = 77;
  // The file is refused before any global is touched, so gold keeps 77.
  EXPECT_FALSE(begin_loadgame(1, ""));
  EXPECT_NE(log_since_mark().find("Couldn't load save slot 1: Save file couldn't be opened or is corrupt: " + cut),
            std::string::npos);
  EXPECT_EQ(gold, 77) << "nothing of the game changes";
}

TEST_F(SaveSlots, SavingAndLoadingAreChargedToFileIO) {
  itemized_begin(frame_timer);
  ASSERT_TRUE(savegame(1, ""));
  EXPECT_EQ(frame_timer.current, 0) << "the category before the save is back";
  // A category's row is one past its number.
  const double saving = frame_timer.rows[kFrameFileIO + 1].this_frame;
  EXPECT_GT(saving, 0);
  ASSERT_EQ(read_save_slot(1, ""), "");
  loadgame(1, "");
  // Time adds up within the frame, so loading must raise the row above what saving left in it.
  EXPECT_GT(frame_timer.rows[kFrameFileIO + 1].this_frame, saving);
  // The timer is global and would otherwise go on running in later tests.
  frame_timer = ItemizedTimer{};
}

}  // namespace
