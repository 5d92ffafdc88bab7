// The "inventory" and "shops" children of the save document.
#include <algorithm>
#include <string>

#include "core/needs_gamedata.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gamedata/shop_stock.h"
#include "savegame/save_document.h"
#include "savegame/save_report.h"

namespace {

// Saves and restores what the party carries and what the shops have in stock. Both use sparse
// lists: a node's own value is its slot or shop number, and unused slots or zero stock are left
// out. On reading, each number is checked against the current game's limits before it indexes a
// table, and a bad entry is reported and skipped while the rest still loads. Entries absent from
// the document are not cleared by these readers, so the tables should be reset beforehand.
constexpr int kGenInventorySize = 85;
constexpr int kGenMaxShop = 97;
constexpr int kStockEntries = stuff_per_shop;

// The shops whose stock the game state holds: 0 to gen(97).
int last_shop() {
  // A gen too short to hold the word gives -1, meaning no shops. The held stock is a second limit,
  // so results up to this one are valid indexes into shop_stock.
  const int32_t by_gen = gen.size() > size_t(kGenMaxShop) ? gen[kGenMaxShop] : -1;
  return std::min<int64_t>(by_gen, int64_t(gam.shop_stock.size()) - 1);
}

}  // namespace

void gamestate_inventory_to_reload(Reload::Node* parent) {
  Reload::Node* node = Reload::SetChildNode(parent, "inventory");
  const int last = last_inv_slot();
  // The value stored is the last slot's index, not the number of slots.
  Reload::SetChildInteger(node, "size", last);
  Reload::Node* slots = Reload::SetChildNode(node, "slots");
  for (int i = 0; i <= last && size_t(i) < inventory.size(); ++i) {
    const InventorySlot& s = inventory[size_t(i)];
    if (!s.used) continue;
    Reload::Node* n = Reload::appendchildnode(slots, "slot", i);
    Reload::appendchildnode(n, "item", s.id);
    Reload::appendchildnode(n, "num", s.num);
  }
}

void gamestate_inventory_from_reload(Reload::Node* node) {
  constexpr const char* reader = "gamestate_inventory_from_reload";
  // Restored before last_inv_slot is called, so that a limit depending on this word would follow
  // the save. Keep the two in this order.
  if (gen.size() > size_t(kGenInventorySize))
    gen[kGenInventorySize] = save_child_int(node, "size");
  // Limited by the table as well, because the loader indexes inventory directly. An empty table
  // gives -1, and then every slot number is refused.
  const int last = std::min<int>(last_inv_slot(), int(inventory.size()) - 1);
  Reload::Node* slots = Reload::GetChildByName(node, "slots");
  if (!slots) {
    savereport::expected(791, reader, "node:/slots");
  } else {
    walk_save_node(slots, [&](Reload::Node* ch, std::string_view name) {
      if (name != "slot") {
        savereport::unexpected(805, reader, "node:/slots/", name);
        return;
      }
      // Kept in 64 bits until the range check, so a huge number cannot wrap round to a valid slot.
      const int64_t i = Reload::GetInteger(ch);
      if (i < 0 || i > last) {
        rsav_slot_error("invalid inventory slot id " + std::to_string(i));
        return;
      }
      InventorySlot& s = inventory[size_t(i)];
      // Set before the item and count are looked up, so a slot node lacking either is reported but
      // still counts as used.
      s.used = -1;
      Reload::Node* item = Reload::GetChildByName(ch, "item");
      if (!item) savereport::expected(798, reader, "n:/item");
      Reload::Node* num = Reload::GetChildByName(ch, "num");
      if (!num) savereport::expected(799, reader, "n:/num");
      s.id = save_int(item);
      s.num = save_int(num);
    });
  }
  // Runs for the whole table even when "slots" is missing, so that captions match whatever the
  // slots now hold.
  for (int i = 0; i < int(inventory.size()); ++i) update_inventory_caption(i);
}

