// The steps of the game flow as the player runs them: the demo game with a
// new-game script that traces (with "-print") what happened, played headless
// from its title. Script timers (a timer fires its script after (count + 1)
// x speed ticks, a game-over timer reaches the death script, under the
// pausing main menu only a flag-4 timer moves, in a battle a timer flagged
// to end battles ends it); the automatic hero and item tags; the map's song
// after a battle; the newest direction key; the map's name on arrival; and
// a new user's first runs (a fresh home folder, no display).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "support/player_replay.h"
#include "support/screen_text.h"
#include "support/test_files.h"

namespace {

using namespace fixtures::qs;
using fixtures::ScriptNode;

constexpr uint8_t kEnter = 28, kEsc = 1, kLeft = 75, kRight = 77;
constexpr int kNewGameScript = 10, kFiredScript = 11, kDeathScript = 12;
constexpr int kGenNewGameScript = 41, kGenDeathScript = 42;

ScriptNode settimer(int id, int count, int speed, int trigger, int flags) {
  return cmd(260, {n(id), n(count), n(speed), n(trigger), n(-1), n(flags)});
}

// A script whose tracevalue pairs name strings of its own table.
fixtures::ScriptSource traced_script(int id, const std::string& name, const std::vector<std::string>& names,
                                     const std::vector<ScriptNode>& before,
                                     const std::vector<ScriptNode>& values, bool loop, int args = 0) {
  fixtures::ScriptSource s;
  s.id = id;
  s.name = name;
  s.strings = names;
  s.args = args;
  s.locals = args;
  const std::vector<int32_t> at = fixtures::script_string_offsets(names);
  Nodes pairs;
  for (size_t i = 0; i < values.size(); ++i) {
    pairs.push_back(n(at[i]));
    pairs.push_back(values[i]);
  }
  Nodes body = before;
  if (loop)
    body.push_back(while_(n(1), do_({inc(gref(5), n(1)), cmd(466, pairs), wait(1)})));
  else
    body.push_back(cmd(466, pairs));
  s.root = do_(body);
  return s;
}

// The values of "name = V" in each traced line that has it, in order.
std::vector<int> values_of(const std::string& out, const std::string& name) {
  std::vector<int> found;
  const std::string key = name + " = ";
  for (const std::string& line : test_support::traced_values(out)) {
    const size_t at = line.find(key);
    if (at != std::string::npos && (at == 0 || line[at - 1] == ' '))
      found.push_back(std::atoi(line.c_str() + at + key.size()));
  }
  return found;
}

class TimerRun : public ::testing::Test {
 protected:
  // The demo game with these scripts, the new game running script 10 and
  // death script 12.
  void write_game(const std::vector<fixtures::ScriptSource>& scripts,
                  std::vector<std::pair<int, int16_t>> gen_words = {}, int map0_music = 0) {
    std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps_with(scripts);
    gen_words.push_back({kGenNewGameScript, kNewGameScript});
    gen_words.push_back({kGenDeathScript, kDeathScript});
    fixtures::set_demo_gen_words(lumps, gen_words);
    for (fixtures::Lump& lump : lumps) {
      // Fix bit 24 says the general data words from 199 on were wiped once
      // already: the upgrade keeps the option words of word 222.
      if (lump.name == "fixbits.bin" && lump.data.size() > 3) lump.data[3] = char(lump.data[3] | 1);
    }
    // Word 1 of map 0's record: its song + 1; -1 keeps what plays.
    for (fixtures::Lump& lump : lumps)
      if (lump.name == "demo.map") lump.data[2] = char(map0_music & 0xFF), lump.data[3] = char((map0_music >> 8) & 0xFF);
    ASSERT_TRUE(fixtures::write_rpgdir(dir.at("demo.rpgdir"), lumps));
  }
  // Enter on the title, then the keys given; ended once `lines` lines begin
  // with prefix (or a minute passed).
  void play(test_support::KeyRecording keys, int last_tick, const std::string& prefix, int lines) {
    keys.press(20, kEnter);
    test_support::PlayerRunOptions o;
    o.game = "demo.rpgdir";
    o.options = "-autotest -runfast -print";
    o.keys = keys.bytes_every_tick(last_tick);
    o.until_prefix = prefix;
    o.until_lines = lines;
    run.emplace(dir, o);
  }
  fixtures::TempDir dir{"qnd_timer_run"};
  std::optional<test_support::PlayerRun> run;
};

// Timer 1 (count 2, speed 3) triggers script 11 with its id on the ninth
// tick after it was set, counted by the new-game script's own tick loop; a
// game-over timer (count 1, speed 2) reaches the death script.
TEST_F(TimerRun, ATimerFiresItsScriptAfterCountPlusOneTimesSpeedTicksAndAGameOverTimerEndsTheGame) {
  write_game({traced_script(kNewGameScript, "timers", {"tick"},
                            {settimer(1, 2, 3, kFiredScript, 0), settimer(4, 1, 2, -2, 0)}, {g(5)}, true),
              traced_script(kFiredScript, "fired", {"fired at", "id"}, {}, {g(5), l(0)}, false, 1),
              traced_script(kDeathScript, "death", {"died at"}, {}, {g(5)}, false)});
  play(test_support::KeyRecording{}, 200, "fired at", 1);
  const std::vector<int> fired = values_of(run->out, "fired at");
  ASSERT_EQ(fired.size(), 1u) << run->out << run->log;
  EXPECT_GE(fired[0], 9);
  EXPECT_LE(fired[0], 10);
  EXPECT_EQ(values_of(run->out, "id"), std::vector<int>{1});
  const std::vector<int> died = values_of(run->out, "died at");
  ASSERT_EQ(died.size(), 1u) << run->out;
  EXPECT_GE(died[0], 4);
  EXPECT_LE(died[0], 5);
}

// Esc opens the main menu, which pauses play: the scripts stop tracing and
// only timer 2 (flag 4) goes on counting; after the menu closes timer 3 is
// behind by the ticks the menu was open.
TEST_F(TimerRun, UnderThePausingMainMenuOnlyTheMenuTimerCounts) {
  write_game({traced_script(kNewGameScript, "timers", {"tick", "menu timer", "plain timer"},
                            {settimer(2, 1000, 1, 0, 4), settimer(3, 1000, 1, 0, 0)},
                            {g(5), cmd(262, {n(2)}), cmd(262, {n(3)})}, true)});
  test_support::KeyRecording keys;
  keys.press(60, kEsc).press(100, kEsc);
  play(keys, 200, "tick = 90", 1);
  const std::vector<int> menu = values_of(run->out, "menu timer");
  const std::vector<int> plain = values_of(run->out, "plain timer");
  ASSERT_GE(menu.size(), 80u) << run->out;
  ASSERT_EQ(menu.size(), plain.size());
  EXPECT_EQ(menu.front(), plain.front());
  EXPECT_GE(plain.back() - menu.back(), 25) << "the menu timer did not count on under the menu";
  // Between two traced ticks the plain timer moves by one at most: it stood
  // still under the menu.
  for (size_t i = 1; i < plain.size(); ++i) EXPECT_LE(plain[i - 1] - plain[i], 1) << i;
}

// In battle only timers of flag 2 count; one with flag 1 as well ends the
// battle when it runs out, and the fight-formation wait gets 0 (not won).
// Without the timer the battle would wait for the player's choice.
TEST_F(TimerRun, ATimerFlaggedToEndBattlesEndsTheBattleNotWon) {
  write_game({traced_script(kNewGameScript, "battle", {"fought", "timer"},
                            {settimer(5, 0, 3, 0, 3), setvar(gref(6), cmd(16, {n(0)}))},
                            {g(6), cmd(262, {n(5)})}, false)});
  play(test_support::KeyRecording{}, 200, "fought = ", 1);
  EXPECT_EQ(values_of(run->out, "fought"), std::vector<int>{0}) << run->out << run->log;
  EXPECT_EQ(values_of(run->out, "timer"), std::vector<int>{-1});
}

// Ann leads from the new game on, so her leader tag is on; the Herb's tag
// comes with getitem, Bo's with addhero: the tag tables are filled when the
// game is loaded, not only by a live reload.
TEST_F(TimerRun, TheAutomaticTagsOfHeroesAndItemsFollowTheNewGameGetitemAndAPartyChange) {
  auto tags = [] {
    return std::vector<ScriptNode>{cmd(12, {n(fixtures::demo_ann_leader_tag)}),
                                   cmd(12, {n(fixtures::demo_herb_have_tag)}),
                                   cmd(12, {n(fixtures::demo_bo_have_tag)})};
  };
  const std::vector<std::string> names = {"leader", "herb", "bo", "after"};
  fixtures::ScriptSource s;
  s.id = kNewGameScript;
  s.name = "tags";
  s.strings = names;
  const std::vector<int32_t> at = fixtures::script_string_offsets(names);
  auto trace = [&](int step) {
    const std::vector<ScriptNode> v = tags();
    return cmd(466, {n(at[3]), n(step), n(at[0]), v[0], n(at[1]), v[1], n(at[2]), v[2]});
  };
  s.root = do_({wait(1), trace(0), cmd(17, {n(5), n(1)}), wait(1), trace(1), cmd(66, {n(1)}), wait(1), trace(2)});
  write_game({s});
  play(test_support::KeyRecording{}, 200, "after = 2", 1);
  const std::vector<std::string> lines = test_support::traced_values(run->out);
  ASSERT_EQ(lines.size(), 3u) << run->out << run->log;
  EXPECT_EQ(lines[0], "after = 0, leader = 1, herb = 0, bo = 0");
  EXPECT_EQ(lines[1], "after = 1, leader = 1, herb = 1, bo = 0");
  EXPECT_EQ(lines[2], "after = 2, leader = 1, herb = 1, bo = 1");
}

// Map 0 asks to keep the song that plays (-1). A battle stops it (the
// formation's music is "none"); after the battle the map is prepared as after
// a battle, which plays the song from before the battle again.
TEST_F(TimerRun, AMapThatKeepsItsSongGetsItBackAfterABattle) {
  write_game({traced_script(kNewGameScript, "music", {"before", "after"},
                            {cmd(28, {n(0)}), settimer(5, 0, 3, 0, 3), setvar(gref(6), cmd(203)),
                             cmd(16, {n(0)}), wait(5)},
                            {g(6), cmd(203)}, false)},
             {}, -1);
  play(test_support::KeyRecording{}, 200, "before = ", 1);
  EXPECT_EQ(values_of(run->out, "before"), std::vector<int>{0}) << run->out << run->log;
  EXPECT_EQ(values_of(run->out, "after"), std::vector<int>{0});
}

// Left is held (an NPC stands there: the leader only turns), then Right is
// pressed too: the newest key wins and the leader walks right. With option
// bit 57 (the old tiebreak, word 222 bit 9) left beats right and the leader
// stays facing left.
TEST_F(TimerRun, TheNewestDirectionKeyWinsUnlessTheGameAsksForTheOldOrder) {
  struct Case {
    bool old_rule;
    bool walks_right;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.old_rule ? "old rule" : "newest key");
    write_game({traced_script(kNewGameScript, "where", {"tick", "x", "dir"}, {},
                              {g(5), cmd(43, {n(0)}), cmd(102, {n(0)})}, true)},
               {{222, int16_t(c.old_rule ? 1 << 9 : 0)}});
    test_support::KeyRecording keys;
    keys.hold(40, 90, kLeft).hold(55, 90, kRight);
    play(keys, 200, "tick = 85", 1);
    const std::vector<int> x = values_of(run->out, "x");
    const std::vector<int> dir = values_of(run->out, "dir");
    ASSERT_GE(x.size(), 80u) << run->out;
    EXPECT_EQ(x.front(), fixtures::demo_start_x);
    if (c.walks_right) {
      EXPECT_GT(x.back(), fixtures::demo_start_x);
      EXPECT_EQ(dir.back(), 1);
    } else {
      EXPECT_EQ(x.back(), fixtures::demo_start_x);
      EXPECT_EQ(dir.back(), 3);
    }
    run.reset();
  }
}

