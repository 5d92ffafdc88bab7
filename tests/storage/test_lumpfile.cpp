// Unlumping: the record format, masks, every way a lumped file can be
// corrupt, lumps that cannot be written, and the copies of one lump or a
// whole game folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "fixtures/lumps.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/lumpfile.h"
#include "storage/support_filelayer.h"
#include "support/core_state_hooks.h"
#include "support/storage_state_hooks.h"

using namespace filelayer_test;
using fixtures::Lump;

namespace {

// Gives a test an empty folder out to unlump into and a path game for the lumped file, which does
// not exist until the test writes it.
class Unlump : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    reset_error_reporter_state();
    set_message_fallback_waits_for_tests(false);
    out = at("out");
    fs::create_directory(out);
    game = at("game.rpg");
  }
  void TearDown() override {
    reset_error_reporter_state();
    FileLayerTest::TearDown();
  }
  // The entries of a folder, by name.
  static std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
  }
  // The walk over bytes written as the game file; dest may be changed.
  std::string walk(const std::string& bytes, const std::string& mask = "") {
    fixtures::write_file_bytes(game, bytes);
    // unlump_lumps takes dest by reference and adds a missing slash to it. The copy keeps out
    // without one, because tests build out + "/" themselves. The result is empty on success and
    // the message otherwise.
    std::string dest = out;
    return unlump_lumps(game, mask, dest, false);
  }

  std::string out;
  std::string game;
};

// Makes n bytes that show up a misplaced block. i * 131 alone repeats every 256 bytes, so i >> 8
// shifts each following run by one: with seed 1, byte 0 is 7 and byte 256 is 8. The whole pattern
// repeats only after 65536 bytes.
std::string pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
  return s;
}

// ---------------------------------------------------------------------------
// The format

TEST_F(Unlump, RecordBytesAreNameZeroLengthHighHalfFirstThenData) {
  // Written by hand so that the reader and the fixture writer cannot agree
  // on a wrong layout: 5 is 00 00 05 00, 70000 (0x11170) is 01 00 70 11.
  std::string bytes = std::string("a.txt\0\0\0\x05\0hello", 15);
  // The count of 15 is 5 name bytes, a zero, 4 length bytes and 5 data bytes. It has to be given,
  // since a plain literal would stop at the first zero byte.
  EXPECT_EQ(fixtures::lump_record({"a.txt", "hello"}), bytes);
  EXPECT_EQ(fixtures::lump_length_bytes(70000), std::string("\x01\x00\x70\x11", 4));

  // 70000 needs the high half. Read as an ordinary little-endian number, 01 00 70 11 would be
  // 0x11700001, far more than the file holds, so swapped halves cannot pass unnoticed.
  std::string big = pattern(70000, 1);
  bytes += std::string("b\0\x01\x00\x70\x11", 6) + big;
  EXPECT_EQ(walk(bytes), "");
  EXPECT_EQ(read_bytes(fs::path(out) / "a.txt"), "hello");
  EXPECT_EQ(read_bytes(fs::path(out) / "b"), big);
}

TEST_F(Unlump, HundredsOfLumpsComeOutIdenticalUnderLowerCaseNames) {
  std::vector<Lump> lumps;
  for (int i = 0; i < 300; ++i) {
    std::string name = (i % 3 == 0   ? "Lump"
                        : i % 3 == 1 ? "LUMP"
                                     : "lump") +
                       std::to_string(i) + (i % 2 ? ".GEN" : ".Dt1");
    // Sizes start at 0 and stay below 2000, wrapping as i grows: i = 55 gives 2035 % 2000 = 35
    // bytes.
    lumps.push_back({name, pattern(size_t(i * 37 % 2000), unsigned(i))});
  }
  lumps.push_back({std::string(46, 'N') + ".Txt", "fifty-byte name"});
  ASSERT_EQ(lumps.back().name.size(), 50u);
  lumps.push_back({"Empty.Lmp", ""});
  lumps.push_back({"Big.Dat", pattern(70001 + 16384 * 3, 9)});
  ASSERT_TRUE(fixtures::write_lumped_file(game, lumps));

  // unlump returns true for a corrupt file as well, as a later test shows, so the entries, the
  // bytes and the log are what prove success.
  EXPECT_TRUE(unlump(game, out, false));
  EXPECT_EQ(entries(out).size(), lumps.size());
  for (const Lump& lump : lumps) {
    std::string lower = lump.name;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    fs::path file = fs::path(out) / lower;
    ASSERT_TRUE(fs::is_regular_file(file)) << lower;
    EXPECT_EQ(read_bytes(file), lump.data) << lower;
  }
  EXPECT_FALSE(debug_log_has_errors());
  EXPECT_EQ(lazily_closed_count(), 0);
  for (int f = 1; f <= 255; ++f) EXPECT_FALSE(file_is_open(f));
}

