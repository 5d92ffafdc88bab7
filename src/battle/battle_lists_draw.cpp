// Battle spell and item list drawing.
#include "battle/battle_lists_draw.h"

#include <algorithm>
#include <cstdlib>

#include "battle/later_steps.h"
#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "menus/box_styles.h"
#include "menus/list_menus.h"
#include "slices/slice.h"

namespace {

// Builds the open list as captions with positions and colours, then draws the boxes and prints the
// captions over them. battle_list_texts does the first part without a page, so the layout can be
// had without drawing. Menu mode 1 is the spell list and 2 the item list, whose captions give way
// to the plank slices when the swap flag is set. Drawing also refreshes the scrollbar state and
// the visibility of the planks.
constexpr int kCostChars = 30;

// The clamp lets callers do arithmetic on colour numbers without reading outside the table.
int32_t ui(int n) { return uilook[size_t(std::clamp(n, 0, int(uilook.size()) - 1))]; }

bool plank_form(const BattleState& bat) { return bat.menu_mode == 2 && bat.menu_swap != 0; }

void spell_texts(const BattleState& bat, std::vector<BattleListText>& out) {
  for (int i = 0; i < kSpellListSlots; ++i) {
    const BattleSpellEntry& e = bat.spell_list[size_t(i)];
    // The value -1 or 0 picks the colour by arithmetic: under the cursor 3 or 5 plus the flash,
    // elsewhere 1 or 2, the lower one for an enabled spell.
    const int usable = e.enabled ? -1 : 0;
    // Slot 7 is in column 1 of row 2, so it goes to 120, 24.
    BattleListText t{e.name, 16 + 104 * (i % 3), 8 + 8 * (i / 3), 0, 0};
    if (i == bat.spell_cursor) {
      t.fg = ui(5 - 2 * std::abs(usable) + bat.flash);
      t.bg = ui(7);
    } else {
      t.fg = ui(usable + 2);
    }
    if (i == bat.spell_hover) t.fg = hover_tint_color(t.fg);
    out.push_back(t);
  }
  BattleListText cancel{bat.cancel_caption, 9, 90, ui(1), 0};
  if (bat.spell_cursor == kSpellCancelRow) {
    cancel.fg = ui(3 + bat.flash);
    cancel.bg = ui(7);
  }
  if (bat.spell_hover == kSpellCancelRow) cancel.fg = hover_tint_color(cancel.fg);
  out.push_back(cancel);
  if (bat.spell_cursor >= 0 && bat.spell_cursor < kSpellListSlots) {
    const BattleSpellEntry& e = bat.spell_list[size_t(bat.spell_cursor)];
    out.push_back({e.description, 9, 77, ui(15), 0});
    // A long cost loses its beginning, not its end. At 8 pixels a character the 30 kept start at x
    // = 71, which leaves room for the cancel caption on the same line.
    const std::string cost = e.cost.size() > kCostChars ? e.cost.substr(e.cost.size() - kCostChars) : e.cost;
    out.push_back({cost, 311 - 8 * int32_t(cost.size()), 90, ui(15), 0});
  }
}

void item_texts(BattleState& bat, std::vector<BattleListText>& out) {
  const int last = last_inv_slot();
  const int top = std::max(0, bat.item_slot_state.top);
  const int h = battle_item_box_height();
  for (int i = top; i <= std::min(last, top + 26); ++i) {
    if (i >= int(inventory.size())) break;
    const int bit = readbit(bat.item_list, 0, i);
    // The column comes from the slot itself but the row from its distance to top, so the columns
    // line up only while top is a multiple of three.
    BattleListText t{inventory[size_t(i)].text, 20 + 96 * (i % 3), 8 + 8 * ((i - top) / 3), 0, 0};
    if (i == bat.item_slot_state.pt) {
      // The bit is 1 for a usable item, where the spell list has -1, hence the other sign; the
      // resulting colours are the same.
      t.fg = ui(5 - 2 * bit + bat.flash);
      t.bg = ui(7);
    } else {
      t.fg = ui(2 - bit);
    }
    if (i == bat.item_slot_state.hover) t.fg = hover_tint_color(t.fg);
    out.push_back(t);
  }
  out.push_back({bat.item_text, 12, h + 8, ui(15), 0});
}

void print_all(const std::vector<BattleListText>& texts, int page) {
  for (const BattleListText& t : texts) {
    textcolor(t.fg, t.bg);
    printstr(t.text, t.x, t.y, page);
  }
}

}  // namespace

int32_t battle_item_box_height() {
  const int rows = (last_inv_slot() + 1) / 3;
  // 24 slots give 72 pixels; from 27 slots on the limit of 78 applies.
  return std::min(8 * rows + 8, 78);
}

std::vector<BattleListText> battle_list_texts(BattleState& bat) {
  std::vector<BattleListText> out;
  if (bat.menu_mode == 1) spell_texts(bat, out);
  else if (bat.menu_mode == 2 && !plank_form(bat)) item_texts(bat, out);
  return out;
}

void draw_battle_spell_and_item_lists(BattleState& bat, BattleSlots&, int page) {
  // Set on each call in both directions, so swapping the form or closing the list also hides the
  // planks.
  if (bat.item_plank.m) bat.item_plank.m->Visible = plank_form(bat) ? 1 : 0;
  if (bat.menu_mode == 1) {
    edgeboxstyle(5, 6, 310, 95, 0, page);
    const int c = bat.spell_cursor;
    if (c >= 0 && c < kSpellListSlots && !bat.spell_list[size_t(c)].description.empty())
      rectangle(5, 74, 310, 1, boxlook[0].edgecol, page);
    rectangle(5, 87, 310, 1, boxlook[0].edgecol, page);
    print_all(battle_list_texts(bat), page);
  } else if (bat.menu_mode == 2 && !plank_form(bat)) {
    const int last = last_inv_slot();
    const int h = battle_item_box_height();
    MenuState& st = bat.item_menu_state;
    // The scrollbar counts rows, not slots: slot 7 becomes row 2.
    st.top = std::max(0, bat.item_slot_state.top) / 3;
    st.pt = std::max(0, bat.item_slot_state.pt) / 3;
    st.last = last / 3;
    bat.item_rect.high = h - 2;
    st.rect = bat.item_rect;
    edgeboxstyle(8, 4, 304, h, 0, page);
    draw_menu_scrollbar(st, bat.item_rect, 0, page, 2);
    std::vector<BattleListText> texts = battle_list_texts(bat);
    edgeboxstyle(8, h + 4, 304, 16, 0, page);
    print_all(texts, page);
  }
}

void draw_battle_lists_if_turn(BattleState& bat, BattleSlots& bslot, int page) {
  if (bat.vic.state == 0 && bat.hero_turn >= 0) draw_battle_spell_and_item_lists(bat, bslot, page);
  // A hero that lost its turn with the plank menu up (stunned, downed) or a
  // victory leaves no list open: the plank goes with it.
  else if (bat.item_plank.m) bat.item_plank.m->Visible = 0;
}

void draw_battle_lists(BattleState& bat, BattleSlots& bslot, int page) {
  draw_battle_lists_if_turn(bat, bslot, page);
}
