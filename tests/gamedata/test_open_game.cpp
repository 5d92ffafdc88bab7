// Opening a game's data: recognising a game, its lump-name prefix, loading
// the general data into the working folder's game, the record-size and
// fix-bit tables, the format checks before and after the upgrade, the
// warning for newer data and the display title.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/display_startup.h"
#include "backends/presentation.h"
#include "backends/resolution.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "gamedata/game_opening.h"
#include "gamedata/game_title.h"
#include "gamedata/general_settings.h"
#include "gamedata/record_sizes.h"
#include "gfx/font.h"
#include "gfx/gfxstate.h"
#include "gfx/vpages.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "support/backends_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"
#include "support/open_game_data.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using fixtures::GameData;

namespace {

// Every piece of process-wide state that opening a game sets.
void forget_game() {
  really_close_lazy_files();
  clear_record_sizes_cache();
  clear_stored_fixbits();
  close_general_reld();
  archinym.clear();
  game_path.clear();
  game_lump_prefix.clear();
  std::fill(gen.begin(), gen.end(), 0);
}

// A run's temporary folder and its working folder inside a test folder.
class GameFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    forget_game();
    tmpdir = dir.at("tmp") + "/";
    workingdir = tmpdir + "playing.tmp/";
    make_folders();
  }
  // The exit routine of a death test's child deletes the temporary folder
  // (on the disk the test shares), so each later step makes it again.
  void make_folders() const { fs::create_directories(workingdir); }
  void TearDown() override {
    forget_game();
    tmpdir.clear();
    workingdir.clear();
  }

  // A file of the game in the working folder, as the checks read it. The
  // file layer may still hold the old one open.
  void put(const std::string& name, const std::string& bytes) const {
    really_close_lazy_files();
    ASSERT_TRUE(fixtures::write_file_bytes(workingdir + name, bytes));
  }
  // The game the checks warn about; a new name is a game not warned about.
  void playing(const std::string& name) { game_path = dir.at(name); }

  fixtures::TempDir dir{"qnd_open_game"};
  LogCapture log;
};

using Recognition = GameFolders;
using Archinym = GameFolders;
using Opening = GameFolders;
using OpeningDeathTest = GameFolders;
using RecordSizes = GameFolders;
using Fixbits = GameFolders;
using FormatCheck = GameFolders;
using FormatCheckDeathTest = GameFolders;
using Title = GameFolders;

// ---- Recognising a game ---------------------------------------------------------------

TEST_F(Recognition, LumpedFilesAndGameFolders) {
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("Upper.RPG"), "x"));
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("notes.txt"), "x"));
  fs::create_directories(dir.at("folder.rpg"));
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("game.rpgdir"), {{"archinym.lmp", "game\n"}}));
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("odd name"), {{"archinym.lmp", "game\n"}}));
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("empty.rpgdir"), {{"game.gen", "x"}}));
  struct Case {
    std::string path;
    bool rpg, rpgdir;
  };
  const Case cases[] = {
      {dir.at("Upper.RPG"), true, false},
      {dir.at("missing.rpg"), false, false},
      {dir.at("notes.txt"), false, false},
      {dir.at("folder.rpg"), false, false},  // a folder is no lumped file
      {dir.at("game.rpgdir"), false, true},
      {dir.at("game.rpgdir") + "/", false, true},
      {dir.at("odd name"), false, true},       // the name is only a convention
      {dir.at("empty.rpgdir"), false, false},  // no "archinym.lmp"
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_rpg(c.path), c.rpg) << c.path;
    EXPECT_EQ(is_rpgdir(c.path), c.rpgdir) << c.path;
  }
}

// ---- The lump-name prefix ------------------------------------------------------------

TEST_F(Archinym, FromTheFirstLineOrTheOneGenLump) {
  struct Case {
    const char* label;
    std::vector<fixtures::Lump> files;
    std::string prefix;
  };
  const std::vector<Case> cases = {
      {"capitals", {{"archinym.lmp", "MyGame\r\nQUENDARO 1.0\r\n"}}, "mygame"},
      {"no line end", {{"archinym.lmp", "short"}}, "short"},
      {"one gen", {{"Hero.GEN", "x"}, {"notes.txt", "x"}}, "hero"},
      // A prefix with a separator would name lumps outside the folder.
      {"climbing prefix", {{"archinym.lmp", "../../escape\n"}, {"safe.gen", "x"}}, "safe"},
      {"empty first line", {{"archinym.lmp", "\nsecond\n"}, {"kept.gen", "x"}}, "kept"},
  };
  for (const Case& c : cases) {
    const std::string folder = dir.at(c.label);
    ASSERT_TRUE(fixtures::write_rpgdir(folder, c.files));
    EXPECT_EQ(read_archinym(folder, "source.rpg"), c.prefix) << c.label;
  }
  EXPECT_TRUE(log.contains(dir.at("one gen") + "/archinym.lmp unreadable"));
  EXPECT_TRUE(log.contains("But found Hero.GEN"));
}

