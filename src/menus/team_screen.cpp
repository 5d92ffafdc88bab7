/*
 * Runs two screens over the party: one swaps heroes between slots, the other picks one of the four
 * active heroes. In the first, a choice is one number, 0-3 for an active slot and 4 + n for
 * reserve row n, and reserve.pt is -1 while the cursor is in the active row. Mouse and keys move
 * the cursor or ask for a choice; the first choice is marked and the second swapped with it, after
 * which the reserve rows are rebuilt. Tags and walkabouts are brought up to date once, as that
 * screen closes.
 */
#include "menus/team_screen.h"

#include <algorithm>
#include <cmath>

#include "backends/keyqueries.h"
#include "core/bitarray.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "game/auto_tags.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "game/map_screen.h"
#include "game/party_changes.h"
#include "game/walkabouts.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/box_styles.h"
#include "menus/menu_activate.h"
#include "menus/menu_state.h"
#include "menus/needs_game.h"
#include "menus/party_screen_loop.h"
#include "script/needs_menus.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_search.h"

namespace {

constexpr int kSpriteLookup = -100013;

int active_heroes() {
  int n = 0;
  for (int s = 0; s < 4; ++s) n += gam.hero[s].id >= 0;
  return n;
}

bool locked(int slot) { return slot >= 0 && slot < kPartySlots && gam.hero[slot].id >= 0 && gam.hero[slot].locked; }

// Gives 0 for a hero without a walkabout slice or sprite, so such a hero doesn't affect the
// tallest height.
int walkabout_height(int slot) {
  Slice* sl = gam.hero[slot].sl ? LookupSlice(kSpriteLookup, gam.hero[slot].sl) : nullptr;
  return sl ? sl->Height : 0;
}

int tallest_active() {
  // The rows are at least 20 pixels high, even when no sprite is found.
  int h = 20;
  for (int s = 0; s < 4; ++s)
    if (gam.hero[s].id >= 0) h = std::max(h, walkabout_height(s));
  return h;
}

// The party slot a choice stands for (-1 for a "REMOVE" row without a slot).
int slot_of_choice(const TeamScreenState& state, int choice) {
  // Choices from 4 up index the reserve rows: choice 6 is row 2, whose party slot stands in
  // reserve_slots[2].
  if (choice < 4) return choice;
  return state.reserve_slots[choice - 4];
}

}  // namespace

// Rebuilds the reserve rows and the sizes drawn from them. It must run after each swap, since rows
// map to party slots through reserve_slots and a stale map would swap the wrong heroes.
void team_screen_refresh(TeamScreenState& state) {
  int rows = 0;
  state.widest = 0;
  for (int s = 4; s < kPartySlots; ++s) {
    // Locked reserve heroes get no row, so they can't be chosen.
    if (gam.hero[s].id < 0 || gam.hero[s].locked) continue;
    state.reserve_slots[rows] = s;
    state.reserve_names[rows] = gam.hero[s].name;
    state.widest = std::max<int>(state.widest, static_cast<int>(gam.hero[s].name.size()));
    ++rows;
  }
  state.remove_row = -1;
  int empty = -1;
  // Counting down leaves the lowest empty reserve slot, which is where a removed hero goes.
  for (int s = kPartySlots - 1; s >= 4; --s)
    if (gam.hero[s].id < 0) empty = s;
  // A full reserve has nowhere to put a hero: no "REMOVE" row then.
  if (empty >= 0) {
    state.remove_row = rows;
    state.reserve_slots[rows] = empty;
    state.reserve_names[rows] = readglobalstring(48, "REMOVE", 10);
    state.widest = std::max(state.widest, 7);
    ++rows;
  }
  state.reserve.first = 0;
  // Without rows this is -1, which the mouse, keys and drawing test before they touch the reserve.
  state.reserve.last = rows - 1;
  state.shown_rows = std::min(rows, 8);
  // The size is one less than the rows in view: with 12 rows, eight are shown and size is 7.
  state.reserve.size = std::min(rows - 1, 7);
  state.reserve.spacing = 10;
  // The rebuilt list may be shorter. When it is empty the cursor becomes -1, which puts it in the
  // active row.
  if (state.reserve.pt > state.reserve.last) state.reserve.pt = state.reserve.last;
  state.row_height = tallest_active();
  // Asks the loop to work out the caption again, as the slot under the cursor may now hold another
  // hero.
  state.active.need_update = -1;
}

