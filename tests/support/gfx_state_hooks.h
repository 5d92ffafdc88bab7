// Resets and observers of the graphics modules' state, for the tests: each
// puts a module back to its start-up state, or shows what the program keeps
// to itself.
#pragma once
#include <cstdint>

#include "core/dlist.h"
#include "gfx/animation.h"
#include "gfx/spritecache.h"
#include "gfx/surface.h"

// Nearest colours: no index built, cache cleared.
void reset_colormatch_module();

// Unloads every font and empties the table.
void reset_font_module();

// Back to the state before mode_setup (the layer down, no pages, empty
// stack, no confinement) without calling the back end.
void reset_gfxstate_for_tests();

// No palette override, empty 16-colour cache.
void reset_palette_module();

// The cache entry of a key, or null when it is not cached.
SpriteCacheEntry* sprite_cache_entry(int32_t key);

// How many Surfaces are in the live list (made by surfaceCreate_SW,
// surfaceCreateView_SW or surfaceCreatePixelsView and not yet destroyed).
int live_surface_count();
// Whether surf is in the live list.
bool surface_is_live(const Surface* surf);

// Global text colours and the screenshot counter back to start-up.
void reset_text_module();
// The screenshot counter back to its start-up state.
void reset_screenshot_names();

// Releases every page and empties the table (length 0); the graphics
// layer's own shutdown keeps the table's length (mode_teardown).
void reset_vpages_for_tests();

// The sprite cache's unused list (first entry best protected, last next to be
// evicted), the cost of its entries, and the number of cached sprites.
const DList& sprite_cache_unused_list();
int32_t sprite_cache_unused_cost();
int32_t sprite_cache_count();

// The number of Frame records allocated and not yet freed.
int64_t live_frame_record_count();

// Forgets the kept answer of the search for jpegtran.
void reset_jpegtran_search();

// Replaces the operations the animation player runs on its owners: a null
// entry keeps the slice tree's own of that entry; no argument restores all.
void set_animation_owner_ops(const AnimationOwnerOps& ops);
void set_animation_owner_ops();
