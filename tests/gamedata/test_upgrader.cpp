// The game-data upgrader on whole games: a 1997 game, a game of September
// 2000 and a current game that lacks lumps, what each looks like afterwards,
// the order of the progress messages, a second run that changes nothing, and
// the faults that stop an upgrade before it changes anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backends/quit_request.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/demo_game.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/old_games.h"
#include "gamedata/general_settings.h"
#include "gamedata/hero_defs.h"
#include "gamedata/record_sizes.h"
#include "gamedata/upgrade_console.h"
#include "gamedata/upgrader.h"
#include "script/script_names.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/records.h"
#include "support/game_folder.h"
#include "support/script_state_hooks.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

int16_t word_at(const std::string& bytes, size_t at) {
  if (at + 1 >= bytes.size()) return 0;
  return int16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
}

// Every regular file of a folder with its bytes, the log left out.
std::map<std::string, std::string> folder_bytes(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().filename() == "g_debug.txt") continue;
    files[entry.path().filename().string()] = fixtures::read_file_bytes(entry.path().string());
  }
  return files;
}

class Upgrader : public ::testing::Test {
 protected:
  void SetUp() override { forget_state(); }
  void TearDown() override {
    forget_state();
    tmpdir.clear();
  }
  void forget_state() {
    gen.assign(500, 0);
    clear_record_sizes_cache();
    clear_stored_fixbits();
    close_general_reld();
    clear_script_names();
    reset_upgrade_console();
    upgrade_options = UpgradeOptions{};
  }

  // Writes the game's lumps into the working folder and reads its general
  // data, as the opening leaves them before the upgrader.
  void install(const fixtures::GameData& game) {
    ASSERT_TRUE(fixtures::write_game_rpgdir(dir.path(), game));
    fs::create_directories(dir.at("tmp"));
    tmpdir = dir.at("tmp") + "/";
    reopen();
  }
  void reopen() {
    forget_state();
    bload_array(lump("gen"), gen, "no general data");
  }
  void run(bool full = false, bool time = false) {
    upgrade_options.full = full;
    upgrade_options.time = time;
    upgrade(false);
    close_general_reld();
  }

  std::string lump(const std::string& ext) const { return dir.at("game." + ext); }
  std::string file(const std::string& name) const { return fixtures::read_file_bytes(dir.at(name)); }
  std::string log() const { return file("g_debug.txt"); }
  bool logged(const std::string& part) const { return log().find(part) != std::string::npos; }
  // The "rpgfix:" lines of the log, without their time prefix.
  std::vector<std::string> messages() const {
    std::vector<std::string> lines;
    const std::string text = log();
    size_t at = 0;
    while ((at = text.find("rpgfix:", at)) != std::string::npos) {
      const size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end;
    }
    return lines;
  }
  // Position of part in the log after from; npos when missing.
  size_t find(const std::string& part, size_t from = 0) const { return log().find(part, from); }

  fixtures::TempDir dir{"qnd_upgrader"};
  GameInFolder game{dir.path()};
};