// Called once for the first choice, which it marks, and once for the second, which it swaps with
// the mark. With slot 1 marked and the cursor on reserve row 2, party slot 1 trades places with
// reserve_slots[2].
void team_screen_choose(TeamScreenState& state) {
  const bool in_active = state.reserve.pt < 0;
  const int cursor_choice = in_active ? state.active.pt : 4 + state.reserve.pt;
  if (preference_bit(20)) {
    // Locked active heroes stay where they are while the option is on.
    const bool refuse = locked(state.active.pt) ||
                        (state.selection >= 0 && state.selection < 4 && locked(state.selection)) ||
                        (in_active && state.selection >= 4 && locked(state.active.pt));
    if (refuse) {
      menu_sound(gen[174]);
      return;
    }
  }
  menu_sound(gen[173]);
  if (state.selection < 0) {
    state.selection = cursor_choice;
    return;
  }
  const bool cursor_on_remove = !in_active && state.reserve.pt == state.remove_row;
  bool swap = true;
  if (state.selection < 4) {
    // The last active hero can't be sent to the reserve, as the party would have no one left. The
    // test below does the same when the "REMOVE" row was marked first.
    if (active_heroes() <= 1 && cursor_on_remove) swap = false;
    else if (locked(state.selection) && !in_active) swap = false;
  } else {
    const bool first_is_remove = state.selection - 4 == state.remove_row;
    if (first_is_remove && in_active && active_heroes() <= 1) swap = false;
    if (in_active && locked(state.active.pt)) swap = false;
  }
  // A refused swap keeps the mark, so the player can try another second choice.
  if (!swap) return;
  const int a = slot_of_choice(state, cursor_choice);
  const int b = slot_of_choice(state, state.selection);
  // Choosing the marked place again swaps nothing and only takes the mark off.
  if (a >= 0 && b >= 0 && a != b) doswap(a, b);
  state.selection = -1;
  team_screen_refresh(state);
}

namespace {

// Allows 8 pixels a character plus 16 for the edges. A widest name of 7 and three rows give 72 by
// 40; the box starts 5 pixels above cy, where the first row stands. Mouse and drawing share it so
// that they agree.
RectType reserve_box(const TeamScreenState& state, int cx, int cy) {
  const int width = state.widest * 8 + 16, height = 10 * state.shown_rows + 10;
  return RectType{cx - width / 2, cy - 5, width, height};
}

}  // namespace

// Moves the cursor itself but leaves choosing and quitting to the loop through two flags. They are
// cleared at the start of each call, so a request lasts one tick.
void team_screen_mouse(TeamScreenState& state) {
  state.choose_pending = state.quit_pending = false;
  const MouseInfo* mouse = readmousestate();
  if (!mouse) return;
  const XYPair res = get_resolution();
  const int cx = res.x / 2, cy = res.y / 2, h = state.row_height;
  const XYPair at{mouse->x, mouse->y};
  const bool left = mouse->release & 1, right = mouse->release & 2, click = mouse->drag_dist <= 9;
  const int32_t was_active = state.active.pt, was_reserve = state.reserve.pt, was_selection = state.selection;
  const RectType box = reserve_box(state, cx, cy);
  if (rect_contains_point(RectType{cx - 65, cy - h - 32, 130, h + 18}, at)) {
    for (int i = 0; i < 4; ++i) {
      if (!left || !rect_contains_point(RectType{cx - 55 + 30 * i, cy - 20 - h, 30, h + 10}, at)) continue;
      if (i == state.active.pt) {
        state.reserve.pt = -1;
        state.choose_pending = true;
      } else {
        state.active.pt = i;
        state.reserve.pt = -1;
        // With nothing marked, a click on another slot just moves the cursor. With a mark it also
        // asks for the choice, so one click completes the swap.
        state.choose_pending = state.selection >= 0;
      }
    }
  } else if (state.mode != 0 && state.reserve.last >= 0 && rect_contains_point(box, at)) {
    int row = -1;
    // Just the eight rows in view are tested, and their places count from top: with top 3, row 5
    // stands at cy + 20.
    for (int r = state.reserve.top; r <= std::min(state.reserve.top + 7, state.reserve.last); ++r)
      if (rect_contains_point(RectType{box.x, cy + 10 * (r - state.reserve.top), box.wide, 10}, at)) row = r;
    bool clicked = false;
    if (left && click && row >= 0) {
      clicked = true;
      if (row == state.reserve.pt) {
        state.choose_pending = true;
      } else {
        state.reserve.pt = row;
        state.choose_pending = state.selection >= 0;
      }
    }
    // The wheel and dragging scroll the reserve only once the cursor is in it, or a click has just
    // put it there.
    if (clicked || state.reserve.pt >= 0) {
      state.reserve.hover = row >= 0 ? row : std::max(state.reserve.pt, 0);
      menu_wheel_scroll(state.reserve);
      menu_drag_scroll(state.reserve, 1, 10, 1.0);
    }
  } else if (left && click) {
    state.quit_pending = true;
  }
  if (right && click) {
    // The first right click takes back a mark; without one it closes the screen, wherever the
    // pointer is.
    if (state.selection < 0) {
      state.quit_pending = true;
    } else {
      menu_sound(gen[174]);
      state.selection = -1;
    }
  }
  // Compares with the values at entry, so however the cursor or mark changed, there is one sound
  // and one request for the caption.
  if (state.active.pt != was_active || state.reserve.pt != was_reserve || state.selection != was_selection) {
    menu_sound(gen[175]);
    state.active.need_update = -1;
  }
}

