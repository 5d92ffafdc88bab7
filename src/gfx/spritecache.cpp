/*
 * Shares loaded sprite arrays through a hash table of entries and keeps released ones in an
 * eviction list. sprite_cache_insert gives the table its own reference, so a count of 1 means
 * nobody outside holds the array; sprite_to_unused_list then parks it, and sprite_cache_lookup
 * takes it out again. An entry's in_unused flag, its place in the list and its share of
 * sprcacheB_used must change together. A reload swaps new images into a held array when the frame
 * counts match, and otherwise replaces the entry. Separate slots hold one AnimationSet per sprite
 * type.
 */
#include "gfx/spritecache.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/hashtable.h"
#include "core/needs_backends.h"
#include "core/needs_sliceedit.h"
#include "gfx/animation.h"
#include "gfx/frame.h"
#include "gfx/frame_links.h"
#include "gfx/frame_util.h"
#include "gfx/rgfx.h"
#include "gfx/sprite_lumps.h"
#include "gfx/spritecache_state.h"
#include "gfx/spriteset.h"
#include "storage/reload.h"

namespace spritecache_state {

HashTable sprite_cache;
DList sprcacheB;
// Equals the summed cost of the entries whose in_unused is set; eviction compares it with
// SPRCACHEB_BUDGET.
int32_t sprcacheB_used = 0;

}  // namespace spritecache_state

using namespace spritecache_state;

namespace {

constexpr int kBuckets = 31;

// Indexed by sprite type + 1 (types -1..12).
AnimationSet* global_animations_cache[sprTypeLast - sprTypeFirst + 1] = {};

// Does nothing once the table stands, so entry points can call it freely. The list links run
// through the entries themselves, hence the offset of next.
void ensure_table() {
  if (sprite_cache.constructed()) return;
  sprite_cache.construct(kBuckets);
  dlist_construct(sprcacheB, int32_t(offsetof(SpriteCacheEntry, next)));
  sprcacheB_used = 0;
}

// Every entry, taken before any is changed.
std::vector<SpriteCacheEntry*> all_entries() {
  std::vector<SpriteCacheEntry*> out;
  if (!sprite_cache.constructed()) return out;
  int32_t cursor = 0;
  void* v = nullptr;
  while ((v = sprite_cache.iter(cursor, v)) != nullptr) out.push_back(static_cast<SpriteCacheEntry*>(v));
  return out;
}

// Leaves the entry in the table. The flag check keeps the cost from being subtracted twice.
void unlink_unused(SpriteCacheEntry* entry) {
  if (!entry->in_unused) return;
  dlist_remove(sprcacheB, entry);
  entry->in_unused = false;
  sprcacheB_used -= entry->cost;
}

// The in-place half of sprite_update_cache: the holders of old see fresh's
// images through the pointer they already have. fresh is consumed.
void replace_in_place(Frame* old, Frame* fresh) {
  // Only the animations of fresh are wanted when old already has a SpriteSet: holders may have
  // kept a pointer to that record, so it stays and just its animset is exchanged.
  if (fresh->sprset) {
    if (!old->sprset) {
      old->sprset = fresh->sprset;
      old->sprset->frames = old;
    } else {
      animationset_unref(old->sprset->animset);
      old->sprset->animset = fresh->sprset->animset;
      // The reference has moved to old's set; without this, spriteset_free would release it.
      fresh->sprset->animset = nullptr;
      spriteset_free(fresh->sprset);
    }
    fresh->sprset = nullptr;
  }
  // The record copy below overwrites these fields of element 0 with fresh's values, so they are
  // saved here and put back afterwards.
  const int32_t refcount = old->refcount;
  const int32_t reloads = old->reload_count;
  const bool had_mask = old->mask != nullptr;
  SpriteCacheEntry* entry = old->cacheentry;
  SpriteSet* sprset = old->sprset;
  // Detached while the pixels are freed and the records overwritten; the saved pointer is restored
  // below.
  old->sprset = nullptr;
  frame_free_pixels(old);
  for (int32_t i = 0; i < old->arraylen; ++i) {
    old[i] = fresh[i];
    // The buffers now belong to the old records.
    fresh[i].image = fresh[i].mask = nullptr;
    fresh[i].surf = nullptr;
  }
  fresh->refcount = 1;
  Frame* husk = fresh;
  frame_freemem(husk);   // only the block of records is left to free
  // fresh was loaded uncached, so the copied flags lack this bit.
  old->flags |= FRAME_CACHED;
  old->refcount = refcount;
  old->cacheentry = entry;
  old->sprset = sprset;
  old->reload_count = reloads + 1;
  if (had_mask) {
    if (!old->image) {
      debug_at_level(errError, "FRAME_ADD_MASK:  NULL Frame.image");
    } else {
      const size_t bytes = size_t(old->pitch) * size_t(old->h);
      old->mask = static_cast<uint8_t*>(std::malloc(bytes));
      if (old->mask) std::memcpy(old->mask, old->image, bytes);
    }
  }
}

// Drops the cache's hold on an entry whose Frame array is still held
// elsewhere; the holders keep an uncached array.
void forget_entry(SpriteCacheEntry* entry) {
  unlink_unused(entry);
  sprite_cache.remove(uint32_t(entry->key));
  Frame* f = entry->frame;
  // Cleared before the unload: a count falling from 2 to 1 on an array still marked as cached
  // would park the entry that is deleted just below.
  f->flags &= ~FRAME_CACHED;
  f->cacheentry = nullptr;
  frame_unload(&entry->frame);
  delete entry;
}

}  // namespace

