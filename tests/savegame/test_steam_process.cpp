// The Steam link of the player as a process: a copy of quendaro-game in a
// scratch folder, with the stand-in client library beside it, in the
// current folder only, or failing its start. The stand-in appends its calls
// to a file the test names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixtures/lumps.h"
#include "fixtures/save_demo_game.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

class SteamProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.at("bin"));
    fs::create_directories(dir.at("run"));
    fs::copy_file(std::getenv("QUENDARO_GAME"), dir.at("bin/quendaro-game"));
    ASSERT_TRUE(fixtures::write_save_demo_game(dir.at("run")));
  }
  // One run of the save demo game (it saves and ends); the debug log.
  std::string play(const std::string& fails = "") {
    fs::remove(dir.at("run/g_debug.txt"));
    fs::remove_all(dir.at(std::string("run/") + fixtures::save_demo_name + ".saves"));
    fs::create_directories(dir.at("tmp"));
    const CommandRun r = run_command("cd '" + dir.at("run") + "' && TMPDIR='" + dir.at("tmp") + "' HOME='" +
                                     dir.path() + "' XDG_CONFIG_HOME='" + dir.at("cfg") + "' FAKE_STEAM_LOG='" +
                                     dir.at("calls.txt") + "' FAKE_STEAM_FAILS='" + fails + "' timeout 120 '" +
                                     dir.at("bin/quendaro-game") + "' -autotest -runfast savedemo.rpg </dev/null 2>err.txt");
    EXPECT_EQ(r.exit_code, 0) << read_file(dir.at("run/err.txt"));
    return read_file(dir.at("run/g_debug.txt"));
  }
  std::string calls() {
    const std::string c = read_file(dir.at("calls.txt"));
    fs::remove(dir.at("calls.txt"));
    return c;
  }
  fixtures::TempDir dir{"qnd_steam_process"};
};

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(SteamProcess, TheLibraryIsUsedOnlyBesideTheProgram) {
  // None anywhere: one line, and nothing about the loader.
  std::string log = play();
  EXPECT_EQ(count_of(log, "Running without Steam, unable to load steam_api.dll"), 1u) << log;
  EXPECT_EQ(log.find("dylib_load"), std::string::npos);

  // In the current folder only: ignored.
  fs::copy_file(FAKE_STEAM_PATH, dir.at("run/libsteam_api.so"));
  log = play();
  EXPECT_EQ(count_of(log, "Running without Steam"), 1u) << log;
  EXPECT_EQ(calls(), "");
  fs::remove(dir.at("run/libsteam_api.so"));

  // Beside the program: started, pumped and shut down once at the exit.
  fs::copy_file(FAKE_STEAM_PATH, dir.at("bin/libsteam_api.so"));
  log = play();
  EXPECT_EQ(log.find("Running without Steam"), std::string::npos) << log;
  const std::string c = calls();
  EXPECT_EQ(c.rfind("Init\n", 0), 0u) << c;
  EXPECT_NE(c.find("RequestCurrentStats\n"), std::string::npos) << c;
  EXPECT_NE(c.find("RunFrame\n"), std::string::npos) << c;
  EXPECT_EQ(count_of(c, "Shutdown\n"), 1u) << c;
  EXPECT_EQ(c.substr(c.size() - 9), "Shutdown\n") << c;
}

TEST_F(SteamProcess, AStartThatFailsIsLoggedAndThePlayerGoesOn) {
  fs::copy_file(FAKE_STEAM_PATH, dir.at("bin/libsteam_api.so"));
  const std::string log = play("SteamAPI_Init");
  EXPECT_NE(log.find("steam: Unable to initialize Steamworks, Steam not running or missing steam_appid.txt?"),
            std::string::npos)
      << log;
  const std::string c = calls();
  EXPECT_EQ(c.find("Shutdown"), std::string::npos) << "no shutdown after a failed start\n" << c;
  EXPECT_EQ(c.find("RunFrame"), std::string::npos) << c;
}

}  // namespace