namespace {

void team_screen_draw(TeamScreenState& state, int page, bool tog) {
  const XYPair res = get_resolution();
  const int cx = res.x / 2, cy = res.y / 2, h = state.row_height;
  centered_box(cx, static_cast<int>(std::nearbyint(cy - 24 - h / 2.0)), 130, h + 18, 1, page);
  for (int i = 0; i < 4; ++i) {
    const int x = cx - 55 + 30 * i;
    // Empty slots are skipped unless one is marked, so that the mark can be seen.
    if (gam.hero[i].id < 0 && state.selection != i) continue;
    int y = cy - h - 20;
    rectangle_page(x, y, 20, h, boxlook[0].bgcol, page);
    if (gam.hero[i].id >= 0 && gam.hero[i].sl) {
      // The marked hero is raised 6 pixels; the ground behind was drawn before and stays in place.
      if (state.selection == i) y -= 6;
      set_walkabout_frame(gam.hero[i].sl, 2, 0);
      if (Slice* sprite = LookupSlice(kSpriteLookup, gam.hero[i].sl)) drawsliceat(sprite, x, y, 20, h, page, false);
    }
  }
  if (state.reserve.pt < 0)
    edgeprint("\x18", cx - 49 + 30 * state.active.pt, cy - h - 28, uilook[tog ? 4 : 3], page);
  if (state.mode != 0 && state.reserve.last >= 0) {
    const RectType box = reserve_box(state, cx, cy);
    edgeboxstyle(box, 0, page);
    draw_menu_scrollbar(state.reserve, box, 0, page, 2);
    for (int row = state.reserve.top; row <= std::min(state.reserve.top + 7, state.reserve.last); ++row) {
      const bool on = row == state.reserve.pt;
      int colour = on ? uilook[tog ? 4 : 3] : uilook[1];
      // Colours are set in order of weight: the cursor first, then the mark, then the refused
      // rows, which override both.
      if (state.selection == 4 + row) colour = on ? uilook[tog ? 6 : 5] : uilook[5];
      if (state.selection >= 0 && state.selection < 4 &&
          ((row == state.remove_row && active_heroes() < 2) || locked(state.active.pt)))
        colour = on && tog ? uilook[8] : uilook[9];
      const std::string& name = state.reserve_names[row];
      edgeprint(name, cx - textwidth(name, 1) / 2, cy + 10 * (row - state.reserve.top), colour, page);
    }
  }
  if (!state.caption.empty()) {
    centered_box(cx, cy - h - 36, static_cast<int>(state.caption.size()) * 8 + 16, 14, 1, page);
    edgeprint(state.caption, cx - textwidth(state.caption, 1) / 2, cy - h - 41, uilook[13], page);
  }
}

}  // namespace

