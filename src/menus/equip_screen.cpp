/*
 * Runs a modal screen on which one hero's equipment is changed, with all its working data in a
 * single EquipScreenState. Each tick the controls change that state first and draw_equip paints it
 * afterwards, so input shows at once. equip_screen_refresh builds the captions and the candidate
 * lists and has to run again after a change of hero, equipment or inventory. equip_stat_preview
 * fills the numbers that drawing reads in mode 1, so it must run on entering that mode and after
 * each move of the item cursor. Setting quit to nonzero ends the loop.
 */
#include "menus/equip_screen.h"
#include "menus/hero_stat_options.h"

#include <algorithm>

#include "backends/keyqueries.h"
#include "core/bitarray.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/strutil.h"
#include "core/textcodes.h"
#include "game/auto_tags.h"
#include "game/equipment.h"
#include "game/game_state.h"
#include "game/hero_stats.h"
#include "game/inventory.h"
#include "gamedata/global_strings.h"
#include "gamedata/hero_defs.h"
#include "gamedata/item_defs.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "menus/box_styles.h"
#include "menus/menu_activate.h"
#include "menus/menu_state.h"
#include "menus/needs_game.h"
#include "menus/party_screen_loop.h"
#include "storage/reload.h"

namespace {

// Lengthens short text with spaces but does not cut long text, so n is a minimum width.
std::string padded(std::string s, size_t n) {
  if (s.size() < n) s.resize(n, ' ');
  return s;
}

// The four armour slots, k from 1 to 4, read strings 25 to 28, with "Armor1" to "Armor4" as the
// fallback.
std::string slot_name(int k) {
  if (k == 0) return readglobalstring(38, "Weapon", 10);
  return readglobalstring(24 + k, "Armor" + std::to_string(k), 10);
}

// gen[82] is itself a valid id, hence the inclusive comparison.
bool valid_item(int32_t item) { return item >= 0 && item <= gen[82]; }

// An id out of range, such as the -1 of an empty slot, leaves a default ItemDef. Callers can then
// subtract bonuses without testing for an item first.
void load_item(ItemDef& def, int32_t item) {
  def = ItemDef{};
  if (valid_item(item)) loaditemdata(def, item);
}

// Turns a row of the item list into an item id, or -1 for none. The row after the last candidate
// stands for taking the item off; in the weapon slot that means the default weapon, stored as id +
// 1, so def_wep 5 gives item 4 and 0 gives -1.
int32_t candidate_item(EquipScreenState& state, int32_t row) {
  const auto& list = state.candidates[state.slot_cursor];
  if (row >= 0 && row < static_cast<int32_t>(list.size())) {
    const InventorySlot& s = inventory[list[row]];
    return s.used ? s.id : -1;
  }
  if (state.slot_cursor == 0) return gam.hero[state.hero].def_wep - 1;
  return -1;
}

void no_room(EquipScreenState& state) { state.description = readglobalstring(305, "No room in inventory", 30); }

}  // namespace

// The range test comes first because slot indexes gam.hero, and a negative id marks an empty party
// slot.
bool hero_stat_hidden_for(int32_t slot, int32_t stat) {
  if (slot < 0 || slot >= kPartySlots || gam.hero[slot].id < 0) return false;
  return hero_id_stat_hidden(gam.hero[slot].id, stat);
}

std::string equip_delta_text(int32_t delta) {
  if (delta < 0) return std::to_string(delta);
  if (delta > 0) return "+" + std::to_string(delta);
  return "";
}

void equip_screen_refresh(EquipScreenState& state) {
  HeroState& h = gam.hero[state.hero];
  state.nothing_caption = padded(readglobalstring(110, "Nothing", 10), 11);
  const std::string def_name = h.def_wep > 0 ? readitemname(h.def_wep - 1) : "";
  // A default weapon that is missing or has a blank name would give an unreadable row, so the row
  // then says "Nothing".
  state.unequip_caption = def_name.find_first_not_of(' ') == std::string::npos ? state.nothing_caption
                                                                               : padded(def_name, 11);
  for (int k = 0; k < 5; ++k)
    state.captions[k] = h.equip[k] >= 0 ? padded(readitemname(h.equip[k]), 8) : std::string(8, ' ');
  state.captions[5] = padded(readglobalstring(39, "-REMOVE-", 8), 8);
  state.captions[6] = padded(readglobalstring(40, "-EXIT-", 8), 8);
  // The lists hold inventory positions, not item ids, so they go stale as soon as the inventory
  // changes. An item that fits several slots is entered in each of their lists.
  for (auto& list : state.candidates) list.clear();
  // Bounded by both the usable slots and the real size of the vector; an empty inventory gives -1
  // and the loop does not run.
  const int last = std::min<int>(last_inv_slot(), static_cast<int>(inventory.size()) - 1);
  for (int slot = 0; slot <= last; ++slot) {
    const InventorySlot& s = inventory[slot];
    if (!s.used || !valid_item(s.id)) continue;
    ItemDef def;
    loaditemdata(def, s.id);
    // Permission to equip goes by the hero's id, not by the party slot in state.hero.
    if (!item_read_equipbit(def, h.id)) continue;
    for (int k = 0; k < 5; ++k)
      if (def.eqslots[k]) state.candidates[k].push_back(slot);
  }
}