TEST_F(Archinym, VersionLineOfTheWorkingFolder) {
  put("archinym.lmp", "game\r\nQUENDARO wip 20240101\r\n");
  EXPECT_EQ(read_archinym_version(), "QUENDARO wip 20240101");
  put("archinym.lmp", "game\n");
  EXPECT_EQ(read_archinym_version(), "");
}

TEST_F(OpeningDeathTest, AFolderWithoutAPrefixIsNoGame) {
  const std::string none = dir.at("none"), two = dir.at("two");
  ASSERT_TRUE(fixtures::write_rpgdir(none, {{"browse.txt", "x"}}));
  ASSERT_TRUE(fixtures::write_rpgdir(two, {{"a.gen", "x"}, {"b.gen", "x"}}));
  const std::string message =
      "doesn't appear to be a QUENDARO game: doesn't contain crucial data files";
  EXPECT_EXIT(read_archinym(none, "none.rpg"), testing::ExitedWithCode(1), "none.rpg " + message);
  EXPECT_EXIT(read_archinym(two, "two.rpg"), testing::ExitedWithCode(1), "two.rpg " + message);
}

// ---- The opening steps -----------------------------------------------------------------

TEST_F(Opening, ALumpedGameIsUnlumpedIntoTheWorkingFolder) {
  GameData game = fixtures::current_game_data();
  game.prefix = "quest";
  game.archinym_lmp = "QUEST\nQUENDARO test\n";
  game.long_name = "The Long Quest";
  game.gen[37] = 11;
  game.extra = {{"palettes.bin", "pal"}};
  const std::string rpg = dir.at("quest.rpg");
  ASSERT_TRUE(fixtures::write_game_rpg(rpg, game));

  open_game_data(rpg);
  EXPECT_EQ(game_path, rpg);
  EXPECT_EQ(archinym, "quest");
  EXPECT_EQ(gen[95], 23);
  EXPECT_EQ(gen[37], 11);
  EXPECT_EQ(game_lump_prefix, workingdir + "quest");
  EXPECT_TRUE(fs::is_regular_file(workingdir + "palettes.bin"));
  EXPECT_TRUE(fs::is_regular_file(workingdir + "quest.gen"));
  EXPECT_EQ(remembered_window_title, "The Long Quest");
  EXPECT_TRUE(log.contains("workingdir: " + workingdir));
  EXPECT_TRUE(log.contains("Name: The Long Quest"));
  EXPECT_EQ(log.count("Unsupported RPG file!"), 0);
  // The general data was judged from copies that are gone again.
  for (const auto& entry : fs::directory_iterator(tmpdir))
    EXPECT_NE(entry.path().extension(), ".gen") << entry.path();
  EXPECT_FALSE(fs::exists(tmpdir + "archinym.lmp"));
}

TEST_F(Opening, AGameFolderIsCopiedNotPlayedInPlace) {
  GameData game = fixtures::current_game_data();
  const std::string folder = dir.at("mine.rpgdir");
  ASSERT_TRUE(fixtures::write_game_rpgdir(folder, game));

  open_game_data(folder + "/");
  EXPECT_EQ(game_path, folder) << "trailing separators are removed";
  EXPECT_EQ(workingdir, tmpdir + "playing.tmp/");
  EXPECT_TRUE(fs::is_regular_file(workingdir + "binsize.bin"));
  // Without "browse.txt" the title is the folder's own name.
  EXPECT_EQ(remembered_window_title, "mine.rpgdir");
  put("binsize.bin", "changed while playing");
  EXPECT_EQ(read_file(folder + "/binsize.bin"), fixtures::word_bytes(fixtures::current_binsize));
}

