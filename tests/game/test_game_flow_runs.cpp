// The player run from outside on the demo game: the title and the first map
// as checkpoint screenshots of an unattended run, a close request ending
// the run through the exit routine, leaving from the title, and the
// messages of games that cannot be played.
#include <gtest/gtest.h>

#include "support/checkpoints.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/menu_lumps.h"
#include "gfx/frame_files.h"
#include "support/player_replay.h"
#include "support/screen_text.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kEnterScancode = 28;
constexpr uint8_t kEscScancode = 1;

using GameRun = test_support::PlayerRun;

// A key pressed at tick 20 (the title is up by then) and let go.
std::string key_press_recording(uint8_t scancode) { return test_support::KeyRecording().press(20, scancode).bytes(); }

// Runs the player on game (none when empty) with the recorded keys to its
// own end; its log is read from log_dir.
GameRun run_to_end(const fixtures::TempDir& dir, const std::string& game, const std::string& keys,
                   const std::string& log_dir) {
  test_support::PlayerRunOptions o;
  o.game = game;
  o.keys = keys;
  o.log_folder = log_dir;
  return GameRun(dir, o);
}

// Runs the player until `snaps` checkpoint screenshots exist (or 60 s
// passed), then sends it SIGTERM as a window manager's close would.
GameRun run_until_snapshots(const fixtures::TempDir& dir, const std::string& game, const std::string& keys,
                            int snaps) {
  test_support::PlayerRunOptions o;
  o.game = game;
  o.keys = keys;
  o.autosnap = 1;
  o.until_checkpoints = snaps;
  return GameRun(dir, o);
}

std::map<std::string, std::string> folder_contents(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().string()] = fixtures::read_file_bytes(e.path().string());
  return files;
}

bool tmp_is_empty(const fixtures::TempDir& dir) { return fs::is_empty(dir.at("tmp")); }

class DemoRun : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { ASSERT_TRUE(fixtures::write_demo_game(dir.path())); }
  std::string game() const { return dir.at(GetParam()); }
  fixtures::TempDir dir{"qnd_flow_run"};
};

