// The player run from outside on the demo game: the title and the first map
// as checkpoint screenshots of an unattended run, a close request ending
// the run through the exit routine, leaving from the title, and the
// messages of games that cannot be played.
#include <gtest/gtest.h>

#include "support/checkpoints.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/game_data.h"
#include "fixtures/input_recordings.h"
#include "fixtures/lumps.h"
#include "gfx/clip.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kEnterScancode = 28;
constexpr uint8_t kEscScancode = 1;

struct GameRun {
  CommandRun run;
  std::string log, err;
};

// A key pressed at tick 20 (the title is up by then) and let go.
std::string key_press_recording(uint8_t scancode) {
  return fixtures::input_recording_bytes(
      {{20, 17, {{scancode, 7}}, ""}, {21, 17, {{scancode, 1}}, ""}, {22, 17, {{scancode, 0}}, ""}});
}

std::string player() { return std::getenv("QUENDARO_GAME"); }

std::string shell_env(const fixtures::TempDir& dir) {
  return "cd '" + dir.path() + "' && TMPDIR='" + dir.at("tmp") + "' ";
}

GameRun finish(const fixtures::TempDir& dir, CommandRun run, const std::string& log_dir) {
  GameRun r;
  r.run = run;
  r.log = read_file(log_dir + "/g_debug.txt");
  r.err = read_file(dir.at("err.txt"));
  return r;
}

// Runs the player to its own end.
GameRun run_to_end(const fixtures::TempDir& dir, const std::string& args, const std::string& log_dir) {
  fs::create_directories(dir.at("tmp"));
  CommandRun run = run_command(shell_env(dir) + "'" + player() + "' " + args +
                               " </dev/null >out.txt 2>err.txt");
  return finish(dir, run, log_dir);
}

// Runs the player until `snaps` checkpoint screenshots exist (or 60 s
// passed), then sends it SIGTERM as a window manager's close would.
GameRun run_until_snapshots(const fixtures::TempDir& dir, const std::string& args, int snaps) {
  fs::create_directories(dir.at("tmp"));
  const std::string script =
      "'" + player() + "' " + args + " </dev/null >out.txt 2>err.txt & pid=$!; "
      "i=0; while [ $i -lt 3000 ] && kill -0 $pid 2>/dev/null; do "
      "n=$(ls | grep -c '^checkpoint'); [ \"$n\" -ge " + std::to_string(snaps) + " ] && break; "
      "sleep 0.02; i=$((i+1)); done; "
      "kill -TERM $pid 2>/dev/null; "
      "i=0; while [ $i -lt 300 ] && kill -0 $pid 2>/dev/null; do sleep 0.1; i=$((i+1)); done; "
      "kill -KILL $pid 2>/dev/null; wait $pid";
  fixtures::write_file_bytes(dir.at("run.sh"), script + "\n");
  CommandRun run = run_command(shell_env(dir) + "bash run.sh");
  return finish(dir, run, dir.path());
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
  fixtures::write_file_bytes(dir.at("R.qndkeys"), key_press_recording(kEnterScancode));
  GameRun r = run_until_snapshots(dir, "-autotest -runfast -autosnap 1 -replayinput R.qndkeys '" + game() + "'", 150);
  EXPECT_NE(r.log.find("Cleaning up and terminating"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("End."), std::string::npos) << r.log;
  EXPECT_TRUE(tmp_is_empty(dir));

  const std::vector<std::string> snaps = checkpoints(dir);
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
  fixtures::write_file_bytes(dir.at("R.qndkeys"), key_press_recording(kEscScancode));
  GameRun r = run_to_end(dir, "-autotest -runfast -replayinput R.qndkeys '" + game() + "'", dir.path());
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
    return run_to_end(dir, "-autotest -runfast '" + path + "'", dir.path());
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
                        " doesn't appear to be an QUENDARO game: doesn't contain crucial data files"),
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
  fixtures::write_file_bytes(dir.at("R.qndkeys"), key_press_recording(kEscScancode));
  GameRun r = run_to_end(dir, "-autotest -runfast -replayinput R.qndkeys '" + folder + "'", dir.at("sub"));
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(r.run.exit_code, 0) << all(r);
  EXPECT_NE(r.log.find(" not writeable"), std::string::npos) << r.log;
}

}  // namespace

namespace {

// A checkpoint screenshot as 24-bit colours (the browser draws on 32-bit
// pages, the game on 8-bit ones); empty when the file does not read.
struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};