TEST_F(Opening, ALaterGameKeepsNothingOfAnEarlierOne) {
  GameData first = fixtures::current_game_data();
  first.gen[300] = 7;
  ASSERT_TRUE(fixtures::write_game_rpg(dir.at("first.rpg"), first));
  choose_game_path(dir.at("first.rpg"));
  load_game_general_data();
  ASSERT_EQ(gen[300], 7);

  // A shorter general data block, no "archinym.lmp", and a copy of another
  // game's prefix lump left in the temporary folder (as a crash leaves it).
  GameData second = fixtures::current_game_data();
  second.prefix = "later";
  second.archinym_lmp.reset();
  second.gen.resize(100);
  ASSERT_TRUE(fixtures::write_game_rpg(dir.at("second.rpg"), second));
  ASSERT_TRUE(fixtures::write_file_bytes(tmpdir + "archinym.lmp", "first\n"));
  ASSERT_TRUE(fixtures::write_file_bytes(tmpdir + "first.gen", fixtures::bsave_bytes({1, 2})));
  choose_game_path(dir.at("second.rpg"));
  load_game_general_data();
  EXPECT_EQ(archinym, "later");
  EXPECT_EQ(gen[95], 23);
  EXPECT_EQ(gen[300], 0);
}

TEST_F(Opening, ANewerFormatVersionWarnsOnceAndLoadingGoesOn) {
  GameData game = fixtures::current_game_data();
  game.gen[95] = 24;
  game.gen[89] = 70;          // more elements than this build has
  game.binsize->at(8) = 500;  // a longer text-box record
  ASSERT_TRUE(fixtures::write_game_rpg(dir.at("newer.rpg"), game));
  open_game_data(dir.at("newer.rpg"));
  const std::vector<std::string> errors = log.error_lines();
  EXPECT_NE(std::find(errors.begin(), errors.end(), "genVersion = 24"), errors.end());
  EXPECT_TRUE(log.contains("getbinsize(8) = 500, but curbinsize = 422"));
  EXPECT_EQ(log.count("Unsupported RPG file!"), 1);
  EXPECT_EQ(gen[89], 64);
  EXPECT_EQ(gen[95], 24) << "the data is loaded as it is";
}

TEST_F(OpeningDeathTest, WhatIsNotAGameEndsTheProgram) {
  EXPECT_EXIT(choose_game_path(dir.at("gone.rpg")), testing::ExitedWithCode(1),
              "gone.rpg disappeared!");
  make_folders();
  GameData no_gen = fixtures::current_game_data();
  no_gen.gen.clear();
  ASSERT_TRUE(fixtures::write_game_rpg(dir.at("nogen.rpg"), no_gen));
  // "archinym.lmp" names a prefix whose ".gen" is not there.
  game_path = dir.at("nogen.rpg");
  EXPECT_EXIT(load_game_general_data(), testing::ExitedWithCode(1),
              "general game data missing from .*nogen.rpg");
  make_folders();
  GameData no_font = fixtures::current_game_data();
  no_font.font = false;
  ASSERT_TRUE(fixtures::write_game_rpg(dir.at("nofont.rpg"), no_font));
  EXPECT_EXIT(open_game_data(dir.at("nofont.rpg")), testing::ExitedWithCode(1),
              "font missing from .*nofont.rpg");
}

// ---- Record sizes ------------------------------------------------------------------------

TEST_F(RecordSizes, CurrentSizesAndUnknownKinds) {
  for (int kind = 0; kind < binsize_kinds; ++kind)
    EXPECT_EQ(curbinsize(kind), fixtures::current_binsize[size_t(kind)]) << kind;
  EXPECT_EQ(curbinsize(15), 0);
  EXPECT_EQ(curbinsize(-1), 0);
  EXPECT_EQ(getbinsize(15), 0);
  EXPECT_EQ(getbinsize(-1), 0);
  EXPECT_TRUE(log.contains("GETBINSIZE: Request for unknown binsize entry 15"));
  EXPECT_TRUE(log.contains("GETBINSIZE: Request for unknown binsize entry -1"));
}

