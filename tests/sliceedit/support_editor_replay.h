// What the slice editor's replays share: a key recording built press by
// press from the title into the editor on the item screen, the run of the
// demo game on it, and readings of its checkpoints and of `slice-dump`.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "support/player_replay.h"

namespace editor_replay {

constexpr uint8_t kEsc = 1, kEnter = 28, kAnyEnter = 120, kCtrl = 29, kLShift = 42, kShift = 97;
constexpr uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kEnd = 79;
constexpr uint8_t kEquals = 13, kM = 50, kR = 19, kC = 46, kV = 47, kDelete = 83;
constexpr uint8_t kF2 = 60, kF4 = 62, kF6 = 64, kF7 = 65, kF8 = 66, kTab = 15, kHome = 71;
constexpr uint8_t kBackspace = 14, kZero = 11, kTwo = 3;
constexpr int kWidth = 320;

// A recording built key by key: each press goes down, is held a tick and
// let go, and the next key comes `gap` ticks later. A recording holds the
// keys as the player reads them, so Enter comes with Any-Enter and the left
// Shift with Shift.
class Recording {
 public:
  int tick = 20;
  void press(uint8_t key, int gap = 6);
  void chord(uint8_t modifier, uint8_t key, int gap = 10);
  void type(const std::string& text, int gap = 6);
  // Every key of keys held down for `ticks` ticks; the next comes `gap`
  // ticks after they are let go.
  void hold(const std::vector<uint8_t>& keys, int ticks, int gap = 6);
  // The same from tick `from`, leaving `tick` where it is.
  void hold_at(int from, const std::vector<uint8_t>& keys, int ticks);
  // From the title into the game, the menu, Items, F8's editor (its cursor
  // on "Exit Editor") and "=": a new slice at the end of the root, its type
  // menu open.
  void new_slice_on_the_item_screen();
  // The tree exported as "edited.slice" from the editor's own loop.
  void export_as_edited();
  // The same as name + ".slice", after erasing the name the prompt offers
  // (that many characters).
  void export_as(const std::string& name, int offered = 0);
  std::string bytes();

 private:
  static std::vector<uint8_t> with_virtual(uint8_t key);
  test_support::KeyRecording keys_;
};

// Plays the demo game with the recording until `snaps` checkpoint
// screenshots exist, then closes it as a window manager would.
test_support::PlayerRun play(const fixtures::TempDir& dir, Recording& r, int snaps);

// The pixels of an 8-bit checkpoint, row by row; empty when it does not read.
std::vector<uint8_t> pixels(const std::string& path);
size_t differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// Where two pictures of the page differ: how many pixels, and their bounds.
struct Changed {
  size_t n = 0;
  int x0 = kWidth, x1 = -1, y0 = 1 << 20, y1 = -1;
};
Changed changed_area(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
// The same above row y_end only.
Changed changed_area_above(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int y_end);

// The slice-dump lines of one type, without their indentation.
std::vector<std::string> dumped(const std::string& dump, const std::string& type);

}  // namespace editor_replay
