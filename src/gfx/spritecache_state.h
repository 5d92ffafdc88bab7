// The sprite cache's table, the cache module's state, shared with the
// module's tests.
#pragma once
#include "core/hashtable.h"
#include "gfx/spritecache.h"

namespace spritecache_state {

// Every cached sprite's SpriteCacheEntry, by key; built on first use.
extern HashTable sprite_cache;

}  // namespace spritecache_state
