// The party's inventory.
#include "game/inventory.h"

#include <algorithm>
#include <utility>

#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "core/strutil.h"
#include "game/game_state.h"
#include "gamedata/item_defs.h"

void (*inventory_menu_sound)(int sound) = menu_sound;

namespace {

// Eight columns of item name plus the three of inventory_item_caption, so that blank and filled
// slots line up.
constexpr int kEmptyCaptionWidth = 11;

// A stack size below 1 (damaged item data or gen 193) would let no item in
// while still marking slots as used: it holds one.
int32_t stack_size_of(int32_t item) { return std::max(1, get_item_stack_size(item)); }

bool in_inventory(int slot) { return slot >= 0 && slot < int(inventory.size()); }

// Leaves the caption alone, so callers follow up with update_inventory_caption.
void empty_slot(InventorySlot& s) {
  s.used = 0;
  s.num = 0;
  s.id = 0;
}

}  // namespace

int last_inv_slot() {
  const int32_t v = gen[85];
  if (v == 0) return kInventorySlots - 1;
  // Rounds up to the end of a row of three: 99 and 100 both give 101, while 98 is already a row
  // end and stays. The sum is 64-bit so that a huge setting cannot overflow.
  int64_t last = (int64_t(v) + 3) / 3 * 3 - 1;
  if (last < 0 || last > kInventorySlots - 1) last = kInventorySlots - 1;
  if (last != v) {
    debug("Invalid max inventory slot " + std::to_string(v) + ", changing to " +
          std::to_string(last));
    // Stored back so that later calls find a valid value and do not log again.
    gen[85] = int32_t(last);
  }
  return int(last);
}

void clean_inventory(std::vector<InventorySlot>& slots) {
  slots.resize(kInventorySlots);
  for (InventorySlot& s : slots) {
    s.used = 0;
    s.text = std::string(kEmptyCaptionWidth, ' ');
  }
}

// Tops up existing stacks before opening new slots. With a stack size of 10 and a slot holding 7,
// adding 15 puts 3 there, then 10 and 2 in free slots.
int getitem(int32_t item, int32_t count, int quietly) {
  if (count < 1) return -1;   // nothing to add
  const int32_t stack = stack_size_of(item);
  const int last = last_inv_slot();
  int32_t n = count;
  for (int i = 0; i <= last; ++i) {
    InventorySlot& s = inventory[size_t(i)];
    if (!s.used || s.id != item || s.num >= stack) continue;
    // Compares with the free room instead of adding n to num, which could overflow for a very
    // large count.
    if (n <= stack - s.num) {
      s.num += n;
      update_inventory_caption(i);
      return -1;
    }
    n -= stack - s.num;
    s.num = stack;
    update_inventory_caption(i);
  }
  // At least one item is left whenever this loop is reached, so no slot is opened with a count of
  // 0.
  for (int i = 0; i <= last; ++i) {
    InventorySlot& s = inventory[size_t(i)];
    if (s.used) continue;
    s.used = -1;
    s.id = item;
    s.num = std::min(n, stack);
    n -= s.num;
    update_inventory_caption(i);
    if (n == 0) return -1;
  }
  if (!quietly) report_no_room_for_item(item, n);
  return 0;
}

// Takes from the lowest slots first: removing 5 from stacks of 3 and 4 empties the first and
// leaves 2 in the second. Asking for more than is held removes them all without a report.
void deplete_item(int32_t item, int32_t count) {
  if (count < 1) return;
  const int last = last_inv_slot();
  int32_t n = count;
  for (int i = 0; i <= last; ++i) {
    InventorySlot& s = inventory[size_t(i)];
    if (!s.used || s.id != item) continue;
    if (n < s.num) {
      s.num -= n;
      update_inventory_caption(i);
      return;
    }
    n -= s.num;
    empty_slot(s);
    update_inventory_caption(i);
    if (n == 0) return;
  }
}

int consume_inventory_slot(int slot) {
  // An out-of-range slot returns 0, the same as a slot that still holds items.
  if (!in_inventory(slot)) return 0;
  InventorySlot& s = inventory[size_t(slot)];
  s.num -= 1;
  int emptied = 0;
  if (s.num < 1) {
    empty_slot(s);
    emptied = -1;
  }
  update_inventory_caption(slot);
  return emptied;
}

