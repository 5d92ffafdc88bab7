// The slice editor in a replayed play of the demo game: F8 on the item
// screen opens it on the screen's live tree, and the recorded keys add a
// Rectangle, move and resize it, reorder, copy and paste it, try a refused
// and an agreed delete, export the tree as "edited" (the name typed), step
// the hide modes and save a last change on leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "sliceedit/support_editor_replay.h"
#include "support/checkpoints.h"
#include "support/player_replay.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

using namespace editor_replay;

TEST(EditorReplay, F8OnTheItemScreenEditsExportsAndSavesItsTree) {
  fixtures::TempDir dir{"qnd_editor_replay"};
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));

  Recording r;
  r.new_slice_on_the_item_screen();   // a new slice at the end of the root...
  for (int i = 0; i < 3; ++i) r.press(kDown);
  r.press(kEnter, 15);   // ...a Rectangle
  r.press(kM);           // Move: five steps and one of ten, Pos=15,0
  for (int i = 0; i < 5; ++i) r.press(kRight);
  r.chord(kLShift, kRight);
  r.press(kEsc);
  r.press(kR);           // Resize: three wider, five narrower, stops at 0
  for (int i = 0; i < 3; ++i) r.press(kRight);
  for (int i = 0; i < 5; ++i) r.press(kLeft);
  r.press(kEsc);
  r.chord(kLShift, kUp);   // ahead of the Panel
  r.chord(kCtrl, kC);
  r.chord(kCtrl, kV);      // its copy, before it
  r.press(kEnd);           // the description text
  r.press(kUp);            // its box, a special slice
  r.press(kDelete, 15);    // refused...
  r.press(kEnter, 15);     // ...a key for the notice
  r.press(kDown);
  r.press(kDelete, 15);    // "Delete this Text slice?"
  r.press(kUp);            // Yes
  r.press(kEnter, 15);
  r.press(kF2, 15);        // export, the name typed
  r.type("edited");
  r.press(kEnter, 15);
  const int first_f4 = r.tick;
  for (int i = 0; i < 4; ++i) r.press(kF4, 8);   // every hide mode, back to the first
  r.press(kV, 8);          // a change: the cursor's slice hidden
  r.press(kEsc, 15);       // leaving asks to save over edited.slice: Yes
  r.press(kEnter, 20);
  r.tick += 20;
  const test_support::PlayerRun run = play(dir, r, r.tick - 40);
  const std::string& log = run.log;
  EXPECT_NE(log.find("notification: Can't delete special/protected slices!"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("no one to answer"), std::string::npos) << "the recording answers";

  // The file, from outside: the export, with the change saved on leaving.
  ASSERT_TRUE(fs::exists(dir.at("edited.slice"))) << log;
  const CommandRun dump = run_enginetool(dir.path(), "slice-dump edited.slice");
  ASSERT_EQ(dump.exit_code, 0) << dump.out;
  const std::vector<std::string> rects = dumped(dump.out, "Rectangle");
  ASSERT_GE(rects.size(), 2u);
  for (size_t i : {0u, 1u}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rects[i].rfind("template=0 lookup=0 x=15 y=0 w=0 h=0 vis=1", 0), 0u) << rects[i];
  }
  // The description box (its lookup code -102029) lost its text, and its
  // Container, where the cursor was when V was pressed, is hidden.
  const std::regex box("\n    Container [^\n]* vis=0 [^\n]*\n      Rectangle template=0 lookup=-102029 [^\n]*\n?$");
  EXPECT_TRUE(std::regex_search(dump.out, box)) << dump.out.substr(dump.out.size() - 600);

  // The checkpoints of the editor's own loop: the rows drawn over the
  // slices, changing only by the marching ants from tick to tick, and four
  // F4 presses, eight ticks apart, each changing the picture wholesale (no
  // menu background, no slices, no menu, all again).
  const std::vector<std::string> snaps = run.checkpoints();
  ASSERT_GE(snaps.size(), size_t(first_f4 - 150));
  std::vector<std::vector<uint8_t>> pics;
  for (const std::string& s : snaps) pics.push_back(pixels(s));
  std::vector<size_t> big;
  for (size_t i = 1; i < pics.size(); ++i)
    if (differing(pics[i - 1], pics[i]) > 5000) big.push_back(i);
  size_t steps = 0;
  for (size_t k = 0; k + 3 < big.size(); ++k) {
    if (big[k + 1] - big[k] == 8 && big[k + 2] - big[k + 1] == 8 && big[k + 3] - big[k + 2] == 8) {
      steps = big[k];
      break;
    }
  }
  ASSERT_GT(steps, 0u) << "no four hide-mode steps";
  ASSERT_LT(steps + 24, pics.size());
  for (size_t i = steps; i < steps + 23; ++i) {
    if ((i + 1 - steps) % 8 != 0) {
      EXPECT_LT(differing(pics[i], pics[i + 1]), 3000u) << i;
    }
  }
  EXPECT_LT(differing(pics[steps - 1], pics[steps + 24]), 3000u) << "the fourth press: the first mode";
}

