/*
 * Keeps the saved stock of each shop in step with the wares the game defines, and answers from it
 * what a shop can list. Wares arrive as nodes of a stuff document; buystuff_can_show reads one,
 * passes it through shop_stock_of_node to shop_stock_sync, and hides it when sold out or when its
 * tag is unset. Counting wares therefore also updates the stock tables in gam. Those tables come
 * in pairs, values and signatures, and must have matching rows before they are indexed. Separate
 * helpers check inventory room and change the party's money within fixed limits.
 */
#include "menus/shop_stock_rules.h"

#include <algorithm>

#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "core/numformat.h"
#include "core/tags.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gamedata/item_defs.h"
#include "gamedata/shop_stock.h"
#include "storage/reload.h"

using namespace Reload;

namespace {

// Below the 32-bit maximum, so an amount clamped to it can be narrowed without loss.
constexpr int64_t kMaxMoney = 2000000000;

bool in_tables(int32_t shop, int32_t index) {
  return shop >= 0 && shop < static_cast<int32_t>(gam.shop_stock.size()) && index >= 0 &&
         index < stuff_per_shop;
}

// in_tables checks a shop only against the value table, so the signature table must be grown to
// the same shape before it is indexed. Call this before taking a reference into either table,
// since a resize can move the rows.
void ensure_signature_rows() {
  if (gam.shop_stock_sig.size() != gam.shop_stock.size())
    gam.shop_stock_sig.resize(gam.shop_stock.size(), std::vector<StockSignature>(stuff_per_shop));
  for (auto& row : gam.shop_stock_sig)
    if (row.size() < size_t(stuff_per_shop)) row.resize(stuff_per_shop);
  for (auto& row : gam.shop_stock)
    if (row.size() < size_t(stuff_per_shop)) row.resize(stuff_per_shop, 0);
}

}  // namespace

// The pointer aims into the table itself, so writes through it change the saved stock. It is good
// only until the table is resized.
int32_t* shop_stock_value(int32_t shop, int32_t stock_index) {
  if (!in_tables(shop, stock_index)) return nullptr;
  ensure_signature_rows();
  return &gam.shop_stock[shop][stock_index];
}

// The signature remembers the ware this cell was last synced with. If kind, id and limitedness
// still match, a changed definition shifts the value by the difference: with value 5 (4 left) and
// a defined stock raised from 10 to 12, the value becomes 7 (6 left). The floor of 1 means sold
// out and keeps the shift from reaching 0, the unset value.
int32_t shop_stock_sync(int32_t shop, int32_t stock_index, int32_t kind, int32_t id, int32_t stock) {
  if (!in_tables(shop, stock_index)) {
    debug("shop " + std::to_string(shop) + ": stock index " + std::to_string(stock_index) +
          " out of range; ware skipped");
    return 1;
  }
  ensure_signature_rows();
  int32_t& value = gam.shop_stock[shop][stock_index];
  StockSignature& sig = gam.shop_stock_sig[shop][stock_index];
  bool unchanged = false;
  if (sig.orig_type >= 0) {
    if (sig.orig_type == kind && sig.orig_id == id && (sig.orig_stock < 0) == (stock < 0)) {
      if (sig.orig_stock == stock) unchanged = true;
      else value = static_cast<int32_t>(std::clamp<int64_t>(int64_t(value) + stock - sig.orig_stock, 1, INT32_MAX));
    } else {
      // Another ware now occupies the cell, or it switched between limited and unlimited, so the
      // old count is dropped and seeded afresh below.
      value = 0;
    }
  }
  if (!unchanged) sig = StockSignature{kind, id, stock};
  // Seeds an unset cell: a defined stock of 3 is stored as 4, a stock of 0 as 1 (sold out), and -1
  // stays -1.
  if (value == 0) value = stock >= 0 ? stock + 1 : stock;
  return value;
}

