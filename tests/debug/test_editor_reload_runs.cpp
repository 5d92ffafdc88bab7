// Live reloads beside a test editor: the demo game plays in the editor's
// folder with a script that changes a tile and traces what it sees, while
// the editor saves the tile map, a wider tile map and recompiled scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/support_editor_peer.h"
#include "fixtures/input_recordings.h"
#include "fixtures/lumps.h"
#include "fixtures/map_lumps.h"
#include "fixtures/npc_lumps.h"
#include "fixtures/script_assembler.h"
#include "support/test_files.h"

namespace {

using namespace fixtures::qs;
using fixtures::ScriptNode;

const std::vector<std::string> kNames = {"script tile", "editor tile", "idle"};

ScriptNode tile_at(int x, int y) { return cmd(97, {n(x), n(y), n(0)}); }

// Script 1 (the new game's) puts tile 9 at (2, 2), then every tick traces
// the tiles at (2, 2) and (5, 5) when either changed, and the value of the
// idle script 5 when it changed. `extra` makes a recompiled copy differ.
fixtures::ScriptSet watcher_scripts(int idle_value, bool extra) {
  const std::vector<int32_t> at = fixtures::script_string_offsets(kNames);
  const ScriptNode trace_tiles = cmd(466, {n(at[0]), l(0), n(at[1]), l(1)});
  const Nodes retrace = {setvar(lref(0), tile_at(2, 2)), setvar(lref(1), tile_at(5, 5)), trace_tiles};
  Nodes body = {cmd(98, {n(2), n(2), n(9), n(0)}), setvar(lref(0), n(-1)), setvar(lref(1), n(-1)),
                setvar(lref(2), n(-1))};
  if (extra) body.push_back(setvar(lref(2), n(-1)));
  body.push_back(while_(n(1), do_({wait(1), if_(eq(tile_at(2, 2), l(0)), {}, retrace),
                                   if_(eq(tile_at(5, 5), l(1)), {}, retrace),
                                   if_(eq(call(5), l(2)), {},
                                       {setvar(lref(2), call(5)), cmd(466, {n(at[2]), l(2)})})})));
  fixtures::ScriptSet set;
  fixtures::ScriptSource watcher;
  watcher.id = 1;
  watcher.name = "watcher";
  watcher.root = do_(body);
  watcher.locals = 3;
  watcher.strings = kNames;
  set.scripts.push_back(watcher);
  fixtures::ScriptSource value;
  value.id = 5;
  value.name = "value";
  value.root = do_({return_(n(idle_value))});
  set.scripts.push_back(value);
  return set;
}

// Script 1 gives NPC slot 1 definition 0 (the game's replacement), then
// traces slot 0's x and slot 1's definition whenever either changed.
fixtures::ScriptSet npc_watcher_scripts() {
  const std::vector<std::string> names = {"moved npc x", "slot 1 npc"};
  const std::vector<int32_t> at = fixtures::script_string_offsets(names);
  const ScriptNode x0 = cmd(45, {n(-1)}), id1 = cmd(122, {n(-2)});
  const Nodes retrace = {setvar(lref(0), x0), setvar(lref(1), id1),
                         cmd(466, {n(at[0]), l(0), n(at[1]), l(1)})};
  fixtures::ScriptSet set;
  fixtures::ScriptSource watcher;
  watcher.id = 1;
  watcher.name = "npc watcher";
  watcher.locals = 2;
  watcher.root =
      do_({cmd(124, {n(-2), n(0)}), setvar(lref(0), n(-1)), setvar(lref(1), n(-1)),
           while_(n(1), do_({wait(1), if_(eq(x0, l(0)), {}, retrace), if_(eq(id1, l(1)), {}, retrace)}))});
  watcher.strings = names;
  set.scripts.push_back(watcher);
  return set;
}

class EditorReloadRun : public EditorPeerRun {
 protected:
  std::string tiles;   // W's demo.t00 as the demo wrote it