// A script error opens its dialog while the recording still runs; the dialog
// reads the rest of the recording, and once it has ended nobody is left to
// answer under -autotest: the dialog goes on and the script after it runs.
TEST_F(TimerRun, UnderAutotestAModalThatOutlivesTheReplayGoesOnByItself) {
  // General data word 205 asks for the script errors of levels 2 to 5 too.
  write_game({traced_script(kNewGameScript, "error", {"after"}, {wait(2), cmd(114, {n(50001)})}, {n(1)}, false)},
             {{205, 1}});
  test_support::KeyRecording keys;
  keys.mark(120);
  play(keys, 120, "after = ", 1);
  EXPECT_EQ(values_of(run->out, "after"), std::vector<int>{1}) << run->log;
  EXPECT_NE(run->log.find("the replay has ended"), std::string::npos) << run->log;
}

// The rename screen a script opens reads the typing of the recording; once
// the recording has ended nobody is left to type or confirm under -autotest:
// the screen goes on with the name as it was, reporting no change, and the
// script after it runs.
TEST_F(TimerRun, UnderAutotestTheRenameScreenGoesOnUnchangedOnceTheReplayEnds) {
  write_game({traced_script(kNewGameScript, "rename", {"renamed"}, {wait(2), setvar(gref(6), cmd(146, {n(0)}))},
                            {g(6)}, false)});
  test_support::KeyRecording keys;
  keys.text(60, "Zed");
  play(keys, 90, "renamed = ", 1);
  EXPECT_EQ(values_of(run->out, "renamed"), std::vector<int>{0}) << run->out << run->log;
  EXPECT_NE(run->log.find("STOP replaying input"), std::string::npos) << run->log;
}

