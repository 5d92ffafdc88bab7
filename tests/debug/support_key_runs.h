// Headless runs of the demo game with the debug keys: a recording of key
// changes by tick, a script that traces the state the keys change, and the
// checkpoint pictures and log the run left.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/lumps.h"
#include "support/checkpoints.h"
#include "support/player_replay.h"
#include "support/test_files.h"

// Scancodes as a recording holds them (either Shift is 97).
namespace keys {
constexpr uint8_t Esc = 1, Minus = 12, Equals = 13, Tab = 15, Enter = 28, Ctrl = 29, A = 30, Shift = 97,
                  F1 = 59, F2 = 60, F3 = 61, F4 = 62, F8 = 66, F9 = 67, F10 = 68, Up = 72, Left = 75,
                  Right = 77, End = 79, Down = 80, Pause = 118, Space = 57;
}

// Key changes by tick; the run gives every tick a record so that held keys
// stay down.
using KeyPlan = test_support::KeyRecording;

// The smallest rectangle holding every pixel where a and b differ; w 0 when
// they are the same (or of different sizes: then w is -1).
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool inside(int x0, int y0, int x1, int y1) const { return w == 0 || (x >= x0 && y >= y0 && x + w <= x1 && y + h <= y1); }
};
Box changed_box(const RgbPicture& a, const RgbPicture& b);
std::ostream& operator<<(std::ostream& out, const Box& b);

class DebugKeyRun : public ::testing::Test {
 protected:
  fixtures::TempDir dir{"qnd_debug_keys"};
  std::vector<RgbPicture> frames;
  std::string log;

  // The demo game with its scripts replaced by a watcher that stops the
  // NPCs and traces, at the start and whenever one changes, "gen96",
  // "pref" (word 101, the first preference bits), "x" and "y" (the
  // leader's tile) and "tag2".
  void SetUp() override;
  // Plays the recording up to tick last with the options (the defaults
  // turn the debug keys on), keeping every checkpoint.
  void play(const KeyPlan& plan, int last, const std::string& options = "-debugkeys");
  // The values the watcher traced for name, in order.
  std::vector<int> traced(const std::string& name) const;
  // The debug menu's captions for the game as it starts.
  std::vector<std::string> captions() const;
  // The index of caption in the menu; fails the test when missing.
  int caption_index(const std::string& caption) const;
  // The first checkpoint from index `from` drawn on a page of the depth a
  // tool screen uses (tool: 24 or 32 bits) or the map's (8 bits); -1 none.
  int first_frame(int from, bool tool) const;
};
