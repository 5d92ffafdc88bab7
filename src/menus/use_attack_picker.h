// The party picker for items and spells used outside battle: a small box of
// the four active slots; the chosen hero (or the whole party) gets the
// attack, or learns the spell. menu_use_attack_target is declared in
// core/needs_menus.h.
#pragma once
#include <cstdint>

struct Slice;

// The picker's slice tree, its box x_offset right of the centre.
Slice* menu_use_attack_target_slices(int x_offset);
// The plank look of the picker's rows: the default, with "Highlight B"
// behind a selected rectangle.
void target_plank_look(Slice* slice, int32_t state);

// What persists between openings: the cursor (party slot, -1 none) and the
// spread flag (-1 all targets).
extern int32_t use_attack_picker_cursor;
extern int32_t use_attack_picker_spread;
