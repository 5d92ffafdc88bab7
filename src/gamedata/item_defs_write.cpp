// Writing item definitions: the "item" node of "items.reld" and the old
// ".itm" record, which the readers take back unchanged.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_game.h"       // game_lump_prefix
#include "core/needs_gamedata.h"   // gen
#include "gamedata/item_defs.h"
#include "gamedata/record_sizes.h"
#include "storage/records.h"
#include "storage/reload.h"

using namespace Reload;

namespace {

constexpr int kSlotWord = 239;
constexpr int32_t kSlotsConverted = 1 << 15;

// Rounds down to four decimals before comparing, so 1.00005 counts as one but 0.99999, which gives
// 9999, does not. save_item_as_reload uses this to decide which resistances to leave out.
bool is_one(float value) { return std::floor(double(value) * 10000.0) == 10000.0; }

// The index of each handle is the value of its own node, with x and y as children, so a reader can
// tell the two handles apart without relying on their order.
void append_weapon(Node* node, const ItemDef& item) {
  Node* handles = appendchildnode(node, "wep_handles");
  for (int which = 0; which < 2; ++which) {
    Node* handle = appendchildnode_int(handles, "wep_handle", which);
    appendchildnode_int(handle, "x", item.wep_handle[size_t(which)].x);
    appendchildnode_int(handle, "y", item.wep_handle[size_t(which)].y);
  }
  Node* sprite = appendchildnode(node, "wepspr");
  appendchildnode_int(sprite, "pic", item.wep_pic);
  // A negative palette is expressed by leaving the node out.
  if (item.wep_pal >= 0) appendchildnode_int(sprite, "pal", item.wep_pal);
}

void append_tags(Node* node, const ItemDef& item) {
  Node* tags = appendchildnode(node, "tags");
  const std::pair<const char*, int32_t> tag_nodes[] = {
      {"have", item.tags.have_tag},
      {"in_inventory", item.tags.in_inventory_tag},
      {"is_equipped", item.tags.is_equipped_tag},
      {"is_actively_equipped", item.tags.is_actively_equipped_tag}};
  // Zero means no tag and is not written, so an item without tags gets an empty "tags" node.
  for (const auto& [name, tag] : tag_nodes)
    if (tag != 0) appendchildnode_int(tags, name, tag);
}

// In these three fields a negative number means no action, while 0 is a valid number and is
// written.
void append_outside_battle(Node* node, const ItemDef& item) {
  Node* outside = appendchildnode(node, "outside_battle");
  if (item.teach_spell >= 0) appendchildnode_int(outside, "teach_spell", item.teach_spell);
  if (item.oob_attack >= 0) appendchildnode_int(outside, "oob_attack", item.oob_attack);
  if (item.text_box >= 0) appendchildnode_int(outside, "text_box", item.text_box);
  // More than one action is logged but not refused: the nodes already written stay in the
  // document.
  if (NumChildren(outside) >= 2) {
    debugline("save_item_as_reload(\"" + item.name + "\") wrote multiple outside_battle actions");
  }
}

}  // namespace

// Rebuilds the item's node inside doc and leaves writing the document to disk to the caller. A
// null doc, or an item node that cannot be had, ends the save without a message.
void save_item_as_reload(const ItemDef& item, int id, Doc* doc) {
  if (!doc) return;
  // A new document has no root yet, and the item path below needs one to start from.
  if (!DocumentRoot(doc)) setrootnode(doc, createnode(doc, "items"));
  Node* node = Ext::DocNodeByPath(doc, "/item[" + std::to_string(id) + "]", true);
  if (!node) return;
  // Clearing the old children first keeps a repeated save from adding second copies, and drops
  // optional nodes whose values are now unset.
  freechildren(node);
  appendchildnode(node, "name", item.name);
  appendchildnode(node, "info", item.info);
  appendchildnode_int(node, "stacksize", item.stacksize);
  // Weapon data belongs to slot 0. An item no longer in that slot loses its handles and sprite
  // from the document, because the old children were freed above.
  if (item.eqslots[0]) append_weapon(node, item);
  append_tags(node, item);
  Node* slots = appendchildnode(node, "eqslots");
  for (int k = 0; k < kItemEquipSlots; ++k)
    if (item.eqslots[size_t(k)]) appendchildnode_int(slots, "slot", k);
  Node* equip_by = appendchildnode(node, "equip_by");
  // gen[35] is the last hero id, not a count, so the loop includes it. The cap keeps the id within
  // what the equip bits cover, and a negative value writes no heroes.
  const int last_hero = std::min(gen[35], kItemMaxEquipHero);
  for (int h = 0; h <= last_hero; ++h)
    if (item_read_equipbit(item, h)) appendchildnode_int(equip_by, "hero", h);
  appendchildnode_int(node, "buy_price", item.buy_price);
  append_outside_battle(node, item);
  Node* bonuses = appendchildnode(node, "stat_bonuses");
  // All twelve bonuses are written, zeros included, unlike the tags and resistances, which leave
  // out their neutral values.
  for (int s = 0; s < 12; ++s)
    appendchildnode_int(appendchildnode_int(bonuses, "stat", s), "value",
                        item.stat_bonuses.sta[size_t(s)]);
  Node* resist = appendchildnode(node, "elemental_resist");
  // The clamp keeps a bad element count in gen[89] from reading past the resistances: a negative
  // count writes none, a large one stops at max_elements.
  const int elements = std::clamp(gen[89], 0, max_elements);
  for (int e = 0; e < elements; ++e) {
    const float value = item.elemental_resist[size_t(e)];
    if (!is_one(value))
      appendchildnode(appendchildnode_int(resist, "element", e), "damage", double(value));
  }
  appendchildnode_int(node, "consumed_by_use", item.consumed_by_use ? 1 : 0);
  appendchildnode_int(node, "cannot_be_sold_or_dropped", item.cannot_be_sold_or_dropped ? 1 : 0);
  if (item.battle_items_menu_attack >= 0)
    appendchildnode_int(node, "battle_items_menu_attack", item.battle_items_menu_attack);
  if (item.battle_weapon_attack >= 0)
    appendchildnode_int(node, "battle_weapon_attack", item.battle_weapon_attack);
}

void saveitemdata_old_itm_format(std::span<int32_t> record, int id) {
  if (id < 0) return;
  // Word 49 has room for one slot, so it gets the lowest one set, counted from 1: bits 1 and 2
  // together give 2, no bits give 0. This changes the caller's buffer too. Without the marker bit
  // word 239 cannot be relied on, and word 49 stays as given.
  if (record.size() > size_t(kSlotWord) && (record[kSlotWord] & kSlotsConverted)) {
    int32_t slot = 0;
    for (int k = 0; k < kItemEquipSlots; ++k) {
      if ((record[kSlotWord] >> k) & 1) {
        slot = k + 1;
        break;
      }
    }
    record[49] = slot;
  }
  // The stored record size, never more: a longer buffer must not spill into
  // the next item's record.
  const int words = getbinsize(12) / 2;
  if (words <= 0) return;
  // Starting from zeros means a buffer shorter than the stored record writes zeros for the words
  // it lacks.
  std::vector<int32_t> words_out(size_t(words), 0);
  std::copy_n(record.begin(), std::min(record.size(), words_out.size()), words_out.begin());
  storerecord(words_out, game_lump_prefix + ".itm", words, id);
}
