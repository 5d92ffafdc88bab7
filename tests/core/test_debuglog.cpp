/*
 * Drives the debug log through its public functions and then reads the files on disk, mostly
 * comparing their whole text, so a stray prefix, blank line or CR LF shows up as a failure. A run
 * goes through start_debug_log, which writes a title, then the logging calls, then end_debug,
 * which deletes a log without errors and keeps one with errors. Text of an earlier run moves into
 * a size-limited archive. The state is global (log_dir, debug_in_startup, startup_debug_text, the
 * clock), so tests that switch folders set log_dir between closing or suspending one log and
 * starting the next.
 */
#include "core/debuglog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/crashreport.h"
#include "support/core_state_hooks.h"
#include "support/temp_log.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// archive_log_file puts this ahead of the log it adds, after whatever it keeps of the older
// archive. The tests compare archives byte for byte, so the text here must match the code exactly.
const std::string kSeparator =
    "\r\n  +++|=========>  APPLY SWORD, CUT HERE (Please send whole sections)\r\n\r\n";
const std::string kCapLine = "too much debug() output, not printing any more messages\r\n";

// Lines "line 000001\n"... until at least n bytes, cut to exactly n.
std::string numbered_lines(std::size_t n, char tag = 'L') {
  // A line such as "L0 some log text" takes 17 bytes with its line feed. With n = 100 the result
  // is five whole lines and 15 bytes of a sixth, so the text can end in the middle of a line.
  std::string s;
  for (int i = 0; s.size() < n; ++i) s += tag + std::to_string(i) + " some log text\n";
  s.resize(n);
  return s;
}

// The clock hook gets a plain function, which can't capture anything, so the time it returns has
// to live in a global that the tests set.
double fixed_clock_value = 0;
double fixed_clock() { return fixed_clock_value; }

class DebugLog : public TempLogTest {
 protected:
  DebugLog() : TempLogTest("qnd_log") {}
  void TearDown() override {
    // start_debug_log makes the open log the crash report's target. Resetting the name stops a
    // later test from seeing the path of this test's temporary folder.
    TempLogTest::TearDown();
    reset_crash_report_name();
  }
  fs::path log_path() const { return dir / "g_debug.txt"; }
  fs::path archive_path() const { return dir / "g_debug_archive.txt"; }
};

TEST(DebugTimePrefix, FormatsSecondsRightAlignedWithTwoBlanks) {
  // The number is padded to four characters with one decimal, then two blanks follow: 1.2 gains a
  // leading blank, 12.34 fits exactly, and 1234.5 grows past the width without being cut.
  struct Case {
    double seconds;
    const char* prefix;
  } cases[] = {{12.34, "12.3  "}, {1.2, " 1.2  "}, {1234.5, "1234.5  "}, {0.04, " 0.0  "}};
  for (const auto& c : cases) EXPECT_EQ(debug_time_prefix(c.seconds), c.prefix) << c.seconds;
}

TEST_F(DebugLog, LineCarriesTimePrefixOnlyOnceTheClockHasStarted) {
  debugline("before");
  set_debug_clock_for_tests(fixed_clock);
  // The prefix shows the time since program_start_time, not the clock's own value: 112.34 - 100 =
  // 12.34, written as "12.3". The first line was logged before a start time was set and has no
  // prefix.
  fixed_clock_value = 112.34;
  program_start_time = 100;
  debugline("after");
  EXPECT_EQ(log(), "before\r\n12.3  after\r\n");
}

TEST_F(DebugLog, LineBreaksInsideAMessageBecomeCrLfWithoutARepeatedPrefix) {
  set_debug_clock_for_tests(fixed_clock);
  fixed_clock_value = 101.2;
  program_start_time = 100;
  // A bare line feed gains a carriage return, while the CR LF in the next message must not become
  // CR CR LF. The prefix stands once per message, so the continuation line starts at the margin.
  debugline("a\nb");
  debugline("c\r\nd");
  EXPECT_EQ(log(), " 1.2  a\r\nb\r\n 1.2  c\r\nd\r\n");
}