// Enter on the title: the title's own frames (backdrop and caption) are
// snapped, then map 0 as map-render draws it at the camera, the hero where
// the game starts the party; the close request ends the run through the
// exit routine and the temporary folder goes.
TEST_P(DemoRun, EnterOnTheTitleStartsTheGameOnMapZeroAtTheStartingPosition) {
  GameRun r = run_until_snapshots(dir, game(), key_press_recording(kEnterScancode), 150);
  EXPECT_NE(r.log.find("Cleaning up and terminating"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("End."), std::string::npos) << r.log;
  EXPECT_TRUE(tmp_is_empty(dir));

  const std::vector<std::string> snaps = r.checkpoints();
  ASSERT_GE(snaps.size(), 100u) << r.log;
  EXPECT_EQ(fs::path(snaps[0]).filename(), "checkpoint00000.bmp");

  // The title: sky (14), the sun (9), grass (1), and the caption's pixels
  // along the bottom.
  bool title_seen = false;
  for (const std::string& s : snaps) {
    Picture p = load_bmp(s);
    if (p.w != 320 || p.h != 200) continue;
    if (p.at(5, 5) != 14 || p.at(160, 60) != 9 || p.at(5, 150) != 1) continue;
    int caption = 0;
    for (int y = 185; y < 200; ++y)
      for (int x = 0; x < 320; ++x) caption += p.at(x, y) != 1;
    if (caption > 50) title_seen = true;
  }
  EXPECT_TRUE(title_seen);

  ASSERT_EQ(run_command("'" + std::string(std::getenv("ENGINETOOL")) + "' map-render '" + game() +
                        "' 0 '" + dir.at("map0.bmp") + "' >/dev/null 2>&1")
                .exit_code,
            0);
  const Picture map = load_bmp(dir.at("map0.bmp"));
  const Picture last = load_bmp(snaps.back());
  ASSERT_EQ(map.w, fixtures::demo_map0_wide * 20);
  ASSERT_EQ(last.w, 320);
  ASSERT_EQ(last.h, 200);
  const int hero_x = fixtures::demo_start_x * 20, hero_y = fixtures::demo_start_y * 20;
  // The camera centres the leader, kept within the map.
  const int cam_x = std::clamp(hero_x + 10 - 160, 0, map.w - 320);
  const int cam_y = std::clamp(hero_y + 10 - 100, 0, map.h - 200);
  int differing = 0, hero_pixels = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool in_hero = x + cam_x >= hero_x && x + cam_x < hero_x + 20 && y + cam_y >= hero_y &&
                           y + cam_y < hero_y + 20;
      // The pacer walks its row between two wall tiles.
      const bool in_pacer_row = y + cam_y >= fixtures::demo_pace_y * 20 && y + cam_y < fixtures::demo_pace_y * 20 + 20 &&
                                x + cam_x >= fixtures::demo_pace_left_x * 20 &&
                                x + cam_x < (fixtures::demo_pace_right_x + 1) * 20;
      if (in_pacer_row) continue;
      const bool same = last.at(x, y) == map.at(x + cam_x, y + cam_y);
      if (in_hero)
        hero_pixels += !same;
      else
        differing += !same;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(hero_pixels, 20) << "the hero's walkabout stands at the starting position";
}

// ESC on the title leaves the game: exit 0, this run's temporary folder
// gone, dead runs' folders cleaned by their rules, the game untouched.
TEST_P(DemoRun, EscOnTheTitleEndsWithZeroAndChangesNothing) {
  fs::create_directories(dir.at("tmp/quendaro20200101000000.1.tmp/playing.tmp"));
  fs::create_directories(dir.at("tmp/game.123.tmp"));
  const std::map<std::string, std::string> before = folder_contents(dir.at("demo.rpgdir"));
  const std::string rpg_before = fixtures::read_file_bytes(dir.at("demo.rpg"));
  GameRun r = run_to_end(dir, game(), key_press_recording(kEscScancode), dir.path());
  EXPECT_EQ(r.run.exit_code, 0) << r.log << r.err;
  EXPECT_NE(r.log.find("...Quit the game."), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("CLEAN "), std::string::npos) << r.log;
  EXPECT_FALSE(fs::exists(dir.at("tmp/quendaro20200101000000.1.tmp")));
  EXPECT_TRUE(fs::exists(dir.at("tmp/game.123.tmp")));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.at("tmp"))) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"game.123.tmp"});
  EXPECT_EQ(folder_contents(dir.at("demo.rpgdir")), before);
  EXPECT_EQ(fixtures::read_file_bytes(dir.at("demo.rpg")), rpg_before);
}

INSTANTIATE_TEST_SUITE_P(Games, DemoRun, ::testing::Values("demo.rpgdir", "demo.rpg"),
                         [](const auto& info) { return info.param == "demo.rpg" ? "rpg" : "rpgdir"; });

// Games that cannot be played: each fatal message, exit 1.
class BadGame : public ::testing::Test {
 protected:
  void SetUp() override { lumps = fixtures::demo_game_lumps(); }
  void drop(const std::string& name) {
    lumps.erase(std::remove_if(lumps.begin(), lumps.end(),
                               [&](const fixtures::Lump& l) { return l.name == name; }),
                lumps.end());
  }
  fixtures::Lump& lump(const std::string& name) {
    for (fixtures::Lump& l : lumps)
      if (l.name == name) return l;
    lumps.push_back({name, ""});
    return lumps.back();
  }
  GameRun play(const std::string& name) {
    const std::string path = dir.at(name);
    if (name.size() > 4 && name.substr(name.size() - 4) == ".rpg")
      EXPECT_TRUE(fixtures::write_lumped_file(path, lumps));
    else
      EXPECT_TRUE(fixtures::write_rpgdir(path, lumps));
    return run_to_end(dir, path, "", dir.path());
  }
  static std::string all(const GameRun& r) { return r.log + r.err; }
  std::vector<fixtures::Lump> lumps;
  fixtures::TempDir dir{"qnd_bad_game"};
};

