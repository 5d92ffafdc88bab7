// Headless runs of the demo game through the debug keys and the debug
// menu: each tool's screen in the checkpoints (every other part of the
// picture as it was), and what it changed in the traces of a watcher
// script, the log and the game's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "debug/support_key_runs.h"
#include "storage/records.h"
#include "support/screen_text.h"

namespace fs = std::filesystem;

namespace {

using namespace keys;

constexpr int kStart = 60;   // the map is up by then
constexpr int kScreenW = 320, kScreenH = 200;
// The notice line: its bottom 10 pixels above the bottom of the screen.
constexpr int kNoticeTop = kScreenH - 10 - 12, kNoticeBottom = kScreenH - 10;

// Opens the debug menu at tick and chooses caption; the tick after.
int choose_in_menu(KeyPlan& plan, int tick, int index) {
  plan.tap(tick, F8);
  const int t = plan.taps(tick + 4, Down, index);
  plan.tap(t + 2, Enter);
  return t + 4;
}

bool all_same(const std::vector<RgbPicture>& frames, int from, int to) {
  for (int i = from + 1; i <= to; ++i)
    if (changed_box(frames[size_t(from)], frames[size_t(i)]).w != 0) return false;
  return true;
}

TEST_F(DebugKeyRun, WalkThroughWallsFromTheDebugMenuShowsItsNoticeAndPassesTheRowsWall) {
  KeyPlan plan;
  plan.tap(20, Enter);
  const int t = choose_in_menu(plan, kStart, caption_index("Walk through walls (F11)"));
  plan.hold(t + 20, t + 130, Right);
  play(plan, t + 150);

  const int menu = first_frame(kStart - 10, true);
  ASSERT_GT(menu, 0) << log;
  const int back = first_frame(menu, false);
  ASSERT_GT(back, menu) << log;
  const RgbPicture& before = frames[size_t(menu - 1)];
  // The menu covers the map; after it only the notice line is new.
  EXPECT_GT(changed_box(before, frames[size_t(menu)]).w, kScreenW / 2);
  const Box notice = changed_box(before, frames[size_t(back)]);
  EXPECT_GT(notice.w, 100) << notice;
  EXPECT_TRUE(notice.inside(0, kNoticeTop, kScreenW, kNoticeBottom)) << notice;
  // The starting row's wall at column 20 is passed.
  const std::vector<int> x = traced("x"), y = traced("y");
  ASSERT_FALSE(x.empty()) << log;
  EXPECT_GT(*std::max_element(x.begin(), x.end()), 20) << log;
  EXPECT_EQ(y.back(), 4);
}

TEST_F(DebugKeyRun, TagDebuggerListsSevenRowsThenTheScreensHeightAndTabSetsTheTag) {
  KeyPlan plan;
  plan.tap(20, Enter);
  plan.tap(kStart, F4);
  plan.tap(kStart + 10, Equals).tap(kStart + 14, Equals).tap(kStart + 20, Tab);
  plan.tap(kStart + 30, F4);
  plan.tap(kStart + 40, End);
  play(plan, kStart + 60);

  // Checkpoints lag the ticks by a few; these are well inside each state:
  // the map alone, the list of seven rows with the help box at the top
  // right, the list as high as the screen before and after End.
  const RgbPicture& map = frames[size_t(kStart - 6)];
  const RgbPicture& seven = frames[size_t(kStart + 6)];
  const RgbPicture& tall = frames[size_t(kStart + 36)];
  const RgbPicture& ended = frames[size_t(kStart + 48)];
  const Box list7 = changed_box(map, seven);
  EXPECT_EQ(list7.x, 0) << list7;
  EXPECT_EQ(list7.y, 0) << list7;
  EXPECT_EQ(list7.x + list7.w, kScreenW) << list7 << " (the help box reaches the right edge)";
  EXPECT_LE(list7.h, 8 * 10) << list7;
  const Box all = changed_box(map, tall);
  EXPECT_GE(all.h, kScreenH - 10) << all;
  // Right of the 208-pixel list and below the help box nothing changed.
  for (const RgbPicture* p : {&seven, &tall}) {
    int outside = 0;
    for (int y = 60; y < kScreenH; ++y)
      for (int x = 208; x < kScreenW; ++x) outside += map.at(x, y) != p->at(x, y);
    EXPECT_EQ(outside, 0);
  }
  // "=" twice moves the cursor to tag 2, Tab turns it on.
  const std::vector<int> tag2 = traced("tag2");
  ASSERT_FALSE(tag2.empty()) << log;
  EXPECT_EQ(tag2.front(), 0);
  EXPECT_NE(tag2.back(), 0) << log;
  // End moves the cursor arrow from tag 2 to the last named tag (word 56,
  // 0 in a game that names none): only the arrow's column changes.
  const Box moved = changed_box(tall, ended);
  EXPECT_GT(moved.w, 0);
  EXPECT_TRUE(moved.inside(0, 0, 8, 30)) << moved;
}

TEST_F(DebugKeyRun, TickRateAndPauseNoticesComeAndGoAndNothingElseChanges) {
  KeyPlan plan;
  plan.tap(20, Enter);
  plan.chord(kStart - 2, kStart, kStart + 3, Ctrl, Equals);
  plan.tap(kStart + 80, Pause);
  plan.tap(kStart + 110, Pause);
  play(plan, kStart + 130);

  const RgbPicture& map = frames[size_t(kStart - 4)];
  const Box rate = changed_box(map, frames[size_t(kStart + 6)]);
  EXPECT_GT(rate.w, 40) << rate;
  EXPECT_TRUE(rate.inside(0, kNoticeTop, kScreenW, kNoticeBottom)) << rate;
  // After 60 ticks the notice is gone.
  EXPECT_EQ(changed_box(map, frames[size_t(kStart + 75)]).w, 0);
  // Paused: the notice stays, nothing moves.
  const Box paused = changed_box(map, frames[size_t(kStart + 90)]);
  EXPECT_GT(paused.w, 20) << paused;
  EXPECT_LT(paused.w, rate.w) << "\"PAUSED\" is shorter than \"54ms/frame\"";
  EXPECT_TRUE(paused.inside(0, kNoticeTop, kScreenW, kNoticeBottom)) << paused;
  EXPECT_TRUE(all_same(frames, kStart + 86, kStart + 106));
  // Running again: the notice is gone at once.
  EXPECT_EQ(changed_box(map, frames[size_t(kStart + 116)]).w, 0);
  EXPECT_TRUE(log.find("--debugkeys used") != std::string::npos);
}

TEST_F(DebugKeyRun, QuickSaveWritesSlotZeroAndQuickLoadComesBackWithoutAFade) {
  KeyPlan plan;
  plan.tap(20, Enter);
  // The leader turns left (the one-time NPC there keeps it on its tile), is
  // saved so, walks off to the right and is loaded back.
  plan.tap(kStart - 14, Left);
  plan.tap(kStart, F2).tap(kStart + 6, Enter);
  plan.hold(kStart + 40, kStart + 50, Right);
  plan.tap(kStart + 80, F3).tap(kStart + 86, Enter);
  play(plan, kStart + 120);

  std::vector<fs::path> saves;
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    if (e.path().filename() == "quick0.rsav") saves.push_back(e.path());
  ASSERT_EQ(saves.size(), 1u) << log;
  // The prompt, then the map with the notice.
  const int prompt = first_frame(kStart - 4, true);
  ASSERT_GT(prompt, 0) << log;
  const int back = first_frame(prompt, false);
  ASSERT_GT(back, prompt);
  const Box saved = changed_box(frames[size_t(prompt - 1)], frames[size_t(back)]);
  EXPECT_GT(saved.w, 100) << saved;
  EXPECT_TRUE(saved.inside(0, kNoticeTop, kScreenW, kNoticeBottom)) << saved;
  // The leader walked on, then the load put it back where it was saved:
  // the map as it was before the quick-save.
  const std::vector<int> x = traced("x");
  EXPECT_GT(*std::max_element(x.begin(), x.end()), 4) << log;
  EXPECT_NE(log.find("Loading save slot quick0"), std::string::npos) << log;
  // Only the leader's own tile may differ, and only by its walk frame: a
  // save keeps its picture, palette and facing (left, not the new game's
  // down) but not the step of its walk (the demo's second frame is the
  // first one a pixel to the right).
  const RgbPicture& saved_map = frames[size_t(prompt - 2)];
  const Box returned = changed_box(saved_map, frames.back());
  EXPECT_TRUE(returned.inside(80, 80, 100, 100)) << returned;
  int shift = -1;
  for (int y = 81; y < 100; ++y) {
    // The row of the leader's tile from the grass at its third column on.
    auto sprite_row = [y](const RgbPicture& p, int& first) {
      std::vector<uint32_t> row;
      first = -1;
      for (int x = 82; x < 100; ++x)
        if (p.at(x, y) != p.at(82, y)) {
          if (first < 0) first = x;
          row.push_back(p.at(x, y));
        }
      return row;
    };
    int before_x = 0, after_x = 0;
    const std::vector<uint32_t> before = sprite_row(saved_map, before_x), after = sprite_row(frames.back(), after_x);
    EXPECT_EQ(after, before) << "row " << y;
    if (before.empty()) continue;
    if (shift < 0) shift = after_x - before_x;
    EXPECT_EQ(after_x - before_x, shift) << "row " << y;
  }
  EXPECT_TRUE(shift == 0 || shift == 1) << shift;
  // It was saved facing left: the demo's facing mark is on the left half.
  constexpr uint32_t kFacingMark = 0xFAA0C8;
  int mark_right = -1;
  for (int y = 80; y < 100; ++y)
    for (int x = 80; x < 100; ++x)
      if (saved_map.at(x, y) == kFacingMark) mark_right = std::max(mark_right, x);
  EXPECT_GE(mark_right, 80);
  EXPECT_LT(mark_right, 90);
  // No frame of the load is dark: there is no fade.
  for (size_t i = size_t(kStart + 80); i < frames.size(); ++i) {
    int lit = 0;
    for (uint32_t px : frames[i].px) lit += px != 0;
    EXPECT_GT(lit, kScreenW * kScreenH / 2) << "frame " << i;
  }
}

TEST_F(DebugKeyRun, ProfilingReportGoesToTheLogAndTenthKeyOpensTheDebugger) {
  KeyPlan plan;
  plan.tap(20, Enter);
  plan.chord(kStart - 2, kStart, kStart + 3, Shift, F9);
  plan.chord(kStart + 18, kStart + 20, kStart + 23, Shift, F9);
  plan.tap(kStart + 40, F10).tap(kStart + 50, F10);
  play(plan, kStart + 80);

  const size_t report = log.find("=== Script profiling information ===");
  ASSERT_NE(report, std::string::npos) << log;
  EXPECT_NE(log.find("Total time recorded in interpreter: ", report), std::string::npos) << log;
  EXPECT_NE(log.find(" %time       time  childtime    time/call    #calls   script name", report), std::string::npos)
      << log;
  const RgbPicture& map = frames[size_t(kStart - 4)];
  // Both notices sit on the notice line.
  for (int tick : {kStart + 6, kStart + 26}) {
    const Box notice = changed_box(map, frames[size_t(tick)]);
    EXPECT_GT(notice.w, 100) << notice;
    EXPECT_TRUE(notice.inside(0, kNoticeTop, kScreenW, kNoticeBottom)) << notice;
  }
  // The debugger, open, covers much of the map.
  const Box debugger = changed_box(map, frames[size_t(kStart + 60)]);
  EXPECT_GT(debugger.w * debugger.h, kScreenW * kScreenH / 4) << debugger;
}

// A script+command session from the debug menu, stopped by Shift-F9, reports
// the commands; the plain session started and stopped after it by Shift-F9
// reports the scripts alone, as a session that never timed commands does.
TEST_F(DebugKeyRun, AfterAScriptAndCommandSessionTheNextSessionTimesScriptsOnly) {
  KeyPlan plan;
  plan.tap(20, Enter);
  const int t = choose_in_menu(plan, kStart, caption_index("Start script+command profiling"));
  plan.chord(t + 18, t + 20, t + 23, Shift, F9);   // stop: the first report
  plan.chord(t + 38, t + 40, t + 43, Shift, F9);   // start a plain session
  plan.chord(t + 58, t + 60, t + 63, Shift, F9);   // stop: the second report
  play(plan, t + 80);

  const std::string heading = "=== Script profiling information ===";
  const size_t first = log.find(heading);
  ASSERT_NE(first, std::string::npos) << log;
  const size_t second = log.find(heading, first + heading.size());
  ASSERT_NE(second, std::string::npos) << log;
  const std::string with_commands = log.substr(first, second - first), plain = log.substr(second);
  EXPECT_NE(with_commands.find("#cmds  script name"), std::string::npos) << with_commands;
  EXPECT_NE(with_commands.find("(Estimated time wasted command profiling"), std::string::npos) << with_commands;
  EXPECT_NE(with_commands.find("=== Command profiling ==="), std::string::npos) << with_commands;
  EXPECT_NE(plain.find(" %time       time  childtime    time/call    #calls   script name"), std::string::npos)
      << plain;
  EXPECT_EQ(plain.find("(Estimated time wasted command profiling"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("=== Command profiling ==="), std::string::npos) << plain;
}

TEST_F(DebugKeyRun, GenEditorFlipsBitTenOfTheChosenWord) {
  KeyPlan plan;
  plan.tap(20, Enter);
  int t = choose_in_menu(plan, kStart, caption_index("(Advanced) Manipulate gen() array"));
  constexpr uint8_t k9 = 10, k6 = 7;
  plan.tap(t + 6, k9).tap(t + 10, k6).tap(t + 14, Down).tap(t + 18, Down).tap(t + 22, A);
  plan.tap(t + 30, Esc);
  play(plan, t + 50);

  const std::vector<int> gen96 = traced("gen96");
  ASSERT_GE(gen96.size(), 2u) << log;
  EXPECT_EQ(gen96.back(), gen96.front() ^ 1024) << log;
  // The editor's page: cleared, "DEBUG MODE" and the 140 x 60 box in the
  // middle, nothing else.
  // The editor follows the menu (the last frame on a tool's page) on the
  // map's pages; it is up for about 30 ticks.
  int shown = int(frames.size()) - 1;
  while (shown > 0 && frames[size_t(shown)].bits == 8) --shown;
  shown += 8;
  ASSERT_LT(shown, int(frames.size()));
  EXPECT_EQ(frames[size_t(shown)].at(0, 0), 0u);
  const RgbPicture& page = frames[size_t(shown)];
  int outside = 0;
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) {
      const bool title = y >= 50 && y < 60, box = x >= 160 - 75 && x < 160 + 75 && y >= 100 - 35 && y < 100 + 35;
      if (!title && !box) outside += page.at(x, y) != page.at(0, 0);
    }
  EXPECT_EQ(outside, 0);
  // Back on the map, as it was: the Esc that closed the editor opens no
  // menu there.
  EXPECT_EQ(changed_box(frames[size_t(kStart - 6)], frames.back()).w, 0);
}

TEST_F(DebugKeyRun, TurningTheDebugKeysOffInTheBitsetEditorStopsThem) {
  KeyPlan plan;
  plan.tap(20, Enter);
  int t = choose_in_menu(plan, kStart, caption_index("Edit general preference bitsets"));
  // "!Enable debugging keys" is the 21st setting of the list.
  t = plan.taps(t + 6, Down, 21);
  plan.tap(t + 2, Left).tap(t + 8, Esc);
  plan.tap(t + 30, F4);
  play(plan, t + 50, "");

  const std::vector<int> pref = traced("pref");
  ASSERT_GE(pref.size(), 2u) << log;
  EXPECT_EQ(pref.front() & 256, 0);
  EXPECT_EQ(pref.back() & 256, 256) << log;
  // Without "-debugkeys" F4 then does nothing.
  EXPECT_TRUE(all_same(frames, t + 20, t + 45));
  EXPECT_EQ(log.find("--debugkeys used"), std::string::npos);
}

TEST_F(DebugKeyRun, MouseOptionsFlipMovingTheHeroWithoutWritingTheSettingsFile) {
  const std::string settings = dir.at("demo.rpgdir/general.reld");
  const bool had_settings = fs::exists(settings);
  const int64_t before = had_settings ? file_hash_of(settings) : 0;
  KeyPlan plan;
  plan.tap(20, Enter);
  int t = choose_in_menu(plan, kStart, caption_index("Mouse Options"));
  plan.tap(t + 6, Down).tap(t + 12, Enter).tap(t + 24, Esc);
  play(plan, t + 40);

  // The menu on a cleared page: its rows' extent before and after the flip.
  auto rows_high = [&](const RgbPicture& p) {
    int top = p.h, bottom = -1;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x)
        if (p.at(x, y) != p.at(0, 0)) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    return bottom - top + 1;
  };
  // The last frames of the menu, before and after the flip.
  int last = int(frames.size()) - 1;
  while (last > 0 && frames[size_t(last)].bits == 8) --last;
  int first = last;
  while (first > 0 && frames[size_t(first - 1)].bits != 8 && rows_high(frames[size_t(first - 1)]) == rows_high(frames[size_t(last)])) --first;
  ASSERT_GT(first, 0);
  const int before_flip = rows_high(frames[size_t(first - 1)]), after_flip = rows_high(frames[size_t(last)]);
  // 8 rows with it off, 13 with it on (or the other way round).
  EXPECT_EQ(std::abs(after_flip - before_flip), 5 * 10) << before_flip << " " << after_flip;
  EXPECT_TRUE(frames.back().bits == 8) << "back on the map";
  EXPECT_EQ(fs::exists(settings), had_settings);
  if (had_settings) {
    EXPECT_EQ(file_hash_of(settings), before);
  }
}

