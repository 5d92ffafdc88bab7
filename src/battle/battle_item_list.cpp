// The battle item list.
#include "battle/battle_item_list.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "backends/keyqueries.h"
#include "battle/battle_menus.h"
#include "battle/enemy_ai.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/shared_misc.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gamedata/attack_fields.h"
#include "gamedata/item_defs.h"
#include "menus/item_screen.h"
#include "menus/menu_state.h"
#include "menus/plank_menus.h"
#include "menus/slice_insert_codes.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_context.h"
#include "slices/slice_search.h"

namespace {

// Decides which inventory slots a combatant can use in battle and runs the three-column list in
// which one is chosen. A scan writes a usability bit per slot; the menu tick and the plank colours
// read such bits from bat.item_list and do not test the items again. Choosing an item stores its
// attack and slot in the combatant and hands over to targeting, with nothing consumed yet. The
// plank collection has to be created before it can be filled.
constexpr int kLeft = 1, kRight = 2;

// Item definitions read once per scan, each distinct item once.
class ItemReader {
 public:
  // The reference stays valid while other items are read, because a std::map does not move its
  // elements on insertion. Three slots with the same item cost one load.
  const ItemDef& get(int32_t id) {
    auto it = items_.find(id);
    if (it != items_.end()) return it->second;
    ItemDef& def = items_[id];
    loaditemdata(def, id);
    return def;
  }

 private:
  std::map<int32_t, ItemDef> items_;
};

// Whether the item can be used from the battle list by slot now.
bool battle_item_usable(const ItemDef& item, int slot, BattleSlots& bslot) {
  if (item.battle_items_menu_attack < 0) return false;
  AttackData attack;
  load_attack_data(attack, item.battle_items_menu_attack);
  // The cost counts only when the attack asks for it to be checked for items; otherwise the item
  // is usable however little the combatant can pay.
  return !atk::check_cost_as_item(attack) || can_afford_attack(attack, slot, 0, 0, bslot);
}

// The range test makes slots past the end of the inventory count as empty, so a scan up to
// kInventorySlots may run beyond its size.
bool slot_used(int slot) { return slot >= 0 && slot < int(inventory.size()) && inventory[size_t(slot)].used; }

// Must agree with battle_item_box_height, or clicks near the bottom edge would cancel inside the
// drawn box. For last = 5 the height is 24.
int list_box_height(int last) { return std::min(((last + 1) / 3) * 8 + 8, 78); }

bool fires(int code) { return keyval(code) > 1; }

void restyle_planks(BattleState& bat) {
  if (!bat.item_plank.m) return;
  for (Slice* s = LookupSlice(SL_PLANK_HOLDER, bat.item_plank.m); s;
       s = LookupSlice(SL_PLANK_HOLDER, bat.item_plank.m, -1, s)) {
    const int32_t slot = get_slice_extra(s, 0);
    const bool usable = slot >= 0 && slot < 608 && readbit(bat.item_list, 0, slot);
    const bool cur = slot == bat.item_cursor();
    if (cur) bat.item_plank.cur = s;
    set_plank_state(bat.item_plank, s, usable ? (cur ? plankSel : plankNormal) : (cur ? plankSelDisable : plankDisable));
  }
}

}  // namespace

std::string inventory_slot_description(int slot) {
  return slot_used(slot) ? readitemdescription(inventory[size_t(slot)].id) : "";
}

void checkitemusability(std::array<int32_t, 38>& bits, BattleSlots& bslot, int hero) {
  ItemReader items;
  for (int i = 0; i < kInventorySlots; ++i) {
    const bool usable = slot_used(i) && battle_item_usable(items.get(inventory[size_t(i)].id), hero, bslot);
    // Both values are written, so no bit of an earlier scan survives.
    setbit(bits, 0, i, usable ? 1 : 0);
  }
}

bool items_usable_in_battle(BattleSlots& bslot, int slot) {
  ItemReader items;
  for (int i = 0; i < int(inventory.size()); ++i)
    if (slot_used(i) && battle_item_usable(items.get(inventory[size_t(i)].id), slot, bslot)) return true;
  return false;
}