TEST_F(BadGame, WithoutArchinymNorGeneralDataItIsNoGame) {
  lumps = {{"readme.txt", "hello"}};
  GameRun r = play("nothing.rpg");
  EXPECT_EQ(r.run.exit_code, 1);
  EXPECT_NE(all(r).find(dir.at("nothing.rpg") +
                        " doesn't appear to be a QUENDARO game: doesn't contain crucial data files"),
            std::string::npos)
      << all(r);
  EXPECT_TRUE(tmp_is_empty(dir));
}

TEST_F(BadGame, WithoutFontTheGameCannotBeOpened) {
  drop("demo.fnt");
  GameRun r = play("nofont.rpgdir");
  EXPECT_EQ(r.run.exit_code, 1);
  EXPECT_NE(all(r).find("font missing from " + dir.at("nofont.rpgdir")), std::string::npos) << all(r);
}

TEST_F(BadGame, ANewerFormatIsWarnedAboutOnceThenRefused) {
  std::string& gen = lump("demo.gen").data;
  ASSERT_GT(gen.size(), size_t(7 + 95 * 2 + 1));
  gen[7 + 95 * 2] = 24;
  gen[7 + 95 * 2 + 1] = 0;
  GameRun r = play("newer.rpgdir");
  EXPECT_EQ(r.run.exit_code, 1);
  const size_t warned = r.log.find("genVersion = 24");
  ASSERT_NE(warned, std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("genVersion = 24", warned + 1), std::string::npos) << "warned once";
  const size_t failed = all(r).find("Game needs to be upgraded, not supported by this engine build. (Failed genVersion)");
  EXPECT_NE(failed, std::string::npos) << all(r);
}

TEST_F(BadGame, ARecordSizeTableOfTheWrongLengthIsRefused) {
  std::string& binsize = lump("binsize.bin").data;
  binsize.resize(32, '\0');
  GameRun r = play("binsize.rpgdir");
  EXPECT_EQ(r.run.exit_code, 1);
  EXPECT_NE(all(r).find("(Failed binsize)"), std::string::npos) << all(r);
}

// An unattended run (-autotest) with nothing to replay, or nothing more: the
// title has been shown, nobody can press a key, and the run leaves the game
// by itself with status 0. A recording it cannot replay (missing, or not a
// recording at all) ends it at once with status 1 and the reason on the
// console, before any game is opened.
TEST_F(BadGame, UnattendedRunsEndByThemselvesWithAStatusThatTellsWhy) {
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("demo.rpgdir"), lumps));
  struct Case {
    const char* what;
    std::string keys;      // replayed when not empty
    std::string options;   // added to -autotest -runfast
    int exit_code;
    std::string says;      // on the error output
    size_t title_frames;   // checkpoints at least (none at all for 0)
  };
  const std::string missing = dir.at("missing.qndkeys");
  const std::string leaving = "title_screen: nobody to press a key, leaving the game";
  const std::vector<Case> cases = {
      {"no recording", "", "", 0, leaving, 1},
      {"a recording that ends at the title", test_support::KeyRecording().mark(40).bytes(), "", 0,
       leaving, 40},
      {"a missing recording", "", "-replayinput '" + missing + "'", 1,
       "-autotest ends the run: input cannot be replayed from \"" + missing +
           "\" because the file is not readable.",
       0},
      {"random bytes", std::string("\x93\x1f\xe0 not a recording \x07\x00\xff", 23), "", 1,
       "-autotest ends the run: No QUENDAROkeys header in \"" + dir.at("R.qndkeys") + "\"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::PlayerRunOptions o;
    o.game = dir.at("demo.rpgdir");
    o.options += " " + c.options;
    o.keys = c.keys;
    o.autosnap = 1;
    o.log_folder = dir.path();
    GameRun r(dir, o);
    EXPECT_EQ(r.exit_code(), c.exit_code) << all(r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.log.find("End."), std::string::npos) << "through the exit routine";
    if (c.title_frames > 0) {
      EXPECT_GE(r.checkpoints().size(), c.title_frames) << "the title was shown while it could be";
    } else {
      EXPECT_TRUE(r.checkpoints().empty()) << "no game was opened";
    }
  }
}