// Map preparation gives the name 40 ticks: it shows, centred, in the
// checkpoints right after the party arrives on map 0, and is gone later.
TEST(FlowStepRun, TheMapsNameShowsOnArrivalForItsTicks) {
  fixtures::TempDir dir{"qnd_map_name"};
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  test_support::PlayerRunOptions o;
  o.game = "demo.rpgdir";
  o.keys = test_support::KeyRecording().press(20, kEnter).bytes();
  o.autosnap = 1;
  o.until_checkpoints = 110;
  const test_support::PlayerRun run(dir, o);
  const std::vector<Picture> shots = run.frames();
  ASSERT_GE(shots.size(), 100u) << run.log;
  const int first = test_support::first_showing(shots, "Meadow");
  ASSERT_GE(first, 0) << "the map name never showed";
  const std::vector<test_support::TextAt> where = test_support::find_text(shots[size_t(first)], "Meadow");
  ASSERT_EQ(where.size(), 1u);
  EXPECT_NEAR((where[0].x + where[0].end_x) / 2, shots[size_t(first)].w / 2, 4);
  EXPECT_EQ(test_support::first_showing(shots, "Meadow", first + 45), -1) << "still shown after its 40 ticks";
}

// The player run by hand in a folder: the environment as a new user has it.
CommandRun run_player(const fixtures::TempDir& dir, const std::string& env, const std::string& args) {
  std::filesystem::create_directories(dir.at("tmp"));
  return run_command("cd '" + dir.path() + "' && env -u XDG_CONFIG_HOME " + env + " TMPDIR='" + dir.at("tmp") +
                     "' timeout 60 '" + std::string(std::getenv("QUENDARO_GAME")) + "' " + args +
                     " </dev/null >out.txt 2>err.txt");
}

