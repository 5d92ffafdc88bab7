// The automatic hero and item tags, recomputed from the party and the
// inventory: every tag is first set off, then on where any hero or slot
// holds it, so a tag shared by several conditions is on when one holds.
#include "game/auto_tags.h"

#include <algorithm>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/tags.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/needs_menus.h"
#include "game/needs_savegame.h"
#include "gamedata/item_tags.h"
#include "gamedata/needs_game.h"

void eval_hero_tags() {
  const int last = std::min<int>(gen[35], int(HeroTagCache.size()) - 1);
  for (int h = 0; h <= last; ++h) {
    const HeroTags& t = HeroTagCache[size_t(h)];
    set_tag(t.have_tag, 0);
    set_tag(t.alive_tag, 0);
    set_tag(t.leader_tag, 0);
    set_tag(t.active_tag, 0);
    for (const TagRangeCheck& c : t.checks) set_tag(c.tag, 0);
  }
  const int leader = rank_hero_id(0);
  for (int s = 0; s <= kLastPartySlot; ++s) {
    const HeroState& hero = gam.hero[size_t(s)];
    const int h = hero.id;
    if (h < 0 || h > last) continue;
    const HeroTags& t = HeroTagCache[size_t(h)];
    set_tag(t.have_tag, 1);
    if (hero.cur[0] > 0) set_tag(t.alive_tag, 1);
    if (h == leader) set_tag(t.leader_tag, 1);
    if (s < active_party_slots()) set_tag(t.active_tag, 1);
    for (const TagRangeCheck& c : t.checks)
      if (c.kind == tag_check_level && c.min <= hero.lev && hero.lev <= c.max) set_tag(c.tag, 1);
  }
}

void eval_item_tags() {
  const int last = std::min<int>(gen[82], int(ItemTagCache.size()) - 1);
  for (int i = 0; i <= last; ++i) {
    const ItemTags& t = ItemTagCache[size_t(i)];
    set_tag(t.have_tag, 0);
    set_tag(t.in_inventory_tag, 0);
    set_tag(t.is_equipped_tag, 0);
    set_tag(t.is_actively_equipped_tag, 0);
  }
  const int last_slot = last_inv_slot();
  for (int i = 0; i <= last_slot; ++i) {
    const InventorySlot& s = inventory[size_t(i)];
    if (!s.used || s.id < 0 || s.id > last) continue;
    set_tag(ItemTagCache[size_t(s.id)].have_tag, 1);
    set_tag(ItemTagCache[size_t(s.id)].in_inventory_tag, 1);
  }
  // A deleted hero's slot keeps its equipment words, and they still count.
  for (int s = 0; s <= kLastPartySlot; ++s) {
    for (int32_t item : gam.hero[size_t(s)].equip) {
      if (item < 0 || item > last) continue;
      const ItemTags& t = ItemTagCache[size_t(item)];
      set_tag(t.have_tag, 1);
      set_tag(t.is_equipped_tag, 1);
      if (s < active_party_slots()) set_tag(t.is_actively_equipped_tag, 1);
    }
  }
}

void tag_updates(int npcs_too) {
  if (npcs_too) watch_npc_visibility_tags();
  update_menu_items();
  update_achievements_from_tags();
}