TEST_F(RecordSizes, AShortOrMissingFileGivesTheOldSizes) {
  // No file: every kind as it was before it was recorded.
  const int32_t assumed[binsize_kinds] = {0, 64, 0, 0, 40, 0, 0, 0, 400, 30, 636, 320, 200, 40, 40};
  for (int kind = 0; kind < binsize_kinds; ++kind)
    EXPECT_EQ(getbinsize(kind), assumed[kind]) << kind;
  EXPECT_EQ(dimbinsize(8), 422 / 2 - 1) << "a buffer holds at least a current record";

  // 10 bytes cover kinds 0 to 4 only; an odd trailing byte is no entry.
  put("binsize.bin", fixtures::word_bytes({600, 80, 30, 34, 900}) + "\x7F");
  clear_record_sizes_cache();
  EXPECT_EQ(getbinsize(0), 600);
  EXPECT_EQ(getbinsize(4), 900);
  EXPECT_EQ(getbinsize(5), 0);
  EXPECT_EQ(getbinsize(7), 0);
  EXPECT_EQ(dimbinsize(7), 62);
  EXPECT_EQ(dimbinsize(4), 900 / 2 - 1);
  EXPECT_EQ(dimbinsize_attack(), 632 / 2 - 1);
}

TEST_F(RecordSizes, TheTableIsReadOnceUntilDropped) {
  put("binsize.bin", fixtures::word_bytes(fixtures::current_binsize));
  EXPECT_EQ(getbinsize(1), 84);
  put("binsize.bin", fixtures::word_bytes({0, 90}));
  EXPECT_EQ(getbinsize(1), 84);
  clear_record_sizes_cache();
  EXPECT_EQ(getbinsize(1), 90);
}

// ---- Fix bits ------------------------------------------------------------------------------

TEST_F(Fixbits, BitsOfTheFileAndBeyondIt) {
  put("fixbits.bin", fixtures::fixbits_bytes({0, 9, 31}, 4));
  EXPECT_TRUE(getfixbit(0));
  EXPECT_FALSE(getfixbit(1));
  EXPECT_TRUE(getfixbit(9));
  EXPECT_TRUE(getfixbit(31));
  EXPECT_FALSE(getfixbit(32));
  EXPECT_FALSE(getfixbit(200));
  EXPECT_EQ(log.error_lines().size(), 0u) << "a bit beyond the file is simply clear";
  EXPECT_EQ(fixbits_highest_bit(), 31);

  EXPECT_FALSE(getfixbit(-1));
  EXPECT_TRUE(log.contains("GETFIXBIT: Bad fixbit -1"));
}

TEST_F(Fixbits, AMissingFileHasNoBitsAndTheCacheIsKeptUntilDropped) {
  EXPECT_FALSE(getfixbit(0));
  EXPECT_EQ(fixbits_highest_bit(), -1);
  put("fixbits.bin", fixtures::fixbits_bytes({0}, 1));
  EXPECT_FALSE(getfixbit(0));
  clear_stored_fixbits();
  EXPECT_TRUE(getfixbit(0));
}

TEST_F(Fixbits, EnsureFileLengthPadsWithZerosAndKeepsThePosition) {
  put("grow.bin", "abc");
  int fh = 0;
  ASSERT_EQ(OPENFILE(workingdir + "grow.bin", FOR_BINARY | ACCESS_READ_WRITE, fh), FILE_OK);
  ASSERT_EQ(file_seek(fh, 2), FILE_OK);
  ensure_file_length(fh, 8);
  EXPECT_EQ(file_length(fh), 8);
  EXPECT_EQ(file_tell(fh), 2);
  ensure_file_length(fh, 4);  // already longer: unchanged
  EXPECT_EQ(file_length(fh), 8);
  file_close(fh);
  EXPECT_EQ(read_file(workingdir + "grow.bin"), std::string("abc\0\0\0\0\0", 8));
}

// ---- The check before the upgrade --------------------------------------------------------

TEST_F(FormatCheck, CurrentDataPassesQuietly) {
  playing("current.rpg");
  gen[95] = 23;
  gen[89] = 64;
  put("binsize.bin", fixtures::word_bytes(fixtures::current_binsize));
  put("fixbits.bin", fixtures::fixbits_bytes({0, 33}, 5));
  check_game_format();
  EXPECT_EQ(log.count("Unsupported RPG file!"), 0);
  EXPECT_EQ(log.error_lines().size(), 0u);
  EXPECT_EQ(gen[89], 64);
}