TEST_F(Unlump, OnlyAtoZAreLowerCased) {
  // Bytes from 128 up belong to the game's 8-bit text, not to any locale.
  std::string name =
      "\xC4"
      "BC.\xD6";
  EXPECT_EQ(walk(fixtures::lump_record({name, "x"})), "");
  // The literal is split because b and c are hex digits and would be read as part of the \xC4
  // escape. A Latin-1 tolower would have turned C4 into E4 and D6 into F6.
  EXPECT_EQ(entries(out), std::set<std::string>{"\xC4"
                                                "bc.\xD6"});
}

TEST_F(Unlump, AnEmptyFileAndRecordsCutInTheirHeadEndQuietly) {
  std::string first = fixtures::lump_record({"First.txt", "one"});
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"zero bytes", ""},
      {"cut inside a name", first + "abc"},
      {"cut before the length", first + std::string("abc\0", 4)},
      {"cut inside the length", first + std::string("abc\0\0\0", 6)},
  };
  for (const Case& c : cases) {
    fs::remove_all(out);
    fs::create_directory(out);
    EXPECT_EQ(walk(c.bytes), "") << c.what;
    std::set<std::string> expect;
    // A record cut in its head leaves no file, not even an empty one; the complete lump before it
    // stays.
    if (!c.bytes.empty()) expect.insert("first.txt");
    EXPECT_EQ(entries(out), expect) << c.what;
  }
}

TEST_F(Unlump, DestdirGetsItsTrailingSlash) {
  fixtures::write_file_bytes(game, fixtures::lump_record({"a", "1"}));
  std::string dest = out;
  EXPECT_EQ(unlump_lumps(game, "", dest, false), "");
  EXPECT_EQ(dest, out + "/");
  dest = out + "\\";
  unlump_lumps(game, "", dest, false);
  EXPECT_EQ(dest, out + "\\");
}

// ---------------------------------------------------------------------------
// Masks

TEST_F(Unlump, ASingleLumpMaskTakesTheFirstMatchAndReadsNoFurther) {
  // The garbage after the wanted lump would stop the walk with a message if
  // it were read.
  std::string bytes = fixtures::lumped_bytes({{"Archinym.LMP", "first"}, {"x.gen", "g"}}) +
                      fixtures::raw_lump_record("a/b", 1, "z") +
                      fixtures::lump_record({"archinym.lmp", "second"});
  fixtures::write_file_bytes(game, bytes);
  std::string dest = out;
  // Matching ignores case here although mask_match itself does not: Archinym.LMP and the
  // upper-case mask are the same name to the walk.
  EXPECT_EQ(unlump_lumps(game, "ARCHINYM.LMP", dest, false), "");
  EXPECT_EQ(entries(out), std::set<std::string>{"archinym.lmp"});
  EXPECT_EQ(read_bytes(fs::path(out) / "archinym.lmp"), "first");
}

TEST_F(Unlump, AWildcardMaskExtractsEveryMatchingLump) {
  EXPECT_EQ(walk(fixtures::lumped_bytes({{"X.GEN", "1"},
                                         {".gen", "2"},
                                         {"ab.gen", "3"},
                                         {"x.gen2", "4"},
                                         {"ARCHINYM.LMP", "5"}}),
                 "*.GEN"),
            "");
  // The star in *.GEN needs at least one byte, so .gen stays behind; x.gen2 fails on its last
  // byte.
  EXPECT_EQ(entries(out), (std::set<std::string>{"x.gen", "ab.gen"}));
}

TEST(LumpMask, MatchesByteByByte) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  // An empty mask matches everything. A star with more mask after it must take at least one byte,
  // so a*c refuses ac, but a star at the end may take none, so abc* accepts abc. A question mark
  // takes exactly one. Case counts: A?C refuses abc, which leaves lower-casing to the walk.
  const Case cases[] = {
      {"anything", "", true},     {"x.gen", "*.gen", true},
      {".gen", "*.gen", false},   {"abc", "a*c", true},
      {"ac", "a*c", false},       {"abc", "abc*", true},
      {"abc", "a?c", true},       {"abc", "A?C", false},
      {"axbxc", "a*c", true},     {"abcabd", "a*d", true},
      {"abcabe", "a*d", false},   {"abc", "ab", false},
      {"ab", "abc", false},       {"", "*", true},
      {"", "?", false},           {"abc", "*", true},
      {"a.b.gen", "*.gen", true}, {"abc", "**c", true},
      {"abc", "?*", true},        {"a", "?*?", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mask_match(c.name, c.mask), c.match) << c.name << " / " << c.mask;
}

