// The sprite cache: sharing by reference count, the budgeted list of unused
// sprites and its order, eviction, reloading in place and emptying.
#include "gfx/spritecache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/needs_game.h"
#include "fixtures/lumps.h"
#include "fixtures/sprite_lumps.h"
#include "gfx/animation.h"
#include "gfx/frame.h"
#include "gfx/sprite_lumps.h"
#include "gfx/spriteset.h"
#include "storage/filelayer.h"
#include "support/gfx_state_hooks.h"
#include "support/log_capture.h"

namespace {

class SpriteCache : public ::testing::Test {
 protected:
  void SetUp() override {
    workingdir = dir.path() + "/";
    game_lump_prefix = dir.at("game");
    live_at_start = live_frame_record_count();
    sprite_cache_init();
  }
  void TearDown() override {
    sprite_empty_cache();
    really_close_lazy_files();
    game_lump_prefix.clear();
    workingdir.clear();
    EXPECT_EQ(sprite_cache_count(), 0);
    EXPECT_EQ(live_frame_record_count(), live_at_start);
  }
  // A walkabout lump of `records` records, each frame filled with seed + record.
  void write_walkabouts(int records, int seed) {
    std::string bytes;
    for (int r = 0; r < records; ++r)
      bytes += fixtures::pt_record_bytes(std::vector<fixtures::Pixels>(8, fixtures::Pixels(400, uint8_t((seed + r) & 15))), 20, 20);
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at("game.pt4"), bytes));
    really_close_lazy_files();
  }
  // A cached array of the given size that nobody else holds, so that it
  // waits in the unused list. No pixels: the cost counts only the size.
  int32_t park(int32_t key, int32_t w, int32_t h, int32_t frames = 1) {
    Frame* f = frame_new(w, h, frames, false, false, false, true);
    sprite_cache_insert(key, f);
    frame_unload(&f);
    return key;
  }
  // Keys of the unused list from first to last.
  static std::vector<int32_t> unused_keys() {
    std::vector<int32_t> keys;
    const DList& l = sprite_cache_unused_list();
    for (auto* e = static_cast<SpriteCacheEntry*>(l.first); e; e = e->next) keys.push_back(e->key);
    return keys;
  }

  fixtures::TempDir dir{"qnd_spritecache"};
  LogCapture log;
  int64_t live_at_start = 0;
};

TEST_F(SpriteCache, Costs) {
  struct Case {
    int w, h, frames, cost;
  } cases[] = {{320, 200, 1, 16}, {32, 40, 8, 3}, {20, 20, 8, 1}, {64, 64, 1, 2}, {64, 63, 1, 1}};
  for (const Case& c : cases) {
    Frame* f = frame_new(c.w, c.h, c.frames, false, false, false, true);
    EXPECT_EQ(sprite_cache_cost(f), c.cost) << c.w << "x" << c.h << "x" << c.frames;
    frame_unload(&f);
  }
}

TEST_F(SpriteCache, SharedByReferenceAndKeptWhenUnused) {
  write_walkabouts(8, 3);
  Frame* a = frame_load(4, 7);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->refcount, 2) << "the caller's and the cache's";
  SpriteCacheEntry* entry = sprite_cache_entry(4 * 1000000 + 7);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->frame, a);
  EXPECT_EQ(a->cacheentry, entry);
  EXPECT_TRUE(a->flags & FRAME_CACHED);
  Frame* b = frame_load(4, 7);
  EXPECT_EQ(b, a);
  EXPECT_EQ(a->refcount, 3);

  frame_unload(&b);
  Frame* keep = a;
  frame_unload(&a);
  EXPECT_EQ(keep->refcount, 1);
  EXPECT_TRUE(entry->in_unused);
  EXPECT_EQ(sprite_cache_unused_cost(), 1);

  // Reloading needs no file.
  std::filesystem::remove(dir.at("game.pt4"));
  really_close_lazy_files();
  Frame* again = frame_load(4, 7);
  EXPECT_EQ(again, keep);
  EXPECT_EQ(again->refcount, 2);
  EXPECT_FALSE(entry->in_unused);
  EXPECT_EQ(sprite_cache_unused_cost(), 0);
  EXPECT_EQ(again->image[0], (3 + 7) & 15);
  frame_unload(&again);
}