void sprite_cache_init() { ensure_table(); }

void sprite_cache_shutdown() {
  if (!sprite_cache.constructed()) return;
  // Must precede destruct, because the table is the only way to reach the entries and their
  // references.
  sprite_empty_cache();
  sprite_cache.destruct();
  dlist_construct(sprcacheB, int32_t(offsetof(SpriteCacheEntry, next)));
  sprcacheB_used = 0;
}

int32_t sprite_cache_cost(const Frame* first) {
  if (!first) return 1;
  // The product is formed in 64 bits before the division. A 320 x 200 backdrop costs 64000 / 4096
  // + 1 = 16, a hero of 8 frames of 32 x 40 costs 10240 / 4096 + 1 = 3; the + 1 keeps small
  // sprites from being free.
  return int32_t(int64_t(first->w) * first->h * first->arraylen / 4096 + 1);
}

Frame* sprite_cache_lookup(int32_t key) {
  ensure_table();
  auto* entry = static_cast<SpriteCacheEntry*>(sprite_cache.get(uint32_t(key)));
  if (!entry) return nullptr;
  unlink_unused(entry);
  return frame_reference(entry->frame);
}

// An existing entry under key is not checked for; the callers here look the key up or remove it
// first.
Frame* sprite_cache_insert(int32_t key, Frame* frames) {
  if (!frames) return nullptr;
  ensure_table();
  auto* entry = new SpriteCacheEntry;
  entry->key = key;
  entry->frame = frames;
  entry->cost = sprite_cache_cost(frames);
  frames->flags |= FRAME_CACHED;
  // The count goes from 1 to 2, so the caller's later frame_unload brings it to 1 and parks the
  // array.
  frame_reference(frames);
  frames->cacheentry = entry;
  sprite_cache.add(uint32_t(key), entry);
  return frames;
}