// The detail editor of a new Sprite slice: its type becomes Walkabout, and
// Enter on " Spriteset: " opens the walkabout browser on its planks, where
// only the cursor's plank animates; Right, Enter picks set 1, which the
// export holds.
TEST(EditorReplay, TheSpritesetRowPicksARecordInTheWalkaboutBrowser) {
  fixtures::TempDir dir{"qnd_editor_replay_sprite"};
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  Recording r;
  r.new_slice_on_the_item_screen();  // a Sprite
  r.press(kDown);
  r.press(kEnter, 15);
  r.press(kEnter, 15);   // its details, every section closed
  for (int i = 0; i < 5; ++i) r.press(kDown);
  r.press(kEnter, 10);   // [Sprite settings] opened
  r.press(kDown, 10);    // " Type: Hero"
  for (int i = 0; i < 4; ++i) r.press(kRight);   // Walkabout
  r.press(kDown, 10);    // " Spriteset: 0"
  r.press(kEnter, 20);   // the browser
  r.press(kRight, 10);
  r.press(kEnter, 20);   // set 1
  r.press(kEsc, 15);
  r.press(kF2, 15);
  r.type("edited");
  r.press(kEnter, 15);
  r.press(kEsc, 20);
  r.tick += 10;
  const test_support::PlayerRun run = play(dir, r, r.tick - 40);

  ASSERT_TRUE(fs::exists(dir.at("edited.slice"))) << run.log;
  // The record as stored (slice-dump, without the game, clamps it to the
  // sets it knows).
  const CommandRun doc = run_enginetool(dir.path(), "reld-dump edited.slice");
  ASSERT_EQ(doc.exit_code, 0);
  const std::regex sprite("type = \"Sprite\"[\\s\\S]*?sprtype = 4\\s+rec = 1\\s");
  EXPECT_TRUE(std::regex_search(doc.out, sprite)) << doc.out.substr(0, 2000);

  // The browser's checkpoints: a new picture wholesale, then from tick to
  // tick changes inside one plank only, the cursor's; after Right, inside
  // the next plank to the right. The pictures split into screens at the
  // wholesale changes; the browser is the one screen where the changes stay
  // inside one plank but for a single move of the cursor.
  std::vector<std::vector<uint8_t>> pics;
  for (const std::string& s : run.checkpoints()) pics.push_back(pixels(s));
  std::vector<std::vector<Changed>> screens(1);
  for (size_t k = 1; k < pics.size(); ++k) {
    const Changed c = changed_area(pics[k - 1], pics[k]);
    if (c.n >= 20000) screens.emplace_back();
    else if (c.n > 0) screens.back().push_back(c);
  }
  int browsers = 0;
  for (const std::vector<Changed>& screen : screens) {
    std::vector<Changed> before, after;
    int moves = 0;
    for (const Changed& c : screen) {
      if (c.x1 - c.x0 >= 32) ++moves;
      else (moves ? after : before).push_back(c);
    }
    if (moves != 1 || before.size() < 4 || after.size() < 4) continue;
    ++browsers;
    for (const Changed& b : before)
      for (const Changed& a : after) EXPECT_GT(a.x0, b.x1) << "the next plank, to the right";
  }
  EXPECT_EQ(browsers, 1) << "the browser, with one animated plank and one move";
}

