// enginetool's slot-list and slot-text against the save demo game with
// small slot files in its save folder: the exact lines of the slot menu's
// rows and of text codes answered from a slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "fixtures/save_demo_game.h"
#include "support/test_files.h"
#include "support_slot_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGenSaveSlots = 197;
constexpr int kGenOptionBits16 = 177;   // option bits 16-31, then 32-47 in the next word

class SlotTools : public ::testing::Test {
 protected:
  // Words are 16-bit, low byte first, and start 7 bytes into the lump: word 197 lies at 7 + 394 =
  // 401, and 2000 is stored as D0 07. A lump that is too short is grown with zeros. Only the lumps
  // in memory change; the game file follows at the next tool() call.
  void set_gen(int word, int value) {
    for (fixtures::Lump& l : lumps) {
      if (l.name != "demo.gen") continue;
      const size_t at = 7 + 2 * size_t(word);
      if (l.data.size() < at + 2) l.data.resize(at + 2, '\0');
      l.data[at] = char(value & 0xFF);
      l.data[at + 1] = char((value >> 8) & 0xFF);
    }
  }
  // For bit 44 this gives word 177 + 28 / 16 = 178 and the value 1 << 12. The whole word is
  // replaced, so a second bit in the same word would erase the first.
  void option_bit(int bit) { set_gen(kGenOptionBits16 + (bit - 16) / 16, 1 << ((bit - 16) % 16)); }
  void write_slot(int slot, const SlotFile& f) {
    fs::create_directories(dir.at(std::string(fixtures::save_demo_name) + ".saves"));
    ASSERT_TRUE(write_slot_file(dir.at(std::string(fixtures::save_demo_name) + ".saves/" +
                                       std::to_string(slot) + ".rsav"),
                                f));
  }
  // An old save file whose slot `slot` (from 0) holds a game of version 3.
  void write_old_slot(int slot) {
    // Each slot takes 60000 bytes. For slot 1 the file is 120000 bytes long and the version goes
    // at 60000, which leaves slot 0 all zeros and so unused.
    std::string bytes(size_t(slot + 1) * 2 * 15000 * 2, '\0');
    bytes[size_t(slot) * 2 * 15000 * 2] = 3;
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at(std::string(fixtures::save_demo_name) + ".sav"), bytes));
  }
  // The game file is written anew before each run, so set_gen calls made between two runs take
  // effect. EXPECT is used because ASSERT cannot return from a function that gives back a value.
  CommandRun tool(const std::string& args) {
    EXPECT_TRUE(fixtures::write_lumped_file(dir.at("savedemo.rpg"), lumps));
    return run_enginetool(dir.path(), args);
  }
  // Keeps just the slot rows and drops the cursor and exit lines, so the size is the number of
  // slots listed.
  std::vector<std::string> rows(const CommandRun& r) {
    std::vector<std::string> out;
    for (const std::string& line : lines_of(r.out))
      if (line.rfind("row ", 0) == 0) out.push_back(line);
    return out;
  }
  // A newline at the end adds no empty last line: "a\nb\n" gives two lines. Empty lines in the
  // middle are kept.
  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return lines;
  }

  fixtures::TempDir dir{"qnd_slot_tools"};
  // Each test gets its own copy, as the fixture is built anew for each one, so changes by set_gen
  // do not reach the next test.
  std::vector<fixtures::Lump> lumps = fixtures::save_demo_game_lumps();
};

