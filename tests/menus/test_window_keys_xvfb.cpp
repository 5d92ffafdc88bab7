// The keys and buttons of a real player window: the player runs in an Xvfb
// window, xdotool presses keys and buttons, and the checkpoint screenshots,
// the window's size and title, the log and the traced mouse show what
// happened. Shift+1 with Z and U shows the scaling the back end keeps, and
// U smooths the zoomed window; Pause during a replay
// holds the replay's ticks until Pause again; Scroll Lock frees a mouse that
// a script confined, until the next click; the zoom picked with Enter in the
// debug menu leaves that Enter to no one on the map; the main menu opens on
// the right button's release. Skipped when Xvfb or xdotool are missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/documents.h"
#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "menus/support_demo_replay.h"
#include "menus/support_xvfb_player.h"
#include "storage/reload.h"
#include "support/player_replay.h"
#include "support/test_files.h"

namespace {

using test_support::find_text;

constexpr const char* kTitle = kDemoTitle;

// The game's settings document: the demo's title text, and the one mouse
// option given, when one is.
std::string settings_with_mouse_option(const std::string& option) {
  Reload::Doc* doc = fixtures::new_document("general_data");
  Reload::Node* root = Reload::DocumentRoot(doc);
  Reload::appendchildnode(Reload::appendchildnode(root, "title_options"), "titletext", kTitle);
  if (!option.empty()) Reload::appendchildnode(Reload::appendchildnode(root, "mouse"), option.c_str(), 1);
  return fixtures::document_bytes(doc);
}

// The replay's tick as its progress line shows it ("... T/LAST"), read
// digit by digit from the cells before the slash; -1 when not shown.
int replay_tick_shown(const RgbPicture& pic, int last_tick) {
  if (pic.empty()) return -1;
  const std::vector<test_support::TextAt> slash = find_text(pic, "/" + std::to_string(last_tick));
  if (slash.empty()) return -1;
  int tick = 0, place = 1, digits = 0;
  for (int cell = 1; cell <= 6; ++cell) {
    const RgbPicture one = crop(pic, slash[0].x - 8 * cell - 1, slash[0].y - 1, 10, 12);
    int digit = -1;
    for (int d = 0; d <= 9 && digit < 0; ++d)
      for (const test_support::TextAt& at : find_text(one, std::to_string(d)))
        if (at.x == 1 && at.y == 1) digit = d;
    if (digit < 0) break;
    tick += digit * place;
    place *= 10;
    ++digits;
  }
  return digits ? tick : -1;
}

// The last "mx = X, my = Y" that the confining script traced.
std::string last_mouse_trace(const fixtures::TempDir& dir) {
  std::istringstream lines(read_file(dir.at("out.txt")));
  std::string last;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("mx = ", 0) == 0) last = line;
  return last;
}

// The newest checkpoint's name; "" when there is none.
std::string newest_checkpoint(const fixtures::TempDir& dir) {
  const std::vector<std::string> shots = checkpoints(dir);
  return shots.empty() ? "" : shots.back();
}

TEST(WindowKeysXvfb, ShiftOneWithZAndUShowTheScalingTheBackEndKeeps) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_window_scaling"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("demo.rpg"), fixtures::demo_game_lumps()));
  XvfbPlayer player(dir, "demo.rpg");
  ASSERT_TRUE(player.ready()) << player.reports();
  start_new_game(player);
  const int width = player.window_width(), height = player.window_height();

  // Z steps the upscaler's zoom of the settings record, U toggles the
  // upscaler (the SDL back end's smoothing); the record is read back for the
  // message. The SDL back end keeps the upscaler alone, no upscaler zoom, so
  // Z changes nothing there and the window keeps its size; U's smoothing
  // shows in the message.
  auto shift_one = [&](const std::string& key) {
    player.hold("Shift_L");
    player.hold("1");
    player.key(key);
    player.let_go("1");
    player.let_go("Shift_L");
  };
  // The overlay message is drawn on the presented picture only, so it is
  // read from the screen rather than from the checkpoints; the longer ones
  // wrap before "scaling".
  shift_one("z");
  EXPECT_TRUE(player.wait_on_screen("Nearest-neighbour scaling", 15)) << player.reports();
  shift_one("u");
  EXPECT_TRUE(player.wait_on_screen("Nearest-neighbour + 0x upscaler", 15)) << player.reports();
  XvfbPlayer::idle(3.5);   // the message goes
  shift_one("z");
  EXPECT_TRUE(player.wait_on_screen("Nearest-neighbour + 0x upscaler", 15)) << player.reports();
  EXPECT_EQ(player.window_width(), width);
  EXPECT_EQ(player.window_height(), height);
  std::printf("window %dx%d before and %dx%d after the scaling keys\n", width, height, player.window_width(),
              player.window_height());
}

