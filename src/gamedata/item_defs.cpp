// Item definitions from "items.reld", with the old ".itm" record as the
// fallback and as a cross-check of the document.
#include "gamedata/item_defs.h"

#include <algorithm>
#include <string>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "gamedata/working_files.h"
#include "storage/reload.h"

using namespace Reload;

namespace {

const char kItemsDoc[] = "items.reld";

int32_t int_value(Node* node) { return int32_t(GetInteger(node)); }

std::string for_item(int id, const ItemDef& item) {
  return " for item " + std::to_string(id) + ": " + item.name;
}

void unexpected(const char* line, Node* child) {
  debug(std::string("loading:") + line + ", in load_item_from_reload: unexpected node _ch1://" +
        NodeName(child));
}

// The value of each "wep_handle" node picks the hand position it fills. Values other than 0 and 1
// are skipped without a message, because they would index past the two positions.
void read_wep_handles(ItemDef& item, Node* node) {
  for (Node* ch = FirstChild(node); ch; ch = NextSibling(ch)) {
    if (NodeName(ch) != "wep_handle") {
      unexpected("4355", ch);
      continue;
    }
    const int64_t which = GetInteger(ch);
    if (which != 0 && which != 1) continue;
    item.wep_handle[size_t(which)].x = int32_t(GetChildInteger(ch, "x"));
    item.wep_handle[size_t(which)].y = int32_t(GetChildInteger(ch, "y"));
  }
}

void read_wepspr(ItemDef& item, Node* node) {
  for (Node* ch = FirstChild(node); ch; ch = NextSibling(ch)) {
    const std::string name = NodeName(ch);
    if (name == "pic") item.wep_pic = int_value(ch);
    else if (name == "pal") item.wep_pal = int_value(ch);
    else unexpected("4360", ch);
  }
}

void read_tags(ItemDef& item, Node* node) {
  for (Node* ch = FirstChild(node); ch; ch = NextSibling(ch)) {
    const std::string name = NodeName(ch);
    if (name == "have") item.tags.have_tag = int_value(ch);
    else if (name == "in_inventory") item.tags.in_inventory_tag = int_value(ch);
    else if (name == "is_equipped") item.tags.is_equipped_tag = int_value(ch);
    else if (name == "is_actively_equipped") item.tags.is_actively_equipped_tag = int_value(ch);
    else unexpected("4367", ch);
  }
}

// A listed slot becomes true and an absent one keeps the false of a new record. The id serves only
// the log message.
void read_eqslots(ItemDef& item, Node* node, int id) {
  for (Node* ch = FirstChild(node); ch; ch = NextSibling(ch)) {
    if (NodeName(ch) != "slot") {
      unexpected("4379", ch);
      continue;
    }
    const int64_t slot = GetInteger(ch);
    if (slot >= 0 && slot < kItemEquipSlots) {
      item.eqslots[size_t(slot)] = true;
    } else {
      debugline("load_item_from_reload: out of bound equip slot " + std::to_string(slot) +
                for_item(id, item));
    }
  }
}

void read_equip_by(ItemDef& item, Node* node, int id) {
  // The bit set has room for heroes 0..511 whatever gen[35] claims.
  const int64_t last_hero = std::min<int64_t>(gen[35], kItemMaxEquipHero);
  for (Node* ch = FirstChild(node); ch; ch = NextSibling(ch)) {
    if (NodeName(ch) != "hero") {
      unexpected("4391", ch);
      continue;
    }
    const int64_t hero = GetInteger(ch);
    // gen[35] is the last hero id and not a count, so it is itself allowed: with 20 there, hero 20
    // gets its bit and hero 21 is logged.
    if (hero >= 0 && hero <= last_hero) {
      item_write_equipbit(item, int(hero), true);
    } else {
      debugline("load_item_from_reload: out of bound equip hero id " + std::to_string(hero) +
                for_item(id, item));
    }
  }
}

// Each action has its own field, so several can be set at once here; load_item_from_reload reports
// that afterwards.
void read_outside_battle(ItemDef& item, Node* node) {
  for (Node* ch = FirstChild(node); ch; ch = NextSibling(ch)) {
    const std::string name = NodeName(ch);
    if (name == "teach_spell") item.teach_spell = int_value(ch);
    else if (name == "oob_attack") item.oob_attack = int_value(ch);
    else if (name == "text_box") item.text_box = int_value(ch);
    else unexpected("4399", ch);
  }
}

}  // namespace

bool item_read_equipbit(const ItemDef& item, int hero) {
  if (hero < 0 || hero > kItemMaxEquipHero) return false;
  return record_bitset_readbit(item.equip_bits, hero) != 0;
}

void item_write_equipbit(ItemDef& item, int hero, bool value) {
  if (hero < 0 || hero > kItemMaxEquipHero) return;
  // Only the low 16 bits of each word are used, as in the old record. Hero 37 is bit 5 of word 2,
  // so the mask is 32, and the sign bit is never touched.
  int32_t& word = item.equip_bits[size_t(hero / 16)];
  if (value) word |= int32_t(1) << (hero % 16);
  else word &= ~(int32_t(1) << (hero % 16));
}

