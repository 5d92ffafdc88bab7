// The player replaying recorded keys headless on a save game of the test's
// folder, with the user folders inside it, and what the run left: the lines
// it traced and its checkpoint screenshots.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/lumps.h"
#include "support/checkpoints.h"
#include "support/test_files.h"

// Scancodes of the keys the replays press.
constexpr uint8_t kReplayEsc = 1, kReplayEnter = 28, kReplayUp = 72, kReplayDown = 80;

// Presses of key at these ticks (down, held, up).
std::string replay_presses(const std::vector<std::pair<int, uint8_t>>& at);

// One run of game (a path) with the player's standard output kept; its error
// output goes to "err.txt". Input is replayed when not empty; autosnap > 0
// takes a checkpoint screenshot every that many ticks.
CommandRun play_replay(const fixtures::TempDir& dir, const std::string& game, const std::string& input,
                       int autosnap = 0);

// The lines of text that hold " = " (what tracevalue printed).
std::vector<std::string> traced_values(const std::string& text);
// The texts of the debug log's "TRACE: " lines, in order.
std::vector<std::string> traced_strings(const std::string& log);

// A box's rectangle on a 320 x 200 screenshot, and whether its outline is
// there: one colour along the top and bottom edges and at the middle of the
// right one, others just inside the top and right edges and just above the
// top edge (so that the gap between two boxes is no box). The left edge is
// not looked at: the menus' scroll bar runs over it. The screenshots'
// palette numbering is the player's own, so the shape is compared, not
// colour indices.
struct BoxAt {
  int x = 0, y = 0, w = 0, h = 0;
  bool outlined_in(const Picture& p) const {
    if (p.w != 320 || p.h != 200) return false;
    const uint8_t edge = p.at(x + w / 2, y);
    for (int xx : {x + 8, x + w / 2, x + w - 2})
      if (p.at(xx, y) != edge || p.at(xx, y + h - 1) != edge) return false;
    return p.at(x + w - 1, y + h / 2) == edge && p.at(x + w / 2, y + 1) != edge &&
           p.at(x + w - 2, y + h / 2) != edge && (y == 0 || p.at(x + w / 2, y - 1) != edge);
  }
};

// A box of width x height centred on (cx, cy), as the menus place theirs.
inline BoxAt centred_box(int cx, int cy, int width, int height) {
  return BoxAt{cx - width / 2, cy - height / 2, width, height};
}