TEST(WindowKeysXvfb, ShiftOneWithUSmoothsTheZoomedWindowAndAgainStopsIt) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_window_smooth"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("demo.rpg"), fixtures::demo_game_lumps()));
  XvfbPlayer player(dir, "-zoom 2 demo.rpg");
  ASSERT_TRUE(player.ready()) << player.reports();
  start_new_game(player);
  ASSERT_EQ(player.window_width(), 640);
  auto shift_one_u = [&] {
    player.hold("Shift_L");
    player.hold("1");
    player.key("u");
    player.let_go("1");
    player.let_go("Shift_L");
    XvfbPlayer::idle(3.5);   // until the message goes
  };
  // The map's top left corner, walls and grass that nothing walks on: what
  // changes there is the scaling. The smoothing fills the corners where the
  // tiles' grid lines meet.
  auto corner = [&] { return crop(player.on_screen(), 0, 0, 160, 60); };
  auto differing = [](const RgbPicture& a, const RgbPicture& b) {
    int n = 0;
    for (size_t i = 0; i < a.px.size() && i < b.px.size(); ++i) n += a.px[i] != b.px[i];
    return n;
  };
  const RgbPicture sharp = corner();
  shift_one_u();
  const RgbPicture smooth = corner();
  shift_one_u();
  const RgbPicture sharp_again = corner();
  const int smoothed = differing(sharp, smooth), restored = differing(sharp, sharp_again);
  EXPECT_GT(smoothed, 0) << "the upscaler smooths the zoomed picture";
  EXPECT_EQ(restored, 0) << "and stops again";
  std::printf("160x60 corner of the 640x400 window: %d pixels changed with the upscaler on, %d after it went "
              "off again\n",
              smoothed, restored);
}

TEST(WindowKeysXvfb, PauseHoldsAReplaysTicksUntilPausedAgain) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_window_pause"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("demo.rpg"), fixtures::demo_game_lumps()));
  // Enter at the title, then nothing for 50 seconds.
  constexpr int kLast = 3000;
  test_support::KeyRecording keys;
  keys.tap(20, demo_replay::kEnter).mark(kLast);
  write_file(dir.at("R.qndkeys"), keys.bytes());
  XvfbPlayer player(dir, "-replayinput R.qndkeys demo.rpg");
  ASSERT_TRUE(player.ready()) << player.reports();
  // The replay's progress line is an overlay of the presented picture: it
  // is read from the screen.
  const std::string last = "/" + std::to_string(kLast);
  ASSERT_TRUE(player.wait_on_screen(last)) << "the replay's progress\n" << player.reports();
  XvfbPlayer::idle(1.5);
  const int before = replay_tick_shown(player.on_screen(), kLast);
  ASSERT_GT(before, 0) << player.reports();

  player.key("Pause");
  ASSERT_TRUE(player.wait_on_screen("Replaying/recording is PAUSED", 15)) << player.reports();
  EXPECT_NE(read_file(dir.at("g_debug.txt")).find("notification: Replaying/recording is PAUSED"),
            std::string::npos);
  // While the notice waits no tick of the game runs, so no checkpoint is
  // taken.
  XvfbPlayer::idle(0.5);
  const std::string held = newest_checkpoint(dir);
  XvfbPlayer::idle(5);
  EXPECT_EQ(newest_checkpoint(dir), held) << "ticks ran while paused";
  EXPECT_TRUE(find_text(player.on_screen(), "Replaying/recording is PAUSED").size() == 1) << "the notice waits";

  player.key("Pause");
  ASSERT_TRUE(eventually([&] { return newest_checkpoint(dir) != held; })) << "the replay went on\n"
                                                                           << player.reports();
  XvfbPlayer::idle(0.5);
  const int after = replay_tick_shown(player.on_screen(), kLast);
  XvfbPlayer::idle(4);
  const int later = replay_tick_shown(player.on_screen(), kLast);
  // From before to after, more than six seconds went by with the notice up
  // and a second or so without: the replay counted fewer ticks than in the
  // four seconds that follow, whatever speed this machine runs the player at.
  EXPECT_GE(after, before);
  EXPECT_GT(later - after, 0) << "the replay runs on";
  EXPECT_LT(after - before, later - after) << "before " << before << ", after " << after << ", later " << later;
  std::printf("replay tick %d before Pause, checkpoint %s through the notice, %d after the second Pause, "
              "%d four seconds later\n",
              before, held.substr(held.rfind('/') + 1).c_str(), after, later);
}

