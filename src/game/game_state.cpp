// The records of the game in progress and their start-of-program values.
#include "game/game_state.h"

#include "core/needs_game.h"
#include "gamedata/maps/doors.h"
#include "gamedata/needs_game.h"

// Holds the running game's records as globals and gives the lower libraries guarded access to the
// party. The party functions accept any slot number: one outside 0..40 reads as empty and is not
// written.
GameState gam;
// A reference into gam, so the map number is one value under two names.
int32_t& doors_current_map = gam.map;
int32_t current_master_palette = -1;
std::vector<int32_t> tag_bits(1001, 0);
std::vector<int32_t> onetime_bits(1001, 0);
int32_t gold = 0;
std::vector<InventorySlot> inventory(kInventorySlots);
std::array<HeroWalker, 4> herow{};
int32_t random_battle_countdown = 0;

// ---- What the lower libraries read of the party (core/needs_game.h) -----------------

namespace {
bool valid_slot(int slot) { return slot >= 0 && slot < kPartySlots; }
}  // namespace

int party_slot_hero_id(int slot) { return valid_slot(slot) ? gam.hero[size_t(slot)].id : -1; }

std::string party_slot_hero_name(int slot) {
  if (!valid_slot(slot) || gam.hero[size_t(slot)].id < 0) return "";
  return gam.hero[size_t(slot)].name;
}

void set_party_slot_hero_name(int slot, const std::string& name) {
  // No hero is needed here, but party_slot_hero_name returns "" while the id is negative.
  if (valid_slot(slot)) gam.hero[size_t(slot)].name = name;
}

int party_slot_stat(int slot, int stat) {
  if (!valid_slot(slot) || gam.hero[size_t(slot)].id < 0 || stat < 0 || stat >= kHeroStats)
    return 0;
  return gam.hero[size_t(slot)].cur[size_t(stat)];
}