TEST_F(Upgrader, Game1997ReachesCurrentFormatInOrder) {
  install(fixtures::format_0_game());
  run(false, true);

  const char* const order[] = {"rpgfix:Updating record counts",
                               "rpgfix:Wow! Upgrading .RPG file from 1997",
                               "rpgfix:Ancient Pre-1999 format (1)",
                               "rpgfix:Flushing New Text Data...",
                               "rpgfix:June 18 1999 format (2)",
                               "rpgfix:Updating Door Format...",
                               "rpgfix:Enforcing default font",
                               "rpgfix:rpgfix: Upgrading to customisable tile animations",
                               "rpgfix:July 8 1999 format (3)",
                               "rpgfix:Zero-out un-used data in .MAP records",
                               "rpgfix:Sept 15 2000 format (4)",
                               "rpgfix:Clearing New Attack Bitsets...",
                               "rpgfix:March 31 2001 format (5)",
                               "rpgfix:Upgrading 16-color Palette Format...",
                               "rpgfix:Last used palette is 2",
                               "rpgfix:Enabling 'Harm tiles harm non-caterpillar heroes' bit",
                               "rpgfix:Tamberlin format (6)",
                               "rpgfix:Bumping RPG format version number from 6 to 23",
                               "rpgfix:generate default archinym.lmp",
                               "rpgfix:add vehicle data",
                               "rpgfix:Init extended attack data...",
                               "rpgfix:Upgrading Song Name format...",
                               "rpgfix:Creating default menu file...",
                               "rpgfix:Upgrades complete."};
  size_t at = 0;
  for (const char* line : order) {
    const size_t found = find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " missing or out of order";
    at = found;
  }
  EXPECT_NE(find("Total upgrade time = ", at), std::string::npos);
  EXPECT_TRUE(logged("rpgfix:  map 0"));
  // Every message but the first has its time before it.
  const std::vector<std::string> lines = messages();
  const std::string text = log();
  EXPECT_GT(find("...done in"), find("rpgfix:Updating record counts"));
  int timed = 0;
  for (size_t p = 0; (p = text.find("...done in", p)) != std::string::npos; ++p) ++timed;
  int untimed_map_lines = 0;
  for (const std::string& line : lines) untimed_map_lines += line.rfind("rpgfix:  map ", 0) == 0;
  EXPECT_EQ(timed, int(lines.size()) - 1 - untimed_map_lines);

  EXPECT_EQ(gen[95], 23);
  bload_array(lump("gen"), gen, "gen");
  EXPECT_EQ(gen[95], 23);
  EXPECT_EQ(gen[1], 0) << "the map word moved into the general map data";
  EXPECT_EQ(word_at(file("game.map"), 0), 3);
  EXPECT_EQ(file("binsize.bin").size(), 30u);
  EXPECT_TRUE(readbit(gen, 177, 12)) << "harm tiles option";
  EXPECT_TRUE(readbit(gen, 101, 11)) << "1997 maps option";
  EXPECT_EQ(gen[5], 257);

  // Doors: the first 6000 integers of ".dor" as ".dox" record 0.
  const std::string dox = file("game.dox");
  ASSERT_GE(dox.size(), 12000u);
  EXPECT_EQ(word_at(dox, 0), 5);
  EXPECT_EQ(word_at(dox, 200), 7);
  EXPECT_EQ(word_at(dox, 400), 1);
  // The 16-colour palettes under the new header.
  const std::string pal = file("game.pal");
  ASSERT_EQ(pal.size(), 16u * 4);
  EXPECT_EQ(word_at(pal, 0), 4444);
  EXPECT_EQ(word_at(pal, 2), 2);
  EXPECT_EQ(word_at(pal, 16), 1);
  EXPECT_EQ(word_at(pal, 48 + 14), 40);
  // Tile 158 became 206.
  const std::string tiles = file("game.t00");
  EXPECT_EQ(uint8_t(tiles[11 + 3 * fixtures::kOldMapWide + 2]), 206);
  EXPECT_EQ(uint8_t(tiles[11 + 9 * fixtures::kOldMapWide + 15]), 206);
  EXPECT_EQ(uint8_t(tiles[11]), 1);
  // The junk of the newer text-box fields is gone; the old fields stay.
  const std::string say = file("game.say");
  ASSERT_EQ(say.size(), 2u * 422);
  EXPECT_EQ(say.substr(0, 15), "Hello from 1997");
  EXPECT_EQ(word_at(say, 305), 5) << "condition 0 kept";
  EXPECT_EQ(word_at(say, 305 + 2 * 13), 0) << "money condition cleared";
  EXPECT_EQ(uint8_t(say[348]), 0x70) << "flags 4..6 kept, 0..3 cleared";
  EXPECT_EQ(say.substr(349, 15), std::string(15, '\0'));
  EXPECT_EQ(word_at(say, 2 * 195), 0) << "text colour cleared";
  // NPC locations face down; NPC definitions are 36 of 38 bytes, speed 10
  // stored as 3.
  const std::string npcl = file("game.l00");
  EXPECT_EQ(word_at(npcl, 7 + 2 * 300 * 3), 2);
  const std::string npcd = file("game.n00");
  ASSERT_EQ(npcd.size(), 7u + 36 * 38);
  EXPECT_EQ(word_at(npcd, 7 + 2 * 3), 3);
  // The default menu in items 0 onwards.
  const std::string items = file("menuitem.bin");
  EXPECT_EQ(word_at(items, 0), 1);
  EXPECT_EQ(word_at(items, 68 * 3 + 42), 3) << "fourth item in position 3";
  EXPECT_EQ(items.size() % 68, 0u);
  EXPECT_EQ(int(items.size() / 68) - 1, gen[81]);
  EXPECT_FALSE(file("game.veh").empty()) << "vehicles from the template";
  EXPECT_EQ(file("game.veh").size() % 80, 0u);
}