TEST_F(DebugLog, DebugAndDebugerrorMarkTheLineAndCountErrors) {
  debugline("plain");
  EXPECT_FALSE(debug_log_has_errors());
  debug("x");
  debugerror("y");
  EXPECT_EQ(log(), "plain\r\n! x\r\n! Error: y\r\n");
  EXPECT_TRUE(debug_log_has_errors());
  // Both marked lines count as errors and the plain one doesn't. This count decides later whether
  // end_debug may delete the log.
  EXPECT_EQ(debug_log_error_count(), 2);
}

TEST_F(DebugLog, StartupLinesAreHeldInMemoryUpToTheLimit) {
  debug_in_startup = true;
  std::string chunk(5000, 'a');
  debugline(chunk);      // text now 5002 chars
  // The limit is tested before the append, against the length already held, so the text can run
  // past 9999 by one message. That is why two chunks fit and even a short third one doesn't.
  debugline(chunk);      // 5002 <= 9999: appended, now 10004
  debugline("dropped");  // over the limit: file only
  EXPECT_EQ(startup_debug_text, chunk + "\r\n" + chunk + "\r\n");
  EXPECT_NE(log().find("dropped"), std::string::npos);

  debug_in_startup = false;
  startup_debug_text.clear();
  debugline("not in startup");
  EXPECT_EQ(startup_debug_text, "");
}

TEST_F(DebugLog, SizeCapAtTwoMebibytes) {
  // 2 * 1024 * 1024 bytes. A log of exactly this size still accepts a line; from one byte more,
  // lines are refused.
  const std::size_t cap = 2097152;
  write_file(log_path(), std::string(cap, 'x'));
  debugline("still taken");
  EXPECT_EQ(log().substr(cap), "still taken\r\n");

  write_file(log_path(), std::string(cap + 1, 'x'));
  debugline("dropped 1");
  debugline("dropped 2");
  // Two lines were refused but the notice appears once, so a program that keeps logging doesn't
  // grow the file any further.
  EXPECT_EQ(fs::file_size(log_path()), cap + 1 + kCapLine.size());
  EXPECT_EQ(log().substr(cap + 1), kCapLine);
  EXPECT_EQ(open_write_debug_log(), 0);

  // A shorter log re-arms the cap.
  write_file(log_path(), "");
  // This line is accepted because the file is short again, and that also makes the notice
  // available for the next time the cap is passed.
  debugline("back");
  write_file(log_path(), std::string(cap + 1, 'x'));
  debugline("dropped 3");
  EXPECT_EQ(log().substr(cap + 1), kCapLine);
}

TEST_F(DebugLog, EachLineIsInTheFileAtOnceAndADeletedOrMovedLogStartsAnew) {
  // Read back through another handle while the log may hold its own open.
  debugline("a");
  EXPECT_EQ(log(), "a\r\n");
  debugline("b");
  EXPECT_EQ(log(), "a\r\nb\r\n");
  // An open handle would still point at the removed file, and the line would vanish with it. The
  // log must notice that its path no longer leads to the same file.
  fs::remove(log_path());
  debugline("c");
  EXPECT_EQ(log(), "c\r\n") << "a deleted log is made again";
  // Replaced by a file renamed over it (as an editor saving it would).
  write_file(dir / "other.txt", "x\r\n");
  fs::rename(dir / "other.txt", log_path());
  debugline("d");
  EXPECT_EQ(log(), "x\r\nd\r\n");
  const fs::path elsewhere = dir / "sub";
  fs::create_directories(elsewhere);
  // Changing log_dir is enough to redirect the next line; no call closes the old log first, and
  // the old file stays as it was.
  log_dir = elsewhere.string() + "/";
  debugline("e");
  EXPECT_EQ(read_file(elsewhere / "g_debug.txt"), "e\r\n") << "a new log folder";
  EXPECT_EQ(log(), "x\r\nd\r\n");
}

TEST_F(DebugLog, ARelativeLogFolderFollowsTheCurrentFolder) {
  const fs::path was = fs::current_path();
  for (const char* sub : {"one/logs", "two/logs"}) fs::create_directories(dir / sub);
  // The string stays the same during the whole test while the folder it means changes, so a log
  // that compares only path strings would write "in two" into the first folder.
  log_dir = "logs/";
  fs::current_path(dir / "one");
  debugline("in one");
  fs::current_path(dir / "two");
  debugline("in two");
  // The current folder belongs to the whole process, so it is put back for the tests that follow.
  fs::current_path(was);
  EXPECT_EQ(read_file(dir / "one/logs/g_debug.txt"), "in one\r\n");
  EXPECT_EQ(read_file(dir / "two/logs/g_debug.txt"), "in two\r\n");
}

