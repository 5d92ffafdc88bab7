// The detail editor's mover, viewport, frame-id row and animation preview
// in replayed plays of the demo game: a new slice on the item screen, its
// details, and the checkpoints and exported tree that show what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "sliceedit/support_editor_replay.h"
#include "support/player_replay.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

using namespace editor_replay;

// A new Rectangle at the end of the item screen's root, its details open
// with every section closed and [Position/Size] then opened, its size typed
// as 40 by 30: the cursor on " X: ".
void rectangle_details_on_x(Recording& r) {
  constexpr uint8_t kThree = 4, kFour = 5;
  r.new_slice_on_the_item_screen();
  for (int i = 0; i < 3; ++i) r.press(kDown);
  r.press(kEnter, 15);   // a Rectangle
  r.press(kEnter, 15);   // its details
  for (int i = 0; i < 4; ++i) r.press(kDown);
  r.press(kEnter, 10);   // [Position/Size] opened
  for (int i = 0; i < 3; ++i) r.press(kDown);
  r.press(kFour);        // " Width: " 40
  r.press(kZero);
  r.press(kDown);
  r.press(kThree);       // " Height: " 30
  r.press(kZero);
  r.press(kUp);
  r.press(kUp);
  r.press(kUp, 10);      // " X: "
}

// The checkpoints as pictures.
std::vector<std::vector<uint8_t>> pictures(const test_support::PlayerRun& run) {
  std::vector<std::vector<uint8_t>> pics;
  for (const std::string& s : run.checkpoints()) pics.push_back(pixels(s));
  return pics;
}

// The runs of checkpoints in which the picture changed from the one before
// in the same rows above the bottom 30, starting `step` pixels further
// right each time (a slice moving right that much a tick): their lengths.
std::vector<int> rightward_runs(const std::vector<std::vector<uint8_t>>& pics, int step) {
  std::vector<int> runs;
  int run = 0;
  Changed last;
  for (size_t k = 1; k < pics.size(); ++k) {
    const Changed c = changed_area_above(pics[k - 1], pics[k], 200 - 30);
    const bool moved = c.n > 0 && last.n > 0 && c.x0 == last.x0 + step && c.y0 == last.y0 && c.y1 == last.y1;
    if (moved) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
    last = c;
  }
  if (run > 0) runs.push_back(run);
  return runs;
}

int longest_rightward_run(const std::vector<std::vector<uint8_t>>& pics) {
  const std::vector<int> runs = rightward_runs(pics, 1);
  return runs.empty() ? 0 : *std::max_element(runs.begin(), runs.end());
}

// Enter on " X: " opens the mover; with the ants off (F7), Right held for
// 30 ticks moves the Rectangle itself a pixel a tick: from checkpoint to
// checkpoint the picture changes above the mover's text, each time a little
// further right. The export holds x=30.
TEST(EditorReplayTools, TheMoverMovesTheSliceTickByTick) {
  fixtures::TempDir dir{"qnd_editor_replay_mover"};
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  Recording r;
  rectangle_details_on_x(r);
  r.press(kEnter, 10);   // the mover
  r.press(kF7, 10);      // no ants
  r.hold({kRight}, 30, 10);
  r.press(kEsc, 10);     // the mover left
  r.press(kEsc, 15);     // the details left
  r.export_as_edited();
  r.press(kEsc, 20);
  r.tick += 10;
  const test_support::PlayerRun run = play(dir, r, r.tick - 40);

  ASSERT_TRUE(fs::exists(dir.at("edited.slice"))) << run.log;
  const CommandRun dump = run_enginetool(dir.path(), "slice-dump edited.slice");
  const std::vector<std::string> rects = dumped(dump.out, "Rectangle");
  ASSERT_FALSE(rects.empty()) << dump.out;
  EXPECT_NE(rects.back().find(" x=30 y=0 "), std::string::npos) << rects.back();

  // Somewhere in the checkpoints, a run of pictures each changed from the
  // one before in the same rows (the slice's, above the mover's text in the
  // bottom three lines), a pixel further right each time.
  EXPECT_GE(longest_rightward_run(pictures(run)), 20);
}

