// The inventory screen.
#include "menus/item_screen.h"

#include <string>

#include "backends/keyqueries.h"
#include "backends/pacing.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_sliceedit.h"
#include "game/auto_tags.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gamedata/item_defs.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "menus/slice_insert_codes.h"
#include "script/needs_menus.h"
#include "menus/menu_state.h"
#include "menus/needs_game.h"
#include "menus/party_screen_loop.h"
#include "menus/plank_menus.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_context.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/slice_search.h"
#include "slices/types/slice_io.h"
#include "storage/folders.h"

namespace {

constexpr int kCancel = -9, kF8 = 66;
constexpr int kGenDescBoxHeight = 237;

bool is_button(Slice* sl) {
  return sl && (sl->Lookup == SL_ITEM_EXITBUTTON || sl->Lookup == SL_ITEM_SORTBUTTON ||
                sl->Lookup == SL_ITEM_TRASHBUTTON);
}

bool slot_in_range(int32_t slot) { return slot >= 0 && slot < static_cast<int32_t>(inventory.size()); }

// Slot numbers live in the plank's extra 0. A null plank gives -1, which slot_in_range rejects, so
// callers need no separate null test.
int32_t plank_slot(Slice* plank) { return plank ? get_slice_extra(plank, 0) : -1; }

void restyle(ItemScreenState& state, Slice* plank) {
  if (plank) update_item_plank(plank, state);
}

// Passes the cursor and held planks by their current values, so it must run again after the cursor
// moves for the texts to follow.
void expand_screen_codes(ItemScreenState& state) {
  expand_slice_text_insert_codes(state.m, expand_item_screen_insert_codes, state.cur, state.held);
}

}  // namespace

bool item_droppable(int32_t item) {
  ItemDef def;
  loaditemdata(def, item);
  return !def.cannot_be_sold_or_dropped;
}

// Bit 1 means usable from the battle menu and bit 2 usable outside battle, so an item with both
// gives 3. Number 0 is a real attack, spell or box; negative means none.
int item_is_usable(int32_t item) {
  ItemDef def;
  loaditemdata(def, item);
  int bits = 0;
  if (def.battle_items_menu_attack >= 0) bits |= 1;
  if (def.oob_attack >= 0 || def.teach_spell >= 0 || def.text_box >= 0) bits |= 2;
  return bits;
}

bool is_item_plank(Slice* slice) {
  if (!slice) {
    debug("is_item_plank: null slice ptr");
    return false;
  }
  return slice->Lookup == SL_PLANK_HOLDER || is_button(slice);
}

// The look follows a fixed priority: held, then empty, then not droppable, then usable. The cursor
// picks the selected variant of whichever applies, except for a held plank, which looks the same
// with or without it.
void update_item_plank(Slice* plank, ItemScreenState& state) {
  if (!plank) {
    debug("update_item_plank: null ptr");
    return;
  }
  const bool under_cursor = plank == state.cur;
  int32_t look;
  if (is_button(plank)) {
    look = plank == state.held ? plankItemSwap : under_cursor ? plankSel : plankNormal;
  } else {
    const int32_t slot = plank_slot(plank);
    bool empty = true, usable = false, droppable = true;
    if (!slot_in_range(slot)) {
      // A bad slot is logged and then drawn like an empty one.
      debug("update_item_plank: out of bounds slot " + std::to_string(slot));
    } else if (inventory[slot].used) {
      empty = false;
      usable = item_is_usable(inventory[slot].id) & 2;
      droppable = item_droppable(inventory[slot].id);
    }
    if (plank == state.held) {
      // An empty slot holds nothing usable: it is held in the unusable look.
      look = !droppable ? plankItemSwapSpecial : usable ? plankItemSwap : plankItemSwapDisable;
    } else if (empty) {
      look = under_cursor ? plankSelDisable : plankDisable;
    } else if (!droppable) {
      look = under_cursor ? plankSelSpecial : plankSpecial;
    } else if (usable) {
      look = under_cursor ? plankSel : plankNormal;
    } else {
      look = under_cursor ? plankSelDisable : plankDisable;
    }
  }
  set_plank_state(state, plank, look);
}

