// Heroes joining and leaving the party and moving between the active party
// (slots 0..3) and the reserve (4..40). Each change keeps the walkabouts,
// the caterpillar and the automatic tags in step and fires the game's
// "add hero", "delete hero" and "move hero" scripts (gen 230..232).
#pragma once
#include <cstdint>

// Puts hero definition `hero` into party slot `slot` at `level` (-1: the
// definition's default, else the active party's average). A filled slot's
// old walkabout is deleted first; a slot outside 0..40 is refused.
void addhero(int hero, int slot, int level = -1, int may_rename = 0, int loading = 0);
// Empties a slot; quietly only clears the id, the name and the walkabout.
void deletehero(int slot, int quietly = 0);
void doswap(int s1, int s2);
void doswap_checked(int s1, int s2);
// Result the active slot moved into, or -1 when 0..3 are full.
int swap_into_active_party(int slot);
// Result the reserve slot moved to (after a refill of an emptied active
// party, where the hero ended up), or -1 when none is free.
int swap_out_of_active_party(int slot);
// When the active party is empty, the lowest-numbered hero moves into it;
// slot follows that hero.
void fill_empty_active_party(int& slot);
// A text box's party settings: 0 nothing, +(h + 1) / -(h + 1) name hero h.
void add_remove_hero_by_textbox(int32_t add_remove, int32_t swap, int32_t lock);
void party_change_refresh();