std::string sh_quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs command through sh with a terminal as its standard input on which
// nobody types, and without CI in its environment: a wait for Enter would
// last for ever there. The exit status, or -1 when it still ran after
// seconds (it is then killed).
int run_at_idle_terminal(const std::string& command, int seconds) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return -2;
  const std::string side = ptsname(terminal);
  const std::string line = "exec env -u CI sh -c " + sh_quoted(command);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int in = open(side.c_str(), O_RDWR);
    if (in < 0 || dup2(in, 0) < 0) _exit(126);
    close(terminal);
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  int result = -1;
  for (int waited = 0; waited < seconds * 20; ++waited) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    usleep(50000);
  }
  if (result == -1) {
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(terminal);
  return result;
}

// At a terminal, a recording that cannot be read (a folder, a missing file)
// or holds nothing still ends an unattended run at once with status 1 and
// the reason, without a wait for Enter first; -autotest given after the
// recording is heard as well as before.
TEST_F(BadGame, UnattendedRunAtATerminalEndsAtOnceOnAnUnreadableRecording) {
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("demo.rpgdir"), lumps));
  fs::create_directories(dir.at("folder.qndkeys"));
  fs::create_directories(dir.at("tmp"));
  fs::create_directories(dir.at("cfg"));
  fixtures::write_file_bytes(dir.at("empty.qndkeys"), "");
  const char* game_program = std::getenv("QUENDARO_GAME");
  const std::string player = sh_quoted(game_program ? game_program : "quendaro-game");
  struct Case {
    std::string file;
    std::string says;
  };
  const std::string unreadable = "\" because the file is not readable.";
  const std::vector<Case> cases = {
      {dir.at("folder.qndkeys"), "input cannot be replayed from \"" + dir.at("folder.qndkeys") + unreadable},
      {dir.at("missing.qndkeys"), "input cannot be replayed from \"" + dir.at("missing.qndkeys") + unreadable},
      {dir.at("empty.qndkeys"), "No QUENDAROkeys header in \"" + dir.at("empty.qndkeys") + "\""},
  };
  for (const Case& c : cases) {
    for (const bool autotest_first : {true, false}) {
      SCOPED_TRACE(c.file + (autotest_first ? ", -autotest first" : ", -autotest last"));
      const std::string replay = "-replayinput " + sh_quoted(c.file);
      const std::string options = autotest_first ? "-autotest -runfast " + replay : replay + " -runfast -autotest";
      const int status = run_at_idle_terminal("cd " + sh_quoted(dir.path()) + " && TMPDIR=" +
                                                  sh_quoted(dir.at("tmp")) + " HOME=" + sh_quoted(dir.path()) +
                                                  " XDG_CONFIG_HOME=" + sh_quoted(dir.at("cfg")) + " " + player + " " +
                                                  options + " demo.rpgdir >out.txt 2>err.txt",
                                              60);
      const std::string err = fixtures::read_file_bytes(dir.at("err.txt"));
      EXPECT_EQ(status, 1) << "-1: still waiting after 60 s\n" << err;
      EXPECT_NE(err.find("-autotest ends the run: " + c.says), std::string::npos) << err;
    }
  }
}