// Rebuilds the planks from the inventory. The cursor's place is saved before the list is cleared,
// and cur and hover are emptied because they may point at planks about to go.
void item_screen_refresh(ItemScreenState& state) {
  if (state.keep_cursor) save_picked_plank_point(state);
  state.cur = nullptr;
  state.hover = nullptr;
  plank_menu_clear(state.m, SL_ITEM_ITEMLIST);
  for (int32_t slot = 0; slot <= last_inv_slot(); ++slot) {
    int32_t arg = slot;
    Slice* plank = plank_menu_append(state.m, SL_ITEM_ITEMLIST, nullptr, expand_item_plank_insert_codes, &arg);
    if (!plank) {
      debug("Failed to load item plank for slot " + std::to_string(slot));
      continue;
    }
    set_slice_extra(plank, 0, slot);
    update_item_plank(plank, state);
  }
  for (int32_t code : {SL_ITEM_EXITBUTTON, SL_ITEM_SORTBUTTON, SL_ITEM_TRASHBUTTON}) {
    if (Slice* button = LookupSlice(code, state.m)) {
      // The buttons have no slot, and -1 makes the slot checks reject them.
      set_slice_extra(button, 0, -1);
      update_item_plank(button, state);
    }
  }
  // The planks need screen positions before one can be picked by place.
  RefreshSliceTreeScreenPos(state.m);
  if (state.keep_cursor) restore_picked_plank(state);
  else state.cur = top_left_plank(state);
  state.keep_cursor = 0;
  // The planks were styled while cur was null, so the chosen one needs its cursor look now. Texts
  // are expanded after that, and the layout is refreshed again because new texts can change sizes.
  restyle(state, state.cur);
  state.held = nullptr;
  expand_screen_codes(state);
  RefreshSliceTreeScreenPos(state.m);
  update_plank_scrolling(state);
}

// Returns -1 when the item was used and 0 when the slot is bad or empty or the use didn't happen.
// A text box number goes to result.
int use_item_in_slot(int32_t slot, int32_t& result, bool& consumed) {
  consumed = false;
  if (!slot_in_range(slot) || !inventory[slot].used) return 0;
  // The id and definition are read before the use, because consuming the item can change the slot.
  const int32_t item = inventory[slot].id;
  ItemDef def;
  loaditemdata(def, item);
  if (!menu_use_item(item, result, inventory[slot].text)) return 0;
  if (def.consumed_by_use && consume_inventory_slot(slot)) {
    consumed = true;
    // Once consume_inventory_slot reports true, an attack item that teaches no spell shows the
    // target screen once more. The caption is built from the name, padded to 8 characters, with a
    // count of 0.
    if (def.oob_attack >= 0 && def.teach_spell < 0) {
      std::string caption = def.name;
      if (caption.size() < 8) caption.resize(8, ' ');
      caption += std::string("\x01") + " 0";
      menu_use_attack_target(def.oob_attack, -1, -1, caption, 0, false);
      menu_sound(gen[174]);
    }
  }
  return -1;
}

// After a successful use through the picker, use_again makes the main loop call back on the next
// tick without a key press. This repeats until a use fails or the slot is empty.
void item_screen_usable_item_action(ItemScreenState& state) {
  const int32_t slot = plank_slot(state.cur);
  if (!slot_in_range(slot) || !inventory[slot].used || inventory[slot].num <= 0) return;
  if (item_is_usable(inventory[slot].id) & 2) {
    bool consumed = false;
    ItemDef def;
    loaditemdata(def, inventory[slot].id);
    const bool through_picker = def.teach_spell >= 0 || def.oob_attack >= 0;
    if (use_item_in_slot(slot, state.result, consumed)) {
      // Only a use through the party picker repeats: a text box use, even of
      // box 0, has nothing to do again.
      if (through_picker) state.use_again = -1;
      eval_item_tags();
      eval_hero_tags();
      tag_updates(-1);
    }
  }
  // Set even when the item can't be used, so that the planks are rebuilt and nothing stays held.
  state.refresh = -1;
  state.keep_cursor = -1;
  state.held = nullptr;
}

