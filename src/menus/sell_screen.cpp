// The sell screen: the inventory in three columns, what the shop pays or
// refuses, and what a sale gives back.
#include "menus/sell_screen.h"

#include <algorithm>
#include <cmath>

#include "backends/keyqueries.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/tags.h"
#include "game/auto_tags.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gamedata/item_defs.h"
#include "gamedata/record_sizes.h"
#include "gamedata/shop_stock.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/text.h"
#include "menus/box_styles.h"
#include "menus/menu_state.h"
#include "menus/needs_game.h"
#include "menus/party_screen_loop.h"
#include "menus/shop_stock_rules.h"

namespace {

// Runs the sell screen over the inventory and the shop's stuff records, which are flat runs of
// integers read at the positions named here. sell_permissions fills the refusals and prices for
// each slot, and sell_info_text and sell_slot both rely on those arrays, so it must run before
// them. sell_screen loads the records, syncs the stock, then loops over input, selling and
// drawing. A sale changes money, tags, stock and inventory, so permissions and the info line are
// worked out again after it.
enum : int { kKind = 17, kId = 18, kStock = 19, kSellTag = 21, kSellSetTag = 23, kSellType = 26,
             kSellPrice = 27, kTradeItem = 28, kTradeCount = 29, kStockIndex = 37 };

std::string gstr(int n, const char* def, int max) { return readglobalstring(n, def, max); }

// Record i starts at i * record_length: with a length of 40, word 18 of record 2 is at 98. Reading
// past the end gives 0.
int32_t word(std::span<const int32_t> records, int32_t record_length, int i, int w) {
  const size_t at = size_t(i) * size_t(record_length) + size_t(w);
  return at < records.size() ? records[at] : 0;
}

// Takes the smaller of the two limits, so a slot up to this one can be used as an index into
// inventory.
int last_slot() { return std::min<int>(last_inv_slot(), static_cast<int>(inventory.size()) - 1); }

// The grid follows a left drag, three slots a row for every 8 pixels the
// pointer moved from where the drag began; each wheel notch moves it 9 slots.
// drag_top keeps the top the drag began at, -1 while nothing drags.
void scroll_sell_grid(const MouseInfo& mouse, int& top, int& drag_top) {
  if (!(mouse.dragging & 1)) {
    drag_top = -1;
  } else {
    // Remembers top once per drag. Each later tick measures from that start, so the movement does
    // not add up twice.
    if (drag_top < 0) drag_top = top;
    // Short movements are left alone so that a click does not scroll. Dragging up 24 pixels gives
    // 24 / 8 = 3 rows, or 9 slots. The caller clamps top afterwards.
    if (mouse.drag_dist > 10)
      top = drag_top + 3 * static_cast<int>(std::nearbyint((mouse.clickstart_y - mouse.y) / 8.0));
  }
  top += 9 * mouse.wheel_clicks;
}

}  // namespace

void sell_permissions(int32_t last_record, int32_t record_length, std::vector<bool>& cannot,
                      std::vector<int32_t>& prices, std::span<const int32_t> records) {
  cannot.resize(inventory.size() + 1, false);
  prices.assign(inventory.size() + 1, 0);
  for (int slot = 0; slot <= last_slot(); ++slot) {
    const InventorySlot& s = inventory[slot];
    if (!s.used) continue;
    ItemDef def;
    loaditemdata(def, s.id);
    if (def.cannot_be_sold_or_dropped) cannot[slot] = true;
    // The default price is half the buying price, rounded down: 25 gives 12. It stands unless a
    // matching record of kind 0 replaces it below.
    prices[slot] = static_cast<int32_t>(std::floor(def.buy_price / 2.0));
    for (int i = 0; i <= last_record; ++i) {
      if (word(records, record_length, i, kId) != s.id) continue;
      const int32_t tag = word(records, record_length, i, kSellTag);
      // Tag 0 means no condition. With another tag, the item can be sold only while tag_is_set
      // gives -1.
      if (tag != 0 && tag_is_set(tag, 0) != -1) cannot[slot] = true;
      if (word(records, record_length, i, kKind) == 0) {
        // The loop does not stop at a match, so with several records for one item the last one
        // sets the price.
        prices[slot] = word(records, record_length, i, kSellPrice);
        if (word(records, record_length, i, kSellType) == 3) cannot[slot] = true;
      }
    }
  }
}

