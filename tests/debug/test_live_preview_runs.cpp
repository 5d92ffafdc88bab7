// The live preview menu in a replayed test play beside a test editor (so
// its reload policies are offered): a policy code typed, Space and the use
// key activating rows, and the map behind the menu in its checkpoints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/support_demo_variants.h"
#include "debug/support_editor_peer.h"
#include "debug/support_key_runs.h"
#include "fixtures/script_assembler.h"
#include "fixtures/zone_door_lumps.h"
#include "support/player_replay.h"
#include "support/screen_text.h"

namespace {

using namespace keys;

TEST_F(EditorPeerRun, TheLivePreviewMenuTakesATypedPolicyAndShowsTheMapBehindIt) {
  constexpr uint8_t kTwo = 3, kF5 = 63;
  KeyPlan plan;
  plan.tap(20, Enter);                // the title: a new game
  plan.tap(80, kF5);                  // the menu, its cursor on "Exit"
  plan.taps(90, Down, 2, 4);          // "Reload gen. map data: Always"
  plan.tap(100, kTwo);                // ...: If no in-game changes
  plan.tap(104, Down);                // off the row, which shows it unselected
  plan.taps(108, Up, 3, 4);
  plan.tap(122, Space);               // "Exit" by Space
  plan.tap(130, kF5);
  plan.tap(140, Enter);               // "Exit" by the use key
  plan.mark(170);
  fixtures::write_file_bytes(dir.at("R.qndkeys"), plan.bytes());
  EditorRun r = run(handshake() + linked() + "await " + dir.at("checkpoint00165.bmp") + " BM\n" +
                        "send Q\\n\nexpect Q \n",
                    "-debugkeys -replayinput R.qndkeys -autosnap 1");
  EXPECT_EQ(r.player.exit_code, 0) << r.log;

  std::vector<RgbPicture> shots;
  for (const std::string& file : checkpoints(dir.path())) shots.push_back(load_rgb(file));
  ASSERT_GT(shots.size(), 160u) << r.log;
  std::vector<int> menu;
  for (size_t i = 0; i < shots.size(); ++i)
    if (!test_support::find_text(shots[i], "Force reload of tiles").empty()) menu.push_back(int(i));
  ASSERT_FALSE(menu.empty()) << r.log;
  // The typed 2 (after "Always", 12, kept to 2) shows in the caption, cut
  // at the page's edge, while the cursor is elsewhere: the cursor's row
  // flashes.
  bool typed = false;
  for (int i : menu)
    typed = typed || !test_support::find_text(shots[size_t(i)], "Reload gen. map data: If no in-game").empty();
  EXPECT_TRUE(typed);
  // Two openings, each left by its key: the menu's checkpoints come in two
  // runs with the map between and after them.
  int openings = 1;
  for (size_t k = 1; k < menu.size(); ++k) openings += menu[k] != menu[k - 1] + 1;
  EXPECT_EQ(openings, 2);
  EXPECT_LT(menu.back(), int(shots.size()) - 10) << "the use key left it";
  // Below the menu's box the page shows the map as it was when the menu
  // opened.
  const RgbPicture& before = shots[size_t(menu.front() - 1)];
  const RgbPicture& shown = shots[size_t(menu.front() + 2)];
  ASSERT_EQ(before.w, shown.w);
  int same = 0, all = 0;
  for (int y = 190; y < shown.h; ++y)
    for (int x = 0; x < shown.w; ++x) {
      ++all;
      same += before.at(x, y) == shown.at(x, y);
    }
  EXPECT_EQ(same, all);
}

// The new game's script writes zone 3 at (2, 2), then traces whether zone 3
// holds (2, 2) and zone 5 holds (5, 5) whenever either changes, and
// "ready" and "end" when K and J are pressed (for the editor to wait on).
constexpr uint8_t kK = 37, kJ = 36;

fixtures::ScriptSet zone_writer_scripts() {
  using namespace fixtures::qs;
  const std::vector<std::string> names = {"scripted zone", "editor zone", "ready", "end"};
  const std::vector<int32_t> at = fixtures::script_string_offsets(names);
  const fixtures::ScriptNode scripted = cmd(480, {n(3), n(2), n(2)}), edited = cmd(480, {n(5), n(5), n(5)});
  const Nodes retrace = {setvar(lref(0), scripted), setvar(lref(1), edited),
                         cmd(466, {n(at[0]), l(0), n(at[1]), l(1)})};
  auto on_key = [&](uint8_t key, int name) {
    return if_(cmd(235, {n(key)}), {cmd(466, {n(at[size_t(name)]), n(1)}), wait(20)});
  };
  fixtures::ScriptSource writer;
  writer.id = 1;
  writer.name = "zone writer";
  writer.locals = 2;
  writer.strings = names;
  writer.root = do_({cmd(481, {n(3), n(2), n(2), n(1)}), setvar(lref(0), n(-1)), setvar(lref(1), n(-1)),
                     while_(n(1), do_({wait(1), if_(eq(scripted, l(0)), {}, retrace),
                                       if_(eq(edited, l(1)), {}, retrace), on_key(kK, 2), on_key(kJ, 3)}))});
  return demo_scripts_with(writer);
}

TEST_F(EditorPeerRun, AZoneMapSavedWhileScriptsChangedItIsKeptUnderIfNoInGameChanges) {
  constexpr uint8_t kTwo = 3, kF5 = 63;
  for (const fixtures::Lump& lump : fixtures::script_game_lumps(zone_writer_scripts(), "demo"))
    fixtures::write_file_bytes(work + "/" + lump.name, lump.data);
  // The editor's zone map: zone 5 at (5, 5) only.
  fixtures::ZoneDoc edited;
  edited.w = 24;
  edited.h = 15;
  edited.zones = {{5, "pond"}};
  edited.rows = {{5, 5, std::string{char(5), char(1)}}};
  ASSERT_TRUE(fixtures::write_zone_doc(dir.at("edited.z00"), edited));

  // The policy first; K tells the editor to save its zone map. Later the
  // menu again, down to "Force reload of zones", whose help line tells who
  // changed them; J ends the play.
  KeyPlan plan;
  plan.tap(20, Enter);                 // the title: a new game
  plan.tap(80, kF5);                   // the menu, its cursor on "Exit"
  plan.taps(100, Down, 6, 4);          // "Reload zonemap: Always"
  plan.tap(128, kTwo);                 // ...: If no in-game changes
  plan.tap(134, Esc);
  plan.tap(150, kK);
  plan.tap(300, kF5);
  plan.taps(320, Down, 15, 4);
  plan.tap(390, Esc);
  plan.tap(410, kJ);
  plan.mark(460);
  fixtures::write_file_bytes(dir.at("R.qndkeys"), plan.bytes());
  const std::string log = dir.at("g_debug.txt");
  EditorRun r = run(handshake() + linked() + "await " + log + " TRACE: ready\n" +
                        "replace " + dir.at("edited.z00") + " " + work + "/demo.z00\n" +
                        "send M demo.z00\\n\n" + "await " + log + " TRACE: end\n" +
                        "send Q\\n\nexpect Q \n",
                    "-debugkeys -replayinput R.qndkeys -autosnap 1");
  EXPECT_EQ(r.player.exit_code, 0) << r.log;
  EXPECT_EQ(r.peer_exit, 0) << r.peer << r.log;

  // The editor's notice came, yet the script's zone stayed and the editor's
  // did not come in.
  const std::string first = "TRACE: scripted zone = 1, editor zone = 0";
  const size_t traced = r.log.find(first);
  ASSERT_NE(traced, std::string::npos) << r.log;
  EXPECT_NE(r.log.find("msg: M demo.z00"), std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("TRACE: scripted zone", traced + 1), std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("RELOADMAP_ZONEMAP"), std::string::npos) << r.log;
  // The menu's policy row (the seventh, about y 58) read "If no in-game
  // changes", and the help line of the zones' forced reload, at the bottom,
  // names both.
  bool policy = false, both = false;
  for (const std::string& file : checkpoints(dir.path())) {
    const RgbPicture shot = load_rgb(file);
    if (!policy) policy = !test_support::find_text(crop(shot, 0, 50, shot.w, 20), "Reload zonemap: If no").empty();
    if (!both)
      both = !test_support::find_text(crop(shot, 0, shot.h - 30, shot.w, 30), "Modified by scripts, by Vantor").empty();
    if (policy && both) break;
  }
  EXPECT_TRUE(policy);
  EXPECT_TRUE(both) << r.log;
}

}  // namespace