// Swaps the worn item's bonuses for the candidate's without equipping anything. If all equipment
// gives +12 and the worn item +5, a candidate with +8 gives a delta of 3 and a total of 15.
void equip_stat_preview(EquipScreenState& state) {
  ItemDef candidate, worn;
  load_item(candidate, candidate_item(state, state.item_list.pt));
  load_item(worn, gam.hero[state.hero].equip[state.slot_cursor]);
  std::array<int32_t, 12> totals{};
  hero_total_equip_bonuses(state.hero, totals);
  for (int i = 0; i < 12; ++i) {
    state.deltas[i] = candidate.stat_bonuses.sta[i] - worn.stat_bonuses.sta[i];
    state.totals[i] = totals[i] + state.deltas[i];
  }
}

std::string equip_row_caption(EquipScreenState& state, int32_t row) {
  const auto& list = state.candidates[state.slot_cursor];
  if (row >= 0 && row < static_cast<int32_t>(list.size())) return inventory[list[row]].text;
  return state.slot_cursor == 0 ? state.unequip_caption : state.nothing_caption;
}

std::string equip_row_description(EquipScreenState& state) {
  const int32_t item = candidate_item(state, state.item_list.pt);
  return valid_item(item) ? readitemdescription(item) : "";
}

std::string equip_slot_description(EquipScreenState& state) {
  // Rows 5 and 6 are commands, and equip has no entry for them to look up.
  if (state.slot_cursor > 4) return "";
  const int32_t item = gam.hero[state.hero].equip[state.slot_cursor];
  return valid_item(item) ? readitemdescription(item) : "";
}

void equip_use_slot_row(EquipScreenState& state) {
  const int row = state.slot_cursor;
  if (row <= 4) {
    // A slot with nothing worn and nothing that fits does not open; draw_equip shows the same case
    // in a different colour.
    if (gam.hero[state.hero].equip[row] >= 0 || !state.candidates[row].empty()) {
      state.mode = 1;
      state.item_list.pt = state.item_list.top = 0;
      state.item_list.first = 0;
      // The last index is the count itself, which adds one row for taking the item off: three
      // candidates give rows 0 to 3.
      state.item_list.last = static_cast<int32_t>(state.candidates[row].size());
      // The size is one less than the rows shown, since drawing includes top + size: 18 rows of 8
      // pixels take 144.
      state.item_list.size = 17;
      equip_stat_preview(state);
      menu_sound(gen[173]);
      state.description = equip_row_description(state);
    }
    eval_item_tags();
  } else if (row == 5) {
    menu_sound(gen[174]);
    // A slot that cannot be emptied does not stop the others. The message stays up because the
    // refresh leaves the description alone.
    for (int k = 0; k < 5; ++k)
      if (!unequip(state.hero, k, -1, 0)) no_room(state);
    equip_screen_refresh(state);
    eval_item_tags();
  } else {
    state.quit = -1;
  }
}

void equip_use_item_row(EquipScreenState& state) {
  // This refers to the list that equip_screen_refresh clears, so the chosen entry must be read and
  // equipped before the refresh.
  const auto& list = state.candidates[state.slot_cursor];
  const int32_t row = state.item_list.pt;
  if (row >= static_cast<int32_t>(list.size())) {
    if (!unequip(state.hero, state.slot_cursor, -1, 0)) no_room(state);
    state.mode = 0;
    equip_screen_refresh(state);
    menu_sound(gen[174]);
    return;
  }
  const InventorySlot& s = inventory[list[row]];
  if (!doequip(s.id, state.hero, state.slot_cursor)) {
    no_room(state);
    menu_sound(gen[174]);
  }
  state.mode = 0;
  equip_screen_refresh(state);
  menu_sound(gen[173]);
}