std::string sell_info_text(int32_t slot, std::span<const int32_t> records,
                           const std::vector<bool>& cannot, const std::vector<int32_t>& prices,
                           int32_t last_record, int32_t record_length) {
  if (slot < 0 || slot > last_slot() || !inventory[slot].used) return "";
  // A refusal comes before price and trades, so a refused item shows neither.
  if (cannot[slot]) return gstr(75, "CANNOT SELL", 20);
  std::string line;
  if (prices[slot] > 0) line = gstr(77, "Worth", 20) + " " + price_string(prices[slot]);
  const int32_t item = inventory[slot].id;
  for (int i = 0; i <= last_record; ++i) {
    if (word(records, record_length, i, kKind) != 0 || word(records, record_length, i, kId) != item) continue;
    const int32_t trade = word(records, record_length, i, kTradeItem);
    // The item is stored plus one, with 0 for no trade; hence trade - 1 below.
    if (trade <= 0) continue;
    const int32_t count = word(records, record_length, i, kTradeCount);
    if (line.empty()) line = gstr(79, "Trade for", 20) + " ";
    else line += " " + (count < 1 ? gstr(81, "and a", 10) : gstr(153, "and", 10)) + " ";
    // The count is stored minus one: 2 prints as "3 ", while 0 prints no number and, after other
    // text, takes the "and a" wording.
    if (count > 0) line += std::to_string(count + 1) + " ";
    line += readitemname(trade - 1);
  }
  if (line.empty()) line = gstr(82, "Worth Nothing", 20);
  return line;
}

// Returns true only when a sale went through; message is left alone otherwise. A refused item
// sounds its own cue, an empty or invalid slot none.
bool sell_slot(int32_t shop, int32_t slot, std::span<const int32_t> records, int32_t last_record,
               int32_t record_length, const std::vector<bool>& cannot,
               const std::vector<int32_t>& prices, std::string& message) {
  if (slot < 0 || slot > last_slot() || !inventory[slot].used) return false;
  if (cannot[slot]) {
    menu_sound(gen[185]);
    return false;
  }
  // The id is copied because the loop below needs it and the slot is consumed at the end.
  const int32_t item = inventory[slot].id;
  menu_sound(gen[183]);
  message = gstr(84, "Sold", 10) + " " + readitemname(item);
  add_money(prices[slot]);
  for (int i = 0; i <= last_record; ++i) {
    if (word(records, record_length, i, kKind) != 0 || word(records, record_length, i, kId) != item) continue;
    const int32_t set = word(records, record_length, i, kSellSetTag);
    // Tags from -1 to 1 are skipped. The sign of the others picks the value: the number goes to
    // set_tag with tag_by_sign.
    if (set >= 2 || set <= -2) set_tag(set, tag_by_sign);
    const int32_t trade = word(records, record_length, i, kTradeItem);
    if (trade > 0) getitem(trade - 1, word(records, record_length, i, kTradeCount) + 1, 0);
    const int32_t type = word(records, record_length, i, kSellType);
    // The stock index is stored plus one, and a null result means there is no stock to change.
    // Type 1 sets the stock to -1; type 2 adds one only to a positive stock, so 0 and negative
    // values stay.
    if (int32_t* stock = shop_stock_value(shop, word(records, record_length, i, kStockIndex) - 1)) {
      if (type == 1) *stock = -1;
      else if (type == 2 && *stock > 0) *stock += 1;
    }
  }
  consume_inventory_slot(slot);
  // Must follow the consumption and any traded items, so that the item tags reflect the inventory
  // after the sale.
  eval_item_tags();
  tag_updates(-1);
  return true;
}

