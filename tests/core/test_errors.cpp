/*
 * Checks what an error report leaves behind: its line in the log, its text on the console, and
 * whether the program goes on or exits. A level picks the mark in front of the message and whether
 * a screen follows; showerror handles the screen, and Esc there hides later reports from the same
 * call site. Fatal reports are run through EXPECT_EXIT in a child process, whose log file the
 * parent can still read. The hidden call sites, the texts already shown, the report hook and the
 * quit flag are global, so the order of calls within a test matters.
 */
#include "core/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_game.h"
#include "core/needs_gfx.h"
#include "gfx/palette.h"
#include "support/headless_backend.h"
#include "support/headless_screen.h"
#include "support/temp_log.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The search resumes one character after a match, not behind it, so overlapping matches count too.
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
    ++n;
  return n;
}

class Errors : public TempLogTest {
 protected:
  Errors() : TempLogTest("qnd_err", kTempLogResetErrors | kTempLogToFile | kTempLogNoKeyWait) {}
};

// A place in the code to report from, other than the test body.
CallSite site_a() { return call_site_of(std::source_location::current()); }
// The location is taken inside the helper, so calling one helper twice gives the same call site,
// while the two helpers differ. Tests use this to repeat a report from one place or to report from
// another.
CallSite site_b() { return call_site_of(std::source_location::current()); }

TEST(CallSite, DiffersByPlaceAndIsNeverZero) {
  // Zero is kept for a report without a known place, so a real call site must not produce it.
  EXPECT_NE(site_a(), 0u);
  EXPECT_NE(site_a(), site_b());
  EXPECT_EQ(site_a(), site_a());
}

TEST_F(Errors, LogOnlyLevelsWriteTheirLines) {
  // The digit in the expected text is the level's own number, since the loop builds the message
  // from it. A renumbered level would fail here as well as a changed mark.
  struct Case {
    int level;
    const char* line;
  } cases[] = {{errInfo, "m1\r\n"}, {errDebug, "! m3\r\n"}, {errError, "! Error: m5\r\n"},
               {errBug, "! (BUG) m6\r\n"}};
  std::string expected;
  for (const auto& c : cases) {
    debug_at_level(c.level, "m" + std::to_string(c.level));
    expected += c.line;
  }
  EXPECT_EQ(log(), expected);
  // The information line is written without "! " and isn't counted, so four lines make three
  // errors.
  EXPECT_EQ(debug_log_error_count(), 3);
}

TEST_F(Errors, LevelsOutsideOneToElevenAreDropped) {
  for (int level : {0, 12, 99, -1}) debug_at_level(level, "nothing");
  // The log file is created by its first line, so its absence proves that nothing was written at
  // all, not even an empty line.
  EXPECT_FALSE(fs::exists(dir / "g_debug.txt"));
}

TEST_F(Errors, BoxLevelsLogBeforeTheBox) {
  debug_at_level(errShowInfo, "two");
  debug_at_level(errShowDebug, "four");
  std::string text = log();
  EXPECT_TRUE(contains(text, "two\r\n"));
  EXPECT_TRUE(contains(text, "! four\r\n"));
  EXPECT_LT(text.find("two"), text.find("! four"));
}

TEST_F(Errors, FatalLevelsEndTheProgramWithCodeOne) {
  // The statement runs in a child process, so the exit ends the child and the test goes on.
  // Changes to memory are lost with the child, but the log file is on disk, which is why its text
  // can be checked afterwards.
  EXPECT_EXIT(debug_at_level(errFatalError, "bad data"), ::testing::ExitedWithCode(1),
              "FATAL: bad data");
  std::string text = log();
  EXPECT_TRUE(contains(text, "! FATAL: bad data\r\n"));
  EXPECT_TRUE(contains(text, "! showerror: no display\r\n"));
  EXPECT_TRUE(contains(text, "Cleaning up and terminating exitcode=1\r\n"));
  EXPECT_TRUE(contains(text, "End.\r\n"));

  // The last argument is a regular expression matched against the child's stderr, so the brackets
  // in the message need escaping.
  EXPECT_EXIT(debug_at_level(errFatalBug, "broken"), ::testing::ExitedWithCode(1),
              "\\(BUG\\) FATAL: broken");
  EXPECT_EXIT(debug_at_level(errDie, "gone"), ::testing::ExitedWithCode(1), "DIE: gone");
  EXPECT_TRUE(contains(log(), "! DIE: gone\r\n"));
}