TEST_F(DebugKeyRun, F1ShowsTheMapOverviewCentredAndThenTheTextBoxInfoAtTheBottom) {
  KeyPlan plan;
  plan.tap(20, Enter);
  plan.tap(kStart, F1).tap(kStart + 20, Space);   // the overview, left with any key
  // Four steps right put the leader above the talker at (8, 5); Down faces
  // it, Enter talks; F1 then shows the box's info.
  int t = plan.taps(kStart + 40, Right, 4, 8);
  plan.tap(t + 6, Down).tap(t + 14, Enter).tap(t + 34, F1);
  play(plan, t + 60);

  // The overview: a centred box over the map, the screen's edges kept.
  const RgbPicture& map = frames[size_t(kStart - 6)];
  const Box overview = changed_box(map, frames[size_t(kStart + 8)]);
  ASSERT_GT(overview.w, 0) << log;
  EXPECT_NEAR(overview.x + overview.w / 2, kScreenW / 2, 2) << overview;
  EXPECT_NEAR(overview.y + overview.h / 2, kScreenH / 2, 2) << overview;
  const std::vector<int> x = traced("x");
  ASSERT_FALSE(x.empty());
  EXPECT_EQ(x.back(), 8) << log;
  // The info is drawn at the bottom left, over the box.
  const Box info = changed_box(frames[size_t(t + 28)], frames.back());
  EXPECT_GT(info.w, 0) << log;
  EXPECT_EQ(info.x, 0) << info;
  EXPECT_GE(info.y + info.h, kScreenH - 1) << info;
  EXPECT_GT(info.y, kScreenH / 2) << info;
}

