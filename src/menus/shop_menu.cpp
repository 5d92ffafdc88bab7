// The shop menu: the services a shop offers, each opening its screen.
#include <algorithm>
#include <array>
#include <span>
#include <cmath>

#include "backends/keyqueries.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_sliceedit.h"
#include "game/auto_tags.h"
#include "game/game_state.h"
#include "game/hero_stats.h"
#include "game/walkabouts.h"
#include "game/needs_menus.h"
#include "gamedata/names.h"
#include "gamedata/needs_game.h"
#include "gfx/blit.h"
#include "gfx/fades.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "menus/buy_screen.h"
#include "menus/menu_activate.h"
#include "menus/menu_def.h"
#include "menus/menu_draw.h"
#include "menus/menu_stack.h"
#include "menus/menu_state.h"
#include "menus/needs_game.h"
#include "menus/needs_script.h"
#include "menus/party_screen_loop.h"
#include "menus/sell_screen.h"
#include "menus/shop_screens.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/types/rectangle_slice.h"
#include "storage/records.h"

namespace {

// Length in 32-bit words of one shop record; shop_menu sizes its buffer with it, and
// build_shop_menu passes it to loadrecord.
constexpr int kShopWords = 20;
constexpr int kF8 = 66;
struct Entry {
  int string;
  const char* fallback;
};
// The index into this table is the service code: entries 0 to 7 match bits 0 to 7 of record word
// 17, and entry 8 is the way out. The switch in shop_menu uses the same numbers, so reordering
// entries here would make rows open the wrong screens.
constexpr std::array<Entry, 9> kEntries{{{70, "Buy"}, {71, "Sell"}, {73, "Hire"}, {72, "Inn"}, {63, "Equip"},
                                         {66, "Save"}, {68, "Map"}, {65, "Team"}, {74, "Exit"}}};

// The code travels in the item's subtype. shop_menu reads it back from there instead of using the
// row number, because services a shop lacks leave no gap in the list.
void append_entry(MenuDef& menu, int code) {
  append_menudef_item(menu, readglobalstring(kEntries[code].string, kEntries[code].fallback, 10), 0, code);
}

// Runs once after the menu loop, since the screens opened from it can change the inventory and the
// party, and the tags derived from those must be brought up to date.
void leave_shop() {
  eval_item_tags();
  update_hero_cat_slots();
  eval_hero_tags();
  eval_item_tags();
  walkabouts_reload_npc_sprites();
  tag_updates(-1);
}

}  // namespace


// Clears rec before anything else, so a negative shop yields an all-zero record, an untouched menu
// and 0. Otherwise each set bit of word 17 adds a row. For example, a value of 9 (bits 0 and 3)
// gives Buy, Inn and then Exit, and the result is 2.
int build_shop_menu(int32_t shop, MenuDef& menu, std::span<int32_t> rec) {
  std::fill(rec.begin(), rec.end(), 0);
  if (shop < 0) return 0;
  loadrecord(rec, game_lump_prefix + ".sho", kShopWords, shop);
  menu.box_style = 0;
  menu.offset = {0, 27};
  menu.min_chars = 10;
  menu.highlight_selection = -1;
  int entries = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (rec[17] & (1 << bit)) {
      append_entry(menu, bit);
      ++entries;
    }
  // Exit is added only when there is a service to leave, and it is not counted. A result of 1
  // therefore means two rows, which is what shop_menu's single test relies on.
  if (entries > 0) append_entry(menu, 8);
  return entries;
}