TEST_F(FormatCheck, NewerRecordSizes) {
  struct Case {
    const char* label;
    std::string binsize;  // "" = no file
    int32_t version;
    std::vector<std::string> lines;  // expected in the log, in order
    int warnings;
  };
  std::vector<int16_t> larger = fixtures::current_binsize;
  larger[4] = 800;
  larger[14] = 72;
  const std::vector<Case> cases = {
      // Longer than this build knows: no per-kind comparison.
      {"long",
       fixtures::word_bytes(fixtures::current_binsize) + fixtures::word_bytes({2}),
       23,
       {"binsize.bin length 32"},
       1},
      {"larger",
       fixtures::word_bytes(larger),
       23,
       {"getbinsize(4) = 800, but curbinsize = 764", "getbinsize(14) = 72, but curbinsize = 70"},
       1},
      // Smaller sizes are old data, not newer.
      {"smaller", fixtures::word_bytes({600, 60}), 23, {}, 0},
      // Format 5 and older predate the table: the old sizes are compared.
      {"old", "", 5, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    playing(std::string(c.label) + ".rpg");
    std::error_code ec;
    fs::remove(workingdir + "binsize.bin", ec);
    if (!c.binsize.empty()) put("binsize.bin", c.binsize);
    clear_record_sizes_cache();
    const int before = log.count("Unsupported RPG file!");
    gen[95] = c.version;
    check_game_format();
    const std::string text = log.text();
    size_t at = 0;
    for (const std::string& line : c.lines) {
      at = text.find(line, at);
      EXPECT_NE(at, std::string::npos) << line;
    }
    EXPECT_EQ(log.count("Unsupported RPG file!") - before, c.warnings);
  }
  EXPECT_EQ(log.count("getbinsize("), 2) << "only the two larger kinds, only once";
  EXPECT_FALSE(log.contains("binsize.bin lump is missing"));
}

TEST_F(FormatCheck, AMissingTableInNewerDataIsReportedAndLoadingGoesOn) {
  playing("nobinsize.rpg");
  gen[95] = 6;
  check_game_format();
  EXPECT_TRUE(
      log.contains("This game is corrupt: binsize.bin lump is missing. Contact the QUENDARO "
                   "developers for help"));
  EXPECT_EQ(log.count("Unsupported RPG file!"), 0);
}

TEST_F(FormatCheck, UnknownFixBits) {
  gen[95] = 23;
  put("binsize.bin", fixtures::word_bytes(fixtures::current_binsize));
  // 4 bytes end at bit 31: nothing to check.
  playing("four.rpg");
  put("fixbits.bin", fixtures::fixbits_bytes({31}, 4));
  check_game_format();
  EXPECT_EQ(log.count("Unsupported RPG file!"), 0);
  // 5 bytes reach bits 34 to 39.
  playing("five.rpg");
  put("fixbits.bin", fixtures::fixbits_bytes({33, 34, 39}, 5));
  clear_stored_fixbits();
  check_game_format();
  EXPECT_FALSE(log.contains("Unknown fixbit 33"));
  EXPECT_TRUE(log.contains("Unknown fixbit 34 set"));
  EXPECT_TRUE(log.contains("Unknown fixbit 39 set"));
  EXPECT_EQ(log.count("Unknown fixbit"), 2);
  EXPECT_EQ(log.count("Unsupported RPG file!"), 1);
}

TEST_F(FormatCheck, TooManyElementsAreCutTo64) {
  playing("elements.rpg");
  gen[95] = 23;
  gen[89] = 70;
  put("binsize.bin", fixtures::word_bytes(fixtures::current_binsize));
  check_game_format();
  EXPECT_EQ(gen[89], 64);
  EXPECT_EQ(log.count("Unsupported RPG file!"), 1);
}

TEST_F(FormatCheck, TheWarningComesOncePerGame) {
  put("binsize.bin", fixtures::word_bytes(fixtures::current_binsize) + "xx");
  put("fixbits.bin", fixtures::fixbits_bytes({40}, 6));
  gen[95] = 23;
  gen[89] = 99;
  playing("a.rpg");
  check_game_format();  // newer in three ways
  EXPECT_EQ(log.count("Unsupported RPG file!"), 1);
  gen[89] = 99;
  check_game_format();
  EXPECT_EQ(log.count("Unsupported RPG file!"), 1);
  playing("b.rpg");
  warn_unsupported_game();
  playing("a.rpg");  // another game came in between
  warn_unsupported_game();
  EXPECT_EQ(log.count("Unsupported RPG file!"), 3);
}

TEST_F(FormatCheck, ScriptArchiveFormats) {
  QLPHeader current;
  current.valid = -1;
  current.archive_format = 1;
  current.qlz_format = 3;
  current.max_function = 815;
  EXPECT_EQ(future_ql_format_line(current), "");
  QLPHeader newer = current;
  newer.compiler_version = "Q9";
  newer.scripts_version = "P7";
  newer.max_function = 816;
  EXPECT_EQ(future_ql_format_line(newer),
            "Future QL format: quillc ver='Q9' plotscr ver='P7' qlp ver=1 (supported=1) qlz ver=3 "
            "(supported=3) max func=816 (supported=815)");
  for (auto bump :
       {+[](QLPHeader& h) { h.archive_format = 2; }, +[](QLPHeader& h) { h.qlz_format = 4; }}) {
    QLPHeader h = current;
    bump(h);
    EXPECT_NE(future_ql_format_line(h), "");
  }
  // A game without compiled scripts is not checked.
  playing("noscripts.rpg");
  gen[95] = 23;
  game_lump_prefix = workingdir + "game";
  put("binsize.bin", fixtures::word_bytes(fixtures::current_binsize));
  check_game_format();
  EXPECT_FALSE(log.contains("pop_warning"));
}

// ---- The check after the upgrade ------------------------------------------------------

TEST_F(FormatCheckDeathTest, OnlyCurrentDataMayBePlayed) {
  put("binsize.bin", fixtures::word_bytes(fixtures::current_binsize));
  gen[95] = 23;
  require_current_format();  // returns
  gen[95] = 22;
  EXPECT_EXIT(require_current_format(), testing::ExitedWithCode(1),
              "Game needs to be upgraded, not supported by this engine build. \\(Failed "
              "genVersion\\)");
  gen[95] = 23;
  make_folders();
  put("binsize.bin", fixtures::word_bytes({632, 84}));
  EXPECT_EXIT(
      require_current_format(), testing::ExitedWithCode(1),
      "Game needs to be upgraded, not supported by this engine build. \\(Failed binsize\\)");
}

// ---- The warning screen -----------------------------------------------------------------

TEST_F(FormatCheck, TheWarningScreenWaitsForAKey) {
  headless_backend_install();
  reset_gfxstate_for_tests();
  reset_presentation_state();
  resolution = XYPair{320, 200};
  vpage_bitdepth = 8;
  std::vector<int32_t> bits;
  get_default_game_font(bits);
  setfont(bits);
  mode_setup();
  headless_queue_press(57);  // Space
  playing("screen.rpg");
  warn_unsupported_game();
  EXPECT_GE(headless_present_count(), 1);
  EXPECT_EQ(headless_queued_steps(), 0) << "the key ended the screen";
  reset_gfxstate_for_tests();
  reset_font_module();
  headless_backend_uninstall();
}

// ---- The display title -----------------------------------------------------------------

TEST_F(Title, BrowseRecords) {
  put("browse.txt", fixtures::browse_bytes("A Long Name", "About it"));
  EXPECT_EQ(getdisplayname("fallback"), "A Long Name");
  EXPECT_EQ(read_browse_record("", 1), "About it");
  EXPECT_EQ(read_browse_record("", 2), "");
  EXPECT_EQ(read_browse_record("", -1), "");
  EXPECT_EQ(load_game_title(workingdir + "browse.txt"), "A Long Name");

  // A stored length past 38 is cut to 38; a short file has no record.
  std::vector<int16_t> record(20, 0x4141);  // "AA" in every word
  record[0] = 200;
  put("browse.txt", fixtures::word_bytes(record));
  EXPECT_EQ(read_browse_record("", 0), std::string(38, 'A'));
  put("browse.txt", fixtures::browse_bytes("Cut", "").substr(0, 30));
  EXPECT_EQ(getdisplayname("fallback"), "fallback");
  EXPECT_EQ(load_game_title(dir.at("missing/browse.txt")), "");
}

TEST_F(Title, FixedStringsStayInsideTheirArray) {
  const std::vector<int32_t> words = {5, 'H' | ('e' << 8), 'l' | ('l' << 8)};
  EXPECT_EQ(read_fixed_string(words, 0, 30), "Hell") << "only the characters the array holds";
  EXPECT_EQ(read_fixed_string(words, 0, 3), "Hel");
  EXPECT_EQ(read_fixed_string(words, 3, 30), "");
  EXPECT_EQ(read_fixed_string(words, -1, 30), "");
  const std::vector<int32_t> negative = {-4, 'x'};
  EXPECT_EQ(read_fixed_string(negative, 0, 30), "");
}

// ---- From outside ---------------------------------------------------------------------------

TEST(GameInfo, PrintsWhatWasRead) {
  fixtures::TempDir dir{"qnd_game_info"};
  GameData game = fixtures::current_game_data();
  game.long_name = "Tool Test";
  game.fixbits = fixtures::fixbits_bytes({0, 5}, 5);
  ASSERT_TRUE(fixtures::write_game_rpg(dir.at("tool.rpg"), game));
  CommandRun run = run_enginetool(dir.path(), "game-info tool.rpg");
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exit_code, 0);
  for (const char* line : {"archinym: game\n", "title: Tool Test\n", "format version: 23\n",
                           "record sizes: 632 84 32 34 764 56 68 126 422 38 858 744 480 314 70\n",
                           "fix bits: 0 5\n", "maps: 3\n", "heroes: 4\n", "elements: 16\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;

  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("empty.rpgdir"), {{"archinym.lmp", "game\n"}}));
  EXPECT_EQ(run_enginetool(dir.path(), "game-info empty.rpgdir").exit_code, 1);
  EXPECT_EQ(run_enginetool(dir.path(), "game-info nothing.rpg").exit_code, 1);
}

}  // namespace