// The main menu's Fullscreen item switches as Alt+Enter does, so the exit
// (here the window's close) keeps the new state in the game's own settings
// file. The demo's main menu holds only the two items; Windowed, the first,
// is disabled in a window.
TEST_F(BadGame, TheMainMenusFullscreenItemIsKeptAtTheExit) {
  constexpr uint8_t kDownScancode = 80;
  fixtures::MenuRecord main;
  main.name = "Main";
  main.items.resize(2);
  main.items[0].type = main.items[1].type = 1;
  main.items[0].subtype = 16;
  main.items[1].subtype = 17;
  fixtures::lump_named(lumps, "menus.bin").data = fixtures::menus_bin({main});
  fixtures::lump_named(lumps, "menuitem.bin").data = fixtures::menuitem_bin({main});
  fixtures::set_demo_gen_words(lumps, {{80, 0}, {81, 1}});
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("demo.rpgdir"), lumps));
  test_support::PlayerRunOptions o;
  o.game = dir.at("demo.rpgdir");
  // Enter at the title, Esc on the map, Down to Fullscreen and Enter.
  o.keys = test_support::KeyRecording().press(20, kEnterScancode).press(150, kEscScancode)
               .press(180, kDownScancode).press(210, kEnterScancode).mark(400).bytes();
  o.autosnap = 1;
  o.until_checkpoints = 300;
  o.user_folders = true;
  GameRun r(dir, o);
  const std::string config = dir.at("cfg/QUENDARO/demo/gameconfig.ini");
  EXPECT_NE(r.log.find("write " + config + " : game.gfx.fullscreen = -1"), std::string::npos) << r.log;
  EXPECT_EQ(fs::exists(config) ? fixtures::read_file_bytes(config) : "", "game.gfx.fullscreen = YES\r\n");
}

// Negative numbers in the general data are bad data like numbers past the
// records, not engine bugs: a title backdrop of -24832 shows the title without
// a picture, a starting map of -15281 starts the game on map 0, each with a
// line that says what was wrong. The first map then looks as the demo's own.
TEST_F(BadGame, NegativeTitleBackdropAndStartingMapAreReportedAsGameData) {
  constexpr int kSnaps = 120;
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("demo.rpgdir"), lumps));
  fixtures::set_demo_gen_words(lumps, {{1, -24832}, {104, -15281}});
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("negative.rpgdir"), lumps));
  const std::string enter = key_press_recording(kEnterScancode);
  const std::vector<Picture> demo = run_until_snapshots(dir, dir.at("demo.rpgdir"), enter, kSnaps).frames();
  GameRun r = run_until_snapshots(dir, dir.at("negative.rpgdir"), enter, kSnaps);
  EXPECT_NE(r.log.find("Invalid title screen backdrop -24832 in the general data"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("Invalid starting map -15281 in the general data; starting on map 0"),
            std::string::npos)
      << r.log;
  EXPECT_EQ(all(r).find("(BUG)"), std::string::npos) << all(r);
  const std::vector<Picture> negative = r.frames();
  ASSERT_GE(demo.size(), size_t(kSnaps));
  ASSERT_GE(negative.size(), size_t(kSnaps));
  EXPECT_NE(negative[5].px, demo[5].px) << "the title without its backdrop";
  EXPECT_EQ(negative[kSnaps - 1].px, demo[kSnaps - 1].px) << "map 0 at the start";
}

// A game folder that cannot be written is only logged: the copy is played.
TEST_F(BadGame, AReadOnlyGameFolderIsPlayedFromItsCopy) {
  const std::string folder = dir.at("sub/readonly.rpgdir");
  fs::create_directories(dir.at("sub"));
  ASSERT_TRUE(fixtures::write_rpgdir(folder, lumps));
  fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const bool still_writable = fixtures::write_file_bytes(folder + "/probe", "x");
  if (still_writable) {
    fs::remove(folder + "/probe");
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    GTEST_SKIP() << "this user can write into read-only folders";
  }
  GameRun r = run_to_end(dir, folder, key_press_recording(kEscScancode), dir.at("sub"));
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(r.run.exit_code, 0) << all(r);
  EXPECT_NE(r.log.find(" not writeable"), std::string::npos) << r.log;
}

}  // namespace