int32_t shop_stock_of_node(int32_t shop, Node* slot_node) {
  Node* ware = GetChildByName(slot_node, "hero");
  if (!ware) ware = GetChildByName(slot_node, "item");
  if (!ware) return 0;
  Node* idx = GetChildByName(ware, "stockidx");
  // An explicit stockidx wins; without one, the slot node's own number serves as the index.
  const int64_t stock_index = idx ? GetInteger(idx) : GetInteger(slot_node);
  const int32_t kind = GetChildByName(slot_node, "item") ? 0 : 1;
  int32_t stock = 0;
  if (Node* s = GetChildByName(ware, "stock")) stock = static_cast<int32_t>(GetInteger(s));
  else if (GetChildByName(ware, "infinite")) stock = -1;
  // Checked while still 64 bits wide, so a huge index cannot wrap into range when narrowed.
  // Passing -1 makes the sync log it and report sold out.
  if (stock_index < 0 || stock_index >= stuff_per_shop) return shop_stock_sync(shop, -1, kind, 0, stock);
  return shop_stock_sync(shop, static_cast<int32_t>(stock_index), kind,
                         static_cast<int32_t>(GetInteger(ware)), stock);
}

bool buystuff_can_show(Node* slot_node, int32_t shop) {
  Node* ware = GetChildByName(slot_node, "hero");
  Node* how = ware ? GetChildByName(ware, "hire") : nullptr;
  if (!ware) {
    ware = GetChildByName(slot_node, "item");
    how = ware ? GetChildByName(ware, "buy") : nullptr;
  }
  if (!ware || !how) {
    debug("buystuff_can_show: no hero or item node");
    return false;
  }
  if (NodeName(ware) == "item" && (GetInteger(ware) < 0 || GetInteger(ware) > gen[82])) {
    debug("shop " + std::to_string(shop) + ": item " + std::to_string(GetInteger(ware)) +
          " does not exist; ware skipped");
    return false;
  }
  // The value 1 means none left. The sync happens before the tag test, so the stock is updated
  // even for a ware the tag then hides.
  if (shop_stock_of_node(shop, slot_node) == 1) return false;
  if (Node* tag = GetChildByName(how, "require_tag"))
    return tag_is_set(static_cast<int>(GetInteger(tag)), -1) != 0;
  return true;
}

int count_shop_stuff(Node* stuff_list, int32_t shop, int32_t kind) {
  int count = 0;
  for (Node* child = FirstChild(stuff_list); child; child = NextSibling(child)) {
    if (NodeName(child) != "stuff_slot") {
      debug(std::string(__FILE__) + ":" + std::to_string(__LINE__) +
            ", in is_shop_empty: unexpected node stuff_list:/" + NodeName(child));
      continue;
    }
    if (!buystuff_can_show(child, shop)) continue;
    if ((kind == 0 && GetChildByName(child, "item")) || (kind == 1 && GetChildByName(child, "hero"))) ++count;
  }
  return count;
}

// Loads the wares into a temporary document and counts them before freeing it, since the nodes
// belong to that document.
bool is_shop_empty(int32_t shop, int32_t kind) {
  Doc* doc = CreateDocument();
  Node* root = createnode(doc, "stuff_list");
  setrootnode(doc, root);
  load_shop_stuff(shop, root);
  const int count = count_shop_stuff(root, shop, kind);
  FreeDocument(doc);
  return count == 0;
}

std::string price_string(int64_t amount) { return price_text(std::to_string(amount)); }

// Only computes and moves nothing. Partly filled stacks of the item are used first, then free
// slots: with stacks of 10, a slot holding 7 takes 3 of 5 items, and a free slot must take the
// other 2. Returns 0 when some are left over.
int room_for_items(int32_t item, int32_t count) {
  const int32_t stack = std::max(1, get_item_stack_size(item));
  const int last = std::min<int>(last_inv_slot(), static_cast<int>(inventory.size()) - 1);
  for (int i = 0; i <= last; ++i) {
    const InventorySlot& s = inventory[i];
    if (!s.used || s.id != item) continue;
    const int32_t room = stack - s.num;
    if (room <= 0) continue;
    if (count <= room) return -1;
    count -= room;
  }
  for (int i = 0; i <= last; ++i) {
    if (inventory[i].used) continue;
    if (count <= stack) return -1;
    count -= stack;
  }
  return 0;
}

// A gain past the ceiling stops at it and a loss past zero stops at 0: 100 gold with an amount of
// -300 leaves 0.
void add_money(int64_t amount) {
  gold = static_cast<int32_t>(std::clamp<int64_t>(int64_t(gold) + amount, 0, kMaxMoney));
}
