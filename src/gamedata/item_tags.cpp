// The hero and item tag caches.
#include "gamedata/item_tags.h"

#include <algorithm>

#include "core/needs_gamedata.h"
#include "gamedata/heroes_document.h"
#include "gamedata/item_defs.h"
#include "gamedata/working_files.h"
#include "storage/reload.h"

std::vector<HeroTags> HeroTagCache;
std::vector<ItemTags> ItemTagCache;

namespace {

// Entries for ids 0..last; none for a negative count from a damaged game.
size_t entries_for(int32_t last) { return size_t(std::max<int32_t>(last, -1) + 1); }

}  // namespace

void load_spec_tag_caches() {
  HeroTagCache.assign(entries_for(gen[35]), HeroTags{});
  HeroesDocument heroes(false);
  for (size_t id = 0; id < HeroTagCache.size(); ++id) {
    // A hero nothing stores has no tags: its entry stays empty.
    if (!heroes.has_record(int(id))) continue;
    HeroDef hero{int(id)};
    heroes.load(hero, int(id));
    HeroTags& entry = HeroTagCache[id];
    entry.have_tag = hero.have_tag;
    entry.alive_tag = hero.alive_tag;
    entry.leader_tag = hero.leader_tag;
    entry.active_tag = hero.active_tag;
    entry.checks.clear();
    for (const TagRangeCheck& check : hero.checks) entry.checks.push_back(check);
  }
  ItemTagCache.assign(entries_for(gen[82]), ItemTags{});
  Reload::Doc* items = Reload::loaddocument(working_file("items.reld"), Reload::optQuietIfMissing);
  for (size_t id = 0; id < ItemTagCache.size(); ++id) {
    ItemDef item;
    loaditemdata(item, int(id), items);
    ItemTagCache[id] = item.tags;
  }
  if (items) Reload::FreeDocument(items);
}