// Starts from a new record, so nothing of the item's earlier contents remains. Children are taken
// in the order they are stored, and a later one of the same name overwrites the earlier. Messages
// logged during the loop show the item's name only if its "name" child came first.
void load_item_from_reload(ItemDef& item, Node* node, int id) {
  item = ItemDef{};
  Node* outside_battle = nullptr;
  for (Node* ch = FirstChild(node); ch; ch = NextSibling(ch)) {
    const std::string name = NodeName(ch);
    if (name == "name") item.name = GetString(ch);
    else if (name == "info") item.info = GetString(ch);
    else if (name == "stacksize") item.stacksize = int_value(ch);
    else if (name == "wep_handles") read_wep_handles(item, ch);
    else if (name == "wepspr") read_wepspr(item, ch);
    else if (name == "tags") read_tags(item, ch);
    else if (name == "eqslots") read_eqslots(item, ch, id);
    else if (name == "equip_by") read_equip_by(item, ch, id);
    else if (name == "buy_price") item.buy_price = int_value(ch);
    else if (name == "outside_battle") {
      read_outside_battle(item, ch);
      // Remembered so that the count is checked after the loop, when the name for the message has
      // been read wherever it stood. If the node is repeated, only the last one is counted.
      outside_battle = ch;
    } else if (name == "stat_bonuses") ReadStatsNode(ch, item.stat_bonuses.sta);
    else if (name == "elemental_resist") {
      ReadElementalFloatsNode(ch, item.elemental_resist,
                              "item " + std::to_string(id) + ": " + item.name);
    } else if (name == "consumed_by_use") item.consumed_by_use = GetInteger(ch) != 0;
    else if (name == "cannot_be_sold_or_dropped") item.cannot_be_sold_or_dropped = GetInteger(ch) != 0;
    else if (name == "battle_items_menu_attack") item.battle_items_menu_attack = int_value(ch);
    else if (name == "battle_weapon_attack") item.battle_weapon_attack = int_value(ch);
    else debug("loading:4410, in load_item_from_reload: unexpected node node:/" + name);
  }
  if (outside_battle && NumChildren(outside_battle) > 1) {
    debugline("load_item_from_reload: more than one outside_battle action node" +
              for_item(id, item));
  }
}

// Fills the item from the document when it has a node for the id, else from the old record. A
// caller that reads many items can pass its own document, which is left open; without one, the
// file is opened and freed within this call.
void loaditemdata(ItemDef& item, int id, Doc* doc) {
  Doc* opened = nullptr;
  if (!doc) doc = opened = loaddocument(working_file(kItemsDoc), optQuietIfMissing);
  Node* node = doc ? Ext::DocNodeByPath(doc, "/item[" + std::to_string(id) + "]") : nullptr;
  if (node) {
    load_item_from_reload(item, node, id);
    // The old record is read as well and compared, so each item found in the document costs a
    // second read. The comparison takes both sides as const and leaves the result alone.
    ItemDef from_lump;
    load_item_from_old(from_lump, id);
    compare_items(from_lump, item, id);
  }
  // Freed only after the item has been filled. From here on node may point into a freed document,
  // so it is only tested against null and must not be followed.
  if (opened) FreeDocument(opened);
  if (!node) load_item_from_old(item, id);
}

// The document is loaded whole, so that it can be changed and written back without parts still
// waiting in the file.
Doc* open_items_doc() {
  Doc* doc = loaddocument(working_file(kItemsDoc), optLoadWhole | optQuietIfMissing);
  if (!doc) {
    debugline("items doc not found, create it");
    doc = CreateDocument();
  }
  // A new document has no root, and "/item[id]" paths need one to hang their nodes on.
  if (!DocumentRoot(doc)) setrootnode(doc, createnode(doc, "items"));
  return doc;
}

// Like the other queries below, this loads the complete item for a single value. Code that needs
// several fields of one item does better with one loaditemdata call.
int get_item_stack_size(int id) {
  ItemDef item;
  loaditemdata(item, id);
  return item.stacksize == 0 ? gen[193] : item.stacksize;
}

void get_item_elementals(int id, std::vector<float>& floats) {
  ItemDef item;
  loaditemdata(item, id);
  // The clamp keeps the end of the copied range inside the array: a negative count gives an empty
  // list, and one that is too large gives max_elements values. Whatever floats held before is
  // replaced.
  const int count = std::clamp<int>(gen[89], 0, max_elements);
  floats.assign(item.elemental_resist.begin(), item.elemental_resist.begin() + count);
}

std::string readitemname(int id) {
  ItemDef item;
  loaditemdata(item, id);
  return item.name;
}

std::string readitemdescription(int id) {
  ItemDef item;
  loaditemdata(item, id);
  return item.info;
}
