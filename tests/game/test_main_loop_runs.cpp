// Steps of the main loop and the map screen as the player runs them, headless,
// on variants of the demo game: an open menu that prevents the main menu keeps
// Esc from opening it; a death script that leaves the screen showing gets no
// fade-in, one that follows a fade out does; the CPU usage display times the
// scripts and the slice drawing of each frame; and an NPC's walkabout slice
// answers "NPC of a slice" with that NPC's reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/menu_lumps.h"
#include "fixtures/script_assembler.h"
#include "support/player_replay.h"
#include "support/screen_text.h"
#include "support/test_files.h"

namespace {

using namespace fixtures::qs;
using fixtures::ScriptNode;

constexpr uint8_t kEnter = 28, kEsc = 1, kShift = 97, kF6 = 64;
constexpr int kNewGameScript = 10, kDeathScript = 12;
constexpr int kGenNewGameScript = 41, kGenDeathScript = 42;
constexpr int kGenLastMenu = 80, kGenLastMenuItem = 81;
constexpr int kGenResolutionW = 194, kGenResolutionH = 195;

// A script whose string table holds the names that tracevalue prints.
struct Traced {
  fixtures::ScriptSource source;
  std::vector<int32_t> at;
  Traced(int id, const std::string& name, const std::vector<std::string>& names) {
    source.id = id;
    source.name = name;
    source.strings = names;
    at = fixtures::script_string_offsets(names);
  }
  // "names[i] = value" for each pair, on one line.
  ScriptNode trace(const std::vector<std::pair<int, ScriptNode>>& values) const {
    Nodes args;
    for (const auto& [i, v] : values) {
      args.push_back(n(at[size_t(i)]));
      args.push_back(v);
    }
    return cmd(466, args);
  }
};

// The values of "name = V" in the traced lines, in order.
std::vector<int> values_of(const std::string& out, const std::string& name) {
  std::vector<int> found;
  const std::string key = name + " = ";
  for (const std::string& line : test_support::traced_values(out))
    for (size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1))
      if (at == 0 || line[at - 1] == ' ') found.push_back(std::atoi(line.c_str() + at + key.size()));
  return found;
}

class MainLoopRun : public ::testing::Test {
 protected:
  // The demo game with these scripts, the new game running the first.
  std::vector<fixtures::Lump> game(const std::vector<fixtures::ScriptSource>& scripts,
                                   std::vector<std::pair<int, int16_t>> gen_words = {}) {
    std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps_with(scripts);
    gen_words.push_back({kGenNewGameScript, int16_t(scripts.front().id)});
    fixtures::set_demo_gen_words(lumps, gen_words);
    return lumps;
  }
  void write(const std::vector<fixtures::Lump>& lumps) {
    ASSERT_TRUE(fixtures::write_rpgdir(dir.at("demo.rpgdir"), lumps));
  }
  // Enter on the title, then the keys, with the player's options; with
  // snaps > 0 a checkpoint every tick until that many exist, else until
  // `lines` lines begin with prefix.
  void play(test_support::KeyRecording keys, const std::string& options, int snaps, const std::string& prefix = "",
            int lines = 0) {
    keys.press(20, kEnter);
    test_support::PlayerRunOptions o;
    o.game = "demo.rpgdir";
    o.options = options;
    o.keys = keys.bytes_every_tick(std::max(snaps, 100) + 40);
    o.autosnap = snaps > 0 ? 1 : 0;
    o.until_checkpoints = snaps;
    o.until_prefix = prefix;
    o.until_lines = lines;
    run.reset();
    run.emplace(dir, o);
  }
  fixtures::TempDir dir{"qnd_main_loop_run"};
  std::optional<test_support::PlayerRun> run;
};

// Menu record 2 appended to the demo's menus: "Hud", one item, that lets
// play go on under it and takes no keys, with `bits` of the flag word.
void add_hud_menu(std::vector<fixtures::Lump>& lumps, int16_t bits) {
  fixtures::MenuRecord hud;
  hud.name = "Hud";
  hud.bits = bits;
  hud.items.push_back({.caption = "Hud"});
  auto bytes = [](const std::vector<int16_t>& words) {
    std::string out;
    for (int16_t w : words) out += {char(w & 0xFF), char((w >> 8) & 0xFF)};
    return out;
  };
  int16_t items = 0;
  for (fixtures::Lump& lump : lumps) {
    if (lump.name == "menus.bin") lump.data += bytes(fixtures::menu_record_words(hud));
    if (lump.name == "menuitem.bin") {
      lump.data += bytes(fixtures::menu_item_record_words(hud.items[0], 2, 0));
      items = int16_t(lump.data.size() / 68);
    }
  }
  fixtures::set_demo_gen_words(lumps, {{kGenLastMenu, 2}, {kGenLastMenuItem, int16_t(items - 1)}});
}

