// Party and caterpillar commands: who stands in which party slot, where the
// four active heroes walk, their pictures and palettes, and the party
// screens that pick or rename a hero.
#include <algorithm>
#include <string>

#include "core/bitarray.h"
#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "game/map_screen.h"
#include "game/needs_menus.h"
#include "game/party_changes.h"
#include "game/walkabouts.h"
#include "game/world_seams.h"
#include "gamedata/needs_game.h"
#include "script/command_checks.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/needs_menus.h"
#include "script/script_errors.h"
#include "script/script_profiling.h"
#include "script/script_wait.h"
#include "script/world_checks.h"

namespace {

// Script commands for the party and for the heroes walking on the map. Two numberings are used: a
// party slot indexes gam.hero and may be empty, while a rank counts the walking heroes and indexes
// herow and the position history in cats. Handlers mostly check or clamp the slot or rank, act,
// and leave an answer in command_result; a failed check often returns without setting one. Party
// changes go through shared helpers such as addhero, deletehero and doswap. Walking leaves a
// pending step in the walker, while the position commands write pixels directly, 20 to a tile.
int32_t gen_word(size_t word) { return word < gen.size() ? gen[word] : 0; }
// There is no range check, so the slot must already be checked, clamped or found. An empty slot
// has a negative id.
HeroState& hero(int slot) { return gam.hero[size_t(slot)]; }

// The pending step of a one-tile-per-unit walk in a direction; other
// directions leave both at 0 and return false.
bool step_of(int32_t direction, int32_t tiles, int32_t& xgo, int32_t& ygo) {
  // Two tiles in direction 1 give xgo = -40. The other axis is not written, so it keeps the value
  // the caller passed in.
  const int32_t pixels = mul_wrap(tiles, 20);
  switch (direction) {
    case 0: ygo = pixels; return true;
    case 1: xgo = neg_wrap(pixels); return true;
    case 2: ygo = neg_wrap(pixels); return true;
    case 3: xgo = pixels; return true;
    default: return false;
  }
}

// Every history record of rank gets (x, y); z and direction stay.
void set_caterpillar_position(int rank, int32_t x, int32_t y) {
  // n is the number of history records each rank owns, at least 1. With n = 5, rank 2 fills
  // records 10..14.
  const int n = std::max(1, herocatoffset(1));
  const int last = int(cats.size()) - 1;
  for (int i = 0; i < n; ++i) {
    // The min keeps the index inside cats when a rank's block would run past its end.
    CatEntry& e = cats[size_t(std::min(rank * n + i, last))];
    e.x = x;
    e.y = y;
  }
}

void cmd_walkhero() {
  const int32_t rank = command_arg(0);
  if (!valid_rank(rank)) return;
  const int32_t dir = command_arg(1);
  HeroWalker& w = herow[size_t(rank)];
  // Refused before herodir changes, so a bad direction neither turns nor moves the hero.
  if (dir < 0 || dir > 3) return;
  herodir(rank) = dir;
  step_of(dir, command_arg(2), w.xgo, w.ygo);
}

void cmd_leader() { command_result = rank_hero_id(0); }

void cmd_setheroframe() {
  const int32_t rank = command_arg(0);
  if (!valid_rank(rank)) return;
  HeroWalker& w = herow[size_t(rank)];
  // The limit is in ticks and depends on the way the hero faces; the max below keeps the bounds of
  // std::clamp in order should it be negative.
  const int32_t most = script_special_slice_ticks(w.sl, herodir(rank));
  w.frame = std::clamp(mul_wrap(command_arg(1), wt_anim_ticks()), 0, std::max(0, most));
}

void cmd_rankincaterpillar() {
  const int32_t id = command_arg(0);
  command_result = -1;
  int rank = 0;
  for (int slot = 0; slot < 4; ++slot) {
    // Empty slots do not use up a rank: with ids 5, -1, 7, -1 in the four slots, hero 7 has rank
    // 1.
    if (hero(slot).id < 0) continue;
    if (hero(slot).id == id) command_result = rank;
    ++rank;
  }
}

void cmd_dismountvehicle() { force_dismount(); }

void cmd_herox() {
  if (valid_rank(command_arg(0))) command_result = herotile(command_arg(0)).x;
}
void cmd_heroy() {
  if (valid_rank(command_arg(0))) command_result = herotile(command_arg(0)).y;
}

void cmd_setherodirection() {
  const int32_t rank = command_arg(0);
  if (valid_rank(rank)) herodir(rank) = direction_of(command_arg(1));
}

void cmd_addhero() {
  const int32_t id = command_arg(0);
  if (!valid_hero_id(id)) return;
  // When no slot is free the negative value goes back to the script and nobody is added.
  const int slot = first_free_party_slot();
  if (slot >= 0) addhero(id, slot);
  command_result = slot;
}

void cmd_deletehero() {
  const int32_t id = command_arg(0);
  // The last hero cannot be deleted; this is tested before the lookup, so find_party_hero is not
  // even called.
  if (party_hero_count() < 2 || id < 0) return;
  const int slot = find_party_hero(id, false, serrWarn);
  if (slot >= 0) deletehero(slot);
}

void cmd_swapouthero() {
  // -1 stands until the swap is done, so a hero not found and a full reserve both give it.
  command_result = -1;
  const int slot = find_party_hero(command_arg(0), false, serrWarn);
  if (slot < 0) return;
  int reserve = first_free_reserve_slot();
  if (reserve < 0) return;
  doswap(slot, reserve);
  // If that was the sole active hero, the active party is now empty and has to be refilled; the
  // helper is given the slot the hero has just moved to.
  if (active_party_size() == 0) fill_empty_active_party(reserve);
  command_result = reserve;
}

void cmd_swapinhero() {
  command_result = -1;
  const int slot = find_party_hero(command_arg(0), true, serrWarn);
  if (slot < 0) return;
  const int active = first_free_active_slot();
  if (active < 0) return;
  // A hero already in that slot is not swapped with itself, but the slot is still returned.
  if (slot != active) doswap(slot, active);
  command_result = active;
}

void cmd_roominactiveparty() { command_result = 4 - active_party_size(); }

void set_locked(int32_t value) {
  const int slot = find_party_hero(command_arg(0), false, serrWarn);
  if (slot >= 0) hero(slot).locked = value;
}
void cmd_lockhero() { set_locked(-1); }
void cmd_unlockhero() { set_locked(0); }

void cmd_setherospeed() {
  const int32_t rank = command_arg(0);
  if (valid_rank(rank)) change_hero_speed(rank, std::clamp(command_arg(1), 0, 20));
}

void cmd_setheroposition() {
  const int32_t rank = command_arg(0);
  if (!valid_rank(rank)) return;
  int32_t x = command_arg(1), y = command_arg(2);
  crop_map_position(x, y, 1);
  // Fills the rank's whole block of history records, whereas cmd_puthero writes just herox and
  // heroy.
  set_caterpillar_position(rank, mul_wrap(x, 20), mul_wrap(y, 20));
}

void cmd_swapbyposition() {
  doswap_checked(std::clamp(command_arg(0), 0, kLastPartySlot), std::clamp(command_arg(1), 0, kLastPartySlot));
}

void cmd_findhero() { command_result = find_party_hero(command_arg(0), false, 0); }

// Clamps the rank instead of refusing it: 7 acts on rank 3.
void cmd_setheroz() { heroz(std::clamp(command_arg(0), 0, 3)) = command_arg(1); }

void cmd_herodirection() {
  if (valid_rank(command_arg(0))) command_result = herodir(command_arg(0));
}

void cmd_setheropicture() {
  const int32_t slot = command_arg(0), picture = command_arg(1), type = command_arg(2);
  if (!valid_party_slot(slot)) return;
  HeroState& h = hero(slot);
  // Type 1 is the walkabout picture, 2 and above the portrait, and 0 or below the battle picture.
  if (type == 1) {
    h.pic = std::clamp(picture, 0, gen_word(30));
    // Slots above 3 are outside the active party, so they have no walking sprite to reload.
    if (slot <= 3) walkabouts_reload_hero_sprites();
  } else if (type >= 2) {
    // The portrait accepts -1, while the other two pictures start at 0.
    h.portrait_pic = std::clamp(picture, -1, gen_word(84));
  } else {
    h.battle_pic = std::clamp(picture, 0, gen_word(26));
  }
}

void cmd_setheropalette() {
  const int32_t slot = command_arg(0), type = command_arg(2);
  if (!valid_party_slot(slot)) return;
  const int32_t palette = std::clamp(command_arg(1), -1, 32767);
  HeroState& h = hero(slot);
  if (type == 1) {
    h.pal = palette;
    if (slot <= 3) walkabouts_reload_hero_sprites();
  } else if (type >= 2) {
    h.portrait_pal = palette;
  } else {
    h.battle_pal = palette;
  }
}

void cmd_getheropicture() {
  const HeroState& h = hero(std::clamp(command_arg(0), 0, kLastPartySlot));
  const int32_t type = command_arg(1);
  // Types are matched exactly here: anything outside 0..2 gives 0.
  command_result = type == 0 ? h.battle_pic : type == 1 ? h.pic : type == 2 ? h.portrait_pic : 0;
}

void cmd_getheropalette() {
  const HeroState& h = hero(std::clamp(command_arg(0), 0, kLastPartySlot));
  const int32_t type = command_arg(1);
  command_result = type == 0 ? h.battle_pal : type == 1 ? h.pal : type == 2 ? h.portrait_pal : 0;
}

void cmd_heroiswalking() {
  const int32_t rank = command_arg(0);
  if (!valid_rank(rank)) return;
  // A set bit means the caterpillar is off, hence the negation. With it on, a follower counts as
  // walking whenever rank 0 does.
  const bool caterpillar_on = !readbit(gen, 44, 5);
  command_result = hero_walker_busy(rank) || (caterpillar_on && hero_walker_busy(0)) ? 1 : 0;
}

void cmd_herobyslot() {
  const int32_t slot = command_arg(0);
  command_result = valid_party_slot(slot) ? hero(slot).id : -1;
}

void cmd_herobyrank() { command_result = rank_hero_id(command_arg(0)); }

void cmd_puthero() {
  const int32_t rank = command_arg(0);
  if (!valid_rank(rank)) return;
  int32_t x = command_arg(1), y = command_arg(2);
  crop_map_position(x, y, 20);
  herox(rank) = x;
  heroy(rank) = y;
}

void cmd_heropixelx() {
  if (valid_rank(command_arg(0))) command_result = herox(command_arg(0));
}
void cmd_heropixely() {
  if (valid_rank(command_arg(0))) command_result = heroy(command_arg(0));
}

void cmd_pickhero() {
  command_result = -1;
  // Leaving the argument out is the same as passing -1: the prompt then comes from global string
  // 135.
  const int32_t string_id = command_argc >= 1 ? command_arg(0) : -1;
  std::string prompt;
  if (string_id == -1) {
    prompt = readglobalstring(135, "Which Hero?", 20);
  } else {
    // An invalid string leaves the result at -1 and the picker is not opened.
    if (!valid_plotstring(string_id, serrBadOp)) return;
    prompt = plotstrings[size_t(string_id)].text;
  }
  untimed([&] { command_result = script_pick_hero(prompt, command_arg(1) != 0); });
}

void cmd_renameherobyslot() {
  const int32_t slot = command_arg(0);
  if (!valid_party_slot(slot)) return;
  // An empty slot has no hero to rename, and command_result is left untouched.
  if (hero(slot).id < 0) return;
  untimed([&] { command_result = rename_hero_screen(slot, 0) ? 1 : 0; });
}

void cmd_heroframe() {
  // Whole frames from ticks, undoing the scaling in cmd_setheroframe.
  if (valid_rank(command_arg(0))) command_result = wt_anim_ticks_divmod(herow[size_t(command_arg(0))].frame).quot;
}

// The wall test of a one-tile step from (x, y); shared with the NPCs.
void wall_test(XYPair tile, int32_t direction) {
  int32_t xgo = 0, ygo = 0;
  // A direction outside 0..3 leaves both at 0, so check_wall is asked about no movement.
  step_of(direction, 1, xgo, ygo);
  command_result = check_wall(tile.x, tile.y, xgo, ygo, false, false) ? 1 : 0;
}

void cmd_checkherowall() {
  if (valid_rank(command_arg(0))) wall_test(herotile(command_arg(0)), command_arg(1));
}

void cmd_getherospeed() {
  if (valid_rank(command_arg(0))) command_result = herow[size_t(command_arg(0))].speed;
}

}  // namespace