Shot load_shot(const std::string& path) {
  const std::string b = read_file(path);
  auto u32 = [&](size_t o) {
    return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 | uint32_t(uint8_t(b[o + 2])) << 16 |
           uint32_t(uint8_t(b[o + 3])) << 24;
  };
  Shot p;
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return p;
  const size_t data = u32(10), header = u32(14);
  const int w = int(u32(18)), h = int(int32_t(u32(22))), bits = int(uint8_t(b[28]));
  if (w <= 0 || h <= 0 || (bits != 8 && bits != 24 && bits != 32)) return p;
  const size_t stride = (size_t(w) * size_t(bits) / 8 + 3) / 4 * 4;
  if (b.size() < data + stride * size_t(h) || b.size() < 14 + header + 1024) return p;
  p.w = w;
  p.h = h;
  for (int y = 0; y < h; ++y) {
    const size_t row = data + stride * size_t(h - 1 - y);   // bottom-up rows
    for (int x = 0; x < w; ++x) {
      size_t o = row + size_t(x) * size_t(bits / 8);
      if (bits == 8) o = 14 + header + 4 * size_t(uint8_t(b[row + size_t(x)]));
      p.px.push_back(u32(o) & 0xFFFFFF);
    }
  }
  return p;
}

// True when text drawn in the player's default font shows somewhere in the
// shot: each lit pixel in one colour, no unlit pixel next to one in it.
bool shows_text(const Shot& pic, const std::string& text) {
  std::vector<int32_t> bits;
  get_default_game_font(bits);
  Font* font = font_load_from_bits(bits);
  const int w = 8 * int(text.size()) + 8, h = 10;
  Frame* f = frame_new(w, h, 1, true);
  frame_clear(f, 0);
  setclip(0, 0, 999999, 999999, f);
  TextRenderState st;
  st.font = font;
  st.fgcolor = 1;
  st.bgcolor = 0;
  render_text(f, st, text, 999999, 0, 0, 999999, false, true);
  palette16_unload(&st.localpal);
  auto lit = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && f->image[size_t(y) * size_t(f->pitch) + size_t(x)] != 0;
  };
  std::vector<std::pair<int, int>> on, edge;
  for (int y = -1; y <= h; ++y)
    for (int x = -1; x <= w; ++x) {
      if (lit(x, y)) on.push_back({x, y});
      else if (lit(x - 1, y) || lit(x + 1, y) || lit(x, y - 1) || lit(x, y + 1)) edge.push_back({x, y});
    }
  frame_unload(&f);
  font_unload(&font);
  if (on.empty()) return false;
  for (int oy = -1; oy < pic.h; ++oy)
    for (int ox = -1; ox < pic.w; ++ox) {
      auto px = [&](const std::pair<int, int>& p) -> int64_t {
        const int X = ox + p.first, Y = oy + p.second;
        return X < 0 || Y < 0 || X >= pic.w || Y >= pic.h ? -1 : int64_t(pic.px[size_t(Y) * size_t(pic.w) + size_t(X)]);
      };
      const int64_t c = px(on[0]);
      if (c < 0) continue;
      const bool all_on = std::all_of(on.begin(), on.end(), [&](const auto& p) { return px(p) == c; });
      if (all_on && std::none_of(edge.begin(), edge.end(), [&](const auto& p) { return px(p) == c; })) return true;
    }
  return false;
}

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
  std::vector<fixtures::RecordedTick> ticks;
  for (const auto& [t, key] : std::vector<std::pair<int, uint8_t>>{
           {30, kF1Scancode}, {90, kEscScancode}, {150, kEnterScancode}, {220, kEscScancode}, {280, kEscScancode}}) {
    ticks.push_back({t, 17, {{key, 7}}, ""});
    ticks.push_back({t + 1, 17, {{key, 1}}, ""});
    ticks.push_back({t + 2, 17, {{key, 0}}, ""});
  }
  fixtures::write_file_bytes(dir.at("R.qndkeys"), fixtures::input_recording_bytes(ticks));
  GameRun r = run_to_end(dir, "-autotest -runfast -autosnap 5 -replayinput R.qndkeys", dir.path());
  EXPECT_EQ(r.run.exit_code, 0) << r.log << r.err;
  EXPECT_NE(r.log.find("----Loading " + dir.at("b_nine.rpg") + "----"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("...Quit the game."), std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("a_ten.rpg"), std::string::npos) << r.log;
  EXPECT_TRUE(tmp_is_empty(dir));

  std::vector<Shot> shots;
  for (const std::string& f : checkpoints(dir)) shots.push_back(load_shot(f));
  ASSERT_FALSE(shots.empty());
  EXPECT_TRUE(shows_text(shots.front(), "Game 9")) << "the browser first";
  const auto help = std::find_if(shots.begin(), shots.end(), [](const Shot& p) {
    return shows_text(p, "No help found for \"game_browse_rpg\"");
  });
  ASSERT_NE(help, shots.end()) << "the help viewer";
  EXPECT_TRUE(std::any_of(help, shots.end(), [](const Shot& p) {
    return shows_text(p, "Game 10") && !shows_text(p, "No help found for \"game_browse_rpg\"");
  })) << "the browser again after Esc";
}

}  // namespace