// Mode 0 leaves the reserve out, so only the four active slots can be rearranged; other modes show
// both.
void team_screen(int32_t mode) {
  TeamScreenState state;
  state.mode = mode;
  state.active.pt = 0;
  state.reserve.pt = -1;
  const int holdpage = allocatepage();
  copy_between_pages(vpage, holdpage);
  team_screen_refresh(state);
  if (io_show_virtual_gamepad) io_show_virtual_gamepad();
  menu_sound(gen[173]);
  setkeys();
  bool tog = false;
  while (true) {
    party_screen_tick_start();
    tog = !tog;
    bool quit = false;
    // The mouse step clears the flags itself; without the mouse they are cleared here, so that an
    // old request isn't acted on again.
    if (mouse_menus_on()) team_screen_mouse(state);
    else state.choose_pending = state.quit_pending = false;
    if (state.quit_pending) quit = true;
    if (keyval(-9) & 2 || game_cancel_key()) {
      // Cancel first takes back a mark, and closes the screen only when there is none.
      if (state.selection < 0) quit = true;
      else {
        menu_sound(gen[174]);
        state.selection = -1;
      }
    }
    if (mode != 0 && state.reserve.last >= 0) {
      const int last = state.reserve.last;
      bool moved = false;
      if (keyval(-2) > 1) {
        // The active row is one more stop on a ring with the reserve: up from it goes to the last
        // row, up from row 0 gives -1, the active row again, and down from the last row does too.
        state.reserve.pt = state.reserve.pt < 0 ? last : state.reserve.pt - 1;
        moved = true;
      }
      if (keyval(-3) > 1) {
        state.reserve.pt = state.reserve.pt >= last ? -1 : state.reserve.pt + 1;
        moved = true;
      }
      if (moved) {
        menu_sound(gen[175]);
        // Keeps the cursor within the eight rows in view: at row 9 with top 0, top becomes 9 - 7 =
        // 2.
        if (state.reserve.pt < 0) state.reserve.top = 0;
        else if (state.reserve.pt < state.reserve.top) state.reserve.top = state.reserve.pt;
        else if (state.reserve.pt > state.reserve.top + 7) state.reserve.top = state.reserve.pt - 7;
        state.active.need_update = -1;
      }
    }
    if (state.reserve.pt < 0) {
      int step = keyval(-5) > 1 ? 1 : keyval(-4) > 1 ? -1 : 0;
      if (step) {
        // Adding 4 keeps the sum from going negative: from slot 0, left gives (0 - 1 + 4) % 4 = 3.
        // Empty slots are stops too, since a hero can be moved into one.
        state.active.pt = (state.active.pt + step + 4) % 4;
        menu_sound(gen[175]);
        state.active.need_update = -1;
      }
    }
    // Quitting is settled before choosing, so a use key in the same tick swaps nothing.
    if (quit) {
      clear_key_presses();
      menu_sound(gen[174]);
      break;
    }
    if (keyval(-6) & 2 || game_use_key() || state.choose_pending) team_screen_choose(state);
    if (state.active.need_update) {
      state.active.need_update = 0;
      const int s = state.active.pt;
      // The name shows only while the cursor is on a hero in the active row; an empty caption
      // isn't drawn.
      state.caption = state.reserve.pt < 0 && gam.hero[s].id >= 0 ? gam.hero[s].name : "";
    }
    copy_between_pages(holdpage, vpage);
    team_screen_draw(state, vpage, tog);
    party_screen_tick_end(vpage);
  }
  free_page(holdpage);
  // Done once after the loop, however many swaps were made, so the map and the tags follow the
  // final order.
  update_hero_cat_slots();
  eval_hero_tags();
  eval_item_tags();
  walkabouts_reload_npc_sprites();
  tag_updates(-1);
}