TEST_F(Upgrader, GameOfSeptember2000StartsAtFormat4) {
  install(fixtures::format_3_game());
  run(false, true);
  EXPECT_FALSE(logged("Ancient Pre-1999"));
  EXPECT_FALSE(logged("July 8 1999 format (3)"));
  const size_t four = find("rpgfix:Sept 15 2000 format (4)");
  ASSERT_NE(four, std::string::npos);
  const size_t five = find("rpgfix:March 31 2001 format (5)", four);
  const size_t six = find("rpgfix:Tamberlin format (6)", five);
  ASSERT_NE(six, std::string::npos);
  EXPECT_NE(find("rpgfix:Bumping RPG format version number from 6 to 23", six), std::string::npos);
  EXPECT_TRUE(logged("rpgfix:Updating PW2 password storage format"));
  bload_array(lump("gen"), gen, "gen");
  EXPECT_EQ(gen[95], 23);
  EXPECT_EQ(gen[5], 257);
  EXPECT_EQ(gen[92], 0) << "no password";
  // Attack bits: word 18 from bit 60, bits 2, 30 and 60 cleared.
  const std::string dt6 = file("game.dt6");
  EXPECT_EQ(word_at(dt6, 2 * 18), 1);
  EXPECT_EQ(word_at(dt6, 2 * 20), 0);
  EXPECT_EQ(word_at(dt6, 2 * 23), 0);
  // Formation words 34 and 35 cleared.
  const std::string formations = file("game.for");
  EXPECT_EQ(word_at(formations, 0), 1);
  EXPECT_EQ(word_at(formations, 2 * 34), 0);
  EXPECT_EQ(word_at(formations, 2 * 35), 0);
}

TEST_F(Upgrader, CurrentGameGetsTheLumpsItLacks) {
  install(fixtures::lacking_lumps_game(true));
  run();
  bload_array(lump("gen"), gen, "gen");
  EXPECT_FALSE(logged("format ("));
  EXPECT_TRUE(logged("rpgfix:add vehicle data"));
  EXPECT_TRUE(logged("rpgfix:Init extended attack data..."));
  EXPECT_TRUE(logged("rpgfix:Upgrading Song Name format..."));
  EXPECT_TRUE(logged("rpgfix:Creating default menu file..."));
  EXPECT_EQ(int(file("attack.bin").size()), 632 * (gen[34] + 1));
  // Songs 0 and 3 named: four records, names packed two characters a word.
  EXPECT_EQ(gen[172], 3);
  const std::string songs = file("songdata.bin");
  ASSERT_EQ(songs.size(), 4u * 32);
  EXPECT_EQ(word_at(songs, 0), 11);
  EXPECT_EQ(songs.substr(2, 11), "Title theme");
  EXPECT_EQ(word_at(songs, 3 * 32), 6);
  EXPECT_EQ(songs.substr(3 * 32 + 2, 6), "Battle");
  // 80-byte shop records extended to 84.
  const std::string shops = file("game.stf");
  ASSERT_EQ(shops.size(), 252u);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(word_at(shops, 84 * s), s + 1);
    EXPECT_EQ(word_at(shops, 84 * s + 78), 100 + s);
    EXPECT_EQ(word_at(shops, 84 * s + 80), 0);
    EXPECT_EQ(word_at(shops, 84 * s + 82), 0);
  }
  EXPECT_FALSE(fs::exists(lump("stf") + ".resize.tmp"));
  EXPECT_EQ(word_at(file("binsize.bin"), 2), 84);
  // The second palette's UI colours were added.
  EXPECT_TRUE(logged("rpgfix:Adding default UI colors..."));
  EXPECT_EQ(file("uicolors.bin").size(), 2u * 126);
  // The default menu starts at item record 0.
  const std::string items = file("menuitem.bin");
  EXPECT_EQ(word_at(items, 0), 1);
  EXPECT_EQ(word_at(items, 42), 0);
  EXPECT_EQ(word_at(items, 44), 1) << "a special-screen item";
}

