// Slice, sprite, script-data and arithmetic commands through "enginetool
// script-run" on assembled scripts: results land in globals, messages in the
// log and on stderr.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/game_data.h"
#include "fixtures/script_assembler.h"
#include "fixtures/slice_files.h"
#include "script/support_scripts.h"

using namespace fixtures::qs;
using fixtures::ScriptNode;
using fixtures::ScriptSet;
using fixtures::ScriptSource;

namespace {

ScriptSet one_script(ScriptNode root, std::vector<std::string> strings = {}, int32_t locals = 4) {
  return fixtures::single_script(std::move(root), std::move(strings), locals);
}

ScriptRun run(const ScriptSet& set) {
  fixtures::TempDir dir{"qnd_slice_cmds"};
  return run_script_tool(dir, set, 1);
}

ScriptNode set_l(int32_t local, ScriptNode v) { return setvar(lref(local), std::move(v)); }
ScriptNode wg(int32_t global, ScriptNode v) { return writeglobal(n(global), std::move(v)); }
ScriptNode layer() { return cmd(360); }

}  // namespace

TEST(SliceTreeCommands, CreationFreeingAndTheRefusals) {
  ScriptSet set = one_script(do_({
      wg(1, cmd(370, {n(10), n(10), n(15)})),                   // createrect style 15: still made
      wg(2, cmd(662, {n(5), n(5), n(256)})),                    // create line colour 256: nothing
      set_l(0, cmd(364, {n(4), n(4)})),
      cmd(361, {l(0)}), cmd(361, {l(0)}), cmd(361, {n(0)}),     // freeslice twice, and 0
      wg(3, add(cmd(439, {l(0)}), n(100))),                     // the freed handle is not valid
      set_l(1, cmd(435, {layer()})),                            // the root
      cmd(403, {l(1)}),                                         // slicetoback on the root
      set_l(2, cmd(437, {n(-100008), n(0)})),                   // the protected map root
      cmd(365, {l(2), layer()}),                                // reparent refused
      wg(4, eq(cmd(435, {l(2)}), l(1))),                        // still under the root
      set_l(3, cmd(370, {n(50), n(20), n(-1)})),
      cmd(350, {l(3), n(10)}), cmd(351, {l(3), n(10)}),
      wg(5, cmd(433, {layer(), n(12), n(12), n(-1), n(0)})),    // count under the point
      wg(6, add(cmd(433, {layer(), n(200), n(200), n(-1), n(0)}), n(100))),
      wg(7, eq(cmd(433, {layer(), n(12), n(12), n(0), n(0)}), l(3))),
      cmd(465, {l(3), n(-3)}),                                  // negative lookup codes
      cmd(465, {layer(), n(5)}),                                // a special slice
      cmd(652, {l(1), n(1)}),                                   // clone the root
      wg(8, cmd(436, {layer()})),                               // rect, rect
      wg(9, n(1)),
  }));
  const ScriptRun r = run(set);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(global_of(r, 1), 0) << r.out;
  EXPECT_EQ(global_of(r, 2), 0);
  EXPECT_EQ(global_of(r, 3), 100);
  EXPECT_EQ(global_of(r, 4), 1);
  EXPECT_EQ(global_of(r, 5), 1);
  EXPECT_EQ(global_of(r, 6), 100);
  EXPECT_EQ(global_of(r, 7), 1);
  EXPECT_EQ(global_of(r, 8), 2);
  EXPECT_EQ(global_of(r, 9), 1);
  for (const char* message :
       {"invalid style 15 (range -1 to 14)",
        "invalid color index (0-255) or UI color constant 256 (range -60 to 255)",
        "slice to back: invalid on root slice", "is protected, can't be reparented",
        "negative lookup codes are reserved, they can't be set.",
        "is a special slice, can't modify its lookup",
        "cloneslice: Can't copy a Map layer slice or the Root slice"})
    EXPECT_TRUE(has(r.log, message)) << message << "\n" << r.log;
  // The second free of the same handle is silent.
  EXPECT_FALSE(has(r.log, "has been deleted")) << r.log;
}