// Returns the party slot of the hero picked, or -1 when there is no leader to start from or the
// player cancels. The cursor stays on slots that hold a hero, as the code reads the slice of the
// hero under it each tick.
int32_t pick_active_hero(const std::string& caption, bool skip_if_alone, bool allow_cancel) {
  int cursor = rank_to_party_slot(0);
  if (cursor < 0) return -1;
  // Answers before any page is made or sound played, so a lone hero is picked without the screen
  // appearing.
  if (skip_if_alone && active_heroes() <= 1) return cursor;
  const int h = tallest_active();
  const int page = compat_page_new();
  const MouseView view(MouseView::centred());
  const int holdpage = duplicate_page(vpage);
  menu_sound(gen[173]);
  if (io_show_virtual_gamepad) io_show_virtual_gamepad();
  setkeys();
  int result = -1, anim = 0;
  bool tog = false;
  while (true) {
    party_screen_tick_start();
    tog = !tog;
    // The cursor's hero walks on the spot, its walk looping.
    anim = anim >= special_slice_ticks(gam.hero[cursor].sl, 2) ? 0 : anim + 1;
    const int before = cursor;
    int step = keyval(-5) > 1 ? 1 : keyval(-4) > 1 ? -1 : 0;
    if (step) {
      cursor = loop_active_party_slot(cursor, step);
      menu_sound(gen[175]);
    }
    if (game_use_key()) {
      result = cursor;
      break;
    }
    bool cancel = game_cancel_key();
    if (mouse_menus_on()) {
      if (MouseInfo* mouse = readmousestate()) {
        const XYPair at = menu_mouse_pos();
        // The same box as the one drawn below, as a corner: for h = 20, 84 - 10 = 74, matching a
        // height of 52 centred on 100.
        const RectType box{90, static_cast<int>(std::nearbyint(84 - h / 2.0)), 140, h + 32};
        int cell = -1;
        for (int i = 0; i < 4; ++i)
          if (rect_contains_point(RectType{95 + 30 * i, static_cast<int>(std::nearbyint(105 - h / 2.0)), 30, h + 10}, at))
            cell = i;
        // Holding the left button slides the cursor along the heroes, so the release finds its
        // cell current and picks that hero.
        if ((mouse->buttons & 1) && cell >= 0 && gam.hero[cell].id >= 0 && cell != cursor) {
          cursor = cell;
          menu_sound(gen[175]);
        }
        if (mouse->release & 2) {
          cancel = true;
        } else if (mouse->release & 1) {
          if (cell >= 0 && gam.hero[cell].id < 0) {
            menu_sound(gen[174]);
          } else if (cell >= 0 && cell != cursor) {
            cursor = cell;
            menu_sound(gen[175]);
          } else if (cell >= 0) {
            result = cursor;
            break;
          } else if (!rect_contains_point(box, at)) {
            // A left click outside the box cancels; inside it but beside the cells it does
            // nothing.
            cancel = true;
          }
        }
      }
    }
    // When cancelling isn't allowed the request is dropped and the loop goes on until a hero is
    // picked.
    if (cancel && allow_cancel) {
      menu_sound(gen[174]);
      break;
    }
    // A newly marked hero starts the walk from its beginning, not from where the last hero's had
    // got to.
    if (cursor != before) anim = 0;
    if (holdpage >= 0) copy_between_pages(holdpage, vpage);
    centered_box(160, 100, 140, h + 32, 1, page);
    for (int i = 0; i < 4; ++i) {
      if (gam.hero[i].id < 0 || !gam.hero[i].sl) continue;
      // Only the hero under the cursor is animated; the others are held at frame 0.
      set_walkabout_frame(gam.hero[i].sl, 2, i == cursor ? wt_anim_ticks_divmod(anim).quot : 0);
      if (Slice* sprite = LookupSlice(kSpriteLookup, gam.hero[i].sl))
        drawsliceat(sprite, 100 + 30 * i, static_cast<int>(std::nearbyint(110 - h / 2.0)), 20, h, page, false);
    }
    edgeprint("\x19", 106 + 30 * cursor, static_cast<int>(std::nearbyint(100 - h / 2.0)), uilook[tog ? 4 : 3], page);
    // The caption wraps to the page it is drawn on, the 320-wide view.
    const Frame* page_frame = vpage_frame(page);
    const int page_w = page_frame ? page_frame->w : 320;
    const XYPair caption_size = textsize(caption, page_w);
    wrapped_text_draw(caption, 160 - caption_size.x / 2, static_cast<int>(std::nearbyint(90 - h / 2.0)), uilook[13],
                      page, page_w, false, 1);
    party_screen_tick_end(vpage);
  }
  free_page(page);
  if (holdpage >= 0) free_page(holdpage);
  setkeys();
  return result;
}

void hero_swap_menu(bool team_mode) { team_screen(team_mode ? 1 : 0); }
// Passes skip_if_alone, so a party of one is answered without asking.
int32_t onwho(const std::string& caption) { return pick_active_hero(caption, true); }
// Shows the picker even for a lone hero, and the script decides whether it can be cancelled.
int32_t script_pick_hero(const std::string& prompt, bool allow_cancel) { return pick_active_hero(prompt, false, allow_cancel); }