TEST(LumpNames, AllowedNames) {
  struct Case {
    std::string name;
    bool allowed;
  };
  // The empty name passes because its length is checked elsewhere, with a message of its own.
  // Control bytes such as 1F and tab, both slashes and the two folder names . and .. are refused;
  // three dots are an ordinary file name.
  const Case cases[] = {
      {"", true},    {"a.gen", true}, {"with space", true}, {"\x7F\x80\xFF", true},
      {"...", true}, {"a/b", false},  {"a\\b", false},      {std::string("a\x1F"), false},
      {".", false},  {"..", false},   {"\t", false},
  };
  for (const Case& c : cases) EXPECT_EQ(lump_name_allowed(c.name), c.allowed) << c.name;
}

// ---------------------------------------------------------------------------
// Corrupt files

TEST_F(Unlump, EveryCorruptionGivesItsMessageAndKeepsTheLumpsBefore) {
  // f is 17: 9 name bytes, a zero, 4 length bytes and 3 data bytes. The tails begin there, and the
  // expected positions and sizes are counted from it.
  const std::string first = fixtures::lump_record({"First.txt", "one"});
  const int64_t f = int64_t(first.size());
  const std::string n51(51, 'q'), n70(70, 'r');
  struct Case {
    const char* what;
    std::string tail;
    std::string message;  // with {T} standing for the file's total size
  };
  // Positions count from 1 and name the byte after the last one read. The empty name reads one
  // zero byte at 18, giving f + 2 = 19. For the 70-byte name reading stops after 65 bytes, giving
  // 83. For big the file is 17 + 9 = 26 bytes and the length 27, one too many; for whole both are
  // 28, so only the later check catches it. 0xFFFF0000 must be compared unsigned, since as a
  // signed 32-bit number it is negative.
  const Case cases[] = {
      {"empty name", fixtures::raw_lump_record("", 1, "x"),
       "lump name length not in range 1--50: '' @ " + std::to_string(f + 2)},
      {"51-byte name", fixtures::raw_lump_record(n51, 1, "x"),
       "lump name length not in range 1--50: '" + n51 + "' @ " + std::to_string(f + 53)},
      {"name of 70 bytes is shown by its first 64", fixtures::raw_lump_record(n70, 1, "x"),
       "lump name length not in range 1--50: '" + std::string(64, 'r') + "' @ " +
           std::to_string(f + 66)},
      {"slash", fixtures::raw_lump_record("Sub/X", 1, "x"), "unallowable lump name 'sub/x'"},
      {"backslash", fixtures::raw_lump_record("..\\Evil", 1, "x"),
       "unallowable lump name '..\\evil'"},
      {"control byte", fixtures::raw_lump_record("a\x01", 1, "x"), "unallowable lump name 'a\x01'"},
      {"dot", fixtures::raw_lump_record(".", 1, "x"), "unallowable lump name '.'"},
      {"dot dot", fixtures::raw_lump_record("..", 1, "x"), "unallowable lump name '..'"},
      {"length one past the file", fixtures::raw_lump_record("big", uint32_t(f + 9 + 1), "x"),
       "bad lump size " + std::to_string(f + 10) + " exceeds source size " + std::to_string(f + 9) +
           " (maybe the file is cut short)"},
      {"length of the whole file passes the size check",
       fixtures::raw_lump_record("whole", uint32_t(f + 11), "x"),
       "lump whole runs past end of file"},
      {"length past what is left", fixtures::raw_lump_record("Cut.Dat", 70, std::string(50, 'c')),
       "lump cut.dat runs past end of file"},
      {"length with its high half set", fixtures::raw_lump_record("huge", 0xFFFF0000u, "x"),
       "bad lump size 4294901760 exceeds source size " + std::to_string(f + 10) +
           " (maybe the file is cut short)"},
  };
  // The game file has to exist before the snapshot, or it would count as a stray file. The log is
  // left out because it may appear while messages are written.
  fixtures::write_file_bytes(game, "");
  std::set<std::string> outside_before = entries(dir);
  outside_before.erase("g_debug.txt");
  for (const Case& c : cases) {
    fs::remove_all(out);
    fs::create_directory(out);
    EXPECT_EQ(walk(first + c.tail), c.message) << c.what;
    // A lump whose data runs out, such as cut.dat with 50 of its 70 bytes, must leave no partial
    // file.
    EXPECT_EQ(entries(out), std::set<std::string>{"first.txt"}) << c.what;
    EXPECT_EQ(read_bytes(fs::path(out) / "first.txt"), "one") << c.what;
    std::set<std::string> outside = entries(dir);
    outside.erase("g_debug.txt");
    EXPECT_EQ(outside, outside_before) << c.what;
    EXPECT_FALSE(fs::exists(fs::path(dir).parent_path() / "evil")) << c.what;
  }
}