TEST_F(Upgrader, GameWithoutMasterPalettesTakesTheOldOne) {
  install(fixtures::lacking_lumps_game(false));
  run();
  EXPECT_TRUE(logged("rpgfix:Upgrading Master Palette format..."));
  const std::string palettes = file("palettes.bin");
  ASSERT_EQ(palettes.size(), 4u + 768);
  EXPECT_EQ(word_at(palettes, 0), 4);
  EXPECT_EQ(word_at(palettes, 2), 768);
  EXPECT_FALSE(logged(".mas does not exist"));
}

TEST_F(Upgrader, SecondRunChangesNothing) {
  for (const fixtures::GameData& old :
       {fixtures::format_0_game(), fixtures::format_3_game(), fixtures::lacking_lumps_game(true)}) {
    SCOPED_TRACE(old.gen[95]);
    fixtures::TempDir fresh{"qnd_upgrader_again"};
    GameInFolder here(fresh.path());
    ASSERT_TRUE(fixtures::write_game_rpgdir(fresh.path(), old));
    fs::create_directories(fresh.path() + "/tmp");
    tmpdir = fresh.path() + "/tmp/";
    forget_state();
    bload_array(fresh.path() + "/game.gen", gen, "gen");
    upgrade(false);
    close_general_reld();
    const auto first = folder_bytes(fresh.path());

    forget_state();
    bload_array(fresh.path() + "/game.gen", gen, "gen");
    const size_t before = fixtures::read_file_bytes(fresh.path() + "/g_debug.txt").size();
    upgrade(false);
    close_general_reld();
    const std::string second_log = fixtures::read_file_bytes(fresh.path() + "/g_debug.txt").substr(before);
    const auto second = folder_bytes(fresh.path());
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
      ASSERT_TRUE(second.count(name)) << name;
      EXPECT_TRUE(second.at(name) == bytes) << name << " changed";
    }
    EXPECT_EQ(second_log.find("format ("), std::string::npos) << second_log;
    EXPECT_EQ(second_log.find("record size ="), std::string::npos) << second_log;
    EXPECT_EQ(second_log.find("rpgfix:"), std::string::npos) << second_log;
  }
}

// The highest tag (word 56) is counted from the tag names' lump, whatever the
// general data said: a game without the lump has the one record of tag 0.
TEST_F(Upgrader, HighestTagFollowsTheTagNamesLump) {
  struct Case {
    int records;   // -1: no lump
    int16_t highest;
  };
  for (const Case c : {Case{6, 5}, Case{3, 2}, Case{-1, 0}}) {
    SCOPED_TRACE(c.records);
    fixtures::GameData current = fixtures::lacking_lumps_game(true);
    current.gen[56] = 5;
    if (c.records >= 0) current.extra.push_back({"game.tmn", std::string(size_t(42 * c.records), '\0')});
    fs::remove(lump("tmn"));
    install(current);
    run();
    EXPECT_EQ(gen[56], c.highest);
    bload_array(lump("gen"), gen, "gen");
    EXPECT_EQ(gen[56], c.highest) << "as saved";
  }
}

// ---- Faults --------------------------------------------------------------------------

TEST_F(Upgrader, UnwritableWorkingFolderIsFatalBeforeAnyChange) {
  install(fixtures::format_0_game());
  const auto before = folder_bytes(dir.path());
  fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::remove);
  if (fixtures::write_file_bytes(dir.at("probe"), "x")) {
    fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::add);
    GTEST_SKIP() << "permissions do not bind this user";
  }
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), "Upgrade failure: .* not writeable");
  fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::add);
  const auto after = folder_bytes(dir.path());
  for (const auto& [name, bytes] : before) EXPECT_TRUE(after.at(name) == bytes) << name;
}