TEST(SliceGeometryCommands, FillCoverOpacityTicksAndTheWait) {
  ScriptSet set = one_script(do_({
      set_l(0, cmd(364, {n(10), n(10)})),
      cmd(400, {l(0), n(2)}),                     // fill horizontally
      cmd(372, {l(0), n(5)}),                     // width refused
      cmd(373, {l(0), n(7)}),                     // height accepted
      wg(1, cmd(353, {l(0)})),
      cmd(400, {l(0), n(7)}),                     // falls back to fill:enable
      wg(2, cmd(811, {l(0)})),                    // mode kept: horizontal gives 2
      set_l(1, cmd(370, {n(5), n(5), n(-1)})),
      wg(3, cmd(695, {l(1)})),                    // rectangle opacity: 100, silently
      cmd(696, {l(1), n(50)}),
      cmd(506, {l(1), n(5), n(5), n(0)}),         // ticks 0
      wg(4, add(cmd(348, {l(1)}), n(100))),
      cmd(810, {l(1), n(5)}),
      set_l(2, cmd(421)), cmd(426, {l(2), n(1)}),   // a wrapping text: horizontal cover only
      cmd(810, {l(2), n(1)}),
      cmd(810, {l(2), n(2)}), wg(8, cmd(809, {l(2)})),
      cmd(810, {l(0), n(2)}), wg(5, cmd(809, {l(0)})),
      cmd(507, {l(1), n(30), n(0), n(5)}),        // move by, then wait
      cmd(508, {l(1)}),
      wg(6, cmd(348, {l(1)})),
      wg(7, add(cmd(509, {l(1)}), n(100))),
  }));
  const ScriptRun r = run(set);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 1), 7) << r.out;
  EXPECT_EQ(global_of(r, 2), 2);
  EXPECT_EQ(global_of(r, 3), 100);
  EXPECT_EQ(global_of(r, 4), 100);
  EXPECT_EQ(global_of(r, 5), 2);
  EXPECT_EQ(global_of(r, 6), 30);
  EXPECT_EQ(global_of(r, 7), 100);
  EXPECT_EQ(global_of(r, 8), 2);
  EXPECT_TRUE(has(r.out, "ticks=6")) << r.out;   // five ticks of motion, then the end
  for (const char* message :
       {" while Filling Parent", "invalid fill: constant 7 fall back to fill:enable",
        "doesn't have blending settings. Only Sprite or Map layer slices do.",
        "ticks arg 0 mustn't be < 1", "invalid cover: constant 5",
        "Text slices don't support cover children"})
    EXPECT_TRUE(has(r.log, message)) << message << "\n" << r.log;
}

TEST(SliceGeometryCommands, TheSliceWaitEndsOnASliceThatIsGoneWithOneReport) {
  // The command reports a freed slice or a non-handle as any slice argument
  // is reported; the wait then ends at its first check, and its own look-up
  // warns below the level shown by default, so the report is not repeated.
  ScriptSet set = one_script(do_({
      set_l(0, cmd(370, {n(5), n(5), n(-1)})),
      cmd(361, {l(0)}),
      cmd(508, {l(0)}),
      wg(1, n(1)),
      cmd(508, {n(12345)}),
      wg(2, n(2)),
  }));
  const ScriptRun r = run(set);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 1), 1) << r.out;
  EXPECT_EQ(global_of(r, 2), 2) << r.out;
  auto count = [&](const std::string& part) {
    int found = 0;
    for (size_t at = r.log.find(part); at != std::string::npos; at = r.log.find(part, at + 1)) ++found;
    return found;
  };
  EXPECT_EQ(count("has been deleted"), 1) << r.log;
  EXPECT_EQ(count("12345 is not a slice handle"), 1) << r.log;
}

TEST(SliceContentCommands, RectanglesGridsPanelsScrollsAndSprites) {
  ScriptSet set = one_script(do_({
      set_l(0, cmd(370, {n(50), n(20), n(-1)})),
      cmd(650, {l(0), n(0)}), wg(1, cmd(380, {l(0)})),          // raw border: -99
      cmd(702, {l(0), n(100)}), wg(2, add(cmd(382, {l(0)}), n(100))),
      cmd(702, {l(0), n(0)}), wg(3, cmd(382, {l(0)})),
      cmd(702, {l(0), n(40)}), wg(4, cmd(382, {l(0)})), wg(5, cmd(701, {l(0)})),
      set_l(1, cmd(364, {n(1), n(1)})),
      wg(6, cmd(412, {l(1)})),                                 // not a sprite: -1, silent
      cmd(413, {l(1)}),                                        // reports the type
      set_l(2, cmd(453, {n(10), n(10), n(2), n(3)})),
      cmd(455, {l(2), n(0)}), wg(7, cmd(456, {l(2)})),         // columns 0 kept
      set_l(3, cmd(606, {n(10), n(10)})),
      cmd(613, {l(3), n(250)}), wg(8, cmd(612, {l(3)})),
      cmd(613, {l(3), n(-3)}), wg(9, add(cmd(612, {l(3)}), n(100))),
      set_l(3, cmd(588, {n(10), n(10)})),
      cmd(590, {l(3), n(15)}),
      wg(10, add(cmd(322, {n(9999), n(0)}), n(100))),          // past the last set: 0
      set_l(3, cmd(421)), cmd(323, {l(3)}),                    // freesprite of a Text
      wg(11, cmd(439, {l(3)})),
  }));
  const ScriptRun r = run(set);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 1), -99) << r.out;
  EXPECT_EQ(global_of(r, 2), 100);
  EXPECT_EQ(global_of(r, 3), 2);
  EXPECT_EQ(global_of(r, 4), 3);
  EXPECT_EQ(global_of(r, 5), 40);
  EXPECT_EQ(global_of(r, 6), -1);
  EXPECT_EQ(global_of(r, 7), 3);
  EXPECT_EQ(global_of(r, 8), 100);
  EXPECT_EQ(global_of(r, 9), 100);
  EXPECT_EQ(global_of(r, 10), 100);
  EXPECT_EQ(global_of(r, 11), 1);
  EXPECT_FALSE(has(r.log, "getspritetype")) << r.log;
  for (const char* message : {"is not a Sprite", "invalid box style ID 15 (range 0 to 14)",
                              "invalid spriteset number 9999", "isn't a sprite"})
    EXPECT_TRUE(has(r.log, message)) << message << "\n" << r.log;
}