TEST_F(SlotTools, SlotListShowsTheFourDefaultSlots) {
  SlotFile ann;
  ann.heroes = {{0, 0, "Ann", 3, 2, 5}};
  ann.hours = 1;
  write_slot(0, ann);
  SlotFile bo;
  bo.heroes = {{0, 1, "Bo", 7}, {2, 0, "Ann", 2, 1, -1}};
  bo.days = 1;
  bo.hours = 2;
  bo.minutes = 5;
  write_slot(2, bo);
  const CommandRun title = tool("slot-list savedemo.rpg title");
  ASSERT_EQ(title.exit_code, 0) << title.out;
  // Rows count from 1, so slot 2 is row 3. A pics entry is hero id plus one, picture and palette
  // for each party position, with 0:0:0 for an empty one: Bo has id 1 and no picture given, hence
  // 2:0:-1.
  EXPECT_EQ(lines_of(title.out),
            (std::vector<std::string>{
                "row 1 used=1 leader=Ann level=3 map=Meadow time=1 hour  pics=1:2:5,0:0:0,0:0:0,0:0:0",
                "row 2 used=0 leader= level=0 map= time= pics=0:0:0,0:0:0,0:0:0,0:0:0",
                "row 3 used=1 leader=Bo level=7 map=Meadow time=1 day 2 hours 5 minutes  pics=2:0:-1,0:0:0,1:1:-1,0:0:0",
                "row 4 used=0 leader= level=0 map= time= pics=0:0:0,0:0:0,0:0:0,0:0:0",
                "cursor=0",
                "exit=1"}))
      << title.out;
  const CommandRun save = tool("slot-list savedemo.rpg save");
  ASSERT_EQ(save.exit_code, 0);
  EXPECT_EQ(rows(save).size(), 4u);
  EXPECT_NE(save.out.find("cursor=-1\nexit=0\n"), std::string::npos) << "no slot saved yet: on CANCEL";
}

TEST_F(SlotTools, SlotListShortensTheListAndCapsTheSlotCount) {
  set_gen(kGenSaveSlots, 20);
  option_bit(44);
  SlotFile f;
  f.heroes = {{0, 0, "Ann"}};
  write_slot(1, f);
  write_slot(6, f);   // shown as 7
  // Slot 6 is the last one used, so loading lists slots 0 to 6 and saving adds slot 7, although
  // the game allows 20.
  EXPECT_EQ(rows(tool("slot-list savedemo.rpg load")).size(), 7u);
  EXPECT_EQ(rows(tool("slot-list savedemo.rpg save")).size(), 8u);

  set_gen(kGenSaveSlots, 2000);
  // The short-list bit has to be cleared again. Left on, the list would end near slot 6 and the
  // cap of 1000 rows would never be reached.
  set_gen(kGenOptionBits16 + 1, 0);
  const CommandRun r = tool("slot-list savedemo.rpg load");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(rows(r).size(), 1000u);
  EXPECT_NE(read_file(dir.at("g_debug.txt")).find("Can't allow last save slot to be 1999, 999 is the max."),
            std::string::npos);
}

TEST_F(SlotTools, OldFormatSlotsAreListed) {
  write_old_slot(1);
  const std::vector<std::string> r = rows(tool("slot-list savedemo.rpg load"));
  ASSERT_EQ(r.size(), 4u);
  // The 13 characters take in the space after the flag, so the whole used field is compared
  // without fixing the rest of the row.
  EXPECT_EQ(r[0].substr(0, 13), "row 1 used=0 ");
  EXPECT_EQ(r[1].substr(0, 13), "row 2 used=1 ");
}

TEST_F(SlotTools, SlotTextAnswersCodesFromTheSlot) {
  SlotFile f;
  f.heroes = {{0, 0, "Ann"}, {2, 0, "Cy"}};
  f.globals = {{1, -4}};
  f.strings = {{2, "saved words"}};
  write_slot(0, f);
  write_old_slot(1);
  struct Case {
    int slot;
    const char* text;
    const char* expected;
  } cases[] = {
      {0, "${P0}|${P1}|${C1}|${C2}", "Ann||Cy|"},
      {0, "${V60000}|${V7}|${V1}", "|0|-4"},
      {0, "${S2}|${X3}", "saved words|${X3}"},
      {0, "${H1}", "Bo"},   // not in the saved party: the game's own name
      {1, "${P0}${V1}", "${P0}${V1}"},   // an old-format slot
      {1000, "${P0}", "${P0}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Single quotes keep a shell from expanding ${...} itself and from reading | as a pipe.
    const CommandRun r = tool("slot-text savedemo.rpg " + std::to_string(c.slot) + " '" + c.text + "'");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, std::string(c.expected) + "\n");
  }
  // The slot 1000 case is the last one in the table, so its message is in the log even if each run
  // starts the log afresh.
  EXPECT_NE(read_file(dir.at("g_debug.txt")).find("saveslot_quick_load_node: called on invalid save slot 1000"),
            std::string::npos);
}

}  // namespace