// Each shop's stock entries from 0 to its last stuff slot (word 16 of its
// ".sho" record) that hold a value are written.
void gamestate_shops_to_reload(Reload::Node* parent) {
  Reload::Node* node = Reload::SetChildNode(parent, "shops");
  for (int shop = 0; shop <= last_shop(); ++shop) {
    Reload::Node* s = Reload::appendchildnode(node, "shop", shop);
    Reload::Node* slots = Reload::SetChildNode(s, "slots");
    const auto& stock = gam.shop_stock[size_t(shop)];
    const auto* sigs = size_t(shop) < gam.shop_stock_sig.size() ? &gam.shop_stock_sig[size_t(shop)] : nullptr;
    const int last = shop_last_stuff_slot(shop);
    for (int e = 0; e <= last && size_t(e) < stock.size(); ++e) {
      if (stock[size_t(e)] == 0) continue;
      Reload::Node* sl = Reload::appendchildnode(slots, "slot", e);
      Reload::appendchildnode(sl, "stock", stock[size_t(e)]);
      // The signature, which records the ware the stock was counted for, is optional: it is left
      // out when the table is too short or its type is negative. A saved entry may therefore
      // consist of "stock" alone.
      if (!sigs || size_t(e) >= sigs->size()) continue;
      const StockSignature& sig = (*sigs)[size_t(e)];
      if (sig.orig_type < 0) continue;
      Reload::appendchildnode(sl, "orig_type", sig.orig_type);
      Reload::appendchildnode(sl, "orig_id", sig.orig_id);
      Reload::appendchildnode(sl, "orig_stock", sig.orig_stock);
    }
  }
}

void gamestate_shops_from_reload(Reload::Node* node) {
  constexpr const char* reader = "gamestate_shops_from_reload";
  // A save without shops leaves the present stock untouched.
  if (!node) return;
  const int last = last_shop();
  walk_save_node(node, [&](Reload::Node* ch, std::string_view name) {
    if (name != "shop") {
      savereport::unexpected(842, reader, "node:/", name);
      return;
    }
    const int64_t shop = Reload::GetInteger(ch);
    if (shop < 0 || shop > last) {
      rsav_slot_error("invalid shop id " + std::to_string(shop));
      return;
    }
    const int last_slot = shop_last_stuff_slot(int(shop));
    Reload::Node* slots = Reload::GetChildByName(ch, "slots");
    if (!slots) {
      savereport::expected(821, reader, "n:/slots");
      return;
    }
    auto& stock = gam.shop_stock[size_t(shop)];
    // Grown before any entry is written, since the slot check below compares with the shop's last
    // slot and not with the size of this vector. New entries start at 0 and existing ones are
    // kept.
    if (stock.size() < size_t(kStockEntries)) stock.resize(kStockEntries, 0);
    // The signature table runs parallel to the stock table. It is resized before the reference to
    // its row is taken, because resizing could move the rows and leave that reference dangling.
    if (gam.shop_stock_sig.size() < gam.shop_stock.size()) gam.shop_stock_sig.resize(gam.shop_stock.size());
    auto& sigs = gam.shop_stock_sig[size_t(shop)];
    if (sigs.size() < size_t(kStockEntries)) sigs.resize(kStockEntries);
    walk_save_node(slots, [&](Reload::Node* sl, std::string_view sname) {
      if (sname != "slot") {
        savereport::unexpected(836, reader, "n:/slots/", sname);
        return;
      }
      const int64_t e = Reload::GetInteger(sl);
      // A slot the shop no longer has (its stuff list got shorter) is
      // reported and its stock dropped; the other slots still load.
      if (e < 0 || e > last_slot) {
        rsav_slot_error("invalid shop " + std::to_string(shop) + " stuff slot " + std::to_string(e));
        return;
      }
      stock[size_t(e)] = save_child_int(sl, "stock");
      // Without a recorded type the stock is not tied to a ware, so the
      // shop takes it as it is the next time it lists the slot.
      Reload::Node* type = Reload::GetChildByName(sl, "orig_type");
      // A missing "orig_type" becomes -1, the same mark that makes the writer omit the signature,
      // so such an entry keeps its form when saved again.
      sigs[size_t(e)] = StockSignature{type ? save_int(type) : -1, save_child_int(sl, "orig_id"),
                                       save_child_int(sl, "orig_stock")};
    });
  });
}
