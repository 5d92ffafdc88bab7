/*
 * Shows one hero on a slice collection and lets the player page through it, change hero and
 * rename. The refresh writes the hero's data into the slices; the loop reads keys and mouse, notes
 * in state.refresh that something changed, and refreshes at most once a tick before drawing. The
 * slice tree and the held copy of the screen belong to status_screen, which frees both when it
 * ends.
 */
#include "menus/status_screen.h"

#include "backends/keyqueries.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_sliceedit.h"
#include "game/elementals.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "game/hero_levels.h"
#include "game/needs_menus.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "menus/equip_screen.h"
#include "menus/slice_insert_codes.h"
#include "menus/item_screen.h"
#include "menus/menu_state.h"
#include "menus/needs_game.h"
#include "menus/party_screen_loop.h"
#include "menus/plank_menus.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "slices/types/select_slice.h"

namespace {

constexpr int kHideIfNoHp = -102028;
constexpr int kF8 = 66;

}  // namespace

// Fills the tree for the hero in state.slot and can be called again at any time, as it first
// empties the stat list. For an empty or invalid slot it stops after the text codes and leaves the
// other slices as they were.
void status_screen_refresh(StatusScreenState& state) {
  Slice* root = state.root;
  // Without this each refresh would append another set of stat rows below the old ones.
  if (LookupSlice(SL_STATUS_STATLIST, root)) plank_menu_clear(root, SL_STATUS_STATLIST);
  expand_slice_text_insert_codes(root, expand_status_screen_insert_codes, &state.slot);
  if (state.slot < 0 || state.slot >= kPartySlots) return;
  const HeroState& h = gam.hero[state.slot];
  if (h.id < 0) return;
  // The last argument says whether to hide, so the condition for showing is negated: the maximum
  // must be above zero and the stat not hidden for this hero.
  hide_slices_by_lookup_code(root, SL_STATUS_HIDE_IF_NO_MP,
                             !(h.max[1] > 0 && !hero_stat_hidden_for(state.slot, 1)));
  hide_slices_by_lookup_code(root, SL_STATUS_HIDE_IF_NO_LMP, !hero_uses_lmp(state.slot));
  hide_slices_by_lookup_code(root, SL_STATUS_HIDE_IF_MAX_LEV, h.lev >= current_max_level());
  hide_slices_by_lookup_code(root, SL_STATUS_HIDE_IF_NO_PORTRAIT, h.portrait_pic < 0);
  hide_slices_by_lookup_code(root, kHideIfNoHp, hero_stat_hidden_for(state.slot, 0));
  set_sprites_by_lookup_code(root, SL_STATUS_PORTRAIT, 8, h.portrait_pic, h.portrait_pal);
  set_sprites_by_lookup_code(root, SL_STATUS_WALKABOUT, 4, h.pic, h.pal);
  set_sprites_by_lookup_code(root, SL_STATUS_BATTLESPRITE, 0, h.battle_pic, h.battle_pal);
  if (!LookupSlice(SL_STATUS_STATLIST, root)) return;
  // Stats 0 and 1 have hide codes of their own above, so the list starts at 2.
  for (int32_t stat = 2; stat <= 11; ++stat) {
    if (hero_stat_hidden_for(state.slot, stat)) continue;
    int32_t slot = state.slot, st = stat;
    plank_menu_append(root, SL_STATUS_STATLIST, nullptr, expand_status_stat_insert_codes, &slot, &st);
  }
}

void status_screen(int32_t slot) {
  StatusScreenState state;
  state.slot = state.opened_for = slot;
  const int32_t holdpage = duplicate_page(vpage);
  state.root = load_screen_collection(collectionStatusScreen);
  if (!state.root) {
    debug_at_level(errShowError, "STATUS_SCREEN: Couldn't load slices!");
    if (holdpage >= 0) free_page(holdpage);
    return;
  }
  status_screen_refresh(state);
  if (io_show_virtual_gamepad) io_show_virtual_gamepad();
  menu_sound(gen[173]);
  setkeys();
  while (true) {
    party_screen_tick_start();
    bool leave = game_cancel_key();
    bool choose = game_use_key();
    if (mouse_menus_on()) {
      if (MouseInfo* mouse = readmousestate()) {
        if (mouse->release & 1) choose = true;
        else if (mouse->release & 2) leave = true;
      }
    }
    // Tested before choose, so cancel wins when both come in the same tick.
    if (leave) {
      menu_sound(gen[174]);
      break;
    }
    if (choose) {
      // Stays true when the collection has no page selector; each use then counts as being on the
      // first page and may go straight to renaming.
      bool first_page = true;
      if (Slice* pages = LookupSlice(SL_STATUS_PAGE_SELECT, state.root)) {
        SelectSliceNext(pages, true);
        menu_sound(gen[175]);
        // Read after the step forward, so index 0 means the pages have wrapped round. With three
        // pages, two uses show pages 1 and 2, and the third returns to 0 and offers the rename.
        if (SelectSliceData* dat = GetSelectSliceData(pages)) first_page = dat->index == 0;
      }
      if (first_page && state.slot >= 0 && state.slot < kPartySlots && gam.hero[state.slot].rename_on_status) {
        rename_hero_screen(state.slot, -1);
        state.refresh = true;
        if (keyval(-9) & 1) {
          menu_sound(gen[174]);
          break;
        }
      }
    }
    // Tests the slot the screen was opened for, not the one shown: opened on a reserve hero, in
    // slot 4 or above, it stays on that hero.
    if (state.opened_for >= 0 && state.opened_for < 4) {
      int step = keyval(-5) > 1 ? 1 : keyval(-4) > 1 ? -1 : 0;
      if (step) {
        state.slot = loop_active_party_slot(state.slot, step);
        state.refresh = true;
        menu_sound(gen[175]);
      }
    }
    if (keyval(kF8) > 1) {
      // The editor works on the live tree, so the hero's data is written into it again afterwards.
      edit_slice_tree(state.root, collectionStatusScreen, "", false, false, nullptr);
      state.refresh = true;
    }
    if (UpdateSliceTreeRootSize(true)) state.refresh = true;   // taking the report clears it
    if (state.refresh) {
      status_screen_refresh(state);
      state.refresh = false;
    }
    if (holdpage >= 0) copy_between_pages(holdpage, vpage);
    DrawSlice(state.root, vpage);
    party_screen_tick_end(vpage);
  }
  if (holdpage >= 0) free_page(holdpage);
  // Goes through the state's pointer once the loop is over and nothing draws the tree any more.
  DeleteSlice(&state.root, 0);
  setkeys();
}
