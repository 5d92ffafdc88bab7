// The inn's price prompt, and the inn that text boxes open.
#include <algorithm>

#include "backends/keyqueries.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "game/auto_tags.h"
#include "game/game_state.h"
#include "game/needs_menus.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "menus/box_styles.h"
#include "menus/menu_state.h"
#include "menus/needs_game.h"
#include "menus/party_screen_loop.h"
#include "menus/shop_screens.h"
#include "menus/shop_stock_rules.h"
#include "game/hero_stats.h"
#include "game/walkabouts.h"

namespace {

// Centres on x 160: a text 80 pixels wide starts at 120.
void centred(const std::string& text, int y, int colour, int page) {
  edgeprint(text, 160 - textwidth(text, 1) / 2, y, colour, page);
}

// Runs after the prompt whether or not the party paid, so hero and item tags are evaluated again
// in both cases before tag_updates acts on them.
void after_inn_prompt() {
  update_hero_cat_slots();
  eval_hero_tags();
  eval_item_tags();
  walkabouts_reload_npc_sprites();
  tag_updates(-1);
}

}  // namespace

// Takes the money and reports whether it was paid; resting the party is left to the caller. The
// loop is left by break alone, so the page is freed and the tags are updated on each way out. A
// negative background means no page is copied behind the prompt.
bool inn_menu(int32_t price, int32_t background) {
  const int page = compat_page_new();
  const MouseView view(MouseView::centred());
  const std::string options[2] = {readglobalstring(49, "Pay", 10), readglobalstring(50, "Cancel", 10)};
  const std::string costs = readglobalstring(143, "THE INN COSTS", 20);
  const std::string have = readglobalstring(145, "You have", 20);
  menu_sound(gen[173]);
  if (io_show_virtual_gamepad) io_show_virtual_gamepad();
  setkeys();
  MenuState state;
  state.first = 0;
  state.last = 1;
  state.size = 1;
  bool blink = false, paid = false;
  while (true) {
    party_screen_tick_start();
    blink = !blink;
    bool cancel = game_cancel_key();
    usekey_cursor_sound(-2, -3);
    handle_menu_cursor(state, -2, -3);
    if (keyval(-4) > 1 || keyval(-5) > 1) {
      menu_sound(gen[175]);
      // With two options either key simply flips the choice between 0 and 1.
      state.pt = 1 - state.pt;
    }
    bool choose = game_use_key();
    if (mouse_menus_on()) {
      MouseInfo* mouse = readmousestate();
      if (mouse) {
        const XYPair at = menu_mouse_pos();
        // A click outside the box cancels, as does the right button anywhere. Inside, pressing on
        // a row selects it and releasing chooses it: the rows start at y 94 and 102, so (150, 105)
        // is Cancel.
        const bool inside = rect_contains_point({60, 60, 200, 60}, at);
        const bool click = mouse->drag_dist <= 9;
        if (click && (mouse->release & 2)) cancel = true;
        if (click && (mouse->release & 1) && !inside) cancel = true;
        for (int i = 0; i < 2 && inside; ++i) {
          if (!rect_contains_point({130, 94 + 8 * i, 60, 8}, at)) continue;
          if (mouse->buttons & 1) state.pt = i;
          if (mouse->release & 1) {
            state.pt = i;
            choose = true;
          }
        }
      }
    }
    // Tested before choose, so cancel wins when both happen in one tick.
    if (cancel) {
      menu_sound(gen[174]);
      break;
    }
    if (choose) {
      // If the gold falls short, Pay plays the sound below and the prompt stays open.
      if (state.pt == 0 && price <= gold) {
        // Widened before negating, because the lowest int32 has no positive counterpart.
        add_money(-int64_t(price));
        menu_sound(gen[173]);
        paid = true;
        break;
      }
      menu_sound(gen[174]);
      if (state.pt == 1) break;
    }
    if (background >= 0) copy_between_pages(background, vpage);
    int rows = 0;
    // Each filled slot adds 1, so three heroes give a box 34 pixels high.
    for (int slot = 0; slot < 4; ++slot) rows += gam.hero[slot].id >= 0;
    edgeboxstyle(0, 3, 218, rows * 10 + 4, 0, page);
    int r = 0;
    for (int slot = 0; slot < 4; ++slot) {
      const HeroState& h = gam.hero[slot];
      if (h.id < 0) continue;
      // Names end at x 128 and the numbers start at 136. The row is counted by r and not by slot,
      // so an empty slot leaves no gap.
      edgeprint(h.name, 128 - textwidth(h.name, 1), r * 10 + 5, uilook[13], page);
      edgeprint(std::to_string(h.cur[0]) + "/" + std::to_string(h.max[0]), 136, r * 10 + 5, uilook[13], page);
      ++r;
    }
    centered_box_translucent(160, 90, 200, 60, 1, page);
    const int wide = std::max(textwidth(options[0], 1), textwidth(options[1], 1)) + 8;
    rectangle_page(160 - wide / 2, 92, wide, 22, uilook[7], page);
    centred(costs + " " + price_string(price), 70, uilook[13], page);
    centred(have + " " + price_string(gold), 80, uilook[13], page);
    for (int i = 0; i < 2; ++i)
      centred(options[i], 94 + 8 * i, state.pt == i ? uilook[blink ? 4 : 3] : uilook[1], page);
    party_screen_tick_end(vpage);
  }
  free_page(page);
  after_inn_prompt();
  return paid;
}

// Text boxes reach the party code's inn (restore and fade) through here.
bool inn_screen(int32_t price) { return inn_screen(price, 0) != 0; }
