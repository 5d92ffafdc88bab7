/*
 * Builds, draws and casts from one hero's spells screen, with all its data in a SpellsMenuState.
 * Refreshing the hero fills the list rows and then the 24 spells of the chosen list, with their
 * costs and whether they can be cast. Painting and casting read those rows, so a change of hero,
 * list or points needs a refresh first. The loop in old_spells_menu hands each tick to the
 * controls that have the focus and then paints. A successful cast sets use_again, which makes the
 * next tick cast the same spell again.
 */
#include "menus/spells_screen.h"

#include <algorithm>

#include "backends/keyqueries.h"
#include "core/bitarray.h"
#include "core/errors.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "game/auto_tags.h"
#include "game/elementals.h"
#include "game/game_state.h"
#include "game/main_loop_requests.h"
#include "game/needs_menus.h"
#include "gamedata/attack_fields.h"
#include "gamedata/attack_records.h"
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
#include "menus/shop_stock_rules.h"
#include "storage/reload.h"

namespace {

// Pads to n characters but leaves longer text whole.
std::string padded(std::string s, size_t n) {
  if (s.size() < n) s.resize(n, ' ');
  return s;
}

std::string stat_name(int stat) {
  std::vector<std::string> names;
  getstatnames(names);
  return stat < static_cast<int>(names.size()) ? names[stat] : "";
}

// A negative cost is a gain: callers pass the amount without its sign, so -5 is shown as "+5" and
// a cost of 5 as plain "5".
std::string signed_amount(int64_t v, const std::string& text) { return (v < 0 ? "+" : "") + text; }

int32_t reduced_mp_cost(const AttackData& attack, int32_t focus) {
  return floor_percent_reduction(atk::mp_cost(attack), focus);
}

// Takes off the blanks that padded added to a spell's name, before the name is used as a caption.
std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// Collects the costs that aren't zero in a fixed order (items, money, stat 0, stat 1, level
// points) and joins them with single spaces. An attack without costs gives an empty string, unless
// the list type adds its level points.
std::string attack_cost_text(const AttackData& attack, int32_t focus, int32_t mp, int32_t max_mp,
                             int32_t list_type, int32_t level, int32_t level_mp) {
  std::vector<std::string> parts;
  for (int i = 0; i < 3; ++i) {
    // Item numbers are stored one higher than the item's id, with 0 for none. Amounts are widened
    // to 64 bits before std::abs, which would overflow on the lowest 32-bit value.
    const int32_t item = atk::item_cost_item(attack, i), count = atk::item_cost_count(attack, i);
    if (item > 0 && count != 0)
      parts.push_back(signed_amount(count, readitemname(item - 1) + "\x01" + std::to_string(std::abs(int64_t(count)))));
  }
  if (const int32_t money = atk::money_cost(attack); money != 0)
    parts.push_back(signed_amount(money, price_string(std::abs(int64_t(money)))));
  if (const int32_t hp = atk::hp_cost(attack); hp != 0)
    parts.push_back(signed_amount(hp, std::to_string(std::abs(int64_t(hp))) + " " + stat_name(0)));
  // The unreduced cost is tested, so a cost that focus brings down to 0 is still listed along with
  // mp/max_mp.
  if (atk::mp_cost(attack) != 0) {
    const int32_t cost = focus > 0 ? floor_percent_reduction(atk::mp_cost(attack), focus) : atk::mp_cost(attack);
    parts.push_back(signed_amount(cost, std::to_string(std::abs(int64_t(cost))) + " " + stat_name(1) + " " +
                                            std::to_string(mp) + "/" + std::to_string(max_mp)));
  }
  // Levels count from 0 but are shown from 1: level 2 reads as 3.
  if (list_type == 1 && level >= 0)
    parts.push_back(readglobalstring(160, "Level MP", 20) + " " + std::to_string(level + 1) + ": " +
                    std::to_string(level_mp));
  std::string text;
  for (const std::string& p : parts) text += (text.empty() ? "" : " ") + p;
  return text;
}

std::string attack_cost_info(int32_t attack, int32_t focus, int32_t mp, int32_t max_mp, int32_t list_kind,
                             int32_t list_index, int32_t level_mp) {
  AttackData data;
  load_attack_data(data, attack);
  return attack_cost_text(data, focus, mp, max_mp, list_kind, list_index, level_mp);
}

std::string spell_cost_text(const AttackData& attack, int32_t slot, int32_t list_type, int32_t level) {
  const HeroState& h = gam.hero[slot];
  // The range check keeps levelmp from being read outside its eight entries; other levels show 0
  // points.
  const int32_t lmp = list_type == 1 && level >= 0 && level < 8 ? h.levelmp[level] : 0;
  return attack_cost_text(attack, h.cur[10], h.cur[1], h.max[1], list_type, level, lmp);
}

// List type 0 needs enough of stat 1 for the reduced cost, type 1 at least one point of the
// spell's level. Either way the hero's stat 0 must be above zero.
bool can_cast_from_spells_menu(const AttackData& attack, int32_t slot, int32_t list_type, int32_t level) {
  const HeroState& h = gam.hero[slot];
  const int32_t cost = reduced_mp_cost(attack, h.cur[10]);
  if (list_type == 0 && cost > h.cur[1]) return false;
  if (list_type == 1 && (level < 0 || level >= 8 || h.levelmp[level] == 0)) return false;
  return h.cur[0] > 0;
}

void pay_spells_menu_cost(const AttackData& attack, int32_t slot, int32_t list_type, int32_t level) {
  HeroState& h = gam.hero[slot];
  const int64_t after = int64_t(h.cur[1]) - reduced_mp_cost(attack, h.cur[10]);
  // The upper bound is the larger of current and maximum, so a negative cost can't restore past
  // the maximum, while a hero already above it isn't cut down to it. With a maximum of 100, 95 and
  // a cost of -10 give 100, and 120 and a cost of 5 give 115.
  h.cur[1] = static_cast<int32_t>(std::clamp<int64_t>(after, 0, std::max(h.cur[1], h.max[1])));
  if (list_type == 1 && level >= 0 && level < 8) h.levelmp[level] -= 1;
}

// Rebuilds the list rows from the battle menus of the hero's definition, in their order there.
// Call it after a change of hero or of what the hero can pay, since it also refreshes the chosen
// list's spells.
void spells_menu_refresh_hero(SpellsMenuState& state) {
  HeroDef def;
  if (gam.hero[state.hero].id >= 0) loadherodata(def, gam.hero[state.hero].id);
  for (auto& e : state.lists) e = SpellListEntryRow{};
  int count = 0;
  std::array<bool, 4> taken{};
  const bool hide_empty = readbit(def.bits, 0, hero_bit_hide_empty_lists) != 0;
  Reload::Node* menus = Reload::GetChildByName(def.reld.get(), "battle_menus");
  // Stopping at four lists leaves the fifth element of state.lists free for the exit row.
  for (Reload::Node* menu = Reload::FirstChild(menus); menu && count < 4;) {
    Reload::Node* next = Reload::NextSibling(menu);
    if (Reload::NodeName(menu) != "menu") {
      debug(std::string(__FILE__) + ":" + std::to_string(__LINE__) +
            ", in spells_menu_refresh_hero: unexpected node hero_node:/battle_menus/" + Reload::NodeName(menu));
      menu = next;
      continue;
    }
    Reload::Node* spells = Reload::GetChildByName(Reload::GetChildByName(menu, "kind"), "spells");
    if (!spells) {
      menu = next;
      continue;
    }
    const int64_t list = Reload::GetInteger(spells);
    // An invalid number ends the walk after the error; the lists found before it stay on the
    // screen. The check must come before list is used as an index into taken and the hero's
    // arrays.
    if (list < 0 || list > 3) {
      showerror_at("Invalid spell list " + std::to_string(list), false, false);
      Reload::freenode(menu);
      break;
    }
    menu = next;
    // Two battle menus may open the same spell list; it gets one row here, at the place of the
    // first.
    if (taken[list]) continue;
    taken[list] = true;
    const int32_t type = def.list_types[list];
    if (type > 1) continue;
    if (hide_empty) {
      const auto& entries = gam.hero[state.hero].spells[list];
      // A spell slot holding 0 is empty, so a list of zeros is left out when the hero has the hide
      // bit.
      if (std::all_of(entries.begin(), entries.end(), [](int32_t s) { return s == 0; })) continue;
    }
    if (def.list_names[list].empty()) continue;
    state.lists[count] = {padded(def.list_names[list], 10), static_cast<int32_t>(list), type};
    ++count;
  }
  // The list of -1 marks the exit row, and list_count is its index, not the number of rows: two
  // lists give rows 0 and 1 and an exit at 2.
  state.lists[count] = {padded(readglobalstring(46, "EXIT", 10), 10), -1, -1};
  state.list_count = count;
  // Another hero may have fewer lists. A cursor on row 3 with list_count 1 goes to 1, the exit
  // row.
  if (state.list_cursor > state.list_count) state.list_cursor = state.list_count;
  if (state.lists[state.list_cursor].list >= 0) spells_menu_refresh_list(state);
}

void spells_menu_refresh_list(SpellsMenuState& state) {
  const SpellListEntryRow& entry = state.lists[state.list_cursor];
  for (int i = 0; i < 24; ++i) {
    SpellRow& row = state.spells[i];
    // Clears what the last list left, so an empty slot gets no name and can't be cast.
    row = SpellRow{};
    if (entry.list < 0) continue;
    // Spell numbers are stored one above the attack id; 0 is an empty slot.
    const int32_t spell = gam.hero[state.hero].spells[entry.list][i];
    if (spell <= 0) continue;
    AttackData attack;
    load_attack_data(attack, spell - 1);
    row.attack = spell - 1;
    // Other attacks keep can_cast false: they are listed with name and cost, but the cast refuses
    // them.
    if (atk::usable_outside_battle(attack)) {
      // Each row of three spells is one level, so spell 7 belongs to level 7 / 3 = 2.
      row.can_cast = can_cast_from_spells_menu(attack, state.hero, entry.type, i / 3);
      row.target_setting = atk::target_setting(attack);
      row.target_stat = atk::target_stat(attack);
    }
    row.name = padded(attack.name, 10);
    row.description = attack.description;
    row.cost = spell_cost_text(attack, state.hero, entry.type, i / 3);
  }
  // The cancel cell gets a blank row, because the paint reads a description and cost at index 24
  // too.
  state.spells[24] = SpellRow{};
}

void spells_menu_cast(SpellsMenuState& state) {
  // Cleared first, so that each way out below except success ends the repeated casting.
  state.use_again = 0;
  if (state.spell_cursor == 24) {
    state.focus = 0;
    return;
  }
  const SpellRow& row = state.spells[state.spell_cursor];
  if (!row.can_cast) {
    menu_sound(gen[174]);
    return;
  }
  AttackData attack;
  load_attack_data(attack, row.attack);
  const SpellListEntryRow& entry = state.lists[state.list_cursor];
  // The cost is paid only when the target picker reports that the attack was used; backing out of
  // it costs nothing.
  if (!menu_use_attack_target(row.attack, -1, state.hero, trim_right(row.name), 36, true)) {
    menu_sound(gen[174]);
    return;
  }
  pay_spells_menu_cost(attack, state.hero, entry.type, state.spell_cursor / 3);
  eval_item_tags();
  eval_hero_tags();
  tag_updates(-1);
  // Comes after the payment, so the rows show the points that are left and whether the next cast
  // is affordable. It also rewrites the rows that row and entry refer to, so neither may be relied
  // on below.
  spells_menu_refresh_hero(state);
  state.use_again = -1;
}

void spells_menu_paint(SpellsMenuState& state) {
  const int page = state.page;
  if (page < 0) return;
  const bool flash = state.flash;
  centered_box_translucent(160, 100, 312, 184, 1, page);
  centered_box(206, 36, 200, 17, 2, page);
  centered_box(56, 50, 84, 60, 2, page);
  centered_box(160, 134, 308, 96, 2, page);
  rectangle_page(6, 168, 308, 1, boxlook[1].edgecol, page);
  for (int i = 0; i <= state.list_count; ++i) {
    const bool sel = i == state.list_cursor;
    if (sel) rectangle_page(16, 25 + 10 * i, 80, 8, uilook[8], page);
    edgeprint(state.lists[i].caption, 16, 25 + 10 * i,
              sel && state.focus == 0 ? uilook[flash ? 4 : 3] : uilook[1], page);
  }
  // On the exit row the spell rows may still be those of an earlier list, so the grid isn't drawn.
  if (state.lists[state.list_cursor].list >= 0) {
    for (int i = 0; i < 24; ++i) {
      const SpellRow& row = state.spells[i];
      const int x = 12 + 104 * (i % 3), y = 90 + 8 * (i / 3);
      const bool cur = state.focus == 1 && i == state.spell_cursor;
      if (cur) rectangle_page(x, y, 96, 8, uilook[7], page);
      int colour = row.can_cast ? uilook[1] : uilook[2];
      // A spell that can't be cast gets a brighter place under the cursor but doesn't flash, which
      // tells it from a usable one.
      if (cur) colour = row.can_cast ? uilook[flash ? 4 : 3] : uilook[1];
      edgeprint(row.name, x, y, colour, page);
    }
  }
  if (state.focus == 1) {
    const bool on_cancel = state.spell_cursor == 24;
    if (on_cancel) rectangle_page(9, 171, 96, 8, uilook[7], page);
    edgeprint(state.cancel_caption, 9, 171, on_cancel ? uilook[flash ? 4 : 3] : uilook[1], page);
    const SpellRow& row = state.spells[std::min(state.spell_cursor, 24)];
    if (!row.description.empty()) rectangle_page(6, 155, 308, 1, boxlook[2].edgecol, page);
    // Long cost text loses its start and keeps its last 30 characters, where the stat 1 cost and
    // level points stand. The line is then set flush right at 311.
    const std::string cost = row.cost.size() > 30 ? row.cost.substr(row.cost.size() - 30) : row.cost;
    edgeprint(cost, 311 - textwidth(cost, 1), 171, uilook[15], page);
    edgeprint(row.description, 9, 158, uilook[15], page);
  }
  const std::string& name = gam.hero[state.hero].name;
  if (state.list_count == 0) {
    const std::string text = name + " " + state.no_spells_caption;
    edgeprint(text, 160 - textwidth(text, 1) / 2, 120, uilook[13], page);
  }
  edgeprint(name, 206 - textwidth(name, 1) / 2, 31, uilook[13], page);
}

// Runs the screen until a control sets quit. The slot must be in the party and hold a hero, as the
// refresh indexes the party with it.
void old_spells_menu(int32_t slot) {
  if (slot < 0 || slot >= kPartySlots || gam.hero[slot].id < 0) return;
  SpellsMenuState state;
  state.hero = slot;
  state.cancel_caption = readglobalstring(51, "(CANCEL)", 10);
  state.no_spells_caption = readglobalstring(133, "has no spells", 20);
  spells_menu_refresh_hero(state);
  state.page = compat_page_new();
  const MouseView view(MouseView::centred());
  // The screen as it was is kept and copied back each tick, so that the view is painted on a fresh
  // ground.
  state.holdpage = duplicate_page(vpage);
  const int page = state.page, holdpage = state.holdpage;
  menu_sound(gen[173]);
  setkeys();
  while (true) {
    party_screen_tick_start();
    state.flash = !state.flash;
    if (state.focus == 1) spells_menu_controls(state);
    else spells_menu_list_controls(state);
    if (state.quit) break;
    if (holdpage >= 0) copy_between_pages(holdpage, vpage);
    spells_menu_paint(state);
    setvispage(vpage);
    // When a cast is to be repeated the wait is skipped, so the target picker comes back without a
    // pause.
    if (!state.use_again) dowait();
  }
  menu_sound(gen[174]);
  setkeys();
  free_page(page);
  if (holdpage >= 0) free_page(holdpage);
  // What was cast here may have left the whole party down; the main loop
  // looks, as after any attack used outside battle.
  death_check_request = true;
}

void spells_screen(int32_t slot) { old_spells_menu(slot); }
