// The save menu that a script opens with savemenu(1), in the player replayed
// headless: it opens on the slot last saved, a used slot asks "Replace Old
// Data?", No keeps the menu open and Yes saves the game into the slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/new_game_script.h"
#include "fixtures/save_demo_game.h"
#include "fixtures/script_assembler.h"
#include "support_replays.h"

using namespace fixtures::qs;

namespace {

// The save demo game whose new game saves global 7 = 77 into slot 2, sets
// it to 88, traces what savemenu(1) gives and then lastsaveslot, and ends.
bool write_save_menu_game(const std::string& path) {
  std::vector<fixtures::Lump> lumps = fixtures::save_demo_game_lumps();
  Nodes body = {writeglobal(n(7), n(77)), cmd(166, {n(2)}), writeglobal(n(7), n(88))};
  trace_number(body, cmd(170, {n(1)}));
  trace_number(body, cmd(167));
  body.push_back(cmd(73));
  fixtures::set_new_game_script(lumps, std::move(body));
  return fixtures::write_lumped_file(path, lumps);
}

// Where the save menu draws, in a 320 x 200 view: the "CANCEL" button, the
// fourth row, the cursor box on the second row, and the replace box over it
// (8 x (17 + 3) + 40 wide, for "Replace Old Data?" and "Yes").
const BoxAt kCancelBox = centred_box(50, 11, 80, 14);
const BoxAt kFourthRow = centred_box(160, 176, 310, 42);
const BoxAt kSecondRowCursor = centred_box(160, 88, 312, 44);
const BoxAt kReplaceBox = centred_box(160, 44 + 14, 200, 24);

enum State { kNoMenu, kCursorOnSecondRow, kReplaceAsked, kOther };

State state_of(const Picture& p) {
  if (!kCancelBox.outlined_in(p) || !kFourthRow.outlined_in(p)) return kNoMenu;
  if (kReplaceBox.outlined_in(p)) return kReplaceAsked;
  return kSecondRowCursor.outlined_in(p) ? kCursorOnSecondRow : kOther;
}

TEST(SaveMenuReplay, OpensOnTheLastSlotAndAsksBeforeReplacingIt) {
  fixtures::TempDir dir("qnd_save_menu_replay");
  ASSERT_TRUE(write_save_menu_game(dir.at("savemenu.rpg")));
  // Enter on the used slot: asked; Enter on "No": the menu stays; Enter:
  // asked again; Up onto "Yes" and Enter: saved.
  const test_support::PlayerRun run(
      dir, replay_options(dir.at("savemenu.rpg"),
                          test_support::KeyRecording()
                              .presses({{20, kReplayEnter}, {30, kReplayEnter}, {40, kReplayEnter},
                                        {50, kReplayUp}, {60, kReplayEnter}, {90, kReplayEsc}})
                              .bytes(),
                          1));
  const std::string log = run.reports();
  EXPECT_EQ(run.exit_code(), 0) << log;
  EXPECT_EQ(test_support::traces(log), (std::vector<std::string>{"2", "2"})) << "slot 2 chosen; the last slot saved";

  std::vector<State> states;
  for (const std::string& snap : run.checkpoints()) {
    const State s = state_of(load_bmp(snap));
    if (states.empty() || states.back() != s) states.push_back(s);
  }
  // The game ends as soon as it has traced: the last screenshot is the
  // question answered.
  EXPECT_EQ(states, (std::vector<State>{kNoMenu, kCursorOnSecondRow, kReplaceAsked, kCursorOnSecondRow,
                                        kReplaceAsked}))
      << log;

  // Slot 2 holds the game as it was at the menu.
  const CommandRun saved = run_enginetool(dir.path(), "slot-text savemenu.rpg 1 '${V7}'");
  EXPECT_EQ(saved.out, "88\n");
}

}  // namespace
