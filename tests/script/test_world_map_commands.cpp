// The NPC, map, zone, door and camera commands on assembled scripts run in
// this process, with the current map set up directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "fixtures/script_assembler.h"
#include "game/game_slices.h"
#include "game/walkabouts.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/tilesetdata.h"
#include "gamedata/maps/zonemap.h"
#include "gamedata/needs_debug.h"
#include "gamedata/needs_game.h"
#include "script/support_scripts.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "slices/types/sprite_slice.h"
#include "support/log_capture.h"

using namespace fixtures::qs;
using fixtures::ScriptNode;

namespace {

// The globals a run left, read before its environment is undone.
std::vector<int32_t> kept_globals;

// The globals are copied before env goes out of scope, as its destructor undoes them. Results must
// go to globals 0 to 31.
void run_scripts(fixtures::ScriptSet set) {
  ScriptEnv env(set);
  env.run(1);
  kept_globals.assign(global_variables.begin(), global_variables.begin() + 32);
}
void run_body(Nodes body) {
  fixtures::ScriptSet set;
  fixtures::ScriptSource s;
  s.id = 1;
  s.root = do_(std::move(body));
  set.scripts.push_back(s);
  run_scripts(set);
}
// Where 0 is expected, tests often wrap v in add(), so that 0 comes out as, say, 10 and cannot be
// mistaken for a global that was never written.
ScriptNode keep(int32_t g, ScriptNode v) { return writeglobal(n(g), std::move(v)); }
int32_t global(int32_t id) { return kept_globals[size_t(id)]; }

// A map of two 10 x 8 layers whose tile at (x, y) is 10 y + x (layer 1:
// + 100), five local NPC definitions and an empty NPC table.
class MapCommands : public ::testing::Test {
 protected:
  // Each tile number names its place: 123 is tile (3, 2) of layer 1. The largest, 79 + 100 = 179,
  // still fits a byte.
  void SetUp() override {
    maptiles.assign(2, TileMap{});
    for (int l = 0; l < 2; ++l) {
      maptiles[size_t(l)].wide = 10;
      maptiles[size_t(l)].high = 8;
      maptiles[size_t(l)].layernum = l;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) maptiles[size_t(l)].data.push_back(uint8_t(10 * y + x + 100 * l));
    }
    // The walls start as layer 0's tile numbers, so a test that needs known walls must overwrite
    // them.
    passmap = maptiles[0];
    clean_zonemap(zmap, 10, 8);
    npcs[0].assign(5, NPCDef{});
    npcs[1].assign(1, NPCDef{});
    for (NPCInst& inst : npc) clear_npc_inst(inst);
    lump_reloading = {};
    saved_gmap_ = gmap;
    // gmap comes back in TearDown, so a test may resize it.
    gmap.assign(400, 0);
  }
  void TearDown() override {
    for (NPCInst& inst : npc) clear_npc_inst(inst);
    maptiles.clear();
    passmap = TileMap{};
    clean_zonemap(zmap, 0, 0);
    for (Door& d : current_map_doors) d = Door{};
    gmap = saved_gmap_;
    for (size_t w : {44u, 45u, 46u, 47u, 48u, 50u, 100u}) gen[w] = 0;
  }
  // id is the definition number plus 1, negative for a disabled copy: -4 is definition 3,
  // disabled. x and y are pixels, 20 to a tile.
  static NPCInst& put(int slot, int32_t id, int32_t x, int32_t y) {
    npc[size_t(slot)].id = id;
    npc[size_t(slot)].x = x;
    npc[size_t(slot)].y = y;
    return npc[size_t(slot)];
  }
  std::vector<int32_t> saved_gmap_;
};

}  // namespace