  void SetUp() override {
    EditorPeerRun::SetUp();
    for (const fixtures::Lump& lump : fixtures::script_game_lumps(watcher_scripts(1, false), "demo"))
      fixtures::write_file_bytes(work + "/" + lump.name, lump.data);
    for (const fixtures::Lump& lump : fixtures::script_game_lumps(watcher_scripts(2, true), "demo"))
      fixtures::write_file_bytes(dir.at("new_" + lump.name), lump.data);
    tiles = read_file(work + "/demo.t00");
    // Enter at tick 20 leaves the title for a new game.
    constexpr uint8_t kEnter = 28;
    fixtures::write_file_bytes(dir.at("R.qndkeys"),
                               fixtures::input_recording_bytes({{20, 17, {{kEnter, 7}}, ""},
                                                                {21, 17, {{kEnter, 1}}, ""},
                                                                {22, 17, {{kEnter, 0}}, ""}}));
  }
  int tile(const std::string& lump, int x, int y) const {
    return uint8_t(lump[size_t(11 + y * 24 + x)]);
  }
  std::string log_await(const std::string& text) const {
    return "await " + dir.at("g_debug.txt") + " " + text + "\n";
  }
};

TEST_F(EditorReloadRun, TheEditorsTilesAndScriptsReachTheRunningGame) {
  ASSERT_GT(tiles.size(), size_t(11 + 24 * 15));
  const int start22 = tile(tiles, 2, 2), start55 = tile(tiles, 5, 5);
  const int painted = start55 == 7 ? 6 : 7;
  std::string edited = tiles;
  edited[size_t(11 + 5 * 24 + 5)] = char(painted);
  fixtures::write_file_bytes(dir.at("edited.t00"), edited);
  fixtures::write_file_bytes(dir.at("wider.t00"),
                             fixtures::tilemap_file_bytes(25, 15, std::string(25 * 15 * 2, '\1')));

  const std::string first = "TRACE: script tile = 9, editor tile = " + std::to_string(start55);
  const std::string reloaded = "TRACE: script tile = " + std::to_string(start22) +
                               ", editor tile = " + std::to_string(painted);
  EditorRun r = run(handshake() + linked() + log_await(first) + log_await("TRACE: idle = 1") +
                    "replace " + dir.at("edited.t00") + " " + work + "/demo.t00\n" +
                    "send M demo.t00\\n\n" + log_await(reloaded) +
                    "replace " + dir.at("wider.t00") + " " + work + "/demo.t00\n" +
                    "send M demo.t00\\n\n" +
                    log_await("Could not reload tilemaps because the map size has changed.") +
                    "replace " + dir.at("new_demo.qlp") + " " + work + "/demo.qlp\n" +
                    "send M demo.qlp\\n\n" + log_await("TRACE: idle = 2") +
                    "send Q\\n\nexpect Q \n",
                    "-replayinput R.qndkeys");
  EXPECT_EQ(r.player.exit_code, 0) << r.log;
  EXPECT_EQ(r.peer_exit, 0) << r.peer << r.log;
  EXPECT_TRUE(has(r.log, "RELOADMAP_TILEMAP_AND_TILESETS maptiles.dirty=-1 maptiles.changed=-1 "
                         "maptiles.mode=1"))
      << r.log;
  EXPECT_TRUE(has(r.log, "not reloading script watcher because it's in use: refcount=1")) << r.log;
  // The wider map left the tiles as they were: no trace after the notice.
  const size_t notice = r.log.find("Could not reload tilemaps");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_EQ(r.log.find("TRACE: script tile", notice), std::string::npos) << r.log;
}

TEST_F(EditorReloadRun, MergedNpcsTakeTheEditorsMoveAndKeepTheGamesReplacement) {
  for (const fixtures::Lump& lump : fixtures::script_game_lumps(npc_watcher_scripts(), "demo"))
    fixtures::write_file_bytes(work + "/" + lump.name, lump.data);
  // The editor moves slot 0 from x 8 to x 3 and deletes slot 1.
  fixtures::write_file_bytes(dir.at("edited.l00"),
                             fixtures::npc_location_bytes({{0, 3, 5, 1, 2, 0, 0}}));
  EditorRun r = run(handshake() + linked() + log_await("TRACE: moved npc x = 8, slot 1 npc = 0") +
                    "replace " + dir.at("edited.l00") + " " + work + "/demo.l00\n" +
                    "send M demo.l00\\n\n" +
                    log_await("TRACE: moved npc x = 3, slot 1 npc = 0") + "send Q\\n\nexpect Q \n",
                    "-replayinput R.qndkeys");
  EXPECT_EQ(r.player.exit_code, 0) << r.log;
  EXPECT_EQ(r.peer_exit, 0) << r.peer << r.log;
}

}  // namespace