// Ctrl is also a use key, so it goes down on " Script handle: " (which
// does nothing with it) and is held while the cursor goes to " X: " and
// Enter opens the mover. There it makes the arrows change the size:
// Shift+Left and Shift+Up held for 12 ticks take 120 from a 40 by 30
// Rectangle, and the fix-up stops both at 0. The exported tree has no
// negative size.
TEST(EditorReplayTools, CtrlInThePositionMoverLeavesNoNegativeSize) {
  fixtures::TempDir dir{"qnd_editor_replay_ctrl"};
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  Recording r;
  rectangle_details_on_x(r);
  r.press(kUp);
  r.press(kUp, 10);       // " Script handle: "
  r.hold_at(r.tick, {kCtrl}, 60);
  r.tick += 6;
  r.press(kDown);
  r.press(kDown, 10);     // " X: "
  r.press(kEnter, 10);    // the mover, Ctrl held
  r.hold({kLShift, kLeft, kUp}, 12, 30);
  r.press(kEsc, 10);   // the mover left
  r.press(kEsc, 15);   // the details left
  r.export_as_edited();
  r.press(kEsc, 20);
  r.tick += 10;
  const test_support::PlayerRun run = play(dir, r, r.tick - 40);

  ASSERT_TRUE(fs::exists(dir.at("edited.slice"))) << run.log;
  const CommandRun dump = run_enginetool(dir.path(), "slice-dump edited.slice");
  ASSERT_EQ(dump.exit_code, 0) << dump.out;
  for (const char* size : {" w=-", " h=-"})
    EXPECT_EQ(dump.out.find(size), std::string::npos) << "no negative size\n" << dump.out;
  const std::vector<std::string> rects = dumped(dump.out, "Rectangle");
  ASSERT_FALSE(rects.empty()) << dump.out;
  EXPECT_NE(rects.back().find(" x=0 y=0 w=0 h=0 "), std::string::npos) << rects.back();
}

// F6 in the detail editor drags the top of the tree (the editor's view):
// with the ants off, Right held for 20 ticks pans the whole item screen a
// pixel a tick, so picture after picture changes over most of the page
// above the mover's text.
TEST(EditorReplayTools, F6PansTheTreeWhileItIsDragged) {
  fixtures::TempDir dir{"qnd_editor_replay_pan"};
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  Recording r;
  rectangle_details_on_x(r);
  r.press(kF6, 10);   // the mover on the root
  r.press(kF7, 10);   // no ants
  r.hold({kRight}, 20, 10);
  r.press(kEsc, 10);  // the mover left
  r.tick += 20;
  const test_support::PlayerRun run = play(dir, r, r.tick - 40);

  const std::vector<std::vector<uint8_t>> pics = pictures(run);
  int longest = 0, panning = 0;
  for (size_t k = 1; k < pics.size(); ++k) {
    const Changed c = changed_area_above(pics[k - 1], pics[k], 200 - 30);
    panning = c.n > 0 && c.x1 - c.x0 > 200 ? panning + 1 : 0;
    longest = std::max(longest, panning);
  }
  EXPECT_GE(longest, 15) << "the view moves on the ticks Right is held";
}