void sell_screen(int32_t shop, std::span<const int32_t> shop_record) {
  // Word 16 holds the index of the last record. A shop record too short to have it gives -1, and
  // the record loops then do nothing.
  const int32_t last_record = std::clamp(shop_record.size() > 16 ? shop_record[16] : -1, -1, stuff_per_shop - 1);
  // At least 38 words, so that kStockIndex fits inside a record whatever curbinsize returns.
  const int32_t record_length = std::max(curbinsize(1) / 2, kStockIndex + 1);
  std::vector<int32_t> records(size_t(stuff_per_shop) * size_t(record_length), 0);
  load_shop_stuff_array(records, shop);
  for (int i = 0; i <= last_record; ++i)
    shop_stock_sync(shop, word(records, record_length, i, kStockIndex) - 1, word(records, record_length, i, kKind),
                    word(records, record_length, i, kId), word(records, record_length, i, kStock));
  const int page = compat_page_new();
  const MouseView view(MouseView::centred());
  const int holdpage = allocatepage();
  copy_between_pages(vpage, holdpage);
  const int last = last_slot();
  // At most 63 slots are on screen, which is 21 rows of three.
  const int shown = std::min(last + 1, 63);
  menu_sound(gen[173]);
  std::vector<bool> cannot;
  std::vector<int32_t> prices;
  sell_permissions(last_record, record_length, cannot, prices, records);
  MenuState bar;
  bar.first = 0;
  bar.last = last / 3;
  // The scrollbar works in rows and its size is the row count less one: 63 slots give 20.
  bar.size = shown / 3 - 1;
  int cursor = 0, top = 0, message_ticks = 0, drag_top = -1;
  std::string info = sell_info_text(0, records, cannot, prices, last_record, record_length);
  std::string message;
  if (io_show_virtual_gamepad) io_show_virtual_gamepad();
  setkeys();
  bool blink = false;
  const RectType boxrect{8, 5, 304, (shown / 3) * 8 + 10};
  while (true) {
    party_screen_tick_start();
    blink = !blink;
    const int before = cursor;
    if (keyval(-2) > 1 && cursor >= 3) cursor -= 3;
    if (keyval(-3) > 1 && cursor <= last - 3) cursor += 3;
    // Left and right wrap within the row: left from slot 3 goes to 5, and right from 5 goes back
    // to 3.
    if (keyval(-4) > 1) cursor = cursor % 3 == 0 ? cursor + 2 : cursor - 1;
    if (keyval(-5) > 1) cursor = cursor % 3 == 2 ? cursor - 2 : cursor + 1;
    // A page moves one row less than is shown, 60 slots for 63, so one row stays in view. Values
    // out of range are clamped further down.
    if (keyval(73) > 1) { top += 3 - shown; cursor += 3 - shown; }
    if (keyval(81) > 1) { top += shown - 3; cursor += shown - 3; }
    if (keyval(71) > 1) cursor = top = 0;
    if (keyval(79) > 1) { cursor = last; top = last + 1 - shown; }
    cursor = std::clamp(cursor, 0, last);
    const bool leave = game_cancel_key();
    bool choose = game_use_key();
    bool mouse_leave = false;
    if (mouse_menus_setting()) {
      MouseInfo* mouse = readmousestate();
      const XYPair at = menu_mouse_pos();
      const bool inside = mouse && rect_contains_point(boxrect, at);
      if (inside) scroll_sell_grid(*mouse, top, drag_top);
      // A release after a longer drag ends a scroll, so it neither picks a slot nor leaves the
      // screen.
      if (mouse && mouse->drag_dist <= 9) {
        if ((mouse->release & 2) || ((mouse->release & 1) && !inside)) mouse_leave = true;
        if ((mouse->release & 1) && inside) {
          // Columns are 96 pixels wide and rows 8 high, starting at (20, 12). A click at (120, 30)
          // is column 1, row 2; with top 9 that is slot 9 + 6 + 1 = 16.
          const int col = (at.x - 20) / 96, row = (at.y - 12) / 8;
          // The lower bounds are needed because integer division rounds toward zero: x = 15 would
          // otherwise count as column 0.
          if (at.x >= 20 && at.y >= 12 && col < 3 && row < shown / 3) {
            const int cell = top + row * 3 + col;
            if (cell <= last) {
              // Clicking another slot only moves the cursor; a click on the slot already under it
              // sells.
              if (cell == cursor) choose = true;
              else cursor = cell;
            }
          }
        }
      }
    }
    // Paging, dragging and the wheel may have pushed top out of range. Once it is settled, the
    // cursor is brought into view in steps of 3, which keeps its column.
    top = std::clamp(top, 0, std::max(0, last + 1 - shown));
    while (cursor < top) cursor += 3;
    while (cursor >= top + shown) cursor -= 3;
    if (cursor != before) {
      menu_sound(gen[175]);
      info = sell_info_text(cursor, records, cannot, prices, last_record, record_length);
    }
    if (leave || mouse_leave) break;
    if (choose && inventory[cursor].used) {
      if (sell_slot(shop, cursor, records, last_record, record_length, cannot, prices, message)) {
        // The sale may have emptied the slot or changed a tag that a record depends on, so old
        // refusals and prices cannot be reused.
        sell_permissions(last_record, record_length, cannot, prices, records);
        info = sell_info_text(cursor, records, cannot, prices, last_record, record_length);
        message_ticks = 10;
      }
    }
    // The copy is of the whole screen: it goes back onto the screen, not
    // into the view's corner.
    copy_between_pages(holdpage, vpage);
    edgeboxstyle(boxrect, 0, page);
    // top counts slots and the bar counts rows.
    bar.top = top / 3;
    draw_menu_scrollbar(bar, boxrect, 0, page, 2);
    for (int i = 0; i < shown; ++i) {
      const int slot = top + i;
      const int x = 20 + 96 * (i % 3), y = 12 + 8 * (i / 3);
      if (slot > last) {
        textcolor(uilook[1], 0);
        printstr("OUTOFRANGE!", x, y, page);
        continue;
      }
      const bool refused = cannot[slot];
      if (slot == cursor) textcolor(refused ? uilook[16] : uilook[blink ? 4 : 3], uilook[8]);
      else textcolor(refused ? uilook[2] : uilook[1], 0);
      printstr(inventory[slot].text, x, y, page);
    }
    centered_box(160, 192, 312, 14, 4, page);
    edgeprint(info, 160 - textwidth(info, 1) / 2, 187, uilook[13], page);
    const std::string money = price_string(gold);
    edgeprint(money, 310 - textwidth(money, 1), 1, uilook[16], page);
    if (message_ticks > 0) {
      --message_ticks;
      centered_box(160, 178, textwidth(message, 1) + 8, 14, 4, page);
      edgeprint(message, 160 - textwidth(message, 1) / 2, 173, uilook[blink ? 4 : 3], page);
    }
    party_screen_tick_end(vpage);
  }
  free_page(page);
  free_page(holdpage);
  menu_sound(gen[174]);
  // Evaluates the item tags once more on the way out, whether or not anything was sold.
  eval_item_tags();
}