TEST_F(Errors, NonFatalScreenWithoutDisplayShowsItsTextAndReturns) {
  ::testing::internal::CaptureStderr();
  debug_at_level(errShowError, "first\n\n");
  debug_at_level(errShowError, "first");
  std::string console = ::testing::internal::GetCapturedStderr();
  const std::string screen =
      "           --  ERROR  --\nfirst\n\nIf this error is unexpected, please send an e-mail to " +
      support_email_address +
      "\n\n* Press ESC to hide occurrences of this error and continue.\n"
      "* Press any other key to try to continue.";
  // The console line keeps the message's own two line feeds and adds one. The screen text below is
  // built from the trimmed message.
  EXPECT_TRUE(contains(console, "ERROR: first\n\n\n")) << console;
  EXPECT_TRUE(contains(console, screen)) << console;
  // The second has the same screen message once trailing line feeds are cut:
  // its text is not written out again, only its line.
  EXPECT_EQ(count_of(console, "--  ERROR  --"), 1u) << console;
  EXPECT_EQ(count_of(console, "ERROR: first\n"), 2u) << console;
  std::string text = log();
  // Both reports reached the point where a screen would be drawn; what the second one saved is the
  // long text.
  EXPECT_EQ(count_of(text, "! showerror: no display\r\n"), 2u);
}

TEST_F(Errors, AReportRepeatedWithoutADisplayCostsOneLineEachTime) {
  ::testing::internal::CaptureStderr();
  // The two messages alternate, so remembering just the last text shown would not be enough: it
  // would differ each time and the full screen would be written 4000 times.
  for (int i = 0; i < 2000; ++i) {
    debug_at_level(errShowBug, "page 1 gone");
    debug_at_level(errShowBug, "page 2 gone");
  }
  std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_of(console, "--  QUENDARO BUG  --"), 2u) << console.substr(0, 2000);
  EXPECT_EQ(count_of(console, "(BUG) ERROR: page 1 gone\n"), 2000u);
  // About a line per report; a text per report would be ten times that.
  EXPECT_LT(console.size(), 4000u * 30);
}

TEST_F(Errors, BugScreenAsksForAnEmailWhenNoReporterExists) {
  ::testing::internal::CaptureStderr();
  debug_at_level(errShowBug, "oops");
  std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(contains(console, "(BUG) ERROR: oops\n"));
  EXPECT_TRUE(contains(console, "        --  QUENDARO BUG  --\noops\n\nPlease report this engine bug "
                                "by sending an e-mail to " +
                                    support_email_address + "\n\n* Press ESC"))
      << console;
  // With no reporter present the screen must not claim that a back-trace was saved; it asks for an
  // e-mail instead.
  EXPECT_FALSE(contains(console, "Saved backtrace"));
  EXPECT_TRUE(contains(log(), "! (BUG) ERROR: oops\r\n"));
}

TEST_F(Errors, EscHidesOneCallSiteOnly) {
  CallSite a = site_a(), b = site_b();
  ::testing::internal::CaptureStderr();
  showerror(a, "same text", false, false);
  // Stands in for pressing Esc on the screen just shown, as there is no display to read a key
  // from.
  error_screen_key_pressed(a, 1);
  EXPECT_TRUE(error_call_site_hidden(a));
  std::string before = log();
  EXPECT_TRUE(contains(before, "! showerror: hiding this error\r\n"));
  showerror(a, "same text", false, false);
  EXPECT_EQ(log(), before);  // hidden: not even logged
  // The text is the same as before but comes from another place. Hiding goes by call site, so this
  // one is still reported, and the log ends up with the line twice: once from each site.
  showerror(b, "same text", false, false);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_of(log(), "! ERROR: same text\r\n"), 2u);
}