void battle_item_menu_tick(BattleState& bat, BattleSlots& bslot) {
  const int h = bat.hero_turn;
  if (h < 0 || h >= kCombatants) return;
  const int last = last_inv_slot();
  const int rows = std::max(1, bat.item_menu_state.size);
  // Both are references, so each move below changes the stored cursor and scroll position
  // directly.
  int32_t& q = bat.item_cursor();
  int32_t& top = bat.item_top();
  const int before = q;
  if (fires(-2) && q > 2) q -= 3;
  if (fires(-3) && q <= last - 3) q += 3;
  // Overshoot is undone in steps of three to keep the column: from slot 4 with 3 rows, 4 - 9 = -5,
  // then -2, then 1.
  if (fires(73)) {
    q -= 3 * rows;
    while (q < 0) q += 3;
  }
  if (fires(81)) {
    q += 3 * rows;
    while (q > last) q -= 3;
  }
  if (fires(71)) q = 0;
  if (fires(79)) q = last;
  if (fires(-4) && q > 0) q -= 1;
  if (fires(-5) && q < last) q += 1;
  bool cancel = game_cancel_key();
  bool use = game_battle_use_key();
  bat.item_hover() = -1;
  if (battle_mouse_on()) {
    if (MouseInfo* mouse = readmousestate()) {
      const XYPair at = menu_mouse_pos();
      const RectType box{8, 4, 304, list_box_height(last)};
      int cell = -1;
      // Tests up to nine rows of cells. With top = 3, slot 7 is in column 1 and the second visible
      // row, so its corner is at 116, 16.
      for (int i = std::max(0, top); i <= std::min(last, top + 26) && cell < 0; ++i)
        if (rect_contains_point({(i % 3) * 96 + 20, ((i - top) / 3) * 8 + 8, 96, 8}, at)) cell = i;
      bat.item_hover() = cell;
      if (battle_mouse_clicked(*mouse, kLeft)) {
        if (cell >= 0) {
          // The first click on a cell moves the cursor there, and a click on the cursor's own cell
          // uses the item.
          if (cell == q) use = true;
          q = cell;
        } else if (!rect_contains_point(box, at)) {
          cancel = true;
        }
        clear_flag_bits3(*mouse, kLeft);
      } else if (battle_mouse_clicked(*mouse, kRight)) {
        if (cell >= 0) q = cell;
        else cancel = true;
        clear_flag_bits3(*mouse, kRight);
      }
      bool scrolled = false;
      if (mouse->dragging & kRight) {
        // The scroll position at the start of the drag is kept, with -1 for no drag, so the offset
        // is measured from there and does not add up tick by tick.
        if (bat.item_drag_top < 0) bat.item_drag_top = top;
        if (mouse->drag_dist > 10) {
          // Eight pixels move the list by nine slots, or three whole rows: dragging up by 16
          // pixels adds 18.
          top = bat.item_drag_top + 9 * int(std::nearbyint((mouse->clickstart_y - mouse->y) / 8.0));
          scrolled = true;
        }
      } else {
        bat.item_drag_top = -1;
      }
      if (mouse->wheel_clicks != 0) {
        top += 9 * mouse->wheel_clicks;
        scrolled = true;
      }
      if (scrolled) {
        // After a scroll the cursor is pulled into the window by whole rows, while after a key
        // move the window follows the cursor. With last = 98 and 8 rows, top stops at 72, which
        // shows 72 to 98.
        top = std::clamp(top, 0, std::max(0, last - 3 * rows - 2));
        while (q < top) q += 3;
        while (q >= top + 3 * rows + 3) q -= 3;
      }
    }
  }
  while (q < top) top -= 3;
  while (q >= top + 3 * rows + 3) top += 3;
  if (q > last) {
    debugline("battle item cursor out of range " + std::to_string(q) + " > " + std::to_string(last));
    q = last;
  }
  if (q != before) {
    menu_sound(gen_word(175));
    bat.item_text = inventory_slot_description(q);
    restyle_planks(bat);
  }
  BattleSlot& H = bslot[size_t(h)];
  if (cancel) {
    bat.menu_mode = 0;
    clear_key_presses();
    H.item_slot = -1;
    menu_sound(gen_word(174));
    return;
  }
  if (use && q >= 0 && readbit(bat.item_list, 0, q) && slot_used(q)) {
    menu_sound(gen_word(173));
    ItemDef item;
    loaditemdata(item, inventory[size_t(q)].id);
    // An item that is not consumed leaves -1, so battle_fight does not drop the attack over an
    // emptied slot.
    H.item_slot = item.consumed_by_use ? q : -1;
    // The attack is stored as its number plus one, so attack 0 becomes 1.
    H.attack = item.battle_items_menu_attack + 1;
    bat.targ.mode = 1;
    bat.menu_mode = 0;
    // Targeting can begin in the same tick; a press left standing could also confirm the target.
    clear_key_presses();
  }
}

void create_battle_item_menu(BattleState& bat) {
  bat.item_plank = PlankMenuState{};
  bat.item_plank.is_plank = is_item_plank;
  bat.item_plank.state_callback = set_item_plank_look;
  Slice* menu = load_screen_collection(collectionBattleItemScreen);
  if (!menu) {
    debug_at_level(errShowError, "create_battle_item_menu : Couldn't load slices!");
    // The plank menu pointer stays null here, and the filling, restyling and drawing code skip the
    // planks on that.
    return;
  }
  Slice* area = LookupSliceSafe(SL_BATTLE_SUBMENU_AREA, bat.root);
  SetSliceParent(menu, area);
  menu->Visible = 0;
  bat.item_plank.m = menu;
}

void refresh_battle_item_planks(BattleState& bat) {
  if (!bat.item_plank.m) return;
  // Both pointers refer to planks that are about to be cleared, so they are dropped first.
  bat.item_plank.cur = bat.item_plank.hover = nullptr;
  plank_menu_clear(bat.item_plank.m, SL_ITEM_ITEMLIST);
  for (int32_t slot = 0; slot <= last_inv_slot(); ++slot) {
    int32_t arg = slot;
    Slice* plank =
        plank_menu_append(bat.item_plank.m, SL_ITEM_ITEMLIST, nullptr, expand_item_plank_insert_codes, &arg);
    if (!plank) {
      debug("Failed to load item plank for slot " + std::to_string(slot));
      continue;
    }
    // restyle_planks finds the slot of a plank through this value, so it has to be set before the
    // call below.
    set_slice_extra(plank, 0, slot);
  }
  restyle_planks(bat);
}
