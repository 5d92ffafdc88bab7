// Item definitions: the record, its reader from "items.reld" (the current
// form, one "item" node per item whose value is the item id) and from the
// old fixed-size ".itm" lump, which stays the fallback, and the small
// queries that the inventory, battles and scripts make of one item.
//
// loaditemdata is declared in core/needs_gamedata.h. Every id and count that
// comes from a game is bounded: the equip-by set holds heroes 0..511, and an
// item id outside 0..gen[82] is logged and read from a zeroed record. Main
// thread only.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "core/xypair.h"
#include "gamedata/global_strings.h"

namespace Reload {
struct Node;
struct Doc;
}

// Tags that the automatic-tag code keeps on for an item.
struct ItemTags {
  int32_t have_tag = 0;
  int32_t in_inventory_tag = 0;
  int32_t is_equipped_tag = 0;
  int32_t is_actively_equipped_tag = 0;
};

constexpr int kItemEquipSlots = 5;      // slot 0 is the weapon
constexpr int kItemEquipBitWords = 32;  // 16 heroes a word: heroes 0..511
constexpr int kItemMaxEquipHero = kItemEquipBitWords * 16 - 1;

// A new record holds the values written here.
struct ItemDef {
  std::string name;
  std::string info;  // the description
  int32_t stacksize = 0;  // 0: the game's default, gen[193]
  std::array<XYPair, 2> wep_handle{};  // hand positions 0 and 1
  int32_t wep_pic = 0;
  int32_t wep_pal = -1;
  ItemTags tags;
  std::array<bool, kItemEquipSlots> eqslots{};
  // Bit h (bit h mod 16 of word h / 16): hero h may equip it.
  std::array<int32_t, kItemEquipBitWords> equip_bits{};
  int32_t buy_price = 0;
  int32_t teach_spell = -1;
  int32_t oob_attack = -1;
  int32_t text_box = -1;
  struct {
    std::array<int32_t, 12> sta{};
  } stat_bonuses;
  std::array<float, max_elements> elemental_resist = filled_resists();
  bool consumed_by_use = false;
  bool cannot_be_sold_or_dropped = false;
  int32_t battle_items_menu_attack = -1;
  int32_t battle_weapon_attack = -1;

 private:
  static std::array<float, max_elements> filled_resists() {
    std::array<float, max_elements> resists;
    resists.fill(1.0f);
    return resists;
  }
};

// Whether hero may equip the item; false outside 0..511.
bool item_read_equipbit(const ItemDef& item, int hero);
// Sets or clears hero's equip bit; a hero outside 0..511 changes nothing.
void item_write_equipbit(ItemDef& item, int hero, bool value);

// Fills item from its "item" node; children absent from the node leave the
// values of a new record. Unknown and out-of-range children are logged.
void load_item_from_reload(ItemDef& item, Reload::Node* node, int id);

// Words in an ".itm" buffer: enough for the stored record size and for every
// word the reader takes.
int itm_record_words();
// Record id of the ".itm" lump into record (zeroed first; sized by the
// caller, at least itm_record_words()); an old single equip slot is moved
// into the slot bits of word 239 once.
void loaditemdata_old_itm_format(std::span<int32_t> record, int id);
// Writes record as record id of the ".itm" lump: the stored record size of
// words (missing words as 0, never more). When the slot bits of word 239
// are marked converted, word 49 is first set from the lowest of them.
void saveitemdata_old_itm_format(std::span<int32_t> record, int id);
// Writes the item into "/item[id]" of doc (made when missing; its old
// children go first).
void save_item_as_reload(const ItemDef& item, int id, Reload::Doc* doc);
// Fills item from its ".itm" record.
void load_item_from_old(ItemDef& item, int id);
// Logs every field in which the two readings of one item differ.
void compare_items(const ItemDef& from_lump, const ItemDef& from_doc, int id);

// "items.reld" loaded whole, or a new document with the root "items" when
// it is missing; never null. The caller frees it.
Reload::Doc* open_items_doc();

// The item's stack size, or the game's default (gen[193]) when it has none.
int get_item_stack_size(int id);
// The item's elemental multipliers for the game's gen[89] elements.
void get_item_elementals(int id, std::vector<float>& floats);
// The item's name and description.
std::string readitemname(int id);
std::string readitemdescription(int id);