TEST_F(Upgrader, MissingWorkingFolderIsFatalBeforeAnyChange) {
  install(fixtures::format_0_game());
  const auto before = folder_bytes(dir.path());
  workingdir = dir.at("gone") + "/";
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), "Upgrade failure: .*gone/ not writeable");
  workingdir = dir.path() + "/";
  const auto after = folder_bytes(dir.path());
  for (const auto& [name, bytes] : before) EXPECT_TRUE(after.at(name) == bytes) << name;
}

TEST_F(Upgrader, TheGameItselfIsNeverUpgraded) {
  install(fixtures::format_0_game());
  const auto before = folder_bytes(dir.path());
  game_path = dir.path();
  run();
  game_path.clear();
  const auto after = folder_bytes(dir.path());
  EXPECT_EQ(before.size(), after.size());
  for (const auto& [name, bytes] : before) EXPECT_TRUE(after.at(name) == bytes) << name;
  EXPECT_TRUE(logged("the game is read in place, not from a working copy"));
}

TEST_F(Upgrader, DoorsWithoutHeaderAreFatal) {
  fixtures::GameData old = fixtures::format_0_game();
  for (fixtures::Lump& lump : old.extra)
    if (lump.name == "game.dor") lump.data = std::string(100, '\x01');
  install(old);
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), "No doors");
}

TEST_F(Upgrader, BadElementCountStartHeroAndTextBoxAreReset) {
  fixtures::GameData current = fixtures::lacking_lumps_game(true);
  current.gen[89] = 0;
  current.gen[206] = 7;
  current.gen[207] = -3;
  install(current);
  gen[35] = 5;
  run();
  EXPECT_TRUE(logged("genNumElements was invalid: 0. Resetting to 64"));
  EXPECT_TRUE(logged("rpgfix:genStartHero invalid: 7"));
  EXPECT_TRUE(logged("rpgfix:genStartTextbox invalid: -3"));
  EXPECT_EQ(gen[89], 64);
  EXPECT_EQ(gen[206], 0);
  EXPECT_EQ(gen[207], 0);
}

TEST_F(Upgrader, DirectionKeyOptionFollowsTheScriptNames) {
  fixtures::GameData current = fixtures::lacking_lumps_game(true);
  current.fixbits = fixtures::fixbits_bytes({}, 5);
  install(current);
  run();
  bload_array(lump("gen"), gen, "gen");
  EXPECT_FALSE(readbit(gen, 222, 9)) << "no script of that name";
  clear_stored_fixbits();
  EXPECT_TRUE(getfixbit(31));
}

// ---- Steps one at a time ----------------------------------------------------------

// A current game whose fix bits are all set except the given ones.
fixtures::GameData game_needing_fixes(const std::vector<int>& unset) {
  fixtures::GameData current = fixtures::lacking_lumps_game(true);
  std::vector<int> set;
  for (int bit = 0; bit <= 33; ++bit)
    if (std::find(unset.begin(), unset.end(), bit) == unset.end()) set.push_back(bit);
  current.fixbits = fixtures::fixbits_bytes(set, 5);
  return current;
}

TEST_F(Upgrader, MapWithoutDoorLinksIsNotGivenAnotherMapsLinks) {
  fixtures::GameData current = game_needing_fixes({7});
  // Map 1 has every lump but its door links.
  std::vector<fixtures::Lump> map1;
  for (const fixtures::Lump& lump : current.extra)
    if (lump.name.size() == 8 && lump.name.substr(6) == "00" && lump.name != "game.d00")
      map1.push_back({lump.name.substr(0, 6) + "01", lump.data});
  current.extra.insert(current.extra.end(), map1.begin(), map1.end());
  current.gen[0] = 1;
  install(current);
  run();
  EXPECT_TRUE(logged("rpgfix:Disable redundant blank door links..."));
  EXPECT_FALSE(fs::exists(lump("d01")));
  const std::string links = file("game.d00");
  EXPECT_EQ(word_at(links, 7), 0) << "the first blank link stays";
  EXPECT_EQ(word_at(links, 7 + 2), 0) << "a link that leads somewhere stays";
  EXPECT_EQ(word_at(links, 7 + 4), -1) << "a later blank link is disabled";
}

