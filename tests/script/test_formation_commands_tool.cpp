// The formation, formation-set, enemy data word and outside-battle cure
// commands from outside:
// assembled scripts run by "enginetool script-run" on the demo game, whose
// formations 0..5 hold a Slime, the Ghost, two Slimes, nothing, nothing and
// eight Slimes (enemy sprites 34 x 34), with a second formation set added.
// (The demo's formation 3 and its fifth enemy are taken out again here, so
// that formation 3 is empty and enemy 4 missing.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/battle_lumps.h"
#include "fixtures/battle_records.h"
#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/records.h"
#include "fixtures/script_assembler.h"
#include "script/support_scripts.h"

using namespace fixtures::qs;
using fixtures::ScriptNode;

namespace {

fixtures::Lump& lump(std::vector<fixtures::Lump>& lumps, const std::string& name) {
  for (fixtures::Lump& l : lumps)
    if (l.name == name) return l;
  lumps.push_back({name, ""});
  return lumps.back();
}

void set_gen(std::vector<fixtures::Lump>& lumps, int word, int16_t value) {
  std::string& gen = lump(lumps, "demo.gen").data;   // 16-bit words after a 7-byte header
  gen[size_t(7 + 2 * word)] = char(value & 0xFF);
  gen[size_t(8 + 2 * word)] = char((value >> 8) & 0xFF);
}

// Each value into its own global, from global 1 on.
Nodes into_globals(Nodes values) {
  Nodes body;
  for (size_t i = 0; i < values.size(); ++i) body.push_back(writeglobal(n(int32_t(i) + 1), std::move(values[i])));
  return body;
}

ScriptRun run_on_demo(const fixtures::TempDir& dir, Nodes body) {
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  fixtures::ScriptSet set;
  set.scripts.push_back({1, "main", do_(std::move(body))});
  for (fixtures::Lump& l : fixtures::script_game_lumps(set, "demo")) lump(lumps, l.name).data = l.data;
  // Set 1: the Ghost. Set 2 (frequency 30): formation 7 five times and
  // formation 0 five times among 20 entries.
  std::vector<int16_t> stored(10, 8);
  for (size_t i = 5; i < 10; ++i) stored[i] = 1;
  // Sets 4 and 5 hold eight entries: formation 0 once and 7 seven times,
  // formation 0 three times and 7 five times.
  const std::vector<int16_t> one_of_eight = {1, 8, 8, 8, 8, 8, 8, 8}, three_of_eight = {1, 1, 1, 8, 8, 8, 8, 8};
  lump(lumps, "demo.efs").data = fixtures::record_bytes(
      25, {fixtures::formation_set_words(200, 0, {2}), fixtures::formation_set_words(30, 0, stored),
           fixtures::formation_set_words(0, 0, {}), fixtures::formation_set_words(30, 0, one_of_eight),
           fixtures::formation_set_words(30, 0, three_of_eight)});
  std::string& formations = lump(lumps, "demo.for").data;
  const std::string empty = fixtures::record_bytes(40, {fixtures::formation_record(fixtures::FormationSpec{{}, 1})});
  formations.replace(3 * empty.size(), empty.size(), empty);
  set_gen(lumps, 36, 3);
  // The script replaces the demo's, its death script too.
  set_gen(lumps, 42, 0);
  // Formations 0 to 7: the demo's random Slime (8) is beyond this game's last.
  set_gen(lumps, 37, 7);
  // The view that placed enemies are kept near: 320 x 200.
  set_gen(lumps, 194, 320);
  set_gen(lumps, 195, 200);
  const std::string folder = dir.at("demo.rpgdir");
  EXPECT_TRUE(fixtures::write_rpgdir(folder, lumps));
  return run_script_tool_on_folder(dir, folder, 1);
}

// Adding 10 keeps a -1 or 0 result visible among the printed globals.
ScriptNode plus10(ScriptNode v) { return add(std::move(v), n(10)); }

}  // namespace

TEST(FormationCommandsTool, SlotsArePlacedByTheSpritesBottomCentreAndFound) {
  fixtures::TempDir dir{"qnd_formation_tool"};
  const ScriptRun r = run_on_demo(
      dir, into_globals({
               plus10(cmd(16, {n(-1)})), plus10(cmd(16, {n(8)})),       // out of range: -1 at once
               cmd(311, {n(1), n(0)}),                                   // the Ghost
               cmd(308, {n(3), n(0), n(160), n(100), n(3)}),             // into the asked slot 3
               cmd(308, {n(3), n(1), n(160), n(100), n(3)}),             // 3 taken: the lowest, 0
               cmd(312, {n(3), n(3)}), cmd(313, {n(3), n(3)}),           // 160, 100 back
               cmd(309, {n(3), n(-1), n(-1)}), cmd(309, {n(3), n(0), n(0)}),
               plus10(cmd(309, {n(3), n(0), n(1)})), cmd(309, {n(3), n(1), n(-1)}),
               plus10(cmd(308, {n(5), n(0), n(10), n(10)})),             // all 8 taken: -1
               plus10(cmd(310, {n(3), n(0)})), plus10(cmd(311, {n(3), n(0)})),
               plus10(cmd(312, {n(3), n(0)})),                           // empty: the stored x
               // Far off the view: kept within reach of it (320 x 200).
               cmd(308, {n(4), n(0), n(-2147483647), n(2147483647)}), cmd(312, {n(4), n(0)}),
               cmd(313, {n(4), n(0)}), plus10(cmd(311, {n(99), n(0)})), plus10(cmd(311, {n(1), n(8)})),
               plus10(cmd(308, {n(1), n(4), n(0), n(0)})),               // no enemy 4
           }));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "ticks=1\nreturn=0\nglobal 1=9\nglobal 2=9\nglobal 3=1\nglobal 4=3\nglobal 6=160\nglobal 7=100\n"
            "global 8=2\nglobal 9=3\nglobal 10=9\nglobal 11=1\nglobal 12=9\nglobal 13=10\nglobal 14=9\n"
            "global 15=153\nglobal 17=-17\nglobal 18=234\nglobal 19=9\nglobal 20=9\nglobal 21=9\n")
      << r.err << r.log;
  EXPECT_TRUE(has(r.log, "formation ID")) << r.log;
  EXPECT_TRUE(has(r.log, "formation slot")) << r.log;
  EXPECT_TRUE(has(r.log, "enemy ID")) << r.log;
}

