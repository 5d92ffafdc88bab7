// The hero step: walls, NPCs and zones stop steps about to begin, the
// caterpillar history shifts, the ranks walk, and a leader that just
// finished a step fires the step events.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "core/tags.h"
#include "game/caterpillar.h"
#include "game/game_flow.h"
#include "game/game_state.h"
#include "game/main_loop_requests.h"
#include "game/map_screen.h"
#include "game/needs_battle.h"
#include "game/needs_menus.h"
#include "game/needs_script.h"
#include "game/vehicles.h"
#include "game/world_map.h"
#include "game/needs_debug.h"
#include "game/world_walls.h"
#include "game/world_seams.h"
#include "gamedata/formations.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/map_preparation.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"

// Counts, per rank, the consecutive hero_step calls that left its position unchanged; a move sets
// it back to 0.
std::array<int32_t, 4> still_ticks{};

namespace {

constexpr int kSuspendObstruction = 2, kSuspendHeroWalls = 3, kSuspendCaterpillar = 5,
              kSuspendRandomBattles = 6;
constexpr int kGmapHarmDamage = 9, kGmapHarmFlash = 10, kGmapInsteadOfBattle = 13,
              kGmapEachStep = 14, kGmapHeroZone = 380, kGmapHeroAvoidZone = 381;
constexpr int kGenDefaultEachStep = 216, kGenDefaultInsteadOfBattle = 218;
constexpr int kOptionCaterpillar = 1, kOptionPushBug = 16, kOptionHarmAll = 28,
              kOptionAnimateStanding = 42, kOptionHarmCapped = 46;
constexpr int32_t kActivationTouch = 1, kActivationStepOn = 2;

// Gives a standing NPC a step in direction d if its pushable setting allows that direction. An NPC
// already under way keeps its own step.
void push_npc(NPCInst& n, const NPCDef& def, int d) {
  if (n.xgo != 0 || n.ygo != 0) return;
  const int32_t p = def.words[npcd_pushable];
  if (p <= 0 || !push_allows(p, d)) return;
  int32_t xgo = 0, ygo = 0;
  step_vector(d, xgo, ygo);
  n.xgo = xgo;
  n.ygo = ygo;
  // The step is set first and withdrawn if blocked. With the option bit on, the obstruction test
  // is skipped and the step stands.
  if (!preference_bit(kOptionPushBug)) {
    int reason = 0;
    if (npc_step_blocked(n, def, xgo, ygo, reason, nullptr)) n.xgo = n.ygo = 0;
  }
}

// Vets a step only as it is about to begin, and refuses it by zeroing xgo and ygo. A step already
// partly walked passes the start test by, so walls, NPCs and zones do not halt it between tiles.
void step_checks(int r) {
  HeroWalker& w = herow[size_t(r)];
  if (w.speed == 0) w.xgo = w.ygo = 0;
  if (!(is_step_start(w.xgo) || is_step_start(w.ygo))) return;
  if (hero_ignores_walls(r) || vehicle_busy()) return;
  const XYPair tile = herotile(r);
  if (!world_suspended(kSuspendHeroWalls))
    check_wall(tile.x, tile.y, w.xgo, w.ygo, vstate.active != 0, false);
  if (!world_suspended(kSuspendObstruction)) {
    for (int i = 0; i < kMaxNPCInstances; ++i) {
      NPCInst& n = npc[size_t(i)];
      if (n.id <= 0) continue;
      const NPCDef& def = *npc_def_of(n);
      // Step-on NPCs neither block nor get pushed here; hero_step uses them once the leader has
      // landed on them.
      if (def.words[npcd_activation] == kActivationStepOn) continue;
      if (!walkers_collide(n.x, n.y, n.xgo, n.ygo, herox(r), heroy(r), w.xgo, w.ygo)) continue;
      if (!n.not_obstruction) {
        w.xgo = w.ygo = 0;
        push_npc(n, def, herodir(r));
      }
      // Touch activation is tested outside the obstruction branch, so an NPC that can be walked
      // through still reacts, but only to the leader.
      if (r == 0 && def.words[npcd_activation] == kActivationTouch &&
          walkers_adjacent(n.x, n.y, cats[0].x, cats[0].y))
        usenpc(1, i);
    }
  }
  // A zone number of 0 or less switches its check off. Otherwise the destination must lie inside
  // the first zone and outside the second.
  const int32_t zone = gmap_at(kGmapHeroZone), avoid = gmap_at(kGmapHeroAvoidZone);
  const int32_t ox = tile.x * kTileSize, oy = tile.y * kTileSize;
  if ((zone > 0 && !step_dest_in_zone(zone, ox, oy, w.xgo, w.ygo)) ||
      (avoid > 0 && step_dest_in_zone(avoid, ox, oy, w.xgo, w.ygo)))
    w.xgo = w.ygo = 0;
}

void shift_history() {
  // Runs from the oldest entry down, so each is copied before it is overwritten; the other way
  // round, entry 0 would fill the whole history. Entry 0 itself is untouched, so entries 0 and 1
  // match until the leader walks.
  for (size_t i = cats.size() - 1; i > 0; --i) {
    cats[i].x = cats[i - 1].x;
    cats[i].y = cats[i - 1].y;
    cats[i].dir = cats[i - 1].dir;
  }
}

void hurt_slot(int slot) {
  if (slot < 0 || slot > 3) return;
  HeroState& h = gam.hero[size_t(slot)];
  if (h.id < 0) return;
  // Negative damage heals, and only the capped option stops that at the maximum: 30 HP with damage
  // -10 and a maximum of 35 becomes 40, or 35 when capped. The subtraction is 64-bit so that
  // extreme values cannot overflow.
  int64_t hp = std::max<int64_t>(int64_t(h.cur[0]) - gmap_at(kGmapHarmDamage), 0);
  if (preference_bit(kOptionHarmCapped)) hp = std::min<int64_t>(hp, h.max[0]);
  h.cur[0] = int32_t(hp);
}

void random_battles() {
  if (world_suspended(kSuspendRandomBattles) || fade_in_pending || random_battles_off) return;
  const XYPair tile = herotile(0);
  int32_t set = 0;
  if (tile.x >= 0 && tile.y >= 0 && tile.x < foemap.wide && tile.y < foemap.high &&
      size_t(tile.y) * size_t(foemap.wide) + size_t(tile.x) < foemap.data.size())
    set = foemap.data[size_t(tile.y) * size_t(foemap.wide) + size_t(tile.x)];
  // A vehicle setting of -1 rules battles out, 1 or more replaces the tile's formation set, and 0
  // keeps the tile's.
  if (vstate.active) {
    if (vstate.dat.random_battles == -1) return;
    if (vstate.dat.random_battles >= 1) set = vstate.dat.random_battles;
  }
  if (set < 1 || set > formation_set_count) return;
  FormationSet fs;
  loadformationset(fs, set);
  if (!tag_is_set(fs.tag, -1)) return;
  // The countdown is shared by all formation sets. From 100, a frequency of 30 leaves 70, 40, 10,
  // then -20, so the fourth step triggers.
  random_battle_countdown -= fs.frequency;
  if (random_battle_countdown > 0) return;
  random_battle_countdown = random_vary_percent(100, 60);
  const int32_t formation = random_pick_formation(set);
  const int32_t instead = trigger_or_default(gmap_at(kGmapInsteadOfBattle), gen[kGenDefaultInsteadOfBattle]);
  if (instead > 0) {
    trigger_script(instead, 2, true, "instead-of-battle", "triggered at " + xypair_str(tile),
                   mainFibreGroup, 0);
    trigger_script_arg(0, formation, "formation");
    trigger_script_arg(1, set, "formation set");
    return;
  }
  // Tested after the script branch, so an instead-of-battle script also runs when the pick is
  // negative, and receives that number.
  if (formation < 0) return;
  gameover_flag = false;
  gam.last_battle_result = battle_fight(formation) ? 1 : 0;
  prepare_map(-1, 0);
  queue_fade_in(1, false);
}

void each_step_script() {
  const int32_t script = trigger_or_default(gmap_at(kGmapEachStep), gen[kGenDefaultEachStep]);
  if (script <= 0) return;
  const XYPair tile = herotile(0);
  trigger_script(script, 3, true, "eachstep", "map " + std::to_string(current_map_number()),
                 mainFibreGroup, 0);
  trigger_script_arg(0, tile.x, "tile x");
  trigger_script_arg(1, tile.y, "tile y");
  trigger_script_arg(2, herodir(0), "direction");
}

}  // namespace

