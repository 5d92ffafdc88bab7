// The sprite cache: every sprite loaded by (sprite type, record) through
// frame_load is shared by all its holders. When the last outside holder lets
// go, the array is parked in a list of unused sprites bounded by a budget of
// estimated memory, and evicted from that list's far end. Next to it sits
// the cache of each sprite type's global animations.
//
// Main thread only: nothing here is locked.
#pragma once
#include <cstdint>

#include "core/dlist.h"

struct Frame;
struct AnimationSet;
namespace Reload {
struct Doc;
}

struct SpriteCacheEntry {
  SpriteCacheEntry* next = nullptr;   // links of the unused list
  SpriteCacheEntry* prev = nullptr;
  int32_t key = 0;                    // sprite type * 1000000 + record
  Frame* frame = nullptr;             // first Frame of the array; one reference held
  int32_t cost = 0;                   // w * h * arraylen / 4096 + 1
  bool in_unused = false;             // linked in the unused list
};

// Budget of the unused list, in cost units.
constexpr int32_t SPRITE_CACHE_MULTIPLIER = 1000000;
constexpr int32_t SPRCACHEB_BUDGET = 8192;

// The table is built with the graphics layer (mode_setup) and destroyed
// with it; frame_load builds it on first use when it is not up yet.
void sprite_cache_init();
void sprite_cache_shutdown();

// The cache key of (type, record).
constexpr int32_t sprite_cache_key(int32_t type, int32_t record) {
  return type * SPRITE_CACHE_MULTIPLIER + record;
}
// The cost of an array in cost units.
int32_t sprite_cache_cost(const Frame* first);

// The cached array of key with one more reference for the caller (taking it
// out of the unused list), or null when the key is not cached.
Frame* sprite_cache_lookup(int32_t key);
// Enters a freshly loaded array (one reference, the caller's) under key; the
// cache takes a reference of its own. Returns the array.
Frame* sprite_cache_insert(int32_t key, Frame* frames);

// Called by frame_unload when a cached array's count falls to 1.
void sprite_to_unused_list(SpriteCacheEntry* entry);
// Removes the entry and drops the cache's reference.
void sprite_delete_from_cache(SpriteCacheEntry* entry);
// Removes everything, then releases the global animations.
void sprite_empty_cache();
// Reloads the cached sprites whose keys lie in first..last.
void sprite_update_cache(int32_t first_key, int32_t last_key);
// Reloads all cached sprites and the global animations of a type.
void sprite_update_cache_type(int32_t type);
// Loads every record of a type held in a sprite-set document into the cache.
void cache_all_spritesets(int32_t type);
// The per-type worker of cache_all_spritesets; doc is opened on demand and
// left for the caller to free. False when the document could not be opened
// (the whole operation stops).
bool cache_type_spritesets(Reload::Doc*& doc, int32_t type);

// The type's global animations with one reference for the caller.
AnimationSet* global_animations_for_type(int32_t type, Reload::Doc* doc = nullptr);
// Reads the type's global animations (from doc, or from its sprite-set
// document when doc is null) into `into`, or into a new set with one
// reference when into is null; defaults when the document has none.
AnimationSet* load_global_animations(int32_t type, Reload::Doc* doc = nullptr,
                                     AnimationSet* into = nullptr);
// Leak report and release of every global animations slot.
void free_global_animations_cache();