void sprite_to_unused_list(SpriteCacheEntry* entry) {
  if (!entry) return;
  ensure_table();
  // Evicts from the far end until the newcomer fits. With 8190 used and a cost of 16, entries go
  // until at most 8176 is used. A cost above the whole budget empties the list.
  if (sprcacheB_used + entry->cost > SPRCACHEB_BUDGET && sprcacheB.last) {
    auto* victim = static_cast<SpriteCacheEntry*>(sprcacheB.last);
    while (victim && sprcacheB_used + entry->cost > SPRCACHEB_BUDGET) {
      // Read first, since the deletion frees victim.
      SpriteCacheEntry* before = victim->prev;
      sprite_delete_from_cache(victim);
      victim = before;
    }
  }
  if (entry->cost <= SPRCACHEB_BUDGET) {
    // Behind the first entries whose costs sum to less than its own.
    int32_t remainder = entry->cost;
    // A costly sprite starts nearer to eviction than a cheap one. With cost 10 and listed costs 4,
    // 3, 5 the remainder runs 6, 3, -2, so the entry goes between the second and third.
    auto* at = static_cast<SpriteCacheEntry*>(sprcacheB.first);
    while (at) {
      remainder -= at->cost;
      if (remainder <= 0) break;
      at = at->next;
    }
    dlist_insert_before(sprcacheB, at, entry);
    entry->in_unused = true;
    sprcacheB_used += entry->cost;
  } else {
    // Too large to be parked at all, so it is freed at once.
    sprite_delete_from_cache(entry);
  }
}

void sprite_delete_from_cache(SpriteCacheEntry* entry) {
  if (!entry) return;
  Frame* f = entry->frame;
  if (f && f->refcount != 1) {
    debug_at_level(errBug, "sprite cache leak/invalid sprite_delete_from_cache(): " +
                               std::to_string(entry->key) + " " + frame_describe(f));
  }
  dlist_remove(sprcacheB, entry);
  sprite_cache.remove(uint32_t(entry->key));
  if (entry->in_unused) sprcacheB_used -= entry->cost;
  entry->in_unused = false;
  if (f) {
    // With the mark gone, frame_unload treats this as an ordinary array and the last reference
    // frees it. After a reported leak the outside holders are left with an uncached array.
    f->flags &= ~FRAME_CACHED;
    f->cacheentry = nullptr;
    frame_unload(&entry->frame);
  }
  delete entry;
}

void sprite_empty_cache() {
  free_slice_clipboard();
  for (SpriteCacheEntry* entry : all_entries()) sprite_delete_from_cache(entry);
  // Both totals must be back at zero here; anything else means an entry and its bookkeeping have
  // drifted apart.
  if (sprcacheB_used != 0 || sprite_cache.count != 0) {
    debug("sprite_empty_cache: corruption: sprcacheB_used=" + std::to_string(sprcacheB_used) +
          " items=" + std::to_string(sprite_cache.count));
  }
  free_global_animations_cache();
}

void sprite_update_cache(int32_t first_key, int32_t last_key) {
  // The keys first, and each entry looked up again when its turn comes:
  // entering a reloaded array parks it in the unused list, which may evict
  // (and free) entries that are still to come.
  std::vector<int32_t> keys;
  for (SpriteCacheEntry* entry : all_entries())
    if (entry->key >= first_key && entry->key <= last_key) keys.push_back(entry->key);
  for (const int32_t key : keys) {
    auto* entry = static_cast<SpriteCacheEntry*>(sprite_cache.get(uint32_t(key)));
    if (!entry) continue;   // evicted meanwhile: nothing left to refresh
    Frame* old = entry->frame;
    // Only the cache holds it, so it is dropped and read afresh when next asked for.
    if (old->refcount < 2) {
      sprite_delete_from_cache(entry);
      continue;
    }
    // Undoes sprite_cache_key: key 4000007 gives type 4, record 7. On failure the holders keep the
    // old images.
    Frame* fresh = frame_load_uncached(key / SPRITE_CACHE_MULTIPLIER, key % SPRITE_CACHE_MULTIPLIER);
    if (!fresh) {
      debugline("sprite_update_cache: Couldn't reload " + std::to_string(key));
      continue;
    }
    if (fresh->arraylen == old->arraylen) {
      replace_in_place(old, fresh);
      continue;
    }
    // Holders may index frames by the old count, so their array is left alone and only later loads
    // see the new one. The final unload gives up the loader's reference, which parks the new
    // array.
    forget_entry(entry);
    sprite_cache_insert(key, fresh);
    frame_unload(&fresh);
  }
}