TEST(ScriptDataCommands, ArithmeticExtraDataErrorsTimersAndTraces) {
  const std::vector<std::string> names = {"a", "b"};
  const std::vector<int32_t> at = fixtures::script_string_offsets(names);
  ScriptSet set = one_script(do_({
                                 cmd(814, {n(5)}),
                                 wg(1, cmd(649, {n(1000000), n(1000000), n(1)})),
                                 wg(2, cmd(649, {n(-3), n(1), n(2)})),
                                 cmd(649, {n(3), n(4), n(0)}),
                                 wg(3, cmd(815, {n(3), n(9), n(-2)})),
                                 set_l(0, cmd(364, {n(1), n(1)})),
                                 wg(4, cmd(732, {l(0), n(9)})),   // three zeros and the new value
                                 wg(5, cmd(769, {l(0), n(9), n(-1)})),
                                 cmd(566, {n(-1)}),
                                 cmd(568, {n(-1)}),
                                 wg(6, cmd(568, {n(0)})),
                                 cmd(703, {n(3), n(1)}),
                                 cmd(466, {n(at[0]), n(5), n(at[1]), n(7)}),
                             }),
                             names);
  const ScriptRun r = run(set);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 1), 2147483647) << r.out;
  EXPECT_EQ(global_of(r, 2), -1);
  EXPECT_EQ(global_of(r, 3), 9);
  EXPECT_EQ(global_of(r, 4), 4);
  EXPECT_EQ(global_of(r, 5), 3);
  EXPECT_EQ(global_of(r, 6), 1);
  for (const char* message :
       {"requires two or more arguments, only had 1", "division by zero: 3*4/0",
        "(Triggered with \"scripterror\", no message)",
        "get calling script id: can't have a negative depth",
        "Timer 3 isn't set to trigger a script. Call \"set timer\" before \"set timer args\".",
        "TRACE: a = 5, b = 7"})
    EXPECT_TRUE(has(r.log, message)) << message << "\n" << r.log;
}

// A slice collection of the game's own, read by "load slice collection": a
// panel at 12.5 percent holding a blended sprite at 12.5 percent opacity.
// The two getters round the halves to the even neighbour: 12, not 13.
TEST(SliceArrangementCommands, PercentAndOpacityRoundHalvesToEven) {
  fixtures::TempDir dir{"qnd_slice_cmds"};
  ScriptSet set = one_script(do_({
      set_l(0, cmd(461, {n(3)})),                  // load slice collection 3
      wg(1, cmd(612, {l(0)})),                     // panel percent
      wg(2, cmd(695, {cmd(362, {l(0)})})),         // opacity of its first child
  }));
  fixtures::GameData game = fixtures::current_game_data();
  fixtures::add_scripts(game, set);
  const std::string folder = dir.at("demo.rpgdir");
  ASSERT_TRUE(fixtures::write_game_rpgdir(folder, game));
  ASSERT_TRUE(fixtures::write_slice_file(
      folder + "/slicetree_0_3.reld",
      fixtures::slice_node({{"type", "Panel"}, {"w", 100}, {"h", 40}, {"percent", 0.125}},
                           {fixtures::slice_node({{"type", "Sprite"}, {"blend", 1}, {"opacity", 0.125}})})));
  const ScriptRun r = run_script_tool_on_folder(dir, folder, 1);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 1), 12) << r.out << r.log;
  EXPECT_EQ(global_of(r, 2), 12) << r.out;
}