// Similar pairs differ in unit, so their numbers must not be mixed up: 43 and 44 give tiles, 138
// and 139 pixels; 87 takes tiles and 135 pixels.
void register_party_commands() {
  register_command(10, cmd_walkhero);
  register_command(19, cmd_leader);
  register_command(25, cmd_setheroframe);
  register_command(31, cmd_rankincaterpillar);
  register_command(34, cmd_dismountvehicle);
  register_command(43, cmd_herox);
  register_command(44, cmd_heroy);
  register_command(53, cmd_setherodirection);
  register_command(66, cmd_addhero);
  register_command(67, cmd_deletehero);
  register_command(68, cmd_swapouthero);
  register_command(69, cmd_swapinhero);
  register_command(70, cmd_roominactiveparty);
  register_command(71, cmd_lockhero);
  register_command(72, cmd_unlockhero);
  register_command(81, cmd_setherospeed);
  register_command(87, cmd_setheroposition);
  register_command(89, cmd_swapbyposition);
  register_command(90, cmd_findhero);
  register_command(96, cmd_setheroz);
  register_command(102, cmd_herodirection);
  register_command(110, cmd_setheropicture);
  register_command(111, cmd_setheropalette);
  register_command(112, cmd_getheropicture);
  register_command(113, cmd_getheropalette);
  register_command(116, cmd_heroiswalking);
  register_command(133, cmd_herobyslot);
  register_command(134, cmd_herobyrank);
  register_command(135, cmd_puthero);
  register_command(138, cmd_heropixelx);
  register_command(139, cmd_heropixely);
  register_command(145, cmd_pickhero);
  register_command(146, cmd_renameherobyslot);
  register_command(191, cmd_heroframe);
  register_command(258, cmd_checkherowall);
  register_command(321, cmd_getherospeed);
}