void shop_menu(int32_t shop) {
  std::array<int32_t, kShopWords> rec{};
  MenuDef menu;
  const int entries = build_shop_menu(shop, menu, rec);
  // Returning here needs no cleanup, because no slice or page has been created yet.
  if (entries == 0) return;
  const std::string name = readbinstring(rec, 0, 15, 0);
  Slice* title = NewSliceByType(slContainer);
  title->Fill = 1;
  Slice* title_box = NewSliceByType(slRectangle, title);
  title_box->Height = 16;
  // Eight units per character plus eight to spare: a name of 5 characters gives a box 48 wide.
  title_box->Width = 8 * static_cast<int32_t>(name.size()) + 8;
  title_box->AnchorHoriz = alignCenter;
  title_box->AnchorVert = alignBottom;
  Slice* title_text = NewSliceByType(slText, title_box);
  title_text->AlignHoriz = title_text->AnchorHoriz = alignCenter;
  title_text->AlignVert = title_text->AnchorVert = alignMiddle;
  ChangeTextSlice(title_text, name, -14);
  // A shop with one service skips the choice: the first tick opens it without a key press, mouse
  // input is ignored, and the loop ends once the service returns.
  const bool single = entries == 1;
  MenuState state;
  setup_menustate_for_menudef(state, menu);
  menu_sound(gen[173]);
  // The picture as it was before the menu appeared. It is copied back to vpage on every tick and
  // around some services, so it must be taken before the first draw.
  const int32_t background = duplicate_page(vpage);
  const int32_t page = compat_page_new();
  const MouseView view(MouseView::centred());
  if (io_show_virtual_gamepad) io_show_virtual_gamepad();
  setkeys();
  bool first_tick = true;
  while (true) {
    party_screen_tick_start();
    handle_menu_cursor(state, menu, -2, -3);
    usekey_cursor_sound(-2, -3);
    if (keyval(kF8) & 2) {
      // The editor may delete or replace slices: the box is found again.
      edit_slice_tree(title, 0, "", false, false, nullptr);
      title_box = title ? title->FirstChild : nullptr;
    }
    bool leave = game_cancel_key();
    bool choose = game_use_key() || (single && first_tick);
    first_tick = false;
    // Releasing button bit 1 over the menu chooses and bit 2 leaves, while releasing either one
    // outside the menu leaves. A drag of more than 9 is not taken as a click.
    if (mouse_menus_setting() && !single) {
      MouseInfo* mouse = readmousestate();
      if (mouse && mouse->drag_dist <= 9) {
        if (rect_contains_point(state.rect, menu_mouse_pos())) {
          if (mouse->release & 1) choose = true;
          if (mouse->release & 2) leave = true;
        } else if (mouse->release & 3) {
          leave = true;
        }
      }
    }
    // Tested before choose, so leaving wins when both happen in the same tick.
    if (leave) {
      menu_sound(gen[174]);
      break;
    }
    if (choose && state.pt >= 0 && state.pt < static_cast<int>(menu.items.size())) {
      const int code = menu.items[state.pt]->subtype;
      bool end_now = false;
      switch (code) {
        case 0:
          // Buying opens over the shop's own background; hiring and selling
          // open over this menu as it stands.
          if (background >= 0) copy_between_pages(background, vpage);
          buystuff(shop, 0);
          break;
        case 1: sell_screen(shop, rec); break;
        case 2: buystuff(shop, 1); break;
        case 3:
          // When the party stays, the heroes are restored first. A positive word 19 then starts a
          // script and ends the shop menu; without one the screen fades and the menu carries on.
          if (inn_menu(rec[18], background)) {
            innrestore(-2);
            if (rec[19] > 0) {
              trigger_script(rec[19], {}, "inn", "ID " + std::to_string(shop));
              end_now = true;
            } else {
              fadeout_to_master_colour(uilook[48], 500);
              queue_fade_in(0, false);
            }
          }
          if (background >= 0) copy_between_pages(background, vpage);
          break;
        case 4: {
          const int32_t slot = onwho(readglobalstring(108, "Equip Who?", 20));
          if (slot >= 0) equip_screen(slot);
          break;
        }
        case 5: {
          const int32_t slot = picksave();
          if (slot >= 0) savegame(slot);
          break;
        }
        case 6: minimap_screen(); break;
        case 7: hero_swap_menu(true); break;
        default:
          menu_sound(gen[174]);
          end_now = true;
      }
      // The breaks inside the switch leave only the switch; this one leaves the loop, so the
      // cleanup below still runs.
      if (end_now || single) break;
      if (io_show_virtual_gamepad) io_show_virtual_gamepad();
    }
    if (background >= 0) copy_between_pages(background, vpage);
    draw_menu(menu, state, page);
    // The box is checked again because the slice editor may have removed it or put another type in
    // its place. It is placed after draw_menu so that it follows the menu's rectangle.
    if (title_box && title_box->SliceType == slRectangle) {
      ChangeRectangleSlice(title_box, menu.box_style, -999, -999, menu.box_style, -1);
      // In the default rounding mode nearbyint sends halves to the even number: x 100 and width
      // 121 give 160.5, which becomes 160.
      title_box->X = static_cast<int32_t>(std::nearbyint(menu.rect.x + menu.rect.wide / 2.0));
      title_box->Y = menu.rect.y - 6;
    }
    if (title) DrawSlice(title, page);
    party_screen_tick_end(vpage);
  }
  clear_key_presses();
  if (background >= 0) free_page(background);
  free_page(page);
  if (title) DeleteSlice(&title, 0);
  leave_shop();
}

void shop(int32_t number) { shop_menu(number); }