TEST_F(Errors, OnlyEscHidesAndNeverTheEmptyCallSite) {
  error_screen_key_pressed(site_a(), 57);  // Space
  EXPECT_FALSE(error_call_site_hidden(site_a()));
  // Reports without a place all share call site 0. If Esc could hide it, one key press would
  // silence every one of them.
  error_screen_key_pressed(0, 1);
  EXPECT_FALSE(error_call_site_hidden(0));
  EXPECT_FALSE(fs::exists(dir / "g_debug.txt"));
}

TEST_F(Errors, AtMostTenCallSitesAreHidden) {
  // 100 to 109 fill the ten places.
  for (CallSite cs = 100; cs < 110; ++cs) error_screen_key_pressed(cs, 1);
  std::string before = log();
  EXPECT_EQ(count_of(before, "hiding this error"), 10u);
  error_screen_key_pressed(110, 1);
  // When the list is full, Esc is ignored: nothing is logged and no older entry makes room, so
  // this call site goes on reporting.
  EXPECT_FALSE(error_call_site_hidden(110));
  EXPECT_EQ(log(), before);
}

TEST_F(Errors, HiddenCallSiteStillEndsTheProgramWhenFatal) {
  error_screen_key_pressed(site_a(), 1);
  // Being hidden may silence a report, but it must not let the program run on after a fatal one.
  EXPECT_EXIT(showerror(site_a(), "fatal anyway", true, false), ::testing::ExitedWithCode(1),
              "FATAL: fatal anyway");
}

TEST_F(Errors, ReportOnceReportsATextOnce) {
  // The message text is what is remembered, so a repeat is dropped while a different text from the
  // same test gets through.
  report_once(errDebug, "once");
  report_once(errDebug, "once");
  report_once(errDebug, "other");
  EXPECT_EQ(log(), "! once\r\n! other\r\n");
}

TEST_F(Errors, BoundsCheckArg) {
  struct Case {
    int value;
    bool ok;
  } cases[] = {{7, false}, {0, true}, {5, true}, {-1, false}, {6, false}};
  // Both ends of the range are valid: 0 and 5 pass, while -1 and 6 fail. A refused value is
  // reported with the name and the range, and the caller learns of it through the false result.
  for (const auto& c : cases) EXPECT_EQ(bounds_check_arg(c.value, 0, 5, "hero", "", errDebug), c.ok);
  EXPECT_EQ(log(),
            "! invalid hero 7 (range 0 to 5)\r\n"
            "! invalid hero -1 (range 0 to 5)\r\n"
            "! invalid hero 6 (range 0 to 5)\r\n");
}

TEST_F(Errors, ReportErrorPopupPutsTheContextsInFront) {
  report_error_popup("bad", errDebug, "slot 4", nullptr);
  // The global context comes first, then the one passed in, then the message, as in "Textbox 3:
  // slot 4: worst". It stays set for later calls until it is changed.
  error_context = "Textbox 3";
  report_error_popup("worse", errDebug);
  report_error_popup("worst", errDebug, "slot 4");
  EXPECT_EQ(log(), "! slot 4: bad\r\n! Textbox 3: worse\r\n! Textbox 3: slot 4: worst\r\n");
}

TEST_F(Errors, ReportErrorPopupInDebugModeHeadsTheBox) {
  // gen is shared by the whole program, so its old contents are kept here and put back once the
  // reports are made.
  std::vector<int32_t> saved = gen;
  gen.assign(gen_length, 0);
  gen[205] = 1;
  // With gen[205] set, this log-only level gets a heading and its message moves to a second line.
  // That line has no "! " of its own because it belongs to the same log message.
  report_error_popup("warned", errDebug);
  report_error_popup("erred", errError);
  report_error_popup("plain", errInfo);  // level 1 is never shown: only logged
  gen = saved;
  std::string text = log();
  EXPECT_TRUE(contains(text, "! Warning:  (Hidden in Release Mode)\r\nwarned\r\n")) << text;
  EXPECT_TRUE(contains(text, "! Error:  (Hidden in Release Mode)\r\nerred\r\n")) << text;
  EXPECT_TRUE(contains(text, "! plain\r\n")) << text;
}