namespace {

// True when text drawn in the player's default font shows somewhere in the
// shot.
bool shows_text(const RgbPicture& pic, const std::string& text) { return !test_support::find_text(pic, text).empty(); }

// No game named: the game browser lists the folder's games by their titles
// in natural order ("Game 9" before "Game 10"). F1 shows the help of
// "game_browse_rpg" (none is installed here, so the viewer says so), Esc
// closes it, and Enter then plays the first title; Esc on its title screen
// leaves the game for the browser again, and Esc there ends the run.
TEST(GameBrowserRun, WithoutAGameTheBrowserOpensItsHelpAndEnterPlaysTheFirstTitle) {
  fixtures::TempDir dir{"qnd_browser_run"};
  fixtures::GameData nine = fixtures::current_game_data();
  nine.long_name = "Game 9";
  fixtures::GameData ten = fixtures::current_game_data();
  ten.long_name = "Game 10";
  ASSERT_TRUE(fixtures::write_game_rpg(dir.at("a_ten.rpg"), ten));
  ASSERT_TRUE(fixtures::write_game_rpg(dir.at("b_nine.rpg"), nine));
  constexpr uint8_t kF1Scancode = 59;
  test_support::PlayerRunOptions o;
  o.keys = test_support::KeyRecording()
               .presses({{30, kF1Scancode}, {90, kEscScancode}, {150, kEnterScancode}, {220, kEscScancode},
                         {280, kEscScancode}})
               .bytes();
  o.autosnap = 5;
  o.log_folder = dir.path();
  std::vector<RgbPicture> shots;
  {
    GameRun r(dir, o);
    EXPECT_EQ(r.run.exit_code, 0) << r.log << r.err;
    EXPECT_NE(r.log.find("----Loading " + dir.at("b_nine.rpg") + "----"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("...Quit the game."), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("a_ten.rpg"), std::string::npos) << r.log;
    EXPECT_TRUE(tmp_is_empty(dir));
    for (const std::string& f : r.checkpoints()) shots.push_back(load_rgb(f));
  }
  ASSERT_FALSE(shots.empty());
  EXPECT_TRUE(shows_text(shots.front(), "Game 9")) << "the browser first";
  const auto help = std::find_if(shots.begin(), shots.end(), [](const RgbPicture& p) {
    return shows_text(p, "No help found for \"game_browse_rpg\"");
  });
  ASSERT_NE(help, shots.end()) << "the help viewer";
  EXPECT_TRUE(std::any_of(help, shots.end(), [](const RgbPicture& p) {
    return shows_text(p, "Game 10") && !shows_text(p, "No help found for \"game_browse_rpg\"");
  })) << "the browser again after Esc";
}

}  // namespace

namespace {

// A game whose general data asks for a screen of 32767 x 32767 (pages of a
// gigabyte each) plays at the default 320 x 200, and the log says what was
// refused; Enter on its title still starts it on the map.
TEST(ScreenSizeRun, AnAbsurdScreenInTheGeneralDataPlaysAtTheDefaultSize) {
  fixtures::TempDir dir{"qnd_absurd_screen_run"};
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  fixtures::set_demo_gen_words(lumps, {{194, 32767}, {195, 32767}});
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("demo.rpgdir"), lumps));
  GameRun r = run_until_snapshots(dir, dir.at("demo.rpgdir"), key_press_recording(kEnterScancode), 60);
  EXPECT_NE(r.log.find("check_game_resolution: the game's screen size 32767*32767 is larger than 1280*960; "
                       "using 320*200"),
            std::string::npos)
      << r.log;
  const std::vector<std::string> snaps = r.checkpoints();
  ASSERT_GE(snaps.size(), 60u) << r.log;
  for (const std::string& path : {snaps.front(), snaps.back()}) {
    const RgbPicture pic = load_rgb(path);
    EXPECT_EQ(pic.w, 320) << path;
    EXPECT_EQ(pic.h, 200) << path;
  }
}

}  // namespace
