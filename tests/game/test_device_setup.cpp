// The device set-up that begins every pass of the game choice: the engine's
// own look comes back before a game is chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/demo_game.h"
#include "game/device_setup.h"
#include "game/main_loop_requests.h"
#include "game/tmpdir.h"
#include "gfx/text.h"
#include "storage/folders.h"
#include "support/scoped_env.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;

namespace {

class DeviceSetup : public TempLogTest {
 protected:
  DeviceSetup() : TempLogTest("qnd_device_setup", kTempLogResetErrors | kTempLogToFile | kTempLogNoKeyWait) {}
  void SetUp() override {
    TempLogTest::SetUp();
    reset_folders_state();
    fs::create_directories(dir / "tmp");
    env_.emplace("TMPDIR", (dir / "tmp").string());
    create_run_tmpdir();
  }
  void TearDown() override {
    run_game_request.clear();
    game_path.clear();
    game_chosen = game_in_place = false;
    release_keepalive_file();
    reset_folders_state();
    env_.reset();
    TempLogTest::TearDown();
  }
  std::optional<ScopedEnv> env_;
};

TEST_F(DeviceSetup, TheEngineLookAndItsTextColourComeBackBeforeAGameIsChosen) {
  ASSERT_TRUE(fixtures::write_demo_game(dir.string()));
  const std::string game = (dir / "demo.rpgdir").string();
  // What the last game left: its own text colour and UI colours.
  uilook[13] = 77;
  textcolor(5, 6);
  // A script asked for this game, so no browser is needed.
  run_game_request = game;
  device_setup_and_choice();
  EXPECT_TRUE(game_chosen);
  EXPECT_NE(uilook[13], 77) << "the engine's UI colours";
  EXPECT_EQ(text_colors.fg, uilook[13]) << "the text colour is the UI colour \"Text\"";
  EXPECT_EQ(text_colors.bg, 0);
}

}  // namespace
