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
