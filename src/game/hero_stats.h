// Maximum stats from base stats and equipment, inns and the stat names.
#pragma once
#include <array>
#include <cstdint>
#include <string>

void hero_total_equip_bonuses(int slot, std::array<int32_t, 12>& bonuses);
void recompute_hero_max_stats(int slot);
// As above; then current HP and MP lowered to their maxima, the other
// current stats set to theirs.
void recompute_and_cap_hero_stats(int slot);
// Restores HP, MP and level MP of slots 0..3: mode 0 the living only, -2 by
// the game's option, anything else everyone.
void innrestore(int mode);
// The inn's price prompt over a copy of the screen; -1 after a stay.
int inn_screen(int32_t price, int fade);
// "HP", "MP", "ATK"... for stats 0..11, else "???" (logged).
std::string StatCodeName(int stat);