TEST_F(DebugKeyRun, EngineSettingsFloatOverTheMap) {
  KeyPlan plan;
  plan.tap(20, Enter);
  const int t = choose_in_menu(plan, kStart, caption_index("Engine Settings menu (S/C-F7)"));
  plan.tap(t + 20, Esc);
  play(plan, t + 40);

  const int menu = first_frame(kStart - 10, true);
  ASSERT_GT(menu, 0) << log;
  // The last frame of the settings, well after the debug menu closed.
  int last = int(frames.size()) - 1;
  while (last > 0 && frames[size_t(last)].bits == 8) --last;
  const Box box = changed_box(frames[size_t(menu - 1)], frames[size_t(last)]);
  ASSERT_GT(box.w, 0) << log;
  // A floating box, as wide as its rows: the map stays above and below.
  EXPECT_GT(box.y, 0) << box;
  EXPECT_LT(box.y + box.h, kScreenH) << box;
  EXPECT_EQ(frames.back().bits, 8) << "back on the map";
}

// "Switch backend..." puts the screen saved under the settings box back
// before the switch menu opens: the question shows over the map, with no
// settings row left behind it.
TEST_F(DebugKeyRun, TheBackendSwitchMenuOpensOverTheScreenNotTheSettings) {
  KeyPlan plan;
  plan.tap(20, Enter);
  const int t = choose_in_menu(plan, kStart, caption_index("Engine Settings menu (S/C-F7)"));
  plan.tap(t + 10, Down);    // "Switch backend..."
  plan.tap(t + 14, Enter);
  plan.tap(t + 34, Esc);     // the switch menu cancelled
  plan.tap(t + 44, Esc);
  play(plan, t + 60);

  int settings = -1, question = -1;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (settings < 0 && !test_support::find_text(frames[i], "Exit menu").empty()) settings = int(i);
    if (question < 0 && !test_support::find_text(frames[i], "Switch to which graphics").empty())
      question = int(i);
  }
  ASSERT_GE(settings, 0) << log;
  ASSERT_GT(question, settings) << log;
  for (const char* row : {"Engine Settings", "Upscaler:"}) {
    EXPECT_FALSE(test_support::find_text(frames[size_t(settings + 2)], row).empty()) << row;
    EXPECT_TRUE(test_support::find_text(frames[size_t(question)], row).empty()) << row;
  }
}

}  // namespace
