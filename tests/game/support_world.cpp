// The map-world test fixture.
#include "support_world.h"

#include "core/bitarray.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "game/hero_pathing.h"
#include "game/vehicles.h"
#include "game/world_map.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/zonemap.h"
#include "gamedata/needs_game.h"

// Resets the globals that the map code shares, since they outlive each test. make_map comes last
// because it writes the wrap flag into gmap, which must already have its size and zeros.
void WorldTest::SetUp() {
  gmap.assign(400, 0);
  // Only grown, never shrunk, so a longer array loaded earlier keeps its other words.
  if (gen.size() < 400) gen.resize(400, 0);
  gen[44] = 0;
  for (int w = 45; w <= 49; ++w) gen[size_t(w)] = 0;
  for (int w : {101, 177, 178, 222}) gen[size_t(w)] = 0;
  for (NPCInst& inst : npc) clear_npc_inst(inst);
  npcs[0].clear();
  npcs[1].clear();
  for (CatEntry& c : cats) c = CatEntry{};
  for (HeroWalker& w : herow) w = HeroWalker{};
  for (HeroPathing& p : hero_paths) p = HeroPathing{};
  still_ticks = {};
  clear_vehicle_state();
  // An id of -1 marks an empty party slot; the caterpillar slots are derived from the ids and must
  // be updated after them.
  for (HeroState& h : gam.hero) h.id = -1;
  update_hero_cat_slots();
  for (Door& d : current_map_doors) d = Door{};
  gam.walk_through_walls = 0;
  make_map(10, 8);
}

void WorldTest::TearDown() {
  for (NPCInst& inst : npc) clear_npc_inst(inst);
  npcs[0].clear();
  passmap = TileMap{};
  foemap = TileMap{};
  clean_zonemap(zmap, 0, 0);
  for (HeroState& h : gam.hero) h.id = -1;
  update_hero_cat_slots();
  clear_vehicle_state();
  gen[44] = 0;
  for (int w : {101, 177, 178, 222}) gen[size_t(w)] = 0;
  gmap.assign(400, 0);
  mapsizetiles = XYPair{0, 0};
}

void WorldTest::make_map(int wide, int high, bool wrap) {
  mapsizetiles = XYPair{wide, high};
  passmap = TileMap{};
  passmap.wide = wide;
  passmap.high = high;
  passmap.data.assign(size_t(wide) * size_t(high), 0);
  // Copied while the pass map is still blank, so the foe map gets the same size and all zeros.
  foemap = passmap;
  clean_zonemap(zmap, wide, high);
  gmap[5] = wrap ? 1 : 0;
}

// Tiles are stored row by row: on a map 10 wide, (3, 2) is index 23. Coordinates are not checked
// and must lie on the map.
uint8_t& WorldTest::pass(int x, int y) { return passmap.data[size_t(y) * size_t(passmap.wide) + size_t(x)]; }
void WorldTest::set_pass(int x, int y, uint8_t bits) { pass(x, y) = bits; }

void WorldTest::wall_between(int x, int y, int d) {
  pass(x, y) |= uint8_t(1 << d);
  int nx = x, ny = y;
  move_xy_by_direction(nx, ny, d, 1);
  // Adding 2 modulo 4 gives the facing side, so d = 3 (left) marks side 1 (right) of the
  // neighbour. At the map edge only the first tile is marked, even on a wrapping map.
  if (nx >= 0 && ny >= 0 && nx < passmap.wide && ny < passmap.high) pass(nx, ny) |= uint8_t(1 << ((d + 2) & 3));
}

void WorldTest::party_at(int tile_x, int tile_y, int dir, int heroes) {
  for (int s = 0; s < heroes; ++s) {
    gam.hero[size_t(s)].id = s;
    gam.hero[size_t(s)].cur[0] = 100;
    gam.hero[size_t(s)].max[0] = 100;
  }
  update_hero_cat_slots();
  for (HeroWalker& w : herow) w.speed = 4;
  // Positions are in pixels at 20 to a tile, so tile 3 becomes 60. The leader's entry is set
  // before reset_cats, which works from it.
  cats[0] = CatEntry{tile_x * 20, tile_y * 20, 0, dir};
  reset_cats();
}

NPCDef& WorldTest::def(int n) {
  while (static_cast<int>(npcs[0].size()) <= n) {
    NPCDef d;
    d.words.fill(0);
    d.words[npcd_speed] = 4;
    npcs[0].push_back(d);
  }
  return npcs[0][size_t(n)];
}

NPCInst& WorldTest::place(int slot, int def_n, int tile_x, int tile_y, int dir) {
  // Makes sure the definition exists before the instance refers to it.
  def(def_n);
  NPCInst& n = npc[size_t(slot)];
  // The id is the definition number plus one, so definition 0 gives id 1.
  n.id = def_n + 1;
  n.pool = 0;
  n.x = tile_x * 20;
  n.y = tile_y * 20;
  n.dir = dir;
  return n;
}

void WorldTest::suspend(int bit, bool on) { setbit(gen, 44, bit, on ? 1 : 0); }

// Bits run on across 16-bit words: option 20 is bit 4 of gen(177), and option 40 is bit 24 from
// there, which falls in gen(178). SetUp and TearDown clear that word too for this reason.
void WorldTest::option(int bit, bool on) {
  // General option bits 0..15 live in gen(101), 16..47 from gen(177), 48.. from gen(222).
  if (bit < 16)
    setbit(gen, 101, bit, on ? 1 : 0);
  else if (bit < 48)
    setbit(gen, 177, bit - 16, on ? 1 : 0);
  else
    setbit(gen, 222, bit - 48, on ? 1 : 0);
}
