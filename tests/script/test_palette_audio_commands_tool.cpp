// Palette, colour, music-volume and sound-table commands through "enginetool
// script-run" on assembled scripts: results land in globals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/script_assembler.h"
#include "script/support_scripts.h"

using namespace fixtures::qs;
using fixtures::ScriptNode;
using fixtures::ScriptSet;
using fixtures::ScriptSource;

namespace {

// Each test assembles one script, runs it through the script tool and compares the globals it
// leaves with the expected answers. The script's commands run in order, so later reads depend on
// what earlier commands set in the palette, sound table or music volume. Checks stop at a failed
// exit code, since the globals would then mean nothing.
ScriptSet one_script(ScriptNode root) { return fixtures::single_script(std::move(root), {}, 4); }

// The folder belongs to this call, so tests work only from the returned output, log and globals.
ScriptRun run(const ScriptSet& set) {
  fixtures::TempDir dir{"qnd_palette_cmds"};
  return run_script_tool(dir, set, 1);
}

// Where a test adds 100 to v, an answer of 0 shows as 100 and can be told from a global still at
// 0.
ScriptNode wg(int32_t global, ScriptNode v) { return writeglobal(n(global), std::move(v)); }

}  // namespace

// Colours are written as 0 to 63 but kept as bytes, and do not read back unchanged. The numbers
// fit 4 x v + 3 for storing, with 0 kept as 0, and (byte + 1) / 4 for reading: 63 becomes 255 and
// reads 64, 1 becomes 7 and reads 2.
TEST(PaletteCommands, SixBitColoursRoundTripThroughTheByteScale) {
  ScriptSet set = one_script(do_({
      cmd(106, {n(5), n(0), n(63)}), wg(1, cmd(105, {n(5), n(0)})),
      cmd(106, {n(5), n(1), n(1)}), wg(2, cmd(105, {n(5), n(1)})),
      cmd(106, {n(5), n(2), n(0)}), wg(3, cmd(105, {n(5), n(2)})),
      cmd(106, {n(5), n(0), n(900)}), wg(4, cmd(266, {cmd(263, {n(5)}), n(0)})),  // clamped to 63: 255
      wg(5, cmd(266, {cmd(263, {n(5)}), n(1)})),                                   // 1 stored as 7
      wg(6, cmd(105, {n(5), n(3)})),                                               // no such component
      wg(7, add(cmd(105, {n(256), n(0)}), n(100))),                               // no such colour
      cmd(106, {n(-1), n(0), n(10)}),                                              // refused, no crash
  }));
  const ScriptRun r = run(set);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 1), 64) << r.out;
  EXPECT_EQ(global_of(r, 2), 2);
  EXPECT_EQ(global_of(r, 3), 0);
  EXPECT_EQ(global_of(r, 4), 255);
  EXPECT_EQ(global_of(r, 5), 7);
  EXPECT_EQ(global_of(r, 6), 0);
  // 0 plus 100: colour 256 is one past the last, 255.
  EXPECT_EQ(global_of(r, 7), 100);
}