// The demo game (two maps, three heroes in "heroes.reld", its attacks, no
// fix bits) upgraded in a folder of its own, its lumps named "game.*", after
// change has set counts in its general data: the folder's files afterwards.
std::map<std::string, std::string> upgraded_demo(const std::function<void()>& change) {
  fixtures::TempDir fresh{"qnd_upgrader_counts"};
  GameInFolder here(fresh.path());
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  for (fixtures::Lump& lump : lumps) {
    if (lump.name.rfind("demo.", 0) == 0) lump.name = "game." + lump.name.substr(5);
    if (lump.name == "archinym.lmp") lump.data = "game\n";
  }
  EXPECT_TRUE(fixtures::write_rpgdir(fresh.path(), lumps));
  fs::create_directories(fresh.path() + "/tmp");
  tmpdir = fresh.path() + "/tmp/";
  gen.assign(500, 0);
  clear_record_sizes_cache();
  clear_stored_fixbits();
  close_general_reld();
  bload_array(fresh.path() + "/game.gen", gen, "gen");
  change();
  upgrade(false);
  close_general_reld();
  really_close_lazy_files();
  auto files = folder_bytes(fresh.path());
  tmpdir.clear();
  return files;
}

// Counts are outside data: the map count (word 0), the attack count (34) and
// the hero count (35) can name thousands of records the game lacks. The
// upgrade of a game whose counts say so writes what the upgrade of the same
// game with its true counts writes: no NPC definitions for maps without
// lumps, no heroes and attacks that nothing stores (each such record reads
// as a new one anyway). The guessed default palettes may differ: a hero past
// the records still names its sprite 0 in its turn.
TEST_F(Upgrader, CountsPastTheStoredRecordsAddNothing) {
  const auto as_stored = upgraded_demo([] {});
  const auto raised = upgraded_demo([] {
    gen[0] = 1999;
    gen[34] = 4999;
    gen[35] = 4999;
  });
  std::vector<std::string> names, raised_names;
  for (const auto& [name, bytes] : as_stored) names.push_back(name);
  for (const auto& [name, bytes] : raised) raised_names.push_back(name);
  EXPECT_EQ(raised_names, names);
  for (const auto& [name, bytes] : as_stored) {
    if (name == "game.gen" || name.rfind("defpal", 0) == 0 || !raised.count(name)) continue;
    EXPECT_TRUE(raised.at(name) == bytes) << name << " differs";
  }
  ASSERT_TRUE(raised.count("game.gen"));
  const std::string general = raised.at("game.gen");
  EXPECT_EQ(word_at(general, 7 + 2 * 0), 1998) << "the map count shrinks by one a run";
  EXPECT_EQ(word_at(general, 7 + 2 * 35), 4999);
}

// The demo game is saved as the current editor saves a game: every fix of
// the upgrader is in its data and marked in its fix bits, so opening it
// changes none of what the fixes write. Only the format steps that no fix
// bit marks (the password's storage in word 5, the song count in word 172)
// touch its general data.
TEST_F(Upgrader, TheDemoGameNeedsNoFix) {
  std::map<std::string, std::string> written;
  for (fixtures::Lump& lump : fixtures::demo_game_lumps()) {
    if (lump.name.rfind("demo.", 0) == 0) lump.name = "game." + lump.name.substr(5);
    written[lump.name] = lump.data;
  }
  const auto upgraded = upgraded_demo([] {});
  for (const char* name : {"fixbits.bin", "game.d00", "game.d01", "game.n00", "game.n01", "game.tap", "heroes.reld",
                           "game.dt1", "game.dt6", "attack.bin", "game.itm", "game.say"}) {
    ASSERT_TRUE(written.count(name) && upgraded.count(name)) << name;
    EXPECT_TRUE(upgraded.at(name) == written.at(name)) << name << " was changed";
  }
  const std::string& before = written.at("game.gen");
  const std::string& after = upgraded.at("game.gen");
  ASSERT_EQ(after.size(), before.size());
  for (size_t word = 0; 7 + 2 * word < before.size(); ++word) {
    if (word == 5 || word == 172) continue;
    EXPECT_EQ(word_at(after, 7 + 2 * word), word_at(before, 7 + 2 * word)) << "general data word " << word;
  }
}