void sprite_update_cache_type(int32_t type) {
  sprite_update_cache(sprite_cache_key(type, 0), sprite_cache_key(type, 999999));
  if (type == sprTypeTileset) {
    // Strips are cut from tilesets but cached under their own type, so they go stale with them.
    sprite_update_cache(sprite_cache_key(sprTypeTilesetStrip, 0),
                        sprite_cache_key(sprTypeTilesetStrip, 999999));
  }
  if (valid_sprite_type(type)) {
    AnimationSet* slot = global_animations_cache[type + 1];
    // An empty slot has nothing to refresh; it is filled on next use.
    if (slot) load_global_animations(type, nullptr, slot);
  }
}

void cache_all_spritesets(int32_t type) {
  if (type > sprTypeEnemy) {
    debug_at_level(errShowBug, "CACHE_ALL_SPRITESETS: Must be an rgfx sprite type");
    return;
  }
  Reload::Doc* doc = nullptr;
  if (type == sprTypeEnemy) {
    // The three old enemy sizes share one document, so the doc opened for the first is reused for
    // the others.
    for (int32_t t = sprTypeSmallEnemy; t <= sprTypeLargeEnemy; ++t) {
      if (!cache_type_spritesets(doc, t)) break;
    }
  } else {
    cache_type_spritesets(doc, type);
  }
  if (doc) Reload::FreeDocument(doc);
}

bool cache_type_spritesets(Reload::Doc*& doc, int32_t type) {
  if (!valid_sprite_type(type) || type == sprTypeFrame) return false;
  // A type without records gives -1, and the loop does not run.
  const int32_t last = sprite_type_max_record(sprite_type_info(type));
  for (int32_t record = 0; record <= last; ++record) {
    const int32_t key = sprite_cache_key(type, record);
    Frame* frames = sprite_cache_lookup(key);
    if (!frames) {
      // Opened at the first record not yet cached; if all are cached, no document is read.
      if (!doc) doc = rgfx_open_type(type, Reload::optLoadWhole);
      if (!doc) return false;
      frames = rgfx_load_spriteset(doc, type, record);
      if (!frames) continue;
      sprite_cache_insert(key, frames);
    }
    // Releases the reference from the lookup or the load, so the sprite ends up parked unless
    // someone else holds it. Later records may therefore evict earlier ones.
    frame_unload(&frames);
  }
  return true;
}

AnimationSet* global_animations_for_type(int32_t type, Reload::Doc* doc) {
  if (!valid_sprite_type(type)) {
    debug_at_level(errBug, "global_animations_for_type: bad sprite type " + std::to_string(type));
    return nullptr;
  }
  AnimationSet*& slot = global_animations_cache[type + 1];
  // The slot keeps the loaded reference and the caller gets a second one. doc matters only while
  // the slot is empty.
  if (!slot) slot = load_global_animations(type, doc, nullptr);
  return animationset_reference(slot);
}

AnimationSet* load_global_animations(int32_t type, Reload::Doc* doc, AnimationSet* into) {
  AnimationSet* set = nullptr;
  if (doc) {
    set = rgfx_load_global_animations(doc, into);
  } else if (type >= 0 && type <= sprTypeLast) {
    // A document opened here is freed here, while one passed in stays the caller's. Type -1 opens
    // none and gets the defaults.
    if (Reload::Doc* opened = rgfx_open_type(type, 0)) {
      set = rgfx_load_global_animations(opened, into);
      Reload::FreeDocument(opened);
    }
  }
  if (!set) {
    // Defaults also go into the given set, so holders of a refreshed slot keep a valid pointer.
    set = into ? into : animationset_new();
    default_global_animations(set, type);
  }
  set->description = std::string(sprite_type_info(type).name) + " global animations";
  return set;
}

void free_global_animations_cache() {
  for (int32_t type = sprTypeFirst; type <= sprTypeLast; ++type) {
    AnimationSet*& slot = global_animations_cache[type + 1];
    // The slot accounts for one reference; more means a holder has not let go. The slot's own is
    // dropped regardless.
    if (slot && slot->refcount > 1) {
      char text[80];
      std::snprintf(text, sizeof text, "global_animations_cache(%d) leak with refc=%d", type,
                    slot->refcount);
      debug_at_level(errBug, text);
    }
    animationset_unref(slot);
  }
}