// A reference to an NPC is -(slot + 1). Definition 3 is enabled in slots 0 and 2 and disabled in
// slot 1. Counting from 0, its copy 1 is therefore slot 2 (-3), or slot 1 (-2) when the third
// argument includes disabled copies.
TEST_F(MapCommands, NpcQueriesCountOnlyEnabledCopiesUnlessAsked) {
  put(0, 4, 39, 0);           // definition 3 at pixel 39: tile 1
  put(1, -4, 40, 20);         // a disabled copy
  put(2, 4, 60, 20);
  put(3, 2, 30, 25);          // definition 1 on tile (1, 1)
  run_body({keep(1, cmd(45, {n(3)})), keep(2, cmd(120, {n(3), n(1)})), keep(3, cmd(120, {n(3), n(1), n(1)})),
            keep(4, cmd(121, {n(1), n(1), n(-1)})), keep(5, cmd(121, {n(1), n(1), n(5)})),
            keep(6, cmd(117, {n(-3)})), keep(7, cmd(177, {n(-3)}))});
  EXPECT_EQ(global(1), 1);
  EXPECT_EQ(global(2), -3);
  EXPECT_EQ(global(3), -2);
  // A copy number of -1 asks for the count, here 1 for slot 3 at pixel (30, 25); copy 5 does not
  // exist and gives 0.
  EXPECT_EQ(global(4), 1);
  EXPECT_EQ(global(5), 0);
  EXPECT_EQ(global(6), 1);
  EXPECT_EQ(global(7), 0);
  // Movement left to make flips both answers: 117 reports standing still, 177 walking.
  npc[2].xgo = 5;
  run_body({keep(6, cmd(117, {n(-3)})), keep(7, cmd(177, {n(-3)}))});
  EXPECT_EQ(global(6), 0);
  EXPECT_EQ(global(7), 1);
}

TEST_F(MapCommands, CreateNpcFailsOrOverwritesADisabledOne) {
  // With each slot enabled there is neither a free one nor a disabled one to take over, so the
  // result is 0, shifted to 1000.
  for (int i = 0; i < kMaxNPCInstances; ++i) put(i, 1, 0, 0);
  LogCapture log;
  run_body({keep(1, add(cmd(125, {n(1), n(5), n(3), n(0)}), n(1000)))});
  EXPECT_EQ(global(1), 1000);
  EXPECT_TRUE(log.contains("Scripterr(errlvl=5 invalid call):  create NPC: trying to create NPC id 1 at 100,60; "
                           "failed: too many NPCs exist"))
      << log.text();
  // The disabled NPC in slot 17 is replaced: the result is -(17 + 1) = -18, the id 1 + 1 = 2 and x
  // 5 * 20 = 100. Direction -1 is stored as 1, not wrapped to 3.
  put(17, -3, 40, 60);
  run_body({keep(1, cmd(125, {n(1), n(5), n(3), n(-1)}))});
  EXPECT_EQ(global(1), -18);
  EXPECT_EQ(npc[17].id, 2);
  EXPECT_EQ(npc[17].x, 100);
  EXPECT_EQ(npc[17].dir, 1);
  EXPECT_TRUE(log.contains("Scripterr(errlvl=2 warning):  create NPC: trying to create NPC id 1 at 100,60; "
                           "warning: had to overwrite tag-disabled NPC id 2 at 40,60: too many NPCs exist"))
      << log.text();
}

TEST_F(MapCommands, ChangeNpcIdToAMissingDefinition) {
  put(0, 1, 0, 0);
  LogCapture log;
  run_body({cmd(124, {n(-1), n(9)})});
  EXPECT_TRUE(log.contains("change NPC ID: Local NPC ID 9 doesn't exist")) << log.text();
  EXPECT_EQ(npc[0].id, 1);
}

TEST_F(MapCommands, BackdropPanningAndTiles) {
  gen[100] = 4;
  LogCapture log;
  // The two writes to tile (0, 0) must fail, as 256 does not fit a byte and -1 is no layer; the
  // tile keeps 0 and the map is not marked dirty.
  run_body({cmd(32, {n(-1)}), keep(1, add(cmd(147, {n(50)}), n(10))), cmd(40, {n(1), n(3), n(0)}),
            keep(2, cmd(97, {n(-5), n(999)})), cmd(98, {n(0), n(0), n(256)}), cmd(98, {n(0), n(0), n(9), n(-1)}),
            keep(3, add(cmd(179, {n(25), n(1)}), n(10))), keep(4, add(cmd(178, {n(25)}), n(10))),
            keep(5, cmd(97, {n(3), n(2), n(1)})), cmd(253, {n(0), n(0), n(5)})});
  EXPECT_EQ(global(1), 10);
  EXPECT_EQ(gen[45], 2);
  EXPECT_EQ(gen[46], 1);
  EXPECT_EQ(gen[47], 60);
  EXPECT_EQ(gen[48], 1);
  // (-5, 999) is clamped to tile (0, 7), whose number is 70.
  EXPECT_EQ(global(2), 70);
  EXPECT_EQ(maptiles[0].data[0], 0);
  EXPECT_FALSE(lump_reloading.maptiles.dirty);
  EXPECT_EQ(global(3), 10);
  EXPECT_EQ(global(4), 10);
  EXPECT_EQ(gmap[25], 0);
  EXPECT_EQ(global(5), 123);
  EXPECT_TRUE(log.contains("settileanimationoffset: invalid map layer 5 -- last map layer is 1")) << log.text();
}