TEST_F(SpriteCache, ReleasedSpritesGoBehindCheaperOnes) {
  // Releasing 16, then 3 (in front of it), then 1 (at the front) gives the
  // costs 1, 3, 16 from first to last.
  park(1, 320, 200);      // 16
  park(2, 32, 40, 8);     // 3
  park(3, 20, 20, 8);     // 1
  EXPECT_EQ(unused_keys(), (std::vector<int32_t>{3, 2, 1}));
  park(4, 64, 192);       // 4: behind the 1; 1 + 3 is not below 4
  EXPECT_EQ(unused_keys(), (std::vector<int32_t>{3, 4, 2, 1}));
  park(5, 64, 256);       // 5: behind the 1; 1 + 4 is not below 5
  EXPECT_EQ(unused_keys(), (std::vector<int32_t>{3, 5, 4, 2, 1}));
  park(6, 20, 20, 8);     // 1 goes first
  EXPECT_EQ(unused_keys(), (std::vector<int32_t>{6, 3, 5, 4, 2, 1}));
  EXPECT_EQ(sprite_cache_unused_cost(), 16 + 3 + 1 + 4 + 5 + 1);
}

TEST_F(SpriteCache, OrderOfThePartsExample) {
  // 3, 1, 16 from first to last (arranged directly: releases alone put the
  // 1 first); a sprite of cost 4 enters between the 3 and the 1.
  park(1, 320, 200);
  park(2, 20, 20, 8);
  park(3, 32, 40, 8);
  ASSERT_EQ(unused_keys(), (std::vector<int32_t>{2, 3, 1}));
  DList& l = const_cast<DList&>(sprite_cache_unused_list());
  dlist_remove(l, sprite_cache_entry(3));
  dlist_insert_before(l, l.first, sprite_cache_entry(3));
  ASSERT_EQ(unused_keys(), (std::vector<int32_t>{3, 2, 1}));
  park(4, 64, 192);
  EXPECT_EQ(unused_keys(), (std::vector<int32_t>{3, 4, 2, 1}));
}

TEST_F(SpriteCache, BudgetEvictsFromTheEnd) {
  // 100 + 4000 + 4090 = 8190 units: X first, Z last.
  const int32_t z = park(30, 4096, 4089);   // 4090
  const int32_t y = park(20, 4096, 3999);   // 4000
  const int32_t x = park(10, 4096, 99);     // 100
  ASSERT_EQ(unused_keys(), (std::vector<int32_t>{x, y, z}));
  ASSERT_EQ(sprite_cache_unused_cost(), 8190);
  park(40, 4096, 2);   // 3: evicts Z, which is enough
  EXPECT_EQ(unused_keys(), (std::vector<int32_t>{40, x, y}));
  EXPECT_EQ(sprite_cache_entry(z), nullptr);
  EXPECT_EQ(sprite_cache_unused_cost(), 4103);
  park(50, 4096, 4099);   // 4100: evicts Y too
  EXPECT_EQ(unused_keys(), (std::vector<int32_t>{40, x, 50}));
  EXPECT_EQ(sprite_cache_entry(y), nullptr);
  EXPECT_EQ(sprite_cache_unused_cost(), 4203);
  park(60, 4096, 9000);   // above the budget on its own: all go, itself too
  EXPECT_TRUE(unused_keys().empty());
  EXPECT_EQ(sprite_cache_unused_cost(), 0);
  EXPECT_EQ(sprite_cache_count(), 0);
}