TEST_F(Errors, ReportErrorPopupShowsLevelSixAndAboveAsAPlainError) {
  ::testing::internal::CaptureStderr();
  report_error_popup("visible", errShowBug);
  std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(contains(console, "ERROR: visible\n")) << console;
  EXPECT_TRUE(contains(console, "           --  ERROR  --\nvisible")) << console;
  // The level passed in marks a bug, yet the popup turns it into an ordinary error, so neither the
  // bug mark nor the bug heading may appear.
  EXPECT_FALSE(contains(console, "(BUG)"));
}

std::string hooked_text;
int hooked_level = 0;
// Copies the text into a std::string, so the checks don't depend on the caller's buffer still
// being there after the call.
void capture_hook(int level, const char* text) {
  hooked_level = level;
  hooked_text = text;
}

TEST_F(Errors, DebugReportFmtFormatsIntoAtMost255Characters) {
  set_debug_hook(capture_hook);
  debug_report_fmt(errBug, "x", 12, "value %d of %s", 5, "y");
  EXPECT_EQ(hooked_level, errBug);
  EXPECT_EQ(hooked_text, "On line 12 in x: value 5 of y");
  // Without a file name the whole "On line ... in ..." part is left out, even though a line number
  // is given.
  debug_report_fmt(errInfo, nullptr, 12, "plain %s", "text");
  EXPECT_EQ(hooked_text, "plain text");
  std::string longer(400, 'w');
  debug_report_fmt(errInfo, "x", 12, "%s", longer.c_str());
  EXPECT_EQ(hooked_text, "On line 12 in x: " + std::string(255 - 17, 'w'));
  std::string long_file(300, 'f');
  debug_report_fmt(errInfo, long_file.c_str(), 12, "%s", "tail");
  // The file name alone is longer than the limit, so the cut falls inside the prefix and the
  // message doesn't appear at all.
  EXPECT_EQ(hooked_text.size(), 255u);

  // A null hook brings the default one back, so the next report goes to the log again. The line
  // number there changes whenever this file is edited, so the checks match only the text around
  // it.
  set_debug_hook(nullptr);
  debugc(errDebug, "through the default hook %d", 1);
  EXPECT_TRUE(contains(log(), "! On line "));
  EXPECT_TRUE(contains(log(), ": through the default hook 1\r\n"));
}

TEST_F(Errors, DebugReportFmtReportsShareOneCallSite) {
  // Hiding the screen of one such report hides those from every other place.
  ::testing::internal::CaptureStderr();
  debug_report_fmt(errShowError, "one.cpp", 1, "first");
  // The formatted reports have one call site between them, so the screen shown for "one.cpp" also
  // stands for "two.cpp". The second report is dropped before it reaches the log.
  error_screen_key_pressed(debug_report_fmt_call_site(), 1);
  std::string before = log();
  debug_report_fmt(errShowError, "two.cpp", 2, "second");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log(), before);
}

TEST(RuntimeFaultText, NamesTheFaultAndWhereItHappened) {
  struct Case {
    int code, line;
    const char* module;
    const char* procedure;
    const char* text;
  } cases[] = {
      {6, 12, "mod", "proc",
       "Aborting due to runtime error 6 (out of bounds array access) at line 12 of mod::proc()"},
      {12, 0, "mod", nullptr,
       "Aborting due to runtime error 12 (\"segmentation violation\" signal) in mod()"},
      {4, 3, "mod", "", "Aborting due to runtime error 4 (out of memory) at line 3 of mod()"},
      {17, 0, nullptr, "proc", "Aborting due to runtime error 17 (end of file)"},
      {0, 0, nullptr, nullptr, "Aborting due to runtime error 0 ()"},
      {42, 9, nullptr, nullptr, "Aborting due to runtime error 42 at line 9"},
      {-3, 0, "m", "p", "Aborting due to runtime error -3 in m::p()"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runtime_fault_text(c.code, c.line, c.module, c.procedure), c.text);
  }
  std::string huge(2000, 'm');
  // Text that is too long is cut to 1023 characters, so a very long module name can't make the
  // report grow without limit.
  EXPECT_EQ(runtime_fault_text(1, 0, huge.c_str(), nullptr).size(), 1023u);
}