TEST_F(Unlump, AMissingFileCannotBeOpened) {
  std::string dest = out;
  EXPECT_EQ(unlump_lumps(at("nothere.rpg"), "", dest, false), "Can't open file");
  EXPECT_TRUE(entries(out).empty());
}

TEST_F(Unlump, TheReportNamesTheFileAndGoesToTheLogOrTheErrorScreen) {
  fixtures::write_file_bytes(game, fixtures::raw_lump_record("..", 0, ""));
  // The last argument picks the report: false gives one log line starting with "! ", true the full
  // error with advice.
  unlumpfile(game, "", out, false);
  std::string report = game + " appears to be corrupt: unallowable lump name '..'";
  EXPECT_NE(logged().find("! " + report + "\r\n"), std::string::npos);
  // Has to be checked before the second call, because the log keeps growing and that call adds the
  // advice.
  EXPECT_EQ(logged().find("It might be possible"), std::string::npos);

  unlumpfile(game, "", out, true);
  EXPECT_NE(logged().find("ERROR: " + report +
                          "\r\nIt might be possible to ignore this error, "
                          "or to fix this file by running the 'unlump' tool with the --recover "
                          "argument. Otherwise, email the developers for help."),
            std::string::npos);
  EXPECT_TRUE(unlump(game, out, false));  // corrupt or not
}

// ---------------------------------------------------------------------------
// Lumps that cannot be written

TEST_F(Unlump, AnUnwritableLumpIsSkippedAndTheRestStillComeOut) {
  fs::create_directory(fs::path(out) / "blocked.txt");  // a folder where the file should go
  // The 40000 bytes of the blocked lump still have to be passed over; otherwise the walk would
  // take pattern bytes for the head of the next record and miss c.
  fixtures::write_lumped_file(game, {{"a", "1"}, {"Blocked.TXT", pattern(40000, 2)}, {"c", "3"}});
  unlumpfile(game, "", out, false);
  EXPECT_EQ(read_bytes(fs::path(out) / "a"), "1");
  EXPECT_EQ(read_bytes(fs::path(out) / "c"), "3");
  EXPECT_TRUE(fs::is_directory(fs::path(out) / "blocked.txt"));
  EXPECT_NE(
      logged().find("unlumpfile(" + game + "): " + out + "/blocked.txt not writable, skipping"),
      std::string::npos);
  EXPECT_EQ(logged().find("appears to be corrupt"), std::string::npos);

  // A single-lump mask stops at that lump, written or not.
  std::string dest = out;
  // c is removed so that its return would show that the walk went on past the blocked lump.
  fs::remove(fs::path(out) / "c");
  EXPECT_EQ(unlump_lumps(game, "blocked.txt", dest, false), "");
  EXPECT_FALSE(fs::exists(fs::path(out) / "c"));
}