// Components are numbered 0 red, 1 green, 2 blue, 3 alpha. Colour 9 starts as 12, 34, 56 in hex,
// and the tweak adds four times each amount, held within 0 to 255.
TEST(PaletteCommands, ThirtyTwoBitColoursAndTweaksSaturate) {
  ScriptSet set = one_script(do_({
      wg(1, cmd(265, {n(300), n(-1), n(16)})),                         // rgb
      wg(2, cmd(266, {cmd(265, {n(300), n(-1), n(16)}), n(3)})),      // its alpha byte
      cmd(264, {n(9), n(0x00123456)}),                                 // setcolor forces alpha 255
      wg(3, cmd(263, {n(9)})),
      cmd(104, {n(2147483647), n(-2147483647 - 1), n(1), n(9), n(9)}),  // 4 x amount, no overflow
      wg(4, cmd(266, {cmd(263, {n(9)}), n(0)})),
      wg(5, cmd(266, {cmd(263, {n(9)}), n(1)})),
      wg(6, cmd(266, {cmd(263, {n(9)}), n(2)})),
      cmd(104, {n(1), n(1), n(1), n(-5), n(9)}),                       // bad first index: nothing
      wg(7, cmd(266, {cmd(263, {n(9)}), n(2)})),
      wg(8, cmd(266, {n(-1), n(4)})),                                  // other component: 0
  }));
  const ScriptRun r = run(set);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // 300 is cut to 255 and -1 raised to 0. With alpha 255 the top bit is set, so the script sees a
  // negative number and the expected value needs the cast.
  EXPECT_EQ(global_of(r, 1), int32_t(0xFFFF0010u)) << r.out;  // alpha 255, red 255, blue 16
  EXPECT_EQ(global_of(r, 2), 255);
  EXPECT_EQ(global_of(r, 3), int32_t(0xFF123456u));
  EXPECT_EQ(global_of(r, 4), 255);
  EXPECT_EQ(global_of(r, 5), 0);
  EXPECT_EQ(global_of(r, 6), 0x56 + 4);
  // Unchanged by the second tweak. Had its start of -5 been raised to 0, the range would have
  // reached colour 9 and added another 4.
  EXPECT_EQ(global_of(r, 7), 0x56 + 4);
  EXPECT_NE(r.log.find("invalid start pal index -5 (range 0 to 255)"), std::string::npos) << r.log;
  EXPECT_EQ(global_of(r, 8), 0);
}

// The order matters: until the first command 195, number 197 takes its argument as a sound;
// afterwards it looks the argument up as a slot. A played sound answers -1, a refused one 0.
TEST(SoundCommands, TheOldSoundTableMapsSlotsToSounds) {
  ScriptSet set = one_script(do_({
      wg(1, add(cmd(237), n(100))),             // table unused
      wg(2, cmd(197, {n(0), n(0), n(0)})),      // plays sound 0 directly
      cmd(195, {n(3), n(0)}),                   // slot 3 = sound 0; table in use
      wg(3, cmd(237)),
      wg(4, add(cmd(197, {n(2), n(0), n(0)}), n(100))),  // entry 2 unset: refused
      wg(5, cmd(197, {n(9), n(0), n(0)})),      // outside 0..7: sound 0
      wg(6, cmd(197, {n(3), n(0), n(1)})),      // slot 3 with restart
      wg(7, cmd(199, {n(0)})),                  // stopsound uses the number itself
      wg(8, add(cmd(198, {n(3)}), n(100))),     // pausesound 3: no such sound
      cmd(196, {n(3)}),
      wg(9, add(cmd(197, {n(3), n(0), n(0)}), n(100))),  // cleared: refused
  }));
  const ScriptRun r = run(set);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 1), 100) << r.out;
  EXPECT_EQ(global_of(r, 2), -1);
  EXPECT_EQ(global_of(r, 3), 8);
  EXPECT_EQ(global_of(r, 4), 100);
  EXPECT_EQ(global_of(r, 5), -1);
  EXPECT_EQ(global_of(r, 6), -1);
  EXPECT_EQ(global_of(r, 7), -1);
  // Slot 3 stands for sound 0 at this point, yet pausing takes 3 as the sound number and finds
  // none.
  EXPECT_EQ(global_of(r, 8), 100);
  // Clearing the only filled slot does not switch the table off: 3 is still looked up as a slot,
  // and refused.
  EXPECT_EQ(global_of(r, 9), 100);
}

// 300 is cut to 255, -4 raised to 0 (kept as 100), and 128 passes unchanged. Command 29 comes
// before 203, so that no song is playing when it is asked for.
TEST(MusicCommands, VolumeIsClampedAndNoSongMeansMinusOne) {
  ScriptSet set = one_script(do_({
      cmd(188, {n(300)}), wg(1, cmd(187)),
      cmd(188, {n(-4)}), wg(2, add(cmd(187), n(100))),
      cmd(188, {n(128)}), wg(3, cmd(187)),
      cmd(29), wg(4, cmd(203)),
  }));
  const ScriptRun r = run(set);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 1), 255) << r.out;
  EXPECT_EQ(global_of(r, 2), 100);
  EXPECT_EQ(global_of(r, 3), 128);
  EXPECT_EQ(global_of(r, 4), -1);
}