TEST_F(MapCommands, TileAnimationOffsetKeepsTheSignOfItsRemainder) {
  TilesetData tileset;
  // The tileset lives on this test's stack, so its pointer must leave the table before the test
  // ends.
  maptilesets[0] = &tileset;
  run_body({cmd(253, {n(0), n(-170)}), keep(1, cmd(254, {n(0)}))});
  maptilesets[0] = nullptr;
  // -170 becomes -10 and not a positive equivalent, as C++'s % keeps the sign of its left operand.
  EXPECT_EQ(tileset.state[0].cycle, -10);
  EXPECT_EQ(global(1), -10);
}

TEST_F(MapCommands, GeneralDataWritesStayInsideTheLoadedTables) {
  const size_t size = gen.size();
  run_body({cmd(148, {n(int32_t(size)), n(5)}), cmd(148, {n(-1), n(5)}), cmd(179, {n(378), n(4)})});
  EXPECT_EQ(gen.size(), size);
  EXPECT_EQ(gmap[378], 4);
  // Scripts may use index 378, but it now lies past the loaded table: the write must not extend
  // gmap, and the read gives 0.
  gmap.resize(20);
  run_body({cmd(179, {n(378), n(4)}), keep(1, add(cmd(178, {n(378)}), n(10)))});
  EXPECT_EQ(gmap.size(), 20u);
  EXPECT_EQ(global(1), 10);
}

TEST_F(MapCommands, WritingTheNameTimeEndsTheRunningNameDisplay) {
  map_name_display = {"Town", 40};
  run_body({cmd(179, {n(5), n(1)})});
  EXPECT_EQ(map_name_display.ticks, 40);
  // Entry 4 holds the name time: writing it sets the ticks to 0, not to the 90 written.
  run_body({cmd(179, {n(4), n(90)})});
  EXPECT_EQ(map_name_display.ticks, 0);
  EXPECT_EQ(gmap[4], 90);
  map_name_display = {};
}

TEST_F(MapCommands, NextNpcReferenceAndPoolOfAnId) {
  put(2, 1, 0, 0);
  put(5, 3, 0, 0);
  LogCapture log;
  // Command 598 walks the used slots: 0 finds the first, slot 2 (-3), which leads to slot 5 (-6),
  // and after that comes 0. Command 709 takes references but no definition numbers.
  run_body({keep(1, cmd(598, {n(0)})), keep(2, cmd(598, {n(-3)})), keep(3, add(cmd(598, {n(-6)}), n(10))),
            keep(4, add(cmd(709, {n(5)}), n(10)))});
  EXPECT_EQ(global(1), -3);
  EXPECT_EQ(global(2), -6);
  EXPECT_EQ(global(3), 10);
  EXPECT_EQ(global(4), 10);
  EXPECT_TRUE(log.contains("cmd709: invalid npc reference 5 (NPC IDs not allowed)")) << log.text();
}

TEST_F(MapCommands, ZonesRefuseASixteenthZoneAndABadCount) {
  for (int z = 1; z <= 15; ++z) SetZoneTile(zmap, z, 3, 4, true);
  LogCapture log;
  // For command 482 a count of -1 asks how many zones lie on the tile, and 0 asks for the first,
  // which is 0 where there is none.
  run_body({keep(1, add(cmd(481, {n(16), n(3), n(4), n(1)}), n(10))), keep(2, cmd(482, {n(3), n(4), n(-1)})),
            cmd(482, {n(3), n(4), n(-2)}), keep(3, add(cmd(482, {n(0), n(0), n(0)}), n(10)))});
  EXPECT_EQ(global(1), 10);
  EXPECT_EQ(global(2), 15);
  EXPECT_EQ(global(3), 10);
  EXPECT_TRUE(log.contains("writezone: the maximum number of zones, 15, already overlap at 3,4; attempt to add "
                           "another failed"))
      << log.text();
  EXPECT_TRUE(log.contains("zone at spot: bad 'count' argument -2"));
}