int32_t count_item(int32_t item) {
  const int last = last_inv_slot();
  // Summed in 64 bits and capped on return, so that large stacks cannot wrap to a negative count.
  int64_t total = 0;
  for (int i = 0; i <= last; ++i) {
    const InventorySlot& s = inventory[size_t(i)];
    if (s.used && s.id == item) total += s.num;
  }
  return int32_t(std::min<int64_t>(total, INT32_MAX));
}

std::string inventory_item_caption(const InventorySlot& slot) {
  const int32_t mode = gen[227];
  // Mode 1 hides every count of 1, mode 2 only that of items that do not stack; other modes show
  // it. The three spaces keep the caption's width.
  if (slot.num == 1 && (mode == 1 || (mode == 2 && get_item_stack_size(slot.id) < 2)))
    return "   ";
  return std::string(1, '\1') + lpad_string(std::to_string(slot.num), " ", 2);
}

void update_inventory_caption(int slot) {
  if (!in_inventory(slot)) return;
  InventorySlot& s = inventory[size_t(slot)];
  if (!s.used) {
    s.text = std::string(kEmptyCaptionWidth, ' ');
    return;
  }
  s.text = rpad_string(readitemname(s.id), " ", 8) + inventory_item_caption(s);
}

void report_no_room_for_item(int32_t item, int32_t count) {
  debug("Didn't have room for " + readitemname(item) + "x" + std::to_string(count));
}

namespace {

// The first matching use decides the base, so later ones are ignored. An item with both oob_attack
// and text_box that is kept after use and can be sold gets 10 + 2 = 12.
int32_t kind_key(const ItemDef& d) {
  int32_t key;
  if (d.battle_items_menu_attack >= 0) key = 0;
  else if (d.oob_attack >= 0) key = 10;
  else if (d.text_box >= 0) key = 20;
  else if (d.teach_spell >= 0) key = 30;
  else {
    key = 50;
    for (int e = 0; e < kItemEquipSlots; ++e)
      if (d.eqslots[size_t(e)]) {
        key = 40 + e;
        break;
      }
  }
  if (!d.consumed_by_use && !d.cannot_be_sold_or_dropped) key += 2;
  else if (d.consumed_by_use && !d.cannot_be_sold_or_dropped) key += 1;
  return key;
}

// Lower keys sort first: 0 for both groups of use, 1 for the first group only, 2 for a battle
// attack only, 3 for neither.
int32_t usable_key(const ItemDef& d) {
  int32_t key = 3;
  if (d.teach_spell >= 0 || d.oob_attack >= 0 || d.text_box >= 0) key -= 2;
  if (d.battle_items_menu_attack >= 0) key -= 1;
  return key;
}

// The comparisons are strict, so equal neighbours keep their order and do not count as moved.
bool out_of_order(const InventorySlot& a, const InventorySlot& b, int method) {
  switch (method) {
    case 0:
    case 1: return b.sortorder < a.sortorder;
    case 2: return a.text > b.text;
    case 3: return a.id > b.id;
    default: return false;
  }
}

}  // namespace

void compact_inventory() {
  const int last = last_inv_slot();
  bool moved = false;
  // Each gap takes the nearest used slot behind it, which keeps the items in their relative order.
  for (int i = 0; i < last; ++i) {
    if (inventory[size_t(i)].used) continue;
    for (int j = i + 1; j <= last; ++j) {
      if (!inventory[size_t(j)].used) continue;
      std::swap(inventory[size_t(i)], inventory[size_t(j)]);
      moved = true;
      break;
    }
  }
  int n = 0;
  for (int i = 0; i < last; ++i)
    if (inventory[size_t(i)].used) ++n;
  const int32_t method = gen[190];
  if (method == 0 || method == 1) {
    // Keys are worked out once per slot before sorting, so the comparisons need not load item
    // data.
    for (int i = 0; i < n; ++i) {
      ItemDef d;
      loaditemdata(d, inventory[size_t(i)].id);
      inventory[size_t(i)].sortorder = method == 0 ? kind_key(d) : usable_key(d);
    }
  }
  if (method >= 0 && method <= 3) {
    // Each pass runs from the back and carries the smallest remaining entry forward to position p.
    for (int p = 0; p < n; ++p)
      for (int j = n - 2; j >= p; --j)
        if (out_of_order(inventory[size_t(j)], inventory[size_t(j + 1)], method)) {
          std::swap(inventory[size_t(j)], inventory[size_t(j + 1)]);
          moved = true;
        }
  }
  inventory_menu_sound(moved ? gen[173] : gen[174]);
}
