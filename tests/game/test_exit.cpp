/*
 * Checks how the program ends and, in one test, how it starts: exit codes, what the log says and
 * whether it survives, and what becomes of the temporary folder, the sounds and the interned
 * names. Calls that end the process run as death tests in a child, so the parent's globals stay as
 * they were and it judges the files the child left behind. Start-up runs in the test process
 * itself and has to be undone by hand. The tests at the end drive the real player with recorded
 * keys and are skipped when QUENDARO_GAME is not set.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "backends/audio.h"
#include "backends/sfx.h"
#include "fixtures/audio_files.h"
#include "fixtures/game_data.h"
#include "fixtures/input_recordings.h"
#include "fixtures/lumps.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/intern.h"
#include "core/needs_game.h"
#include "core/os.h"
#include "core/paths.h"
#include "game/exit.h"
#include "game/tmpdir.h"
#include "gfx/font.h"
#include "gfx/gfxstate.h"
#include "gfx/vpages.h"
#include "storage/folders.h"
#include "support/backends_state_hooks.h"
#include "support/core_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/player_replay.h"
#include "support/temp_log.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class Exit : public TempLogTest {
 protected:
  Exit() : TempLogTest("qnd_exit", kTempLogResetErrors | kTempLogToFile | kTempLogNoKeyWait) {}
};

TEST_F(Exit, ExitprogramLogsItsStepsAndEndsWithTheCode) {
  debug("keep this log");
  EXPECT_EXIT(exitprogram(false, 3), ::testing::ExitedWithCode(3), "");
  std::string text = log();
  std::size_t cleaning = text.find("Cleaning up and terminating exitcode=3\r\n");
  ASSERT_NE(cleaning, std::string::npos) << text;
  EXPECT_NE(text.find("End.\r\n", cleaning), std::string::npos) << text;
}

// The interned names are the last thing the exit frees; the check runs as
// the process ends, after exitprogram has done all its steps.
TEST_F(Exit, ExitprogramFreesTheInternedNames) {
  // The child builds the tables first, so that there is something to free. Its verdict goes to
  // stderr because that is the stream EXPECT_EXIT matches, and it needs an exit handler because no
  // statement after exitprogram would run.
  EXPECT_EXIT(
      {
        intern_string("a node name");
        ASSERT_TRUE(interned_string_tables_built());
        std::atexit([] { std::fputs(interned_string_tables_built() ? "tables kept\n" : "tables freed\n", stderr); });
        exitprogram(false, 0);
      },
      ::testing::ExitedWithCode(0), "tables freed");
}

TEST_F(Exit, ExitprogramDeletesTheTemporaryFolderWhenOneWasSet) {
  fs::path tmp = dir / "run.tmp";
  // A folder within the folder, with a file in it, makes the deletion prove that it goes all the
  // way down.
  fs::create_directories(tmp / "playing.tmp");
  std::ofstream(tmp / "playing.tmp" / "x.lmp") << "lump";
  std::ofstream(tmp / "keepalive.tmp") << "2026-01-01 00:00:00";
  tmpdir = tmp.string() + "/";
  // Exit code 0 deletes a log without errors. A debug() line is enough to keep it, unlike the
  // debugline() in NormalExitDeletesAnErrorFreeLog, so the deletion message can still be read
  // below.
  debug("keep this log");
  EXPECT_EXIT(exitprogram(false, 0), ::testing::ExitedWithCode(0), "");
  // The child cleared up the folder on disk, but this process still holds its path.
  tmpdir.clear();
  EXPECT_FALSE(fs::exists(tmp));
  EXPECT_TRUE(contains(log(), "Deleting tmpdir " + tmp.string() + "/\r\n"));
}

TEST_F(Exit, ExitprogramWithoutATemporaryFolderDeletesNothing) {
  tmpdir.clear();
  debug("keep this log");
  EXPECT_EXIT(exitprogram(false, 1), ::testing::ExitedWithCode(1), "");
  EXPECT_FALSE(contains(log(), "Deleting tmpdir"));
  EXPECT_TRUE(fs::exists(dir));
}

TEST_F(Exit, ClosingTheMusicBackendUnloadsTheSoundEffectsAfterTheMusic) {
  fixtures::TempDir game("qnd_exit_sfx");
  const std::string saved_workingdir = workingdir;
  // Sound 3 is looked up as sfx3.wav in the working folder, so the global points at the test's own
  // folder until the end.
  workingdir = game.path() + "/";
  reset_music_state();
  reset_sound_state();
  sound_init();  // opens the device, as start-up's music_init does
  fixtures::write_file_bytes(game.at("sfx3.wav"), fixtures::wav_bytes(2205));
  play_sfx_by_id(3, 0, 1.0f);
  const int slot = sound_slot_with_id(3);
  ASSERT_NE(slot, -1);

  close_music_backend();
  // The slot number was kept from before the close, so both sides can be checked: the slot holds
  // no data, and the id no longer leads to a slot.
  EXPECT_EQ(sound_slotdata(slot), nullptr);
  EXPECT_EQ(sound_slot_with_id(3), -1);
  const std::string text = log();
  const std::size_t closing = text.find("Closing music backend...");
  ASSERT_NE(closing, std::string::npos) << text;
  EXPECT_NE(text.find("...done", closing), std::string::npos) << text;

  reset_sound_state();
  reset_music_state();
  workingdir = saved_workingdir;
}

TEST_F(Exit, NormalExitDeletesAnErrorFreeLog) {
  debugline("all fine");
  EXPECT_EXIT(exitprogram(false, 0), ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(fs::exists(dir / "g_debug.txt"));
}

TEST_F(Exit, FatalShortcutsEndWithCodeOne) {
  EXPECT_EXIT(fatal_exit(), ::testing::ExitedWithCode(1), "");
  EXPECT_TRUE(fs::exists(dir / "g_debug.txt"));  // exit code 1 keeps every log
  EXPECT_EXIT(fatal_error("no game"), ::testing::ExitedWithCode(1), "FATAL: no game");
  EXPECT_TRUE(contains(log(), "! FATAL: no game\r\n"));
  // The expected text is a regular expression, so the brackets are escaped here; the log check
  // below compares plain text.
  EXPECT_EXIT(fatal_bug("broken"), ::testing::ExitedWithCode(1), "\\(BUG\\) FATAL: broken");
  EXPECT_TRUE(contains(log(), "! (BUG) FATAL: broken\r\n"));
}

TEST_F(Exit, StartUpStartsTheLogInTheCurrentFolder) {
  std::string before = os_get_cwd();
  ASSERT_TRUE(os_set_cwd(dir.string()));
  char prog[] = "quendaro-game";
  char* argv[] = {prog, nullptr};
  start_up_sequence(1, argv);
  // Back to the old folder before the first check, so that a failing ASSERT does not leave later
  // tests in this one.
  os_set_cwd(before);
  ASSERT_GT(fonts.size(), 3u);
  EXPECT_NE(fonts[3], nullptr) << "start-up installs the built-in fonts";
  // A live run holds its private folder's keep-alive file locked.
  ASSERT_FALSE(tmpdir.empty());
  EXPECT_TRUE(os_is_own_real_dir(tmpdir));
  EXPECT_FALSE(os_file_lock_is_free(tmpdir + "keepalive.tmp"));
  // From here on the test does by hand what a real run leaves to its exit, since exitprogram would
  // end the test process. The lock goes first, then the folder it lies in, then the path.
  release_keepalive_file();
  killdir(tmpdir, true);
  tmpdir.clear();
  music_close();
  // Start-up brings the display up (SDL's dummy driver here); take it down.
  restoremode();
  reset_gfxstate_for_tests();
  reset_vpages_for_tests();

  EXPECT_EQ(log_dir, dir.string() + "/");
  EXPECT_EQ(orig_dir, dir.string());
  EXPECT_NE(program_start_time, 0);
  EXPECT_TRUE(debug_in_startup);
  std::string text = log();
  EXPECT_TRUE(contains(text, "  ----Starting QUENDARO Game----\r\n")) << text;
  EXPECT_TRUE(contains(text, "  sysinfo: " + system_info_text() + "\r\n")) << text;
  EXPECT_FALSE(debug_log_has_errors());
  unload_all_fonts();
}

TEST_F(Exit, APlayerWithNothingToPlaySaysSoOnStderrAndEndsWithZero) {
  const char* game = std::getenv("QUENDARO_GAME");
  if (!game) GTEST_SKIP() << "QUENDARO_GAME not set (run through ctest)";
  fs::create_directories(dir / "tmp");
  // The game browser opens; ESC in it leaves.
  std::ofstream(dir / "esc.qndkeys", std::ios::binary)
      << fixtures::input_recording_bytes({{5, 17, {{1, 7}}, ""}, {6, 17, {{1, 1}}, ""}, {7, 17, {{1, 0}}, ""}});
  std::string cmd = "cd \"" + dir.string() + "\" && TMPDIR=\"" + (dir / "tmp").string() + "\" \"" +
                    game + "\" -replayinput esc.qndkeys >out.txt 2>err.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(read_file(dir / "out.txt"), "");
  EXPECT_EQ(read_file(dir / "err.txt"),
            "No game to play: name a .rpg file or a .rpgdir folder on the command line\n");
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

}  // namespace

namespace {

// How often a run replaced the global settings file: each rewrite renames
// its temporary file over it (strace's lines of the rename calls).
int settings_file_rewrites(const std::string& trace) {
  std::istringstream lines(trace);
  int n = 0;
  // The quote and bracket after the name pin it as the last argument, which is the target:
  // rename("a", "quendaro_config.ini") counts, a rename of that file to another name does not.
  for (std::string line; std::getline(lines, line);)
    if (line.find("rename") != std::string::npos && line.find("quendaro_config.ini\")") != std::string::npos) ++n;
  return n;
}

// The player's own exit under strace: the window's zoom, width and height
// are saved with one rewrite of the settings file, not one per key. A game
// picked in the browser has them saved as the browser hands it over; when
// the program then ends from the browser with the same window, nothing is
// rewritten.
TEST_F(Exit, TheWindowSettingsAreOneRewriteOfTheSettingsFile) {
  const char* game = std::getenv("QUENDARO_GAME");
  if (!game) GTEST_SKIP() << "QUENDARO_GAME not set (run through ctest)";
  // Tried on a harmless command first, since strace may be absent or forbidden to trace here.
  if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace here";
  fs::create_directories(dir / "games");
  ASSERT_TRUE(fixtures::write_game_rpg((dir / "games/one.rpg").string(), fixtures::current_game_data()));
  // Each press is a tick and a key code; played tells whether the game's own log must show one.rpg
  // being loaded.
  struct Case {
    std::vector<std::pair<int, uint8_t>> presses;
    int rewrites;
    bool played;
  } cases[] = {
      {{{5, 1}}, 1, false},                       // Esc: the browser is left at once
      {{{30, 28}, {100, 1}, {170, 1}}, 1, true},  // Enter plays one.rpg; Esc on its title; Esc in the browser
  };
  for (const Case& c : cases) {
    // Each case needs a home without settings: a file left by the first could already hold the
    // same window values and hide the second's rewrite.
    fs::remove_all(dir / "home");
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "tmp");
    fixtures::write_file_bytes((dir / "keys.qndkeys").string(),
                               test_support::KeyRecording().presses(c.presses).bytes());
    // HOME and XDG_CONFIG_HOME both point into the test folder, so the tester's own settings are
    // neither read nor replaced. Leak detection is off because LeakSanitizer does not work under
    // ptrace, which strace uses; -f also counts renames made by child processes and threads.
    const std::string cmd = "cd \"" + dir.string() + "\" && HOME=\"" + (dir / "home").string() +
                            "\" XDG_CONFIG_HOME=\"" + (dir / "home/.config").string() + "\" ASAN_OPTIONS=detect_leaks=0 TMPDIR=\"" +
                            (dir / "tmp").string() + "\" strace -f -e trace=rename,renameat,renameat2 -o trace.txt \"" +
                            game + "\" -replayinput keys.qndkeys games >out.txt 2>err.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << read_file(dir / "err.txt");
    // This log appears beside the game once one is picked; no file reads as empty text, which
    // means not played.
    const std::string played = fs::exists(dir / "games/g_debug.txt") ? read_file(dir / "games/g_debug.txt") : "";
    EXPECT_EQ(contains(played, "----Loading " + (dir / "games/one.rpg").string()), c.played) << played;
    // Removed so that a later case cannot take this log for its own.
    fs::remove(dir / "games/g_debug.txt");
    const std::string trace = read_file(dir / "trace.txt");
    EXPECT_EQ(settings_file_rewrites(trace), c.rewrites) << trace;
    const std::string settings = read_file(dir / "home/.config/QUENDARO/quendaro_config.ini");
    for (const char* key : {"game.gfx.zoom = ", "game.gfx.resolution_w = 320", "game.gfx.resolution_h = 200"})
      EXPECT_TRUE(contains(settings, key)) << key << "\n" << settings;
  }
}

}  // namespace
