// Running away from an active-time battle: holding the run key (or the right
// mouse button) builds up a counter; past four ticks the party turns, its
// meters drain, and each tick an escape roll against the enemies' speed may
// start the run, which ends the battle ten ticks later.
#pragma once
#include "battle/battle_state.h"

// The mouse hold, the run key (active time, battle menu open) and the
// running party's steps; true once the party has run off.
bool run_away_tick(BattleState& bat, BattleSlots& bslot);
// The hold-to-run counter, the enemies that forbid running, and the roll.
void try_run_away(BattleState& bat, BattleSlots& bslot);