// The new game opens the Hud menu; Esc on the map opens the main menu
// (its first row reads "Items") only when the Hud does not prevent it.
TEST_F(MainLoopRun, AnOpenMenuThatPreventsTheMainMenuKeepsEscFromOpeningIt) {
  constexpr int16_t kAllowGameplay = 1 << 2, kNoControls = 1 << 6, kPreventMainMenu = 1 << 7;
  for (const bool prevent : {false, true}) {
    SCOPED_TRACE(prevent ? "prevents the main menu" : "does not");
    Traced s(kNewGameScript, "hud", {});
    s.source.root = do_({cmd(274, {n(2)})});
    std::vector<fixtures::Lump> lumps = game({s.source});
    add_hud_menu(lumps, int16_t(kAllowGameplay | kNoControls | (prevent ? kPreventMainMenu : 0)));
    write(lumps);
    test_support::KeyRecording keys;
    keys.press(60, kEsc);
    play(keys, "-autotest -runfast", 100);
    const std::vector<Picture> shots = run->frames();
    ASSERT_GE(shots.size(), 100u) << run->log;
    const int hud = test_support::first_showing(shots, "Hud");
    ASSERT_GE(hud, 0) << "the new game opened the Hud menu\n" << run->log;
    const int main_menu = test_support::first_showing(shots, "Items", hud);
    if (prevent)
      EXPECT_EQ(main_menu, -1) << "frame " << main_menu;
    else
      EXPECT_GT(main_menu, hud) << "Esc opens the main menu over a menu that does not prevent it";
  }
}

// The leader, down to 1 HP, steps onto map 0's harm tile at (3, 8) and the
// party dies. The screen still shows: the script log has no fade-in after
// the death script starts. When the new game faded the screen out first, the
// death queues one. (A game-over timer would not do here: it fades the
// screen out itself.)
TEST_F(MainLoopRun, ADeathScriptFadesTheScreenInOnlyWhenItIsFadedOut) {
  for (const bool faded_out : {false, true}) {
    SCOPED_TRACE(faded_out ? "faded out" : "showing");
    Traced s(kNewGameScript, "start", {});
    Nodes body = {wait(2), cmd(83, {n(0), n(0), n(1), n(0)}), cmd(87, {n(0), n(3), n(7)}), wait(2)};
    if (faded_out) body.push_back(cmd(75, {n(0), n(0), n(0)}));   // fadescreenout to black
    body.push_back(cmd(10, {n(0), n(2), n(1)}));                  // walkhero down one tile
    body.push_back(wait(100));
    s.source.root = do_(body);
    Traced death(kDeathScript, "dying", {"after death"});
    death.source.root = do_({wait(3), death.trace({{0, n(1)}})});
    std::vector<fixtures::Lump> lumps = game({s.source, death.source}, {{kGenDeathScript, kDeathScript}});
    // Word 14 of map 0's record, its each-step script: none, so that the
    // step starts the death script alone.
    for (fixtures::Lump& lump : lumps)
      if (lump.name == "demo.map") lump.data[28] = lump.data[29] = 0;
    write(lumps);
    play(test_support::KeyRecording{}, "-autotest -runfast -print -scriptlog", 0, "after death", 1);
    ASSERT_EQ(values_of(run->out, "after death"), std::vector<int>{1}) << run->out << run->log;
    const std::string log = read_file(dir.at("script_log.txt"));
    const size_t died = log.find("dying");
    ASSERT_NE(died, std::string::npos) << log;
    const bool faded_in_after = log.find("Fading in the screen", died) != std::string::npos;
    EXPECT_EQ(faded_in_after, faded_out) << log;
  }
}

// The characters of `chars` drawn in the colour of `label`, on its row,
// between its end and end_x, left to right.
std::string row_text(const RgbPicture& shot, const test_support::TextAt& label, const std::string& chars,
                     int end_x = 1 << 20) {
  std::vector<std::pair<int, char>> found;
  for (const char c : chars)
    for (const test_support::TextAt& t : test_support::find_text(shot, std::string(1, c)))
      if (t.y == label.y && t.x >= label.end_x && t.x < end_x && t.colour == label.colour) found.push_back({t.x, c});
  std::sort(found.begin(), found.end());
  std::string text;
  for (const auto& [x, c] : found) text += c;
  return text;
}