// Works in two presses: the first picks a plank up, and the second uses the item if it is on the
// same plank or swaps the two slots if it is on another. Buttons are dealt with before that, as
// they have no slot.
void item_screen_use_action(ItemScreenState& state) {
  if (!state.cur) {
    debug("item_screen_use_action: no cursor ptr");
    return;
  }
  Slice* cur = state.cur;
  if (!state.held) {
    if (cur->Lookup == SL_ITEM_EXITBUTTON) {
      state.quit = -1;
      return;
    }
    if (cur->Lookup == SL_ITEM_SORTBUTTON) {
      compact_inventory();
      state.refresh = -1;
      state.keep_cursor = -1;
      return;
    }
    if (cur->Lookup == SL_ITEM_TRASHBUTTON) return;
  } else {
    if (cur->Lookup == SL_ITEM_EXITBUTTON) {
      state.quit = -1;
      return;
    }
    if (cur->Lookup == SL_ITEM_SORTBUTTON) {
      Slice* was = state.held;
      state.held = nullptr;
      restyle(state, was);
      return;
    }
    if (cur->Lookup == SL_ITEM_TRASHBUTTON) {
      const int32_t slot = plank_slot(state.held);
      if (slot_in_range(slot)) {
        InventorySlot& s = inventory[slot];
        // Erases the whole stack. An item that may not be dropped stays, though the screen is
        // still refreshed.
        if (s.used && item_droppable(s.id)) {
          menu_sound(gen[173]);
          s.used = 0;
          s.id = 0;
          s.num = 0;
          eval_item_tags();
          tag_updates(-1);
        }
        update_inventory_caption(slot);
      }
      state.refresh = -1;
      state.keep_cursor = -1;
      return;
    }
  }
  // Tested before picking up: a use leaves nothing held, so a repeat would otherwise just pick the
  // plank up again.
  if (state.use_again) {
    state.use_again = 0;
    item_screen_usable_item_action(state);
    return;
  }
  if (!state.held) {
    state.held = cur;
    restyle(state, cur);
  } else if (state.held != cur) {
    const int32_t a = plank_slot(state.held), b = plank_slot(cur);
    // Swaps whole slots, so an item can also be moved into an empty one.
    if (slot_in_range(a) && slot_in_range(b)) std::swap(inventory[a], inventory[b]);
    state.refresh = -1;
    state.keep_cursor = -1;
    // held is cleared before restyling, because the look depends on it.
    Slice* was = state.held;
    state.held = nullptr;
    restyle(state, was);
  } else {
    item_screen_usable_item_action(state);
  }
}

// A click on another plank moves the cursor there, and a click on the plank under the cursor acts.
// The right button lets go of a held item. The action functions set the refresh flag and leave
// rebuilding to the loop, so the plank pointers stay valid throughout.
void item_screen_mouse_controls(ItemScreenState& state) {
  Slice* old_hover = state.hover;
  if (plank_menu_update_hover(state)) {
    restyle(state, old_hover);
    restyle(state, state.hover);
  }
  MouseInfo* mouse = readmousestate();
  if (!mouse) return;
  if (state.held && (mouse->buttons & 2)) {
    Slice* was = state.held;
    state.held = nullptr;
    restyle(state, was);
  }
  Slice* before = state.cur;
  const bool left_release = mouse->release & 1;
  // Ten or more of drag is a scroll and not a click. The right button may move the cursor too, but
  // it never acts.
  if (state.hover && (left_release || (mouse->clicks & 2)) && mouse->drag_dist < 10) {
    state.cur = state.hover;
    restyle(state, before);
    restyle(state, state.cur);
  }
  if (state.cur == before) {
    if (left_release && state.cur && state.cur == state.hover && mouse->drag_dist < 10) {
      menu_sound(gen[175]);
      item_screen_use_action(state);
    }
  } else {
    menu_sound(gen[175]);
    update_plank_scrolling(state);
    expand_screen_codes(state);
    if (left_release) {
      // With an item held, the first click on another plank acts at once. Exit and sort also need
      // a single click, while other planks wait for a second one.
      if (state.held && state.held != state.cur) item_screen_use_action(state);
      else if (state.cur && (state.cur->Lookup == SL_ITEM_EXITBUTTON || state.cur->Lookup == SL_ITEM_SORTBUTTON))
        item_screen_use_action(state);
    }
  }
  plank_menu_drag_scroll(state, 1, 10);
  plank_menu_roll_wheel(state, 30);
}

void refresh_inventory_description_box_sizing(Slice* root) {
  Slice* box = LookupSlice(SL_ITEM_DESCRIPTION_BOX, root);
  if (!box) {
    debugline("refresh_inventory_description_box_sizing: didn't find SL_ITEM_DESCRIPTION_BOX lookup code");
    return;
  }
  // A nonzero setting fixes the height, and covering is switched off so that it can't override it.
  // Zero lets the box grow with its contents.
  if (gen[kGenDescBoxHeight] != 0) {
    box->CoverChildren = 0;
    box->Height = gen[kGenDescBoxHeight];
  } else {
    box->CoverChildren = coverVert;
    box->Height = 0;
  }
}

