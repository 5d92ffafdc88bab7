// The tag caches: the tags that every hero and item definition names, kept
// in memory so that refreshing the automatic tags (after every change to the
// party or the inventory) reads no file. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "gamedata/hero_defs.h"
#include "gamedata/item_defs.h"

struct HeroTags {
  int32_t have_tag = 0;
  int32_t alive_tag = 0;
  int32_t leader_tag = 0;
  int32_t active_tag = 0;
  std::vector<TagRangeCheck> checks;
};

// One entry per hero id 0..gen[35] and per item id 0..gen[82].
extern std::vector<HeroTags> HeroTagCache;
extern std::vector<ItemTags> ItemTagCache;

// Rebuilds both caches, loading every hero and item definition once.
void load_spec_tag_caches();
