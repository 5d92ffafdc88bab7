// Accessors of the party, battle, mouse and page records of other
// subsystems, and the Steam pump of frame pacing.
#include "core/needs_backends.h"
#include "core/needs_battle.h"
#include "core/needs_game.h"
#include "core/needs_savegame.h"
#include "core/shared_misc.h"

// When lower exceeds upper, no value passes.
bool value_in_bounds(int32_t value, int32_t lower, int32_t upper) {
  return value >= lower && value <= upper;
}

void clear_flag_bits3(MouseInfo& mouse, int32_t mask) {
  // Only the mask's bits go: clicks of 3 with mask 1 become 2, so other buttons still register.
  mouse.clicks &= ~mask;
  mouse.buttons &= ~mask;
  mouse.release &= ~mask;
}

bool has_any_condition(const int32_t* fields) {
  if (!fields) return false;
  for (int i = 0; i < 5; i++)
    if (fields[i] != 0) return true;
  return false;
}

int count_battle_heroes_present(const BattleSlot* const heroes[4]) {
  int count = 0;
  for (int slot = 0; slot < 4; slot++) {
    // A slot counts only if it has a party member and a battle record; the null tests come before
    // the record is dereferenced below.
    if (party_slot_hero_id(slot) < 0 || !heroes || !heroes[slot]) continue;
    // Counting downwards gives the negative result: three living heroes return -3, none return 0.
    if (battle_slot_current_hp(*heroes[slot]) > 0) count--;
  }
  return count;
}

int count_party_alive() {
  int alive = 0;
  // Slots without a hero are skipped before their stat is read.
  for (int slot = 0; slot < active_party_slots(); slot++)
    if (party_slot_hero_id(slot) >= 0 && party_slot_stat(slot, 0) > 0) alive++;
  return alive;
}

bool with_32bit_vpages() { return vpage_bitdepth == 32; }

void steam_pump_callbacks() { steam_run_callbacks(); }
