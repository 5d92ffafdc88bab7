// The sprite cache's table and its unused list, the cache module's state, shared with the
// module's tests.
#pragma once
#include <cstdint>

#include "core/dlist.h"
#include "core/hashtable.h"
#include "gfx/spritecache.h"

namespace spritecache_state {

// Every cached sprite's SpriteCacheEntry, by key; built on first use.
extern HashTable sprite_cache;
// The unused list: first entry best protected, last next to be evicted;
// and the cost of the entries on it.
extern DList sprcacheB;
extern int32_t sprcacheB_used;

}  // namespace spritecache_state