// A new-game script that loops a few thousand additions every tick. Shift+F6
// twice shows the CPU usage in milliseconds: the Scripts row is listed with
// time, the slices drawn are this frame's (not a count that grows for ever),
// and the map layers are timed by slice type. At 320 x 200 and 640 x 400, at
// the game's own speed (not -autotest): the display smooths over a third of
// a second's frames, which unpaced ticks make a third of a million.
TEST_F(MainLoopRun, TheCpuUsageDisplayTimesTheScriptsAndTheSlicesOfEachFrame) {
  for (const auto& [w, h] : {std::pair{320, 200}, std::pair{640, 400}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    Traced s(kNewGameScript, "busy", {});
    s.source.locals = 1;
    s.source.root =
        do_({while_(n(1), do_({for_(lref(0), n(1), n(3000), n(1), do_({inc(gref(7), n(1))})), wait(1)}))});
    write(game({s.source}, {{kGenResolutionW, int16_t(w)}, {kGenResolutionH, int16_t(h)}}));
    test_support::KeyRecording keys;
    keys.chord(28, 30, 32, kShift, kF6).chord(34, 36, 38, kShift, kF6);
    play(keys, "-debugkeys", 75);
    const std::vector<std::string> files = run->checkpoints();
    ASSERT_GE(files.size(), 75u) << run->log;
    // The map's walkers can cover a row's text in one frame: each row is
    // read from the first of the last frames where it reads.
    double script_ms = -1;
    int drawn = -1;
    bool map_layers = false;
    for (size_t i = 60; i < 75 && (script_ms < 0 || drawn < 0 || !map_layers); ++i) {
      const RgbPicture shot = load_rgb(files[i]);
      ASSERT_EQ(shot.w, w) << run->log;
      // The caption is padded with dots to 27 characters, then the value.
      if (script_ms < 0)
        for (const test_support::TextAt& t : test_support::find_text(shot, "Scripts" + std::string(20, '.'))) {
          const std::string value = row_text(shot, t, "0123456789.ms");
          if (value.size() >= 5 && value.substr(value.size() - 2) == "ms") script_ms = std::atof(value.c_str());
        }
      // " Draw N slices": the number between the two words.
      if (drawn < 0)
        for (const test_support::TextAt& d : test_support::find_text(shot, " Draw "))
          for (const test_support::TextAt& word : test_support::find_text(shot, "slices"))
            if (word.y == d.y && word.x > d.x) drawn = std::atoi(row_text(shot, d, "0123456789", word.x).c_str());
      map_layers = map_layers || !test_support::find_text(shot, "-Map").empty();
    }
    EXPECT_GT(script_ms, 0.0) << "the Scripts row is listed with its time";
    EXPECT_GT(drawn, 5) << "the slices of the map screen";
    EXPECT_LT(drawn, 100) << "one frame's slices";
    EXPECT_TRUE(map_layers) << "the map layers are timed by slice type";
  }
}

// F6 turns the NPC info overlay on, then Esc opens the main menu, whose box
// covers the talker at (160, 100). The overlay is among the debug displays,
// drawn after the menus: the talker's definition number still reads there
// (an edged glyph reads one pixel right of and below where it was drawn, at
// the NPC's corner plus (0, 3)).
TEST_F(MainLoopRun, TheNpcInfoOverlayIsDrawnOverTheMenus) {
  Traced s(kNewGameScript, "none", {});
  write(game({s.source}));
  test_support::KeyRecording keys;
  keys.press(40, kF6).press(60, kEsc);
  play(keys, "-autotest -runfast -debugkeys", 90);
  const std::vector<Picture> shots = run->frames();
  ASSERT_GE(shots.size(), 90u) << run->log;
  const int menu = test_support::first_showing(shots, "Items");
  ASSERT_GE(menu, 0) << "Esc opened the main menu\n" << run->log;
  ASSERT_LT(menu + 5, int(shots.size()));
  bool label_over_menu = false;
  for (const test_support::TextAt& t : test_support::find_text(shots[size_t(menu) + 5], "0"))
    label_over_menu = label_over_menu || (t.x == 161 && t.y == 104);
  EXPECT_TRUE(label_over_menu);
}

// The first placed NPC (reference -1) and one a script creates on tile
// (5, 3): "NPC of a slice" of each walkabout gives the NPC's reference.
TEST_F(MainLoopRun, NpcOfASliceAnswersTheReferenceOfAnNpcsWalkabout) {
  Traced s(kNewGameScript, "npc slices", {"placed", "created", "made"});
  s.source.root = do_({wait(1), setvar(gref(8), cmd(125, {n(0), n(5), n(3), n(2)})),
                       s.trace({{0, cmd(656, {cmd(520, {n(-1)})})},
                                {1, cmd(656, {cmd(520, {g(8)})})},
                                {2, g(8)}})});
  write(game({s.source}));
  play(test_support::KeyRecording{}, "-autotest -runfast -print", 0, "placed", 1);
  EXPECT_EQ(values_of(run->out, "placed"), std::vector<int>{-1}) << run->out << run->log;
  const std::vector<int> made = values_of(run->out, "made");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_LT(made[0], -1);
  EXPECT_EQ(values_of(run->out, "created"), made);
}

}  // namespace