TEST(FormationCommandsTool, SongsBackdropsAndSets) {
  fixtures::TempDir dir{"qnd_formation_tool"};
  const ScriptRun r = run_on_demo(
      dir, into_globals({
               plus10(cmd(190, {n(2), n(-3)})), plus10(cmd(190, {n(9), n(0)})),   // refused: -1
               plus10(cmd(190, {n(2), n(-2)})), plus10(cmd(307, {n(2)})), plus10(cmd(189, {n(2)})),
               plus10(cmd(307, {n(99)})),
               cmd(314, {n(2), n(1), n(0), n(5000)}), cmd(315, {n(2)}),
               cmd(314, {n(2), n(2), n(3), n(3)}), cmd(315, {n(2)}),              // backdrop 2 is past the last
               cmd(318, {n(2)}), cmd(318, {n(256)}), cmd(319, {n(2), n(7)}), cmd(319, {n(2), n(0)}),
               cmd(319, {n(2), n(3)}), cmd(319, {n(1), n(1)}), cmd(319, {n(3), n(1)}),
               cmd(317, {n(1)}), plus10(cmd(317, {n(3)})), cmd(317, {n(0)}),
           }));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "ticks=1\nreturn=0\nglobal 1=9\nglobal 2=9\nglobal 3=10\nglobal 4=8\nglobal 5=9\nglobal 6=10\n"
            "global 8=1\nglobal 10=1\nglobal 11=30\nglobal 13=50\nglobal 14=50\nglobal 16=100\n"
            "global 18=1\nglobal 19=9\n")
      << r.err << r.log;
}

TEST(FormationCommandsTool, EnemyDataWordsAreReadAndWrittenInThePlayCopy) {
  fixtures::TempDir dir{"qnd_formation_tool"};
  const ScriptRun r = run_on_demo(
      dir, into_globals({
               cmd(230, {n(0), n(62)}),                                   // the Slime's HP
               plus10(cmd(231, {n(1), n(5), n(40000)})), cmd(230, {n(1), n(5)}),
               plus10(cmd(231, {n(1), n(6), n(-40000)})), cmd(230, {n(1), n(6)}),
               plus10(cmd(231, {n(1), n(7), n(-2)})), cmd(230, {n(1), n(7)}),
               plus10(cmd(230, {n(4), n(0)})), plus10(cmd(230, {n(0), n(107)})),
               plus10(cmd(231, {n(0), n(-1), n(3)})),
           }));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "ticks=1\nreturn=0\nglobal 1=30\nglobal 2=10\nglobal 3=32767\nglobal 4=10\nglobal 5=-32768\n"
            "global 6=10\nglobal 7=-2\nglobal 8=10\nglobal 9=10\nglobal 10=10\n")
      << r.err << r.log;
  EXPECT_TRUE(has(r.log, "value")) << r.log;
  EXPECT_TRUE(has(r.log, "40000")) << r.log;
  EXPECT_TRUE(has(r.log, "data index")) << r.log;
  EXPECT_TRUE(has(r.log, "enemy ID")) << r.log;
}

TEST(FormationCommandsTool, FormationProbabilityRoundsHalvesToTheEvenNeighbour) {
  fixtures::TempDir dir{"qnd_formation_tool"};
  const ScriptRun r = run_on_demo(dir, into_globals({cmd(319, {n(4), n(0)}), cmd(319, {n(4), n(7)}),
                                                      cmd(319, {n(5), n(0)}), cmd(319, {n(5), n(7)})}));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // 12.5, 87.5, 37.5 and 62.5 percent.
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\nglobal 1=12\nglobal 2=88\nglobal 3=38\nglobal 4=62\n") << r.err << r.log;
}

TEST(FormationCommandsTool, OutsideBattleCureUsesTheNamedAttack) {
  // Ann (HP 20, MP 10) is hurt to 5 HP. Cure (attack 8) heals her 10 by
  // herself, Heal (attack 9) the rest (a cure outside battle costs no MP);
  // 11 is past the last attack.
  fixtures::TempDir dir{"qnd_formation_tool"};
  const ScriptRun r = run_on_demo(
      dir, into_globals({plus10(cmd(66, {n(0)})), plus10(cmd(83, {n(0), n(0), n(5), n(0)})),
                         cmd(304, {n(8), n(0), n(0)}), cmd(64, {n(0), n(0), n(0)}),
                         cmd(304, {n(9), n(0), n(0)}), cmd(64, {n(0), n(0), n(0)}), cmd(64, {n(0), n(1), n(0)}),
                         plus10(cmd(304, {n(11), n(0), n(-1)}))}));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "ticks=1\nreturn=0\nglobal 1=10\nglobal 2=10\nglobal 3=1\nglobal 4=15\nglobal 5=1\nglobal 6=20\n"
            "global 7=10\nglobal 8=10\n")
      << r.err << r.log;
  EXPECT_NE(r.log.find("outsidebattlecure: invalid attack ID 12 (range 1 to 11)"), std::string::npos) << r.log;
}