// A home folder without its configuration folder, no game named: the game
// browser comes up, Esc leaves it, and the settings it saves on the way out
// are written into a settings folder made for them, with no error.
TEST(FlowStepRun, AFreshHomeFolderGetsItsSettingsFolderAndFileWithoutAnError) {
  fixtures::TempDir dir{"qnd_fresh_home"};
  std::filesystem::create_directories(dir.at("home"));
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("R.qndkeys"), test_support::KeyRecording().press(20, kEsc).bytes()));
  const CommandRun r = run_player(dir, "HOME='" + dir.at("home") + "'", "-autotest -runfast -replayinput R.qndkeys");
  const std::string log = fixtures::read_file_bytes(dir.at("g_debug.txt"));
  EXPECT_EQ(r.exit_code, 0) << log;
  EXPECT_EQ(log.find("Couldn't write"), std::string::npos) << log;
  EXPECT_EQ(log.find("Could not mkdir"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.at("home/.config/QUENDARO/quendaro_config.ini")));
}

// No display and no driver named: SDL is not let fall back to drawing the
// game as terminal art; the start fails with the message, the output stays
// empty, and the run's temporary folder is gone.
TEST(FlowStepRun, AStartWithNoDisplayPrintsNoTerminalArtAndRemovesItsTemporaryFolder) {
  fixtures::TempDir dir{"qnd_no_display"};
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  // The start-up's leak lines are not what this run is about.
  const CommandRun r = run_player(dir, "-u DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0",
                                  "-autotest -runfast demo.rpgdir");
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(fixtures::read_file_bytes(dir.at("out.txt")), "");
  EXPECT_NE(fixtures::read_file_bytes(dir.at("err.txt")).find("No working graphics backend!"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dir.at("tmp")));
}

}  // namespace
