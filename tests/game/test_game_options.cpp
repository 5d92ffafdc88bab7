// The options of the game flow through the real dispatcher: values that are
// missing or not numbers, an invalid log folder, and the flags set by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/window_settings.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "fixtures/lumps.h"
#include "game/commandline.h"
#include "script/script_errors.h"
#include "support/game_state_hooks.h"
#include "support/temp_log.h"

namespace {

// Feeds option words through process_command_line with game_option_dispatcher and checks two
// results: the words handed back as plain arguments, and the global settings the options changed.
// Those globals outlive a test, so they are reset both before and after each one. Messages are
// checked through the log text, which the base fixture supplies.
class GameOptions : public TempLogTest {
 protected:
  GameOptions() : TempLogTest("qnd_options", kTempLogResetErrors | kTempLogToFile | kTempLogNoKeyWait) {}
  void SetUp() override {
    TempLogTest::SetUp();
    reset_commandline_settings();
    zoom_set_on_commandline = fullscreen_set_on_commandline = false;
    err_suppress_lvl = 0;
  }
  void TearDown() override {
    reset_commandline_settings();
    zoom_set_on_commandline = fullscreen_set_on_commandline = false;
    err_suppress_lvl = 0;
    TempLogTest::TearDown();
  }
  // Takes the words by value because argv needs writable pointers that stay valid until the call
  // returns. The closing null is not counted: one word makes a vector of three and an argc of 2.
  std::vector<std::string> run(std::vector<std::string> words) {
    std::vector<char*> argv{const_cast<char*>("quendaro-game")};
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return process_command_line(game_option_dispatcher, int(argv.size()) - 1, argv.data(), "");
  }
};

TEST_F(GameOptions, ErrlvlTakesANumberWhateverItsPrefixAndFallsBackToThree) {
  for (const char* prefix : {"-", "--", "/"}) {
    // Cleared for each prefix, so a 5 left by the previous pass cannot satisfy the check.
    err_suppress_lvl = 0;
    std::vector<std::string> left = run({std::string(prefix) + "errlvl", "5"});
    if (std::string(prefix) == "/") {
      // "/" begins an absolute path here, never an option.
      EXPECT_EQ(left.size(), 2u);
      continue;
    }
    EXPECT_TRUE(left.empty()) << prefix;
    EXPECT_EQ(err_suppress_lvl, 5) << prefix;
  }
  EXPECT_EQ(game_option_dispatcher("errlvl", ""), 1);
  EXPECT_EQ(err_suppress_lvl, 3);
  // Back to 0, or the 3 from the direct call would hide a parser run that sets nothing.
  err_suppress_lvl = 0;
  EXPECT_TRUE(run({"-errlvl"}).empty());
  EXPECT_EQ(err_suppress_lvl, 3);
}

TEST_F(GameOptions, AutosnapWithoutANumberWarnsAndTheWordIsAnArgument) {
  EXPECT_EQ(run({"-autosnap", "abc"}), (std::vector<std::string>{"abc"}));
  EXPECT_EQ(cmdline.autosnap, 0);
  EXPECT_NE(log().find("! WARNING: autosnap argument was ignored because it should be followed by "
                       "an integer"),
            std::string::npos);
  EXPECT_TRUE(run({"-autosnap", "7"}).empty());
  EXPECT_EQ(cmdline.autosnap, 7);
}

TEST_F(GameOptions, AMissingLogFolderLeavesBothWordsAndTheLogWhereItWas) {
  const std::string missing = (dir / "no_such_folder").string();
  EXPECT_EQ(run({"-log", missing, "game.rpg"}), (std::vector<std::string>{missing, "game.rpg"}));
  // The flag records that the option was given, even though its folder was refused.
  EXPECT_TRUE(cmdline.log_dir_given);
  EXPECT_EQ(log_dir, dir.string() + "/");
}

TEST_F(GameOptions, FlagsAndSwitchesByName) {
  // An empty result also shows that no switch was left over as an argument.
  EXPECT_TRUE(run({"-w", "-scriptlog", "-noexit", "-debugkeys", "-printonly", "-autotest",
                   "-time-upgrade", "-full-upgrade", "-debug-achieve"})
                  .empty());
  EXPECT_TRUE(zoom_set_on_commandline);
  EXPECT_TRUE(fullscreen_set_on_commandline);
  EXPECT_TRUE(cmdline.window_size_given && cmdline.screen_mode_given);
  EXPECT_TRUE(cmdline.script_logging && cmdline.noexit && cmdline.debug_keys);
  EXPECT_TRUE(cmdline.trace_to_stdout && cmdline.trace_to_stdout_only);
  EXPECT_TRUE(cmdline.autotest && cmdline.time_upgrade && cmdline.full_upgrade);
  EXPECT_TRUE(cmdline.debug_achievements);
  // A separate variable from cmdline.autotest, cleared so the runs below start without it.
  autotest_mode = false;
  EXPECT_EQ(run({"-from_Vantor"}), std::vector<std::string>{});
  EXPECT_NE(log().find("-from_Vantor option ignored because channel not specified"),
            std::string::npos);
  // An unknown option comes back with its dash, and so does the word after it.
  EXPECT_EQ(run({"-nosuchoption", "x"}), (std::vector<std::string>{"-nosuchoption", "x"}));
}

}  // namespace