TEST_F(Errors, InterruptFaultsAskTheGameToQuit) {
  ::testing::internal::CaptureStderr();
  handle_runtime_fault(13, 0, nullptr, nullptr);
  std::string console = ::testing::internal::GetCapturedStderr();
  const std::string text = "Aborting due to runtime error 13 (\"termination request\" signal)";
  EXPECT_TRUE(contains(console, text + "\n"));
  // The line has no "! " in front: a request to stop isn't logged as an error. The call also
  // returns, and the quit flag tells the program to close.
  EXPECT_EQ(log(), text + "\r\n");
  EXPECT_TRUE(getquitflag());
}

TEST_F(Errors, OtherFaultsEndTheProgram) {
  // Code 15 ends the program at once, unlike 13 above, and its line does carry the error mark.
  // Code 6 takes the fatal bug route, which adds "(BUG) FATAL: " in front of the text.
  EXPECT_EXIT(handle_runtime_fault(15, 0, nullptr, nullptr), ::testing::ExitedWithCode(1),
              "quit request");
  EXPECT_TRUE(contains(log(), "! Aborting due to runtime error 15"));
  EXPECT_EXIT(handle_runtime_fault(6, 0, "m", nullptr), ::testing::ExitedWithCode(1),
              "\\(BUG\\) FATAL: Aborting due to runtime error 6");
}

TEST_F(Errors, TerminateProgramDeletesAnErrorFreeLogOnlyOnSuccess) {
  debugline("fine");
  // A failing exit code keeps the log even though it holds no error. The next call finds the same
  // file and, with code 0, deletes it.
  EXPECT_EXIT(terminate_program(1), ::testing::ExitedWithCode(1), "");
  EXPECT_TRUE(fs::exists(dir / "g_debug.txt"));
  EXPECT_EXIT(terminate_program(0), ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(fs::exists(dir / "g_debug.txt"));

  // Adds an error before the last exit, so the log must survive code 0 as well: deletion needs
  // both a success code and a log without errors.
  debug("trouble");
  EXPECT_EXIT(terminate_program(0), ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(fs::exists(dir / "g_debug.txt"));
}

}  // namespace

// After the screen, drawn over the built-in palette, the master palette is
// the display palette again, also while no game has loaded one.
TEST(ErrorScreenOnADisplay, TheMasterPaletteIsShownAgainAfterwards) {
  test_support::HeadlessScreen screen;
  const int32_t saved_number = current_master_palette;
  // -1 stands for no palette loaded by a game, the case in which restoring by number would have
  // nothing to go by.
  current_master_palette = -1;
  RGBcolor saved[256];
  std::copy(master_palette, master_palette + 256, saved);
  // Red rises, green falls and blue stays at 7, so a display palette left over from the error
  // screen, or one with entries or channels mixed up, doesn't match.
  for (int i = 0; i < 256; ++i) master_palette[i] = RGBcolor{uint8_t(i), uint8_t(255 - i), 7, 255};
  // The key is queued beforehand because the screen is shown and answered inside the call below;
  // there is no chance to press one later.
  headless_queue_press(57);   // Space: go on
  showerror_at("Something went wrong", false, false);
  const RGBcolor* shown = display_palette.col;
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(shown[i].r, master_palette[i].r) << i;
    EXPECT_EQ(shown[i].g, master_palette[i].g) << i;
    EXPECT_EQ(shown[i].b, master_palette[i].b) << i;
  }
  // The palette and its number are global and outlive this test, so both go back to what they
  // were.
  std::copy(saved, saved + 256, master_palette);
  current_master_palette = saved_number;
}
