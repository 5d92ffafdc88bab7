// The Steam link of the player as a process: a copy of quendaro-game in a
// scratch folder, with the stand-in client library beside it, in the
// current folder only, or failing its start; asked to wipe the rewarded
// achievements; and spawned by the editor, which never starts it. The
// stand-in appends its calls to a file the test names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/save_demo_game.h"
#include "storage/reload.h"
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
  std::string play(const std::string& fails = "", const std::string& options = "") {
    fs::remove(dir.at("run/g_debug.txt"));
    fs::remove_all(dir.at(std::string("run/") + fixtures::save_demo_name + ".saves"));
    fs::create_directories(dir.at("tmp"));
    const CommandRun r = run_command("cd '" + dir.at("run") + "' && TMPDIR='" + dir.at("tmp") + "' HOME='" +
                                     dir.path() + "' XDG_CONFIG_HOME='" + dir.at("cfg") + "' FAKE_STEAM_LOG='" +
                                     dir.at("calls.txt") + "' FAKE_STEAM_FAILS='" + fails + "' timeout 120 '" +
                                     dir.at("bin/quendaro-game") + "' -autotest -runfast " + options +
                                     " savedemo.rpg </dev/null 2>err.txt");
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
  EXPECT_EQ(count_of(log, "Running without Steam, unable to load /"), 1u) << log;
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

// The save demo game with two achievements on Steam: "-reset_platform_
// achievements" clears each once when the definitions load.
TEST_F(SteamProcess, TheResetOptionClearsEveryDefinedAchievement) {
  std::vector<fixtures::Lump> lumps = fixtures::save_demo_game_lumps();
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "achievements");
  Reload::setrootnode(doc, root);
  for (int id = 1; id <= 2; ++id) {
    Reload::Node* a = Reload::appendchildnode_int(root, "achievement", id);
    Reload::appendchildnode(a, "type", "flag");
    Reload::appendchildnode(a, "steam_id", id == 1 ? "FIRST" : "SECOND");
  }
  ASSERT_TRUE(Reload::SerializeBin(dir.at("achievements.reld"), doc));
  Reload::FreeDocument(doc);
  fixtures::lump_named(lumps, "achievements.reld").data = read_file(dir.at("achievements.reld"));
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("run/savedemo.rpg"), lumps));
  fs::copy_file(FAKE_STEAM_PATH, dir.at("bin/libsteam_api.so"));

  const std::string log = play("", "-reset_platform_achievements");
  EXPECT_NE(log.find("Enqueuing platform achievement reset"), std::string::npos) << log;
  const std::string c = calls();
  EXPECT_EQ(count_of(c, "ClearAchievement"), 2u) << c;
  EXPECT_NE(c.find("ClearAchievement FIRST\nClearAchievement SECOND\n"), std::string::npos) << c;
  // Without the option nothing is cleared.
  play();
  EXPECT_EQ(calls().find("ClearAchievement"), std::string::npos);
}

// Spawned by the editor (a test editor on a channel that closes once the
// game plays): no Steam line, and the library beside the program is left
// alone.
TEST_F(SteamProcess, SpawnedByTheEditorSteamIsNotStarted) {
  fs::copy_file(FAKE_STEAM_PATH, dir.at("bin/libsteam_api.so"));
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  const std::string work = dir.at("W");
  fs::copy(dir.at("demo.rpgdir"), work, fs::copy_options::recursive);
  fs::create_directories(dir.at("tmp"));
  fixtures::write_file_bytes(dir.at("steps.txt"),
                             "send V QUENDARO,4,x,test editor 1.0\\nG " + work + "\\nW " + work + "\\n\n"
                             "await " + dir.at("g_debug.txt") + " Vantor working folder\nclose\n");
  const std::string socket = dir.at("sock/ch");
  const std::string script =
      "'" + std::string(std::getenv("ENGINETOOL")) + "' editor-peer '" + socket +
      "' steps.txt >peer.txt 2>peer_err.txt & peer=$!; "
      "i=0; while [ $i -lt 500 ] && [ ! -S '" + socket + "' ]; do sleep 0.01; i=$((i+1)); done; "
      "FAKE_STEAM_LOG='" + dir.at("calls.txt") + "' TMPDIR='" + dir.at("tmp") + "' timeout 60 '" +
      dir.at("bin/quendaro-game") + "' -from_Vantor '" + socket + "' -autotest -runfast "
      "</dev/null >out.txt 2>err.txt; code=$?; wait $peer; exit $code";
  fixtures::write_file_bytes(dir.at("run.sh"), script + "\n");
  const CommandRun r = run_command("cd '" + dir.path() + "' && bash run.sh");
  const std::string log = read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(r.exit_code, 0) << log;
  EXPECT_NE(log.find("Spawned from Vantor"), std::string::npos) << log;
  EXPECT_NE(log.find("Vantor working folder"), std::string::npos) << "the game played";
  EXPECT_EQ(log.find("Steam"), std::string::npos) << log;
  EXPECT_EQ(calls(), "");
}

}  // namespace