// The " Frame ID: " row of a new Sprite (the demo hero's battle sprite,
// frames with ids 0, 1, 100, 101, 200, ...): Right a hundred times steps
// through the ids no frame has up to 100, and after three Backspaces the
// digits 2, 0, 0 give 200. Each export holds the frame of that id.
TEST(EditorReplayTools, TheFrameIdRowStepsAndTypesPastMissingIds) {
  fixtures::TempDir dir{"qnd_editor_replay_frameid"};
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  Recording r;
  r.new_slice_on_the_item_screen();
  r.press(kDown);
  r.press(kEnter, 15);   // a Sprite
  r.press(kEnter, 15);   // its details
  for (int i = 0; i < 5; ++i) r.press(kDown);
  r.press(kEnter, 10);   // [Sprite settings] opened
  for (int i = 0; i < 5; ++i) r.press(kDown);   // " Frame ID: 0"
  for (int i = 0; i < 100; ++i) r.press(kRight, 3);
  r.press(kEsc, 15);
  r.export_as("at100");
  r.press(kEnd);         // the Sprite, the last row
  r.press(kEnter, 15);   // its details again, on the same row
  for (int i = 0; i < 3; ++i) r.press(kBackspace, 4);
  r.press(kTwo, 4);
  r.press(kZero, 4);
  r.press(kZero, 8);
  r.press(kEsc, 15);
  r.export_as("at200", 5);
  r.press(kEsc, 20);
  r.tick += 10;
  const test_support::PlayerRun run = play(dir, r, r.tick - 40);

  for (const auto& [file, want] : {std::pair{"at100.slice", "frameid=100 frame=2 "},
                                   std::pair{"at200.slice", "frameid=200 frame=4 "}}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(fs::exists(dir.at(file))) << run.log;
    const CommandRun dump = run_enginetool(dir.path(), std::string("slice-dump ") + file);
    const std::vector<std::string> sprites = dumped(dump.out, "Sprite");
    ASSERT_FALSE(sprites.empty()) << dump.out;
    EXPECT_NE(sprites.back().find(want), std::string::npos) << sprites.back();
  }
}

// "Preview animations..." animates a copy of the tree: of its own slice
// only, or with Shift held of the whole copy. Rectangle A moves 3 pixels a
// tick forever; the preview of Rectangle B beside it leaves A still, the
// Shift preview moves A's copy. The edited tree keeps A where it was.
TEST(EditorReplayTools, AShiftPreviewAnimatesTheWholeCopy) {
  fixtures::TempDir dir{"qnd_editor_replay_preview"};
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  Recording r;
  rectangle_details_on_x(r);   // A, 40 by 30
  for (int i = 0; i < 11; ++i) r.press(kDown, 4);   // [Movement]
  r.press(kEnter, 10);
  r.press(kDown);
  r.press(kLeft, 10);    // " Velocity X ticks: forever"
  r.press(kDown);
  for (int i = 0; i < 3; ++i) r.press(kRight);   // "  Velocity X: 3"
  r.press(kEsc, 15);
  r.press(kEquals, 12);  // B, before A
  for (int i = 0; i < 3; ++i) r.press(kDown);
  r.press(kEnter, 15);
  r.press(kEnter, 15);   // B's details, the same sections open
  r.press(kHome);
  for (int i = 0; i < 20; ++i) r.press(kDown, 4);   // [Animation]
  r.press(kEnter, 10);
  for (int i = 0; i < 4; ++i) r.press(kDown);       // " Preview animations..."
  r.press(kEnter, 25);   // B alone
  r.press(kEsc, 15);
  r.chord(kLShift, kEnter, 25);   // the whole copy
  r.press(kEsc, 15);
  r.press(kEsc, 15);     // the details left
  r.export_as_edited();
  r.press(kEsc, 20);
  r.tick += 10;
  const test_support::PlayerRun run = play(dir, r, r.tick - 40);

  // Runs of A's copy moving 3 pixels a tick: one, in the Shift preview.
  std::vector<int> runs = rightward_runs(pictures(run), 3);
  std::erase_if(runs, [](int length) { return length < 8; });
  EXPECT_EQ(runs.size(), 1u) << "only the Shift preview moves A";

  ASSERT_TRUE(fs::exists(dir.at("edited.slice"))) << run.log;
  const CommandRun dump = run_enginetool(dir.path(), "slice-dump edited.slice");
  const std::vector<std::string> rects = dumped(dump.out, "Rectangle");
  ASSERT_FALSE(rects.empty()) << dump.out;
  EXPECT_NE(rects.back().find(" x=0 y=0 w=40 h=30 "), std::string::npos) << rects.back();
  EXPECT_NE(rects.back().find(" vx=3 "), std::string::npos) << rects.back();
}

}  // namespace
