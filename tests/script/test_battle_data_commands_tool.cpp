// The attack, enemy and formation data commands from outside: assembled
// scripts of a fixture game with enemy records through "enginetool script-run".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/battle_lumps.h"
#include "fixtures/game_data.h"
#include "fixtures/records.h"
#include "fixtures/script_assembler.h"
#include "script/support_scripts.h"

using namespace fixtures::qs;
using fixtures::ScriptNode;
using fixtures::ScriptSet;
using fixtures::ScriptSource;

namespace {

// Enemy 1 is "Slime" with element 0 at 150 percent.
std::vector<int16_t> slime() {
  // The name takes word 0 for its length and one word per character after it, so word 1 is 'S'.
  // The test that restores a single data word relies on this.
  std::vector<int16_t> words = fixtures::enemy_words(0, 0);
  const std::string name = "Slime";
  words[0] = int16_t(name.size());
  for (size_t i = 0; i < name.size(); ++i) words[1 + i] = int16_t(name[i]);
  words[239] = 0;   // 1.5 as a single-precision real, low word first
  words[240] = 0x3FC0;
  return words;
}

// Builds the fixture game around one script, whose id 1 is also the one the tool is told to run.
// The strings must be the same table the caller computed its string offsets from.
ScriptRun run_with_enemies(const fixtures::TempDir& dir, ScriptNode root, std::vector<std::string> strings) {
  ScriptSet set;
  ScriptSource s;
  s.id = 1;
  s.name = "main";
  s.root = std::move(root);
  s.strings = std::move(strings);
  set.scripts.push_back(s);
  fixtures::GameData game = fixtures::current_game_data();
  game.fixbits = fixtures::fixbits_bytes({4, 17, 18, 29}, 5);
  // The position in this list is the enemy id, so the scripts reach the Slime as enemy 1, and 99
  // lies outside the list.
  const std::vector<std::vector<int16_t>> enemies = {fixtures::enemy_words(0, 0), slime()};
  game.extra.push_back({"game.dt1", fixtures::record_bytes(372, enemies)});
  // Attack 0: "Fire", described "Heal", extra values 7, 8 and -3.
  std::vector<int16_t> dt6(40, 0);
  dt6[24] = 4;
  for (int i = 0; i < 4; ++i) dt6[size_t(26 + i)] = int16_t("Fire"[i]);
  std::vector<int16_t> bin(316, 0);
  // Here two characters share a word, the first in the low byte: 'H' (0x48) and 'e' (0x65) make
  // 0x6548. The length still counts characters, 4, not words.
  bin[33] = 4;
  bin[34] = int16_t('H' | ('e' << 8));
  bin[35] = int16_t('a' | ('l' << 8));
  bin[313] = 7;
  bin[314] = 8;
  bin[315] = -3;
  game.extra.push_back({"game.dt6", fixtures::record_bytes(40, {dt6})});
  game.extra.push_back({"attack.bin", fixtures::record_bytes(316, {bin})});
  fixtures::add_scripts(game, set);
  const std::string folder = dir.at("demo.rpgdir");
  fixtures::write_game_rpgdir(folder, game);
  return run_script_tool_on_folder(dir, folder, 1);
}

}  // namespace