// The detail editor of a new Rectangle, moved to 5,0 first: " Background
// color: " Enter opens the colour grid, Right three times and Enter pick
// the third colour after it; Delete on " Border style: " gives border and
// style -1; Tab closes the sections; F8's settings rows, where "Reset
// position & alignment (Z)" puts it back to 0,0 and closes them; " Add new
// variable...", "Hp", Bool. The export holds each change.
TEST(EditorReplay, TheRectangleDetailRowsColourBorderResetAndAVariable) {
  fixtures::TempDir dir{"qnd_editor_replay_rect"};
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  Recording r;
  r.new_slice_on_the_item_screen();  // a Rectangle
  for (int i = 0; i < 3; ++i) r.press(kDown);
  r.press(kEnter, 15);
  r.press(kM);           // Move: Pos=5,0
  for (int i = 0; i < 5; ++i) r.press(kRight);
  r.press(kEsc);
  r.press(kEnter, 15);   // its details, every section closed
  for (int i = 0; i < 5; ++i) r.press(kDown);
  r.press(kEnter, 10);   // [Rectangle settings] opened
  r.press(kDown);        // " Style: "
  r.press(kDown, 10);    // "  Background color: "
  r.press(kEnter, 20);   // the grid
  for (int i = 0; i < 3; ++i) r.press(kRight);
  r.press(kEnter, 20);
  for (int i = 0; i < 3; ++i) r.press(kDown);   // "   Border style: "
  r.press(kDelete, 10);
  r.press(kTab, 10);     // every section closed again
  r.press(kF8, 20);      // the settings rows, the cursor on [Close]
  r.press(kDown);
  r.press(kDown);        // "Reset position & alignment (Z)"
  r.press(kEnter, 20);
  r.press(kHome);
  for (int i = 0; i < 13; ++i) r.press(kDown);   // [Context Data]
  r.press(kEnter, 10);
  r.press(kDown, 10);    // " Add new variable..."
  r.press(kEnter, 20);
  r.type("Hp");
  r.press(kEnter, 20);
  r.press(kEnter, 20);   // Bool, the first type
  r.press(kEsc, 15);
  r.press(kF2, 15);
  r.type("edited");
  r.press(kEnter, 15);
  r.press(kEsc, 20);
  r.tick += 10;
  const test_support::PlayerRun run = play(dir, r, r.tick - 40);

  const std::string& log = run.log;
  ASSERT_TRUE(fs::exists(dir.at("edited.slice"))) << log;
  EXPECT_EQ(log.find("no one to answer"), std::string::npos) << "the recording answers";
  const CommandRun dump = run_enginetool(dir.path(), "slice-dump edited.slice");
  ASSERT_EQ(dump.exit_code, 0) << dump.out;
  std::vector<std::string> rects = dumped(dump.out, "Rectangle");
  ASSERT_FALSE(rects.empty()) << dump.out;
  std::erase_if(rects, [](const std::string& line) { return line.find("context_vars=hp") == std::string::npos; });
  ASSERT_EQ(rects.size(), 1u) << "the new Rectangle has the variable\n" << dump.out;
  for (const char* part : {"template=0 lookup=0 x=0 y=0 ", " bg=3 ", "border=-1", "style=-1",
                           "context_vars=hp:bool 0"})
    EXPECT_NE(rects[0].find(part), std::string::npos) << part << "\n" << rects[0];
}

}  // namespace