namespace {

// Only the game folder's plain files are copied: a link would bring a file
// from elsewhere into the game, a folder is no lump.
TEST_F(GameFolders, AGameFolderIsCopiedAsPlainFilesOnly) {
  const std::string folder = dir.at("linked.rpgdir");
  fs::create_directories(folder + "/sub");
  ASSERT_TRUE(fixtures::write_file_bytes(folder + "/game.gen", "gen"));
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("secret.txt"), "secret"));
  fs::create_symlink(dir.at("secret.txt"), folder + "/linked.lmp");
  game_path = folder;
  make_game_lumps_available();
  EXPECT_EQ(fixtures::read_file_bytes(workingdir + "game.gen"), "gen");
  EXPECT_FALSE(fs::exists(fs::symlink_status(workingdir + "linked.lmp")));
  EXPECT_FALSE(fs::exists(workingdir + "sub"));
}

// The copy has the names unlumping would give, so that a folder and a lumped
// file of the same game leave the same working folder.
TEST_F(GameFolders, AGameFolderIsCopiedUnderLowerCasedNames) {
  const std::string folder = dir.at("cased.rpgdir");
  fs::create_directories(folder);
  ASSERT_TRUE(fixtures::write_file_bytes(folder + "/Game.GEN", "gen"));
  ASSERT_TRUE(fixtures::write_file_bytes(folder + "/ARCHINYM.LMP", "game\n"));
  game_path = folder;
  make_game_lumps_available();
  EXPECT_EQ(fixtures::read_file_bytes(workingdir + "game.gen"), "gen");
  EXPECT_EQ(fixtures::read_file_bytes(workingdir + "archinym.lmp"), "game\n");
  EXPECT_FALSE(fs::exists(workingdir + "Game.GEN"));
}

}  // namespace

// enginetool's doors are not interactive: run from a terminal (`script`
// gives the door one), the warning about a newer game is shown and the door
// goes on at once instead of waiting for a key.
TEST(OpeningFromADoor, TheNewerFormatWarningDoesNotWaitAtATerminal) {
  const char* tool = std::getenv("ENGINETOOL");
  ASSERT_NE(tool, nullptr);
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  fixtures::TempDir dir{"qnd_door_newer"};
  GameData game = fixtures::current_game_data();
  game.gen[95] = 24;
  ASSERT_TRUE(fixtures::write_game_rpg(dir.at("newer.rpg"), game));
  // Nothing is ever typed, and the input never ends (a FIFO opened for
  // reading and writing): a door that waited would be ended by the timeout.
  const std::string door = "'" + std::string(tool) + "' npc-info '" + dir.at("newer.rpg") + "' 0";
  CommandRun r = run_command("cd '" + dir.path() + "' && mkfifo in && env -u CI timeout 30 script -qec \"" +
                             door + "\" /dev/null 0<>in 2>&1");
  EXPECT_NE(r.exit_code, 124) << "the door waited for a key:\n" << r.out;
  EXPECT_NE(r.out.find("Unsupported RPG File"), std::string::npos) << r.out;
}
