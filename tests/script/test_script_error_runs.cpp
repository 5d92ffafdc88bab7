// Script errors in player runs of the demo game, whose new-game script is
// replaced by a test's: the "-errlvl" option's threshold, and a script that
// errs on every step of a loop until the stuck-script dialog stops it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/new_game_script.h"
#include "fixtures/script_assembler.h"
#include "support/player_replay.h"

using namespace fixtures::qs;

namespace {

constexpr uint8_t kEnter = 28, kEsc = 1;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

void write_game(const fixtures::TempDir& dir, Nodes body) {
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  fixtures::set_new_game_script(lumps, std::move(body));
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("errs.rpgdir"), lumps));
}

}  // namespace

// "scripterror" with no message reports at level 5; "run game" with string
// -1 reports its bad string at level 6. A threshold of 5 drops the first
// and keeps the second; without the option both are logged.
TEST(ScriptErrorRuns, ErrlvlDropsReportsAtOrBelowItsLevel) {
  fixtures::TempDir dir("qnd_errlvl");
  Nodes body;
  body.push_back(cmd(566, {n(-1)}));
  body.push_back(cmd(620, {n(-1)}));
  trace_number(body, n(1));
  body.push_back(cmd(73));   // game over
  write_game(dir, std::move(body));
  test_support::KeyRecording keys;
  keys.press(20, kEnter);
  for (int t = 80; t < 280; t += 8) keys.press(t, kEsc);
  const std::string level5 = "Scripterr(errlvl=5 invalid call):  (Triggered with \"scripterror\", no message)";
  const std::string level6 = "Scripterr(errlvl=6 major error):  cmd620: invalid string ID -1 (range 0 to 255)";
  struct Case {
    std::string options;
    bool level5_logged;
  };
  for (const Case& c : {Case{"-autotest -runfast -errlvl 5", false}, Case{"-autotest -runfast", true}}) {
    const test_support::PlayerRun run(dir, {.game = "errs.rpgdir", .options = c.options, .keys = keys.bytes()});
    EXPECT_EQ(run.exit_code(), 0) << c.options << "\n" << run.reports();
    ASSERT_EQ(test_support::traces(run.log), std::vector<std::string>{"1"}) << c.options << "\n" << run.log;
    EXPECT_EQ(has(run.log, level5), c.level5_logged) << c.options << "\n" << run.log;
    EXPECT_TRUE(has(run.log, level6)) << c.options << "\n" << run.log;
  }
}

// A corrupt math node in a loop of 20000 passes raises the same shown report
// on every pass, with nobody to answer its dialog (the recording ends on the
// title). The log holds the report three times and then how often it came
// again, not a line per pass; the loop runs to its end.
TEST(ScriptErrorRuns, AScriptThatErrsOnEveryStepLogsTheRepeatCount) {
  fixtures::TempDir dir("qnd_error_flood");
  constexpr int kPasses = 20000;
  Nodes body;
  body.push_back(for_(gref(10), n(1), n(kPasses), n(1), do_({op(4194321, {})})));
  trace_number(body, g(10));
  write_game(dir, std::move(body));
  test_support::KeyRecording keys;
  keys.press(20, kEnter);
  const test_support::PlayerRun run(dir, {.game = "errs.rpgdir",
                                          .options = "-autotest -runfast -print",
                                          .keys = keys.bytes(),
                                          .until_prefix = std::to_string(kPasses + 1),
                                          .until_lines = 1});
  ASSERT_TRUE(has(run.out, std::to_string(kPasses + 1) + "\n")) << run.out << run.log.substr(0, 6000);
  const std::string report = "Scripterr(errlvl=7 corrupt data):  Unsupported math function id 4194321";
  EXPECT_EQ(count(run.log, report), 3) << run.log.substr(0, 6000);
  // The counts written (once a second at most, and when the tick ends) add
  // up to every pass that was not written out.
  int64_t counted = 0;
  const std::string mark = "(Last script error/warning repeated ";
  for (size_t at = run.log.find(mark); at != std::string::npos; at = run.log.find(mark, at + 1))
    counted += std::stoll(run.log.substr(at + mark.size()));
  EXPECT_EQ(counted, kPasses - 3) << run.log;
  EXPECT_LT(count(run.log, "\n"), 400) << "lines in the log";
}

// Game a names command 620 "alpha_run" and runs game b from its script; b
// names it "beta_run". Each game's report of a bad string names the command
// as that game's own "commands.bin" does.
TEST(ScriptErrorRuns, TheNextGameOfARunNamesCommandsItsOwnWay) {
  fixtures::TempDir dir("qnd_command_names");
  auto write = [&](const std::string& folder, const std::string& command, Nodes body,
                   const std::vector<std::string>& strings) {
    fixtures::ScriptSet set;
    auto script = [](int32_t id, const std::string& name, fixtures::ScriptNode root) {
      fixtures::ScriptSource s;
      s.id = id;
      s.name = name;
      s.root = std::move(root);
      return s;
    };
    set.scripts.push_back(script(fixtures::demo_newgame_script, "new game", do_(std::move(body))));
    set.scripts.back().strings = strings;
    set.scripts.push_back(script(fixtures::demo_eachstep_script, "each step", do_({})));
    set.scripts.push_back(script(fixtures::demo_npc_script, "talk", do_({})));
    set.command_names = {{620, command}};
    std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
    for (fixtures::Lump& l : fixtures::script_game_lumps(set, "demo")) {
      bool found = false;
      for (fixtures::Lump& mine : lumps)
        if (mine.name == l.name) mine.data = l.data, found = true;
      if (!found) lumps.push_back(l);
    }
    ASSERT_TRUE(fixtures::write_rpgdir(dir.at(folder), lumps));
  };
  const std::vector<std::string> strings = {"b.rpgdir"};
  const int32_t at = fixtures::script_string_offsets(strings)[0];
  write("a.rpgdir", "alpha_run", {cmd(620, {n(-1)}), cmd(251, {n(0), n(at)}), cmd(620, {n(0)})}, strings);
  Nodes b;
  b.push_back(cmd(620, {n(-1)}));
  trace_number(b, n(2));
  write("b.rpgdir", "beta_run", std::move(b), {});
  // Enter answers the titles and the two reports' dialogs ("Ignore once").
  test_support::KeyRecording keys;
  for (int t = 20; t < 400; t += 10) keys.press(t, kEnter);
  const test_support::PlayerRun run(dir, {.game = "a.rpgdir",
                                          .options = "-autotest -runfast -print",
                                          .keys = keys.bytes(),
                                          .until_prefix = "2",
                                          .until_lines = 1});
  const size_t second = run.log.find("Loading " + dir.at("b.rpgdir"));
  ASSERT_NE(second, std::string::npos) << run.log;
  const std::string in_a = run.log.substr(0, second), in_b = run.log.substr(second);
  EXPECT_TRUE(has(in_a, "alpha_run: invalid string ID -1")) << in_a;
  EXPECT_TRUE(has(in_b, "beta_run: invalid string ID -1")) << in_b;
  EXPECT_FALSE(has(in_b, "alpha_run")) << in_b;
}
