// The player replaying recorded keys headless on a save game of the test's
// folder, with the user folders inside it, and where the menus' boxes stand
// in its checkpoint screenshots.
#pragma once
#include <cstdint>
#include <string>

#include "support/checkpoints.h"
#include "support/player_replay.h"

// Scancodes of the keys the replays press.
constexpr uint8_t kReplayEsc = 1, kReplayEnter = 28, kReplayUp = 72, kReplayDown = 80;

// A run of game (a path) with "-print" (tracevalue's lines on the standard
// output) and the user folders inside the test's folder. Input is replayed
// when not empty; autosnap > 0 takes a checkpoint screenshot every that many
// ticks.
test_support::PlayerRunOptions replay_options(const std::string& game, const std::string& keys, int autosnap = 0);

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