void update_hero_zones(int rank) {
  if (rank < 0 || rank > 3) return;
  const XYPair t = herotile(rank);
  herow[size_t(rank)].zones = zones_at_tile_sorted(zmap, t.x, t.y, 65534);
}

// The phases depend on their order: vet the steps, shift the history, walk, animate, refresh
// zones, apply harm, then fire the leader's events. A nonzero force fires those events for a
// standing leader too, though not the door.
void hero_step(int32_t force) {
  for (int r = 0; r < 4; ++r) step_checks(r);
  const bool cat_suspended = world_suspended(kSuspendCaterpillar);
  // Must follow step_checks, or a refused step would still shift the history, and precede the
  // walk, so that entry 1 receives the place the leader is leaving.
  if (!cat_suspended && (herow[0].xgo != 0 || herow[0].ygo != 0)) shift_history();

  std::array<bool, 4> moving{}, aligned{};
  for (int r = 0; r < 4; ++r) {
    HeroWalker& w = herow[size_t(r)];
    int32_t& x = herox(r);
    int32_t& y = heroy(r);
    const int32_t ox = x, oy = y;
    // Taken before the walk, while aligned is taken after it, so the two together mean that a step
    // has just ended. Aligned alone is also true of a hero standing still.
    moving[size_t(r)] = w.xgo != 0 || w.ygo != 0;
    walk_component(w.xgo, x, w.speed);
    walk_component(w.ygo, y, w.speed);
    crop_walker_position(x, y, w.xgo, w.ygo);
    aligned[size_t(r)] = w.xgo % kTileSize == 0 && w.ygo % kTileSize == 0;
    // Followers borrow the leader's flags while the caterpillar runs, because their history shifts
    // only when the leader moves.
    if (!cat_suspended && r > 0) {
      moving[size_t(r)] = moving[0];
      aligned[size_t(r)] = aligned[0];
    }
    still_ticks[size_t(r)] = (x == ox && y == oy) ? still_ticks[size_t(r)] + 1 : 0;
  }

  for (int r = 0; r < 4; ++r) {
    HeroWalker& w = herow[size_t(r)];
    if (!moving[size_t(r)] && !preference_bit(kOptionAnimateStanding)) continue;
    const int32_t most = special_slice_ticks(w.sl, herodir(r));
    // Frames run from 0 to most inclusive: with most at 3 they go 0, 1, 2, 3, 0.
    w.frame = w.frame + 1 > most ? 0 : w.frame + 1;
  }

  const bool caterpillar = preference_bit(kOptionCaterpillar) != 0;
  // An empty party gives -1, so both loops below do nothing.
  const int last_rank = caterpillar ? std::min(active_party_size(), 4) - 1 : 0;
  for (int r = 0; r <= last_rank; ++r) update_hero_zones(r);

  for (int r = 0; r <= last_rank; ++r) {
    if (!moving[size_t(r)] || !aligned[size_t(r)]) continue;
    const XYPair t = herotile(r);
    if (!(pass_byte(t.x, t.y, 0) & kPassHarm)) continue;
    if (vstate.active && vstate.dat.flags[9]) continue;
    if (!caterpillar && r == 0 && preference_bit(kOptionHarmAll)) {
      for (int slot = 0; slot < 4; ++slot) hurt_slot(slot);
    } else {
      hurt_slot(rank_to_party_slot(r));
    }
    if (gmap_at(kGmapHarmFlash) != 0) harm_tile_flash = true;
    // Only a request: main_loop_tick looks for a dead party after the gameplay step, so the step
    // events below still run.
    death_check_request = true;
  }

  if (!aligned[0] || !(moving[0] || force)) return;

  if (!world_suspended(kSuspendObstruction)) {
    for (int i = 0; i < kMaxNPCInstances; ++i) {
      const NPCInst& n = npc[size_t(i)];
      if (n.id <= 0 || npc_def_of(n)->words[npcd_activation] != kActivationStepOn) continue;
      // Positions must match exactly, so an NPC partway between tiles is not stepped on.
      if (n.x != cats[0].x || n.y != cats[0].y) continue;
      if (vstate.active && (i == vstate.npc || !vstate.dat.flags[2])) continue;
      usenpc(1, i);
    }
  }
  if (moving[0]) use_door_at_leader();
  random_battles();
  each_step_script();
}