TEST_F(MapCommands, OnlyTheCommandsThatWriteZonesMarkTheZoneMapChangedByTheGame) {
  SetZoneTile(zmap, 2, 1, 1, true);
  const struct {
    const char* what;
    fixtures::ScriptNode command;
    bool dirty;
  } cases[] = {
      {"read zone", cmd(480, {n(2), n(1), n(1)}), false},
      {"zone at spot", cmd(482, {n(1), n(1), n(0)}), false},
      {"zone tile count", cmd(483, {n(2)}), false},
      {"get zone extra", cmd(488, {n(2), n(0)}), false},
      {"write zone, refused for zone 0", cmd(481, {n(0), n(3), n(3), n(1)}), false},
      {"write zone", cmd(481, {n(4), n(3), n(3), n(1)}), true},
      {"set zone extra", cmd(489, {n(2), n(0), n(7)}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, because all of them share one zone map and an earlier write would
    // leave the flag raised.
    lump_reloading.zonemap.dirty = false;
    run_body({c.command});
    EXPECT_EQ(lump_reloading.zonemap.dirty, c.dirty);
  }
  EXPECT_TRUE(CheckZoneAtTile(zmap, 4, 3, 3));
}

TEST_F(MapCommands, DoorsOfTheCurrentMapOutOfRangeAreSilent) {
  current_map_doors[4] = Door{6, 2, -1};
  LogCapture log;
  run_body({keep(1, cmd(521, {n(150)})), keep(2, cmd(521, {n(4)})), keep(3, cmd(522, {n(4)})),
            keep(4, cmd(550, {n(6), n(2)})), keep(5, cmd(521, {n(3)}))});
  EXPECT_EQ(global(1), -1);
  EXPECT_EQ(global(2), 6);
  EXPECT_EQ(global(3), 2);
  EXPECT_EQ(global(4), 4);
  EXPECT_EQ(global(5), -1);
  // Ids 150 and 3 both give -1, but the one message is for 3, which is inside the table with no
  // door set.
  EXPECT_EQ(log.count("invalid (non-existent) door object"), 1);
  EXPECT_TRUE(log.contains("cmd521: invalid (non-existent) door object id 3")) << log.text();
}

TEST_F(MapCommands, BoxMovementRefusesNegativeSizes) {
  LogCapture log;
  run_body({keep(1, add(cmd(623, {n(0), n(0), n(-1), n(5), n(10), n(0)}), n(10))),
            keep(2, cmd(624, {n(0), n(0), n(20), n(20), n(0), n(7), n(50)}))});
  EXPECT_EQ(global(1), 10);
  EXPECT_EQ(global(2), 7);
  EXPECT_TRUE(log.contains("cmd623: negative width or height not allowed")) << log.text();
}

TEST_F(MapCommands, PathsIntoExtraRefuseStartsOffTheMap) {
  put(0, 1, 0, 0);
  LogCapture log;
  run_body({keep(1, add(cmd(756, {n(-1), n(-1), n(-3), n(0), n(2), n(2), n(0), n(0), n(0)}), n(10)))});
  EXPECT_EQ(global(1), 10);
  EXPECT_TRUE(log.contains("invalid map position -3,0 -- map is 10*8 tiles")) << log.text();
  // This message would show that the search had been started; the start position is checked before
  // that.
  EXPECT_FALSE(log.contains("AStarPathfinder: not available"));
}

// Positions off the map are clamped to its edge before the byte is stored,
// so the store never meets a position outside the grid.
TEST_F(MapCommands, TileAndWallWritesLandClampedOnTheMap) {
  LogCapture log;
  // (-5, 99) becomes (0, 7), index 70, and (99, -3) becomes (9, 0), index 9. The wall value 300 is
  // limited to 255, whereas command 98 refuses a tile value of 256.
  run_body({cmd(98, {n(-5), n(99), n(42), n(1)}), keep(1, cmd(97, {n(-5), n(99), n(1)})),
            cmd(100, {n(99), n(-3), n(300)}), keep(2, cmd(99, {n(99), n(-3)}))});
  EXPECT_EQ(maptiles[1].data[size_t(7 * 10 + 0)], 42);
  EXPECT_EQ(maptiles[0].data[size_t(7 * 10 + 0)], 70) << "the other layer is untouched";
  EXPECT_EQ(global(1), 42);
  EXPECT_TRUE(lump_reloading.maptiles.dirty);
  EXPECT_EQ(passmap.data[9], 255);
  EXPECT_EQ(global(2), 255);
  EXPECT_TRUE(lump_reloading.passmap.dirty);
  EXPECT_FALSE(log.contains("illegal writeblock call")) << log.text();
  EXPECT_FALSE(log.contains("illegal readblock call")) << log.text();
}

TEST_F(MapCommands, CallingScriptIdFollowsTheCallers) {
  fixtures::ScriptSet set;
  fixtures::ScriptSource a, b;
  a.id = 1;
  a.root = do_({call(2)});
  b.id = 2;
  // Depth 0 is the running script, 1 its caller, and 2 lies beyond the first script and gives 0.
  b.root = do_({keep(1, cmd(568, {n(0)})), keep(2, cmd(568, {n(1)})), keep(3, add(cmd(568, {n(2)}), n(10)))});
  set.scripts = {a, b};
  run_scripts(set);
  EXPECT_EQ(global(1), 2);
  EXPECT_EQ(global(2), 1);
  EXPECT_EQ(global(3), 10);
}

// A box driven diagonally into a wall along the east side of tile column 1
// slides down it by what is left of the movement, less the friction.
TEST_F(MapCommands, BoxMovementSlidesAlongTheRealWallsByFriction) {
  for (uint8_t& tile : passmap.data) tile = 0;
  for (int y = 0; y < 8; ++y) passmap.data[size_t(10 * y + 1)] = 2;   // east walls of column 1
  // Commands 623 and 624 return the distances moved in x and y, not the new position.
  const auto moved = [&](int friction) {
    run_body({keep(1, cmd(623, {n(25), n(5), n(10), n(10), n(40), n(40), n(friction)})),
              keep(2, cmd(624, {n(25), n(5), n(10), n(10), n(40), n(40), n(friction)}))});
    return std::pair{global(1), global(2)};
  };
  const auto [x100, y100] = moved(100);
  const auto [x50, y50] = moved(50);
  const auto [x0, y0] = moved(0);
  // Stopped at the wall: the box's east edge at pixel 40.
  EXPECT_EQ(x100, 5);
  // The exact y at full friction is left open and the later checks build on it. If it is 5, then
  // 35 is left and friction 50 gives 5 + 35 * 50 / 100 = 22.
  EXPECT_GE(y100, 0);
  EXPECT_LT(y100, 40);
  // Sliding never crosses the wall; it covers half, then all, of what was left.
  EXPECT_EQ(x50, 5);
  EXPECT_EQ(x0, 5);
  EXPECT_EQ(y50, y100 + (40 - y100) * 50 / 100);
  EXPECT_EQ(y0, 40);
}

TEST_F(MapCommands, AlterNpcPictureOrPaletteChangesOnlyThatPartOfEachCopy) {
  gen.resize(std::max<size_t>(gen.size(), gen_length), 0);
  gen[30] = 9;   // the highest walkabout picture
  // The game slices must exist before the walkabouts are created, and go after them at the end.
  setup_game_slices();
  npcs[0][1].words[npcd_picture] = 1;
  npcs[0][1].words[npcd_palette] = 3;
  for (int slot : {0, 1}) put(slot, 2, 20 * slot, 0);
  put(2, 3, 40, 0);   // another definition
  for (int slot : {0, 1, 2}) npc[size_t(slot)].slice = create_npc_walkabout(slot);
  auto sprite = [](int slot) { return GetSpriteSliceData(LookupSlice(SL_SPRITE, npc[size_t(slot)].slice)); };
  // A script gave copy 1 a palette of its own.
  ChangeSpriteSlice(LookupSlice(SL_SPRITE, npc[1].slice), -2, -1, 5);

  // The second argument is 0 for the picture and 1 for the palette.
  run_body({cmd(78, {n(1), n(0), n(4)})});
  EXPECT_EQ(npcs[0][1].words[npcd_picture], 4);
  for (int slot : {0, 1}) EXPECT_EQ(sprite(slot)->record, 4) << slot;
  EXPECT_EQ(sprite(0)->pal, 3);
  EXPECT_EQ(sprite(1)->pal, 5) << "the new picture keeps the copy's palette";
  EXPECT_EQ(sprite(2)->record, 0);

  // This time copy 1's own palette 5 gives way to 7 as well.
  run_body({cmd(78, {n(1), n(1), n(7)})});
  for (int slot : {0, 1}) {
    EXPECT_EQ(sprite(slot)->pal, 7) << slot;
    EXPECT_EQ(sprite(slot)->record, 4) << slot;
  }
  for (int slot : {0, 1, 2}) DeleteSlice(&npc[size_t(slot)].slice, 0);
  delete_game_slices();
}
