// Key chords of a real player window: xdotool presses them in an Xvfb window
// of the SDL back end, and the window, the checkpoints and the screen show
// what they did. Alt+Enter switches between window and full screen and opens
// or closes no menu, on the map and in the Status screen, pressed as a person
// presses it or all at once; when the full screen cannot be had, the window
// comes back with a notice that waits for a key and goes with it; Ctrl+`
// shows the frame rate, the drawing rate, then nothing. Skipped when Xvfb or
// xdotool are missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "menus/support_xvfb_player.h"

namespace {

using test_support::find_text;

// The main menu's row, and a line only the Status screen shows.
constexpr const char* kMenuRow = "Status";
constexpr const char* kStatusLine = "Experience";

// Alt+Enter as a person presses it, each change in ticks of its own; or all
// four events at once, which can put both presses into one tick.
void alt_enter(XvfbPlayer& player, bool quick) {
  if (quick) {
    player.key("alt+Return");
    return;
  }
  player.hold("Alt_L");
  player.hold("Return");
  player.let_go("Return");
  player.let_go("Alt_L");
}

// For two seconds of checkpoints: whether text showed in any (shown) and in
// all (kept) of them.
struct Looked {
  bool shown = false, kept = true;
};
Looked look_for(XvfbPlayer& player, const std::string& text) {
  Looked l;
  for (int look = 0; look < 8; ++look) {
    XvfbPlayer::idle(0.25);
    const bool here = !find_text(player.latest(), text).empty();
    l.shown = l.shown || here;
    l.kept = l.kept && here;
  }
  return l;
}

TEST(WindowChordsXvfb, AltEnterOnTheMapSwitchesTheScreenAndOpensNoMenu) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_chords_map"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("demo.rpg"), fixtures::demo_game_lumps()));
  XvfbPlayer player(dir, "demo.rpg");
  ASSERT_TRUE(player.ready()) << player.reports();
  start_new_game(player);
  ASSERT_FALSE(player.full_screen());

  // Three tries, the last one all at once: each switches, and no menu opens
  // then or when the keys are let go.
  bool full = false;
  for (bool quick : {false, false, true}) {
    SCOPED_TRACE(quick ? "all at once" : "as a person presses it");
    alt_enter(player, quick);
    full = !full;
    EXPECT_TRUE(eventually([&] { return player.full_screen() == full; }, 10)) << player.reports();
    EXPECT_FALSE(look_for(player, kMenuRow).shown) << "Alt+Enter opened the menu";
  }
  // The control: Alt alone is Menu, and the checkpoints see the menu open.
  player.key("Alt_L");
  EXPECT_TRUE(player.wait_for(kMenuRow, 15)) << player.reports();
  std::printf("three Alt+Enter on the map: full screen %s at the end, no menu; a lone Alt opened it\n",
              full ? "on" : "off");
}

TEST(WindowChordsXvfb, AltEnterInTheStatusScreenSwitchesTheScreenAndLeavesItOpen) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_chords_status"};
  // A game of 640x400: the Status screen is drawn in the middle of it.
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  fixtures::set_demo_gen_words(lumps, {{194, 640}, {195, 400}});
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("demo.rpg"), lumps));
  XvfbPlayer player(dir, "demo.rpg");
  ASSERT_TRUE(player.ready()) << player.reports();
  start_new_game(player);
  ASSERT_EQ(player.window_width(), 640) << player.reports();

  player.key("Escape");
  ASSERT_TRUE(player.wait_for(kMenuRow)) << player.reports();
  player.key("Down");
  player.key("Down");
  player.key("Return");
  ASSERT_TRUE(player.wait_for(kStatusLine)) << player.reports();

  for (bool quick : {false, true}) {
    SCOPED_TRACE(quick ? "all at once" : "as a person presses it");
    const bool full = !player.full_screen();
    alt_enter(player, quick);
    EXPECT_TRUE(eventually([&] { return player.full_screen() == full; }, 10)) << player.reports();
    EXPECT_TRUE(look_for(player, kStatusLine).kept) << "Alt+Enter closed the Status screen";
  }
  // The control: Alt alone is Cancel there, and the screen goes.
  player.key("Alt_L");
  EXPECT_TRUE(player.wait_gone(kStatusLine, 15)) << player.reports();
}

// A screen smaller than the window has no full-screen mode to give: SDL
// refuses it, the window comes back, and the notice waits for a key of its
// own. Neither the chord's Enter nor its Alt let go takes it away.
TEST(WindowChordsXvfb, AFullScreenThatCannotBeHadBringsTheWindowBackWithANotice) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_chords_refused"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("demo.rpg"), fixtures::demo_game_lumps()));
  XvfbPlayer player(dir, "demo.rpg", {320, 200}, "320x199x24");
  ASSERT_TRUE(player.ready()) << player.reports();
  start_new_game(player);

  const std::string notice = "Could not toggle fullscreen mode:";
  alt_enter(player, false);
  ASSERT_TRUE(player.wait_on_screen(notice, 15)) << player.reports();
  XvfbPlayer::idle(1.5);
  EXPECT_FALSE(find_text(player.on_screen(), notice).empty()) << "the notice went without a key";
  EXPECT_FALSE(player.full_screen());
  EXPECT_EQ(player.window_width(), 320);

  player.key("space");
  EXPECT_TRUE(eventually([&] { return find_text(player.on_screen(), notice).empty(); }, 10))
      << "no key reaches the notice\n" << player.reports();
  // The game goes on behind it: new checkpoints of the map.
  const RgbPicture before = player.latest();
  EXPECT_TRUE(eventually([&] { return !player.latest().empty() && player.latest().px != before.px; }, 10));
}

// Ctrl+` steps the frame-rate overlay, which only the screen gets.
TEST(WindowChordsXvfb, CtrlBackquoteShowsAndStepsTheFrameRate) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_chords_fps"};
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("demo.rpg"), fixtures::demo_game_lumps()));
  XvfbPlayer player(dir, "demo.rpg");
  ASSERT_TRUE(player.ready()) << player.reports();
  start_new_game(player);
  auto ctrl_backquote = [&] {
    player.hold("Control_L");
    player.key("grave");
    player.let_go("Control_L");
  };
  auto showing = [&](const char* text) { return !find_text(player.on_screen(), text).empty(); };
  ASSERT_FALSE(showing("FPS"));

  ctrl_backquote();
  EXPECT_TRUE(player.wait_on_screen("Display:", 10)) << player.reports();
  ctrl_backquote();
  EXPECT_TRUE(player.wait_on_screen("Draw:", 10)) << player.reports();
  EXPECT_FALSE(showing("Display:"));
  ctrl_backquote();
  EXPECT_TRUE(eventually([&] { return !showing("Draw:") && !showing("FPS"); }, 10));
}

}  // namespace