TEST_F(DebugLog, UnwritableFolderReportsOnTheConsoleAndGoesOn) {
  log_dir = (dir / "missing" / "deeper").string() + "/";
  debug_in_startup = true;
  ::testing::internal::CaptureStderr();
  debug("lost");
  start_debug_log("Starting QUENDARO Game");
  std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(console.find("Couldn't open debug log " + log_dir + "g_debug.txt"), std::string::npos);
  // The message is lost to the file but not to the program: it is still held in the start-up text
  // and still counts as an error, so it can reach a log opened later.
  EXPECT_NE(startup_debug_text.find("! lost\r\n"), std::string::npos);
  EXPECT_TRUE(debug_log_has_errors());
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(DebugLog, EarlyDebugReachesTheHeadOfTheFirstLog) {
  early_debug("exchndl.dll not found");
  early_debug(nullptr);
  EXPECT_FALSE(fs::exists(log_path()));
  start_debug_log("Starting QUENDARO Game");
  // Three CR LF pairs stand between the early text and the title: the end of its line and two
  // blank lines. A null text is accepted, and no file exists until the log is started.
  EXPECT_EQ(log(), "exchndl.dll not found\r\n\r\n\r\n ----Starting QUENDARO Game----\r\n");
}

TEST_F(DebugLog, FirstStartArchivesALogOfAnEarlierRun) {
  // This run hasn't opened a log yet, so a file already at the path must come from an earlier run.
  // It goes to the archive, and the new log begins with its title alone.
  write_file(log_path(), "old run\r\n");
  start_debug_log("Starting QUENDARO Game");
  EXPECT_EQ(read_file(archive_path()), kSeparator + "old run\r\n");
  EXPECT_EQ(log(), " ----Starting QUENDARO Game----\r\n");
  EXPECT_EQ(crash_report_name(), log_dir + "g_debug.txt");
  end_debug();
  EXPECT_EQ(crash_report_name(), "crash-report.txt");
}

TEST_F(DebugLog, ErrorFreeLogIsDeletedByEndDebugAndItsTextMovesOn) {
  start_debug_log("Starting QUENDARO Game");
  ASSERT_TRUE(fs::exists(log_path()));
  end_debug();
  EXPECT_FALSE(fs::exists(log_path()));
  EXPECT_EQ(kept_log_path, "");
  // The deleted log's text isn't lost: it stays in memory, closed by this line, and becomes the
  // head of the next log, followed by a blank line and that log's title.
  const std::string end_line =
      "end_debug: no debug/error messages during startup (skipping rest of startup)\r\n";
  EXPECT_EQ(startup_debug_text, " ----Starting QUENDARO Game----\r\n" + end_line);

  fs::path game = dir / "game";
  fs::create_directories(game);
  log_dir = game.string() + "/";
  start_debug_log("Loading Test");
  debug_in_startup = false;
  EXPECT_EQ(read_file(game / "g_debug.txt"), " ----Starting QUENDARO Game----\r\n" + end_line +
                                                 "\r\n ----Loading Test----\r\n");
}

TEST_F(DebugLog, LogWithAnErrorIsKept) {
  start_debug_log("Starting QUENDARO Game");
  debug("trouble");
  end_debug();
  EXPECT_TRUE(fs::exists(log_path()));
  EXPECT_EQ(kept_log_path, log_path().string());
}

TEST_F(DebugLog, RestartInTheSameFolderOfAKeptLogOnlyAddsTheTitle) {
  start_debug_log("Starting QUENDARO Game");
  debug("trouble");
  end_debug();
  std::string before = log();
  // The file at the path was kept by this same run, so it is continued instead of archived. The
  // error count stays at 1 because starting again doesn't clear it.
  start_debug_log("Loading Test");
  EXPECT_EQ(log(), before + " ----Loading Test----\r\n");
  EXPECT_FALSE(fs::exists(archive_path()));
  EXPECT_EQ(debug_log_error_count(), 1);
}

TEST_F(DebugLog, ErrorsOfTheStartupCarryIntoTheGamesLogButLaterOnesDoNot) {
  start_debug_log("Starting QUENDARO Game");
  debug("during startup");
  end_debug();
  fs::path game = dir / "game";
  fs::create_directories(game);
  log_dir = game.string() + "/";
  start_debug_log("Loading Test");
  debug_in_startup = false;
  // The start-up error was already seen by the kept start-up log; the game's
  // log starts clean.
  EXPECT_FALSE(debug_log_has_errors());
  EXPECT_EQ(debug_log_error_count(), 1);
  // The total count is still 1, but deletion depends on errors made since this log began, and
  // there are none.
  end_debug();
  EXPECT_FALSE(fs::exists(game / "g_debug.txt"));
}

TEST_F(DebugLog, ArchivingASmallLogIntoNoArchive) {
  write_file(log_path(), "0123456789");
  archive_log_file(log_path().string(), archive_path().string());
  EXPECT_EQ(read_file(archive_path()), kSeparator + "0123456789");
  EXPECT_FALSE(fs::exists(log_path()));
}

// The log and the part kept of the older archive share 131,072 bytes; the separator comes on top.
// The log takes its share first.
TEST_F(DebugLog, ArchiveKeepsWholeLinesOfTheOlderArchiveBesideTheLog) {
  // 131,072 - 100 bytes fit beside the log; the older archive is smaller, so
  // only its first (partial by assumption) line is dropped.
  std::string old = "first\nsecond\nthird\n";
  write_file(archive_path(), old);
  std::string small_log = numbered_lines(100);
  write_file(log_path(), small_log);
  archive_log_file(log_path().string(), archive_path().string());
  EXPECT_EQ(read_file(archive_path()), "second\nthird\n" + kSeparator + small_log);

  // An older archive larger than what fits: its tail from a line start.
  std::string big_old = numbered_lines(140000, 'A');
  write_file(archive_path(), big_old);
  std::string log_text = numbered_lines(31072, 'B');
  write_file(log_path(), log_text);
  archive_log_file(log_path().string(), archive_path().string());
  // 131,072 - 31,072 = 100,000 bytes are left for the older archive. The cut may fall inside a
  // line, so the text up to the first line feed is dropped as well.
  std::string tail = big_old.substr(big_old.size() - 100000);
  tail = tail.substr(tail.find('\n') + 1);
  EXPECT_EQ(read_file(archive_path()), tail + kSeparator + log_text);
}

TEST_F(DebugLog, ArchivingALargeLogDropsTheOldArchive) {
  write_file(archive_path(), numbered_lines(5000, 'A'));
  std::string big = numbered_lines(200000);
  write_file(log_path(), big);
  archive_log_file(log_path().string(), archive_path().string());
  // The log alone exceeds 131,072 bytes, so its own end is kept from a line start, and nothing
  // remains for the older archive.
  std::string last = big.substr(big.size() - 131072);
  last = last.substr(last.find('\n') + 1);
  EXPECT_EQ(read_file(archive_path()), kSeparator + last);
  EXPECT_FALSE(fs::exists(log_path()));
}

TEST_F(DebugLog, ArchivingWithNoLineFeedAfterTheCutCarriesNothingOfThatPart) {
  // One 200,000-byte line: nothing of the log fits as whole lines.
  write_file(log_path(), std::string(200000, 'z'));
  archive_log_file(log_path().string(), archive_path().string());
  EXPECT_EQ(read_file(archive_path()), kSeparator);

  // An older archive that is one long line past the cut point.
  write_file(archive_path(), "head\n" + std::string(100000, 'q'));
  // This log leaves 31,072 bytes, and the last 31,072 bytes of the archive are all "q". With no
  // line feed among them there is no line start to keep from, so "head" and the long line both go.
  write_file(log_path(), numbered_lines(100000));
  archive_log_file(log_path().string(), archive_path().string());
  EXPECT_EQ(read_file(archive_path()), kSeparator + numbered_lines(100000));
}

TEST_F(DebugLog, LinesFromTwoThreadsNeverInterleave) {
  constexpr int kLines = 200;
  // Each message holds a line break, so it becomes two lines in the file. The lock must cover the
  // whole message, not one line, or another thread's text could land between the halves.
  auto writer = [](char tag) {
    for (int i = 0; i < kLines; ++i) debugline(std::string(40, tag) + "\n" + std::string(40, tag));
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  std::string text = log();
  std::string la = std::string(40, 'a') + "\r\n" + std::string(40, 'a') + "\r\n";
  std::string lb = std::string(40, 'b') + "\r\n" + std::string(40, 'b') + "\r\n";
  std::size_t pos = 0;
  int seen = 0;
  // Walks the file in steps of one whole message, 84 bytes from either thread. The order of the
  // threads is free, but any other bytes at a step mean mixed output.
  while (pos < text.size()) {
    if (text.compare(pos, la.size(), la) == 0) {
      pos += la.size();
    } else if (text.compare(pos, lb.size(), lb) == 0) {
      pos += lb.size();
    } else {
      FAIL() << "garbled at byte " << pos;
    }
    ++seen;
  }
  EXPECT_EQ(seen, 2 * kLines);
  // The start-up text keeps each message as given, then CR LF.
  EXPECT_EQ(startup_debug_text.size() % (la.size() - 1), 0u);
}

TEST_F(DebugLog, EnginetoolWritesALogAsTheStartupDoes) {
  const char* tool = std::getenv("ENGINETOOL");
  if (!tool) GTEST_SKIP() << "ENGINETOOL not set (run through ctest)";
  std::string cmd = std::string("\"") + tool + "\" log \"" + dir.string() +
                    "\" \"hello there\" \"!broken\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string text = log();
  // Every line carries a time prefix "%4.1f  ".
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  ASSERT_EQ(lines.size(), 3u);
  const char* expected[] = {" ----Starting QUENDARO Game----", "hello there", "! broken"};
  for (int i = 0; i < 3; ++i) {
    // The prefix is six characters as long as the program has run for less than 100 seconds: four
    // for the number and two blanks. The time itself varies, so only the blanks and the text after
    // them are compared.
    ASSERT_GE(lines[i].size(), 6u);
    EXPECT_EQ(lines[i].substr(4, 2), "  ");
    EXPECT_EQ(lines[i].substr(6), expected[i]);
  }
}

}  // namespace

// From a game's quit until the next game's log starts, the lines are held:
// the quit game's log ends with the game, the next game's log (in another
// folder) begins with them ahead of its title, and what is held beyond the
// limit is counted, not kept.
TEST_F(DebugLog, LinesAfterAQuitGoToTheNextGamesLogNotTheQuitOnes) {
  start_debug_log("Loading first");
  debug_in_startup = false;
  debugline("playing first");
  suspend_debug_log();
  debugline("...Quit the game.");
  debugline("in the browser");
  EXPECT_TRUE(debug_log_is_suspended());
  // A snapshot taken while lines are being held. The later checks compare against it to prove that
  // neither the second game nor its lines touched this file.
  const std::string first_log = log();
  EXPECT_EQ(first_log.find("Quit the game"), std::string::npos) << first_log;
  EXPECT_NE(first_log.find("playing first"), std::string::npos) << first_log;

  fs::path second = dir / "second";
  fs::create_directories(second);
  log_dir = second.string() + "/";
  start_debug_log("Loading second");
  EXPECT_FALSE(debug_log_is_suspended());
  const std::string second_log = read_file(second / "g_debug.txt");
  EXPECT_NE(second_log.find("...Quit the game.\r\nin the browser\r\n ----Loading second----\r\n"),
            std::string::npos)
      << second_log;
  EXPECT_EQ(log(), first_log);

  suspend_debug_log();
  // 3000 lines of 42 bytes come to 126,000 bytes, well past the 70 KiB the check below allows, so
  // the surplus must be replaced by a count.
  for (int i = 0; i < 3000; ++i) debugline(std::string(40, 'x'));
  // The held lines go to the log in log_dir at the time of the resume, so the folder is set back
  // first; they are then added behind the first game's text.
  log_dir = dir.string() + "/";
  resume_debug_log();   // the program ends before another game opens
  const std::string ended = log();
  EXPECT_EQ(ended.rfind(first_log, 0), 0u);
  EXPECT_LT(ended.size(), first_log.size() + 70 * 1024);
  EXPECT_NE(ended.find("more lines were logged and not kept)\r\n"), std::string::npos);
}