TEST_F(SpriteCache, UpdateDeletesUnusedAndRefreshesHeldInPlace) {
  write_walkabouts(3, 1);
  Frame* held = frame_load(4, 1);
  Frame* unused = frame_load(4, 2);
  frame_unload(&unused);
  ASSERT_NE(held, nullptr);
  // A mask comes back as a copy of the new image.
  held->mask = static_cast<uint8_t*>(std::calloc(400, 1));
  SpriteSet* sprset = held->sprset;
  EXPECT_EQ(held->image[0], 2);
  write_walkabouts(3, 9);
  sprite_update_cache_type(4);
  EXPECT_EQ(sprite_cache_entry(4000002), nullptr) << "nobody held it";
  ASSERT_NE(sprite_cache_entry(4000001), nullptr);
  EXPECT_EQ(sprite_cache_entry(4000001)->frame, held);
  EXPECT_EQ(held->refcount, 2);
  EXPECT_TRUE(held->flags & FRAME_CACHED);
  EXPECT_EQ(held->sprset, sprset);
  EXPECT_EQ(sprset->frames, held);
  EXPECT_EQ(held[1].frameid, 1);
  EXPECT_EQ(held[7].frameid, 301);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(held[i].image[399], 10) << "frame " << i;
  ASSERT_NE(held->mask, nullptr);
  EXPECT_EQ(std::memcmp(held->mask, held->image, 400), 0);
  frame_unload(&held);
}

TEST_F(SpriteCache, FailedReloadKeepsTheOldImages) {
  write_walkabouts(2, 4);
  Frame* held = frame_load(4, 0);
  ASSERT_NE(held, nullptr);
  // A reload of an invalid key fails: the entry stays as it was.
  Frame* odd = frame_new(4, 4, 1, true);
  sprite_cache_insert(13 * 1000000, odd);
  sprite_update_cache(13 * 1000000, 13 * 1000000);
  EXPECT_TRUE(log.contains("sprite_update_cache: Couldn't reload 13000000"));
  EXPECT_EQ(sprite_cache_entry(13000000)->frame, odd);
  frame_unload(&odd);
  EXPECT_EQ(held->image[0], 4);
  frame_unload(&held);
}

TEST_F(SpriteCache, EmptyingReportsSpritesStillHeld) {
  write_walkabouts(1, 0);
  Frame* held = frame_load(4, 0);
  ASSERT_NE(held, nullptr);
  sprite_empty_cache();
  EXPECT_TRUE(log.contains("sprite cache leak/invalid sprite_delete_from_cache(): 4000000"));
  EXPECT_FALSE(held->flags & FRAME_CACHED);
  EXPECT_EQ(held->refcount, 1) << "the holder keeps an uncached array";
  EXPECT_EQ(sprite_cache_count(), 0);
  // Its animations still hold the walkabout global set.
  EXPECT_TRUE(log.contains("global_animations_cache(4) leak with refc=2"));
  frame_unload(&held);
}

TEST_F(SpriteCache, GlobalAnimationsAreSharedPerType) {
  write_walkabouts(2, 0);
  Frame* a = frame_load(4, 0);
  Frame* b = frame_load(4, 1);
  ASSERT_TRUE(a && b && a->sprset && b->sprset);
  AnimationSet* global = a->sprset->animset->inherit;
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(b->sprset->animset->inherit, global);
  EXPECT_EQ(global->description, "Walkabout global animations");
  AnimationSet* again = global_animations_for_type(4);
  EXPECT_EQ(again, global);
  EXPECT_EQ(global->refcount, 4) << "the cache's slot, two sprites and this call";
  animationset_unref(again);
  frame_unload(&a);
  frame_unload(&b);
}

TEST_F(SpriteCache, CacheAllSpritesetsRefusesTileTypes) {
  cache_all_spritesets(11);
  EXPECT_TRUE(log.contains("CACHE_ALL_SPRITESETS: Must be an rgfx sprite type"));
  EXPECT_EQ(sprite_cache_count(), 0);
}

}  // namespace