TEST_F(Unlump, ALinkPlantedUnderALumpNameIsReplacedNotWrittenThrough) {
  std::string victim = at("victim.txt");
  write_bytes(victim, "precious");
  // Opening the link for writing would follow it and change victim.txt. The link itself has to go
  // first, which the checks on both files show.
  fs::create_symlink(victim, fs::path(out) / "evil.txt");
  EXPECT_EQ(walk(fixtures::lump_record({"Evil.txt", "lump data"})), "");
  EXPECT_EQ(read_bytes(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(fs::path(out) / "evil.txt"));
  EXPECT_EQ(read_bytes(fs::path(out) / "evil.txt"), "lump data");
}

// ---------------------------------------------------------------------------
// copylump and copyfiles

TEST_F(Unlump, CopylumpFromALumpedFileUsesTheNameAsAMask) {
  fixtures::write_lumped_file(game, {{"Archinym.lmp", "a"}, {"G.GEN", "g"}, {"h.gen", "h"}});
  std::string dest = out;
  copylump(game, "*.gen", dest, true);
  EXPECT_EQ(dest, out + "/");
  EXPECT_EQ(entries(out), (std::set<std::string>{"g.gen", "h.gen"}));
  copylump(game, "missing.lmp", dest, true);  // no lump, no error
  EXPECT_FALSE(debug_log_has_errors());
}

TEST_F(Unlump, CopylumpFromAFolderTakesTheFirstMatchAndLowerCasesIt) {
  std::string folder = at("game.rpgdir");
  ASSERT_TRUE(
      fixtures::write_rpgdir(folder, {{"Archinym.LMP", "a"}, {"One.GEN", "1"}, {"two.gen", "2"}}));
  std::string dest = out;
  copylump(folder, "*.gen", dest, true);
  std::set<std::string> got = entries(out);
  ASSERT_EQ(got.size(), 1u);
  // Either name is right, since a directory listing has no fixed order. Unlike the lumped file
  // above, a folder gives up one match only, and the log mentions that there were more.
  EXPECT_TRUE(got.count("one.gen") || got.count("two.gen"));
  EXPECT_NE(logged().find("find_path_anycase: multiple files case-insensitively match " + folder +
                          "/*.gen"),
            std::string::npos);

  copylump(folder, "Archinym.LMP", dest, true);
  EXPECT_EQ(read_bytes(fs::path(out) / "archinym.lmp"), "a");
  copylump(folder, "absent.lmp", dest, true);
  EXPECT_FALSE(fs::exists(fs::path(out) / "absent.lmp"));
}

TEST_F(Unlump, CopyfilesCopiesFilesOnlyAndMakesTheCopiesWritable) {
  std::string src = at("src");
  ASSERT_TRUE(fixtures::write_rpgdir(src, {{"A.TXT", "a"}, {"b.dat", "b"}, {".hidden", "h"}}));
  fs::create_directory(fs::path(src) / "Sub");
  fs::permissions(fs::path(src) / "A.TXT", fs::perms::owner_read);

  // With false, true the hidden file is left out and names are lower-cased; with true, false below
  // it is the other way round. Sub is skipped both times.
  copyfiles(src, out, false, true);
  EXPECT_EQ(entries(out), (std::set<std::string>{"a.txt", "b.dat"}));
  EXPECT_NE(fs::status(fs::path(out) / "a.txt").permissions() & fs::perms::owner_write,
            fs::perms::none);

  copyfiles(src, out, true, false);
  // a.txt is left from the first run and A.TXT lies beside it, which needs a case-sensitive file
  // system.
  EXPECT_EQ(entries(out), (std::set<std::string>{"a.txt", "b.dat", "A.TXT", ".hidden"}));
  fs::permissions(fs::path(src) / "A.TXT", fs::perms::owner_all);

  copyfiles("", out);
  EXPECT_NE(logged().find("findfiles called with empty directory"), std::string::npos);
}

// A link in the folder would bring a file from outside it into the copy.
TEST_F(Unlump, CopyfilesLeavesLinksBehind) {
  std::string src = at("src");
  ASSERT_TRUE(fixtures::write_rpgdir(src, {{"plain.lmp", "p"}}));
  ASSERT_TRUE(fixtures::write_file_bytes(at("outside.txt"), "secret"));
  // Checks that follow links, such as fs::is_regular_file, would call this a regular file, so it
  // has to be noticed as a link.
  fs::create_symlink(at("outside.txt"), fs::path(src) / "linked.lmp");
  copyfiles(src, out, false, true);
  EXPECT_EQ(entries(out), (std::set<std::string>{"plain.lmp"}));
  EXPECT_NE(logged().find("Not copying linked.lmp: not a plain file"), std::string::npos) << logged();
}

// ---------------------------------------------------------------------------
// The command-line driver

TEST_F(Unlump, EnginetoolUnlumpsAndReportsCorruptFiles) {
  const char* tool = std::getenv("ENGINETOOL");
  if (!tool) GTEST_SKIP() << "ENGINETOOL not set";
  fixtures::write_file_bytes(game, fixtures::lumped_bytes({{"A.gen", "a"}, {"b.gen", "b"}}) +
                                       fixtures::raw_lump_record("x/y", 1, "z"));
  std::string err = at("err.txt");
  std::string base = std::string(tool) + " unlump '" + game + "' '" + out + "'";
  // The mask a.gen ends the walk at the first record, before the bad one, so the exit code is 0.
  // Without a mask the walk reaches x/y and the tool fails, with both good lumps already written.
  EXPECT_EQ(std::system((base + " a.gen 2>'" + err + "'").c_str()), 0);
  EXPECT_EQ(entries(out), std::set<std::string>{"a.gen"});
  EXPECT_NE(std::system((base + " 2>'" + err + "'").c_str()), 0);
  EXPECT_EQ(entries(out), (std::set<std::string>{"a.gen", "b.gen"}));
  EXPECT_NE(read_bytes(err).find(game + " appears to be corrupt: unallowable lump name 'x/y'"),
            std::string::npos);
}

}  // namespace