// Enemy 1 is renamed to Bat, then gets data word 1 back from its record, which turns 'B' into 'S'
// and reads as "Sat". Restoring the whole enemy brings back "Slime". Element 16, enemy 99 and data
// index 107 are out of range and must each be logged.
TEST(BattleDataCommandsTool, EnemyNamesDamagesAndDataWords) {
  const std::vector<std::string> table = {"Bat"};
  const auto at = fixtures::script_string_offsets(table);
  fixtures::TempDir dir{"qnd_battle_data_tool"};
  const ScriptRun r = run_with_enemies(
      dir,
      do_({cmd(251, {n(0), n(at[0])}), writeglobal(n(1), cmd(543, {n(1), n(0)})),
           writeglobal(n(2), add(cmd(543, {n(1), n(16)}), n(10))), cmd(713, {n(1), n(0)}),
           cmd(712, {n(1), n(1)}), cmd(737, {n(1), n(1)}), cmd(712, {n(1), n(2)}), cmd(738, {n(1)}),
           cmd(712, {n(1), n(3)}), cmd(251, {n(4), n(at[0])}), cmd(712, {n(99), n(4)}),
           cmd(737, {n(1), n(107)}), cmd(712, {n(1), n(5)})}),
      table);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Element 16 gave 0; the 10 added to it makes the result show, as globals that are 0 are not
  // printed. String 4 has no line because the failed name lookup of enemy 99 emptied the "Bat" put
  // there just before.
  EXPECT_EQ(r.out,
            "ticks=1\nreturn=0\nglobal 1=150\nglobal 2=10\nstring 0=Bat\nstring 1=Bat\nstring 2=Sat\n"
            "string 3=Slime\nstring 5=Slime\n")
      << r.err << r.log;
  EXPECT_TRUE(has(r.log, "element number")) << r.log;
  EXPECT_TRUE(has(r.log, "enemy ID")) << r.log;
  EXPECT_TRUE(has(r.log, "data index")) << r.log;
}

// Scripts count attacks from 1, so attack 1 is record 0 of the fixture, and attack 0 is refused.
// Extra values 0 to 2 come back as 7, 8 and -3, while index 3 is past the last one and yields 0,
// seen as 10 in global 8.
TEST(BattleDataCommandsTool, AttackNamesExtrasAndChecks) {
  fixtures::TempDir dir{"qnd_battle_data_tool"};
  const ScriptRun r = run_with_enemies(
      dir,
      do_({writeglobal(n(1), add(cmd(468, {n(0), n(0)}), n(10))), writeglobal(n(2), cmd(526, {n(1), n(1)})),
           writeglobal(n(3), cmd(468, {n(0), n(1)})), cmd(653, {n(-1)}), cmd(654, {n(0), n(8)}),
           writeglobal(n(4), add(cmd(304, {n(0), n(0), n(-2)}), n(10))),   // attack 0, caster -2
           writeglobal(n(5), cmd(755, {n(1), n(0)})), writeglobal(n(6), cmd(755, {n(1), n(1)})),
           writeglobal(n(7), cmd(755, {n(1), n(2)})), writeglobal(n(8), add(cmd(755, {n(1), n(3)}), n(10)))}),
      {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "ticks=1\nreturn=0\nglobal 1=10\nglobal 2=1\nglobal 3=1\nglobal 4=10\nglobal 5=7\nglobal 6=8\n"
            "global 7=-3\nglobal 8=10\nstring 0=Fire\nstring 1=Heal\n")
      << r.err << r.log;
  EXPECT_TRUE(has(r.log, "extra number")) << r.log;
  EXPECT_TRUE(has(r.log, "attack ID")) << r.log;
  EXPECT_TRUE(has(r.log, "formation ID")) << r.log;
  EXPECT_TRUE(has(r.log, "formation slot")) << r.log;
  EXPECT_TRUE(has(r.log, "hero party slot")) << r.log;
}

// A slice moves exactly as far as a box of its screen rectangle does.
TEST(BattleDataCommandsTool, SliceMovesWithWallsAsItsBoxDoes) {
  fixtures::TempDir dir{"qnd_battle_data_tool"};
  const ScriptRun r = run_with_enemies(
      dir,
      do_({writeglobal(n(10), cmd(364, {n(10), n(10)})), cmd(350, {readglobal(n(10)), n(50)}),
           writeglobal(n(1), cmd(623, {n(50), n(0), n(10), n(10), n(1000), n(0)})),
           cmd(625, {readglobal(n(10)), n(1000), n(0)}),
           writeglobal(n(2), eq(cmd(348, {readglobal(n(10))}), add(n(50), readglobal(n(1))))),
           writeglobal(n(3), add(cmd(625, {n(0), n(1), n(1)}), n(10))), writeglobal(n(1), n(0)),
           writeglobal(n(10), n(0))}),
      {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Globals 1 and 10 were set back to 0 at the end of the script, so neither the distance nor the
  // slice handle appears in the compared text.
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\nglobal 2=1\nglobal 3=10\n") << r.err << r.log;
  EXPECT_TRUE(has(r.log, "cmd625: 0 is not a slice handle")) << r.log;
}