TEST_F(Upgrader, SongNamesAreLimitedInNumberAndLength) {
  fixtures::GameData current = fixtures::lacking_lumps_game(true);
  std::string names;
  for (int s = 0; s < 150; ++s) names += std::string(40, char('A' + s % 26)) + ",";
  for (fixtures::Lump& lump : current.extra)
    if (lump.name == "game.sng") lump.data = names;
  install(current);
  run();
  bload_array(lump("gen"), gen, "gen");
  EXPECT_EQ(gen[172], 99);
  const std::string songs = file("songdata.bin");
  ASSERT_EQ(songs.size(), 100u * 32);
  EXPECT_EQ(word_at(songs, 0), 30);
  EXPECT_EQ(songs.substr(2, 30), std::string(30, 'A'));
  EXPECT_EQ(word_at(songs, 99 * 32), 30);
}

TEST_F(Upgrader, VehicleTemplateLumpIsUnpackedAsideAndDeleted) {
  install(fixtures::lacking_lumps_game(true));
  fixtures::write_file_bytes(dir.at("tmp/quendaro.veh"), "someone else's");
  run();
  EXPECT_EQ(file("tmp/quendaro.veh"), "someone else's") << "not taken nor deleted";
  const std::string vehicles = file("game.veh");
  ASSERT_EQ(vehicles.size(), 2u * 80);
  EXPECT_EQ(vehicles.substr(1, 4), "Boat");
  for (const auto& entry : fs::directory_iterator(dir.at("tmp")))
    EXPECT_TRUE(entry.path().filename() == "quendaro.veh" || entry.path().filename() == "quendaro.new")
        << entry.path() << " left behind";
  bload_array(lump("gen"), gen, "gen");
  EXPECT_EQ(gen[55], 1);
}

TEST_F(Upgrader, EditPasswordIsStoredWithoutItsText) {
  fixtures::GameData current = fixtures::lacking_lumps_game(true);
  // The third form: "Secret" rotated by 3 from byte 14, marked by gen(5) 256.
  const std::string rotated = "Vhfuhw";
  current.gen[5] = 256;
  current.gen[6] = 3;
  for (size_t i = 0; i < rotated.size(); ++i) {
    const size_t byte = 14 + i;
    current.gen[byte / 2] = int16_t(uint16_t(current.gen[byte / 2]) |
                                    uint16_t(uint8_t(rotated[i])) << (8 * (byte % 2)));
  }
  install(current);
  run();
  EXPECT_TRUE(logged("rpgfix:Updating PW3 password storage format"));
  bload_array(lump("gen"), gen, "gen");
  EXPECT_EQ(gen[5], 257);
  // The editor's check value (nine bits and the marker bit 0x200) of the
  // text the third form yields: "Secret" and its 11 zero bytes rotated back
  // to 253. Then filler in place of the old form's characters.
  EXPECT_EQ(gen[92], 955);
  EXPECT_EQ(gen[6], 0);
  std::string stored;
  for (int b = 14; b <= 30; ++b) {
    const int byte = (gen[size_t(b / 2)] >> (8 * (b % 2))) & 0xFF;
    EXPECT_LT(byte, 254) << "filler byte " << b;
    stored += char(byte);
  }
  EXPECT_EQ(stored.find(rotated), std::string::npos);
  EXPECT_FALSE(logged("Secret"));
  for (const auto& [name, bytes] : folder_bytes(dir.path()))
    EXPECT_EQ(bytes.find("Secret"), std::string::npos) << name;
}

TEST_F(Upgrader, HandPointsAndStunAttacks) {
  fixtures::GameData current = game_needing_fixes({1, 2});
  std::string heroes(2 * 858, '\0');
  current.gen[35] = 1;
  std::string attack(80, '\0');
  attack[2 * 18] = 14;   // a stun attack
  attack[2 * 5] = 5;     // whose word 11 is negative
  attack[2 * 11] = char(0xFF);
  attack[2 * 11 + 1] = char(0xFF);
  for (fixtures::Lump& lump : current.extra) {
    if (lump.name == "game.dt0") lump.data = heroes;
    if (lump.name == "game.dt6") lump.data = attack;
  }
  install(current);
  run();
  const std::string dt0 = file("game.dt0");
  EXPECT_EQ(word_at(dt0, 2 * 297), 24);
  EXPECT_EQ(word_at(dt0, 858 + 2 * 299), -20);
  const std::string ext = file("attack.bin");
  EXPECT_EQ(word_at(ext, 2 * (65 - 40)) & (1 << 12), 1 << 12) << "target-disabling bit";
}