TEST(WindowKeysXvfb, ScrollLockFreesTheMouseAScriptConfinedUntilTheNextClick) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_window_confine"};
  // The new game confines the mouse to x 100..200, y 50..150 and traces
  // where the game sees it three times a second.
  using namespace fixtures::qs;
  fixtures::ScriptSource confine;
  confine.id = 5;
  confine.name = "confine";
  confine.strings = {"mx", "my"};
  const std::vector<int32_t> at = fixtures::script_string_offsets(confine.strings);
  confine.root = do_({cmd(159), cmd(164, {n(100), n(200), n(50), n(150)}),
                      while_(n(1), do_({cmd(466, {n(at[0]), cmd(160), n(at[1]), cmd(161)}), cmd(1, {n(20)})}))});
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps_with({confine});
  fixtures::set_demo_gen_words(lumps, {{41, int16_t(confine.id)}});   // the new-game script
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("demo.rpg"), lumps));
  XvfbPlayer player(dir, "-print demo.rpg");
  ASSERT_TRUE(player.ready()) << player.reports();
  start_new_game(player);

  const std::string note = " (ScrlLock to free mouse)";
  ASSERT_TRUE(eventually([&] { return player.window_title().ends_with(note); }))
      << "title: " << player.window_title() << "\n" << player.reports();
  const std::string confined_title = player.window_title();
  // Confined: the game's pointer stops at the rectangle's corner, and the
  // real one is held in the middle of the window.
  player.move(5, 5);
  EXPECT_TRUE(eventually([&] { return last_mouse_trace(dir) == "mx = 100, my = 50"; }, 10))
      << last_mouse_trace(dir);
  int px = 0, py = 0;
  player.pointer(px, py);
  const int w = player.window_width(), h = player.window_height();
  const std::string held_trace = last_mouse_trace(dir);

  player.key("Scroll_Lock");
  ASSERT_TRUE(eventually([&] { return !player.window_title().ends_with(note); }, 10)) << player.reports();
  const std::string freed_title = player.window_title();
  EXPECT_EQ(freed_title + note, confined_title);
  player.move(5, 5);
  EXPECT_TRUE(eventually([&] { return last_mouse_trace(dir) == "mx = 5, my = 5"; }, 10))
      << "the game sees the pointer outside the rectangle: " << last_mouse_trace(dir);
  const std::string free_trace = last_mouse_trace(dir);
  int fx = 0, fy = 0;
  player.pointer(fx, fy);

  // The next click confines it again.
  player.click(150, 100);
  EXPECT_TRUE(eventually([&] { return player.window_title() == confined_title; }, 10)) << player.window_title();
  player.move(5, 5);
  EXPECT_TRUE(eventually([&] { return last_mouse_trace(dir) == "mx = 100, my = 50"; }, 10))
      << last_mouse_trace(dir);
  std::printf("confined: title \"%s\", traced \"%s\", real pointer %d,%d in a %dx%d window\n"
              "Scroll Lock: title \"%s\", traced \"%s\", real pointer %d,%d\n"
              "after a click: title \"%s\", traced \"%s\"\n",
              confined_title.c_str(), held_trace.c_str(), px, py, w, h, freed_title.c_str(), free_trace.c_str(),
              fx, fy, player.window_title().c_str(), last_mouse_trace(dir).c_str());
}

TEST(WindowKeysXvfb, TheEnterThatPicksADebugMenuZoomTalksToNoOne) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_window_debug_zoom"};
  // The keeper east of the stand tile says text box 2.
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("demo.rpg"),
                                          demo_replay::demo_with_npcs(fixtures::demo_two_line_box, {})));
  XvfbPlayer player(dir, "-debugkeys demo.rpg");
  ASSERT_TRUE(player.ready()) << player.reports();
  start_new_game(player);
  player.key("Right");   // onto the stand tile, facing the keeper
  XvfbPlayer::idle(1);
  ASSERT_EQ(player.window_width(), 320);

  // F8, then down the list to "Zoom to 2x" (row 31 of the map's list).
  player.key("F8");
  ASSERT_TRUE(player.wait_for("Debug Menu")) << player.reports();
  player.taps("Down", 31);
  ASSERT_TRUE(player.wait_for("Zoom to 2x"));
  player.key("Return");
  ASSERT_TRUE(eventually([&] { return player.window_width() == 640; })) << player.reports();
  EXPECT_TRUE(player.wait_gone("Debug Menu"));
  // A while on the map: the keeper's box never opens.
  for (int look = 0; look < 10; ++look) {
    XvfbPlayer::idle(0.3);
    EXPECT_TRUE(find_text(player.latest(), "Good day to you!").empty()) << "the menu's Enter talked";
  }
  // An Enter of its own does talk: the hero faces the keeper.
  player.key("Return");
  EXPECT_TRUE(player.wait_for("Good day to you!", 15)) << player.reports();
  std::printf("window %dx%d after \"Zoom to 2x\"; no text box until an Enter of its own\n", player.window_width(),
              player.window_height());
}

TEST(WindowKeysXvfb, TheMainMenuOpensOnTheRightButtonsReleaseNotItsPress) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_window_right_click"};
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  for (fixtures::Lump& l : lumps)
    if (l.name == "general.reld") l.data = settings_with_mouse_option("menu_right_click");
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("demo.rpg"), lumps));
  XvfbPlayer player(dir, "demo.rpg");
  ASSERT_TRUE(player.ready()) << player.reports();
  start_new_game(player);

  player.move(160, 100);
  player.button_down(3);
  // Held for two seconds: the menu stays shut.
  for (int look = 0; look < 8; ++look) {
    XvfbPlayer::idle(0.25);
    EXPECT_TRUE(find_text(player.latest(), "Status").empty()) << "the press opened the menu";
  }
  player.button_up(3);
  EXPECT_TRUE(player.wait_for("Status", 15)) << "the release opens it\n" << player.reports();
}

}  // namespace