namespace {

void draw_equip(EquipScreenState& state, int holdpage, int page, bool flash) {
  if (holdpage >= 0) copy_between_pages(holdpage, vpage);
  centered_box_translucent(160, 100, 304, 184, 1, page);
  centered_box(84, 18, 140, 16, 4, page);
  centered_box(84, 102, 140, 130, 4, page);
  centered_box(236, 75, 80, 78, 4, page);
  const HeroState& h = gam.hero[state.hero];
  edgeprint(h.name, 84 - textwidth(h.name, 1) / 2, 13, uilook[13], page);
  std::vector<std::string> names;
  getstatnames(names);
  int row = 0;
  for (int i = 0; i < 12; ++i) {
    if (hero_stat_hidden_for(state.hero, i)) continue;
    // The position counts shown stats only, so hidden ones leave no gap.
    const int y = 42 + 10 * row++;
    std::string label = i < static_cast<int>(names.size()) ? names[i] : "";
    int32_t value = h.max[i];
    int colour = uilook[1];
    if (state.mode == 1) {
      // The preview starts from base, as totals already include the bonuses of all equipment. Mode
      // 0 shows max instead.
      value = h.base[i] + state.totals[i];
      if (value < 0 && preference_bit(43)) value = 0;
      const int32_t d = state.deltas[i];
      std::string dt = equip_delta_text(d);
      if (d < 0) colour = uilook[2];
      else if (d > 0) colour = uilook[flash ? 4 : 3];
      // A cap of 0 or less means no limit. With a cap of 99, base 90 and a total of 15 make 105,
      // shown as 99; the special colours appear only if the item changes this stat.
      const int32_t cap = gen[65 + i];
      if (cap > 0 && value > cap) {
        value = cap;
        if (d != 0) {
          dt = fgcol_text(dt, uilook[5]);
          colour = uilook[flash ? 6 : 5];
        }
      }
      label += dt;
    }
    edgeprint(label, 20, y, uilook[1], page, true);
    const std::string v = std::to_string(value);
    // Right-aligned to x 148 at 8 pixels a digit, so a three-digit value starts at 124.
    edgeprint(v, 148 - 8 * static_cast<int>(v.size()), y, colour, page);
  }
  if (state.mode == 0) {
    for (int r = 0; r < 7; ++r) {
      const bool dead_slot = r <= 4 && h.equip[r] < 0 && state.candidates[r].empty();
      int bg = uilook[dead_slot ? 59 : 58];
      int fg = uilook[1];
      if (r == state.slot_cursor) {
        bg = uilook[57];
        fg = dead_slot ? uilook[3] : uilook[flash ? 4 : 3];
      }
      rectangle_page(204, 45 + 9 * r, 64, 9, bg, page);
      edgeprint(state.captions[r], 204, 45 + 9 * r, fg, page);
    }
    if (state.slot_cursor <= 4) {
      const std::string name = slot_name(state.slot_cursor);
      centered_box(236, 22, 8 * static_cast<int>(name.size()) + 16, 16, 4, page);
      edgeprint(name, 236 - textwidth(name, 1) / 2, 17, uilook[13], page);
    }
  } else {
    centered_box(236, 91, 96, 152, 4, page);
    MenuState& l = state.item_list;
    for (int r = l.top; r <= l.last && r <= l.top + l.size; ++r) {
      const int y = 19 + 8 * (r - l.top);
      if (r == l.pt) rectangle_page(192, y, 88, 8, uilook[57], page);
      edgeprint(equip_row_caption(state, r), 192, y, r == l.pt ? uilook[flash ? 4 : 3] : uilook[1], page);
    }
  }
  if (!state.description.empty()) {
    std::vector<std::string> lines;
    split(wordwrap(state.description, 38, "\n"), lines, "\n");
    const int n = std::max<int>(1, static_cast<int>(lines.size()));
    // The box grows upwards from a fixed bottom edge. Three lines give a height of 36 and a top at
    // 160, with text at 162, 172 and 182.
    const int height = 16 + 10 * (n - 1);
    edgeboxstyle(4, 200 - 4 - height, 312, height, 4, page);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
      edgeprint(lines[i], 160 - textwidth(lines[i], 1) / 2, 182 - 10 * (n - 1 - i), uilook[13], page);
  }
}

}  // namespace

void equip_screen(int32_t slot, bool allow_switch) {
  // The hero fields are read throughout the screen, so an invalid or empty party slot returns
  // before any page is allocated.
  if (slot < 0 || slot >= 4 || gam.hero[slot].id < 0) return;
  EquipScreenState state;
  state.hero = slot;
  state.allow_switch = allow_switch ? -1 : 0;
  const int page = compat_page_new();
  const MouseView view(MouseView::centred());
  // Copied before the first draw, so it holds the screen as it was without this menu.
  const int holdpage = duplicate_page(vpage);
  equip_screen_refresh(state);
  state.description = equip_slot_description(state);
  if (io_show_virtual_gamepad) io_show_virtual_gamepad();
  menu_sound(gen[173]);
  setkeys();
  bool flash = false;
  while (!state.quit) {
    party_screen_tick_start();
    flash = !flash;
    if (state.mode == 1) equip_item_list_controls(state);
    else equip_slot_list_controls(state);
    if (state.quit) break;
    draw_equip(state, holdpage, page, flash);
    party_screen_tick_end(vpage);
  }
  setkeys();
  free_page(page);
  if (holdpage >= 0) free_page(holdpage);
  menu_sound(gen[174]);
}

void equip_screen(int32_t slot) { equip_screen(slot, true); }