Slice* load_screen_collection(int kind) {
  const std::string own = workingdir + "/slicetree_" + std::to_string(kind) + "_0.reld";
  if (isfile(own)) {
    Slice* tree = NewSlice(nullptr);
    // When the game's own file exists but fails to load, the function ends without trying
    // LoadSliceCollection.
    if (!sliceloadfromfile(tree, own, false, 0)) DeleteSlice(&tree, 0);
    return tree;
  }
  return LoadSliceCollection(kind);
}

// Returns state.result, which receives a text box number when an item opens one. Each tick takes
// cancel, use, mouse and cursor keys in that order, then rebuilds if asked, and draws over a copy
// of the page.
int32_t item_screen() {
  ItemScreenState state;
  state.is_plank = is_item_plank;
  state.state_callback = set_item_plank_look;
  const int32_t holdpage = duplicate_page(vpage);
  state.m = load_screen_collection(collectionItemScreen);
  if (!state.m) {
    debug_at_level(errShowError, "ITEM_SCREEN: Couldn't load slices!");
    if (holdpage >= 0) free_page(holdpage);
    return 0;
  }
  refresh_inventory_description_box_sizing(state.m);
  item_screen_refresh(state);
  if (io_show_virtual_gamepad) io_show_virtual_gamepad();
  menu_sound(gen[173]);
  setkeys();
  while (true) {
    party_screen_tick_start();
    if (game_cancel_key()) {
      menu_sound(gen[174]);
      // The first cancel lets go of a held item, and only a cancel with nothing held leaves the
      // screen.
      if (state.held) {
        Slice* was = state.held;
        state.held = nullptr;
        restyle(state, was);
      } else {
        state.quit = -1;
      }
    }
    if (game_use_key() || state.use_again) item_screen_use_action(state);
    // Skipped when a repeat has just been requested, so a click can't act in between.
    if (mouse_menus_on() && state.use_again != -1) item_screen_mouse_controls(state);
    state.prev_cursor = state.cur;
    if (plank_keyboard_nav(state)) {
      restyle(state, state.prev_cursor);
      restyle(state, state.cur);
      menu_sound(gen[175]);
      expand_screen_codes(state);
    }
    if (keyval(kF8) > 1) {
      edit_slice_tree(state.m, collectionItemScreen, "", false, false, nullptr);
      state.refresh = -1;
    }
    if (state.quit) {
      menu_sound(gen[174]);
      break;
    }
    // A positive box number leaves the screen so that the caller can open the box.
    if (state.result > 0) break;
    // Taking the report clears it: the game's start leaves a size change
    // unreported, and a rebuild on every tick would keep the cursor at the
    // top left.
    if (UpdateSliceTreeRootSize(true)) state.refresh = -1;
    // Rebuilding waits until here because it replaces the planks that the handlers above still
    // point to.
    if (state.refresh) {
      state.refresh = 0;
      item_screen_refresh(state);
    }
    update_plank_scrolling(state);
    if (holdpage >= 0) copy_between_pages(holdpage, vpage);
    DrawSlice(state.m, vpage);
    party_screen_tick_end(vpage);
  }
  if (holdpage >= 0) free_page(holdpage);
  DeleteSlice(&state.m, 0);
  setkeys();
  return state.result;
}

// A spell to teach goes before an attack, and an attack before a text box, so an item with several
// does just the first. textbox is written only in the last case, and the picker's own result
// decides the other two.
bool menu_use_item(int32_t item, int32_t& textbox, const std::string& caption) {
  ItemDef def;
  loaditemdata(def, item);
  const std::string shown = caption.empty() ? def.name : caption;
  if (def.teach_spell >= 0) {
    menu_sound(gen[173]);
    return menu_use_attack_target(-1, def.teach_spell, -1, shown, 0, true);
  }
  if (def.oob_attack >= 0) {
    menu_sound(gen[173]);
    return menu_use_attack_target(def.oob_attack, -1, -1, shown, 0, true);
  }
  if (def.text_box >= 0) {
    textbox = def.text_box;
    return true;
  }
  return false;
}