// An old ".dt0" hero whose first spell list holds 12 spells (words 47 to 70)
// and whose bit words (240 on) mark element 1 weak and strong, element 3
// strong and element 4 weak and absorbed. The upgrade turns those bits into
// multipliers and leaves the spells as they were; the spell words are not
// read as bits.
TEST_F(Upgrader, OldHeroElementBitsComeFromTheBitWordsAfterTheSpellLists) {
  fixtures::GameData current = game_needing_fixes({15});
  current.gen[35] = 0;
  current.gen[89] = 8;
  std::vector<int32_t> words(429, 0);
  for (int entry = 0; entry < 12; ++entry) {
    words[size_t(47 + 2 * entry)] = entry + 1;   // attack + 1
    words[size_t(48 + 2 * entry)] = 5;           // learn level + 1: bits 0 and 2
  }
  words[240] = (1 << 1) | (1 << 9) | (1 << 11) | (1 << 4);   // weak 1, 4; strong 1, 3
  words[241] = 1 << (20 - 16);                                // absorb 4
  std::string hero;
  for (int32_t w : words) hero += char(w & 0xFF), hero += char((w >> 8) & 0xFF);
  for (fixtures::Lump& lump : current.extra)
    if (lump.name == "game.dt0") lump.data = hero;
  install(current);
  run();
  EXPECT_TRUE(logged("rpgfix:Initialize hero elemental resists")) << log();
  HeroDef def;
  loadherodata(def, 0);
  const std::vector<float> expected = {1.0f, 0.24f, 1.0f, 0.12f, -2.0f, 1.0f, 1.0f, 1.0f};
  for (size_t e = 0; e < expected.size(); ++e) EXPECT_FLOAT_EQ(def.elementals[e], expected[e]) << "element " << e;
  for (int entry = 0; entry < 12; ++entry) {
    EXPECT_EQ(def.spell_lists[0][size_t(entry)].attack, entry + 1) << entry;
    EXPECT_EQ(def.spell_lists[0][size_t(entry)].learned, 5) << entry;
  }
}

TEST_F(Upgrader, OneHeroWithHandPointsLeavesEveryHeroAlone) {
  fixtures::GameData current = game_needing_fixes({1});
  std::string heroes(2 * 858, '\0');
  heroes[858 + 2 * 298] = 3;
  current.gen[35] = 1;
  for (fixtures::Lump& lump : current.extra)
    if (lump.name == "game.dt0") lump.data = heroes;
  install(current);
  run();
  EXPECT_EQ(file("game.dt0"), heroes);
  clear_stored_fixbits();
  EXPECT_TRUE(getfixbit(1));
}

TEST_F(Upgrader, BackdropOptionByStartVersion) {
  for (int version : {16, 18}) {
    SCOPED_TRACE(version);
    fixtures::GameData current = fixtures::lacking_lumps_game(true);
    current.gen[95] = int16_t(version);
    install(current);
    run();
    bload_array(lump("gen"), gen, "gen");
    EXPECT_EQ(bool(readbit(gen, 177, 23)), version <= 17);
    EXPECT_EQ(gen[95], 23);
  }
}

}  // namespace

// No frame loop reads the keys while a game is upgraded: a quit asked for
// meanwhile (a SIGTERM, the window's close button) is answered at the next
// step's message, through the orderly exit with its log lines.
TEST(UpgradeQuit, AQuitAskedForDuringTheUpgradeEndsTheProgramAtTheNextStep) {
  fixtures::TempDir dir{"qnd_upgrade_quit"};
  EXPECT_EXIT(
      {
        log_dir = dir.path() + "/";
        setquitflag(true);
        upgrade_message("Initializing something...");
      },
      ::testing::ExitedWithCode(255), "");
  const std::string log = read_file(dir.at("g_debug.txt"));
  EXPECT_NE(log.find("Cleaning up and terminating exitcode=-1"), std::string::npos) << log;
  EXPECT_EQ(log.find("rpgfix:Initializing something..."), std::string::npos) << log;
}
