// The caterpillar: the party's position history `cats` (entry 0 the
// leader, gamedata/needs_game.h), which entry each rank reads, and the
// re-spacing after the leader's speed changes.
#pragma once
#include <cstdint>

#include "core/xypair.h"

int32_t& herox(int rank);
int32_t& heroy(int rank);
int32_t& heroz(int rank);
int32_t& herodir(int rank);
// The rank's tile (pixels / 20, truncated toward zero).
XYPair herotile(int rank);
// Every later entry takes entry 0's position and direction, z 0.
void reset_cats();
// Starts a one-tile step of rank in its current direction.
void start_rank_step(int rank);
// The next occupied active-party slot from slot, stepping +1 or -1 with
// wrap-around; slot itself when no slot 0..3 holds a hero.
int loop_active_party_slot(int slot, int step);
