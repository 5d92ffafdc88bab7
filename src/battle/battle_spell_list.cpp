// The battle spell list.
#include "battle/battle_spell_list.h"

#include <algorithm>

#include "backends/keyqueries.h"
#include "battle/battle_menus.h"
#include "battle/enemy_ai.h"
#include "battle/hero_auto_battle.h"
#include "core/bitarray.h"
#include "core/needs_backends.h"
#include "core/shared_misc.h"
#include "core/strutil.h"
#include "game/game_state.h"
#include "game/needs_menus.h"   // attack_cost_info
#include "gamedata/attack_fields.h"
#include "menus/menu_state.h"

namespace {

// Runs the spell list of the hero whose turn it is. open_battle_spell_list must come first: for
// kinds 0 and 1 it fills the entries and sets menu_mode, while kind 2 picks an attack at once and
// goes on to targeting. battle_spell_menu_tick then moves the cursor by keys and mouse, and either
// closes the list or hands over to choose_spell, which stores the attack in the hero's slot and
// starts targeting.
constexpr int kLeft = 1, kRight = 2;
constexpr RectType kSpellBox{5, 6, 310, 95};
constexpr RectType kCancelCell{9, 90, 104, 8};

// Three columns, filled row by row: entry 7 is column 1 of row 2, at 120, 24.
RectType spell_cell(int i) { return {(i % 3) * 104 + 16, (i / 3) * 8 + 8, 104, 8}; }

bool fires(int code) { return keyval(code) > 1; }

// Dropping the key presses keeps the one that closed the list from acting again elsewhere.
void close_list(BattleState& bat) {
  bat.menu_mode = 0;
  clear_key_presses();
}

// Needs the cursor on a spell entry: the cancel row, 24, is past the end of spell_list. A refused
// spell leaves the list open.
void choose_spell(BattleState& bat, BattleSlots& bslot, const BattleHeroDefs* herodefs) {
  const int h = bat.hero_turn;
  const int q = bat.spell_cursor;
  const BattleSpellEntry& e = bat.spell_list[size_t(q)];
  const int kind = spell_list_kind(herodefs, h, bat.spell_list_num);
  bool ok = false;
  AttackData attack;
  if (e.attack >= 0) {
    load_attack_data(attack, e.attack);
    // Tested afresh from the attack data instead of relying on the entry's enabled flag. The row
    // is the MP level, so entry 7 draws on level 2.
    ok = atk::usable_in_battle(attack) && can_afford_attack(attack, h, kind, q / 3, bslot);
  }
  if (!ok) {
    menu_sound(gen_word(174));
    return;
  }
  menu_sound(gen_word(173));
  BattleSlot& H = bslot[size_t(h)];
  if (kind == 1) H.lmp_level = q / 3;
  // Stored plus one, since 0 means no attack chosen.
  H.attack = e.attack + 1;
  bat.targ.mode = 1;
  close_list(bat);
}

}  // namespace

// Spells are saved as id plus one, so an empty 0 comes back as -1, the same answer as for an index
// out of range.
int hero_spell(int hero, int list, int i) {
  if (hero < 0 || hero > 3 || list < 0 || list > 3 || i < 0 || i >= kSpellListSlots) return -1;
  return gam.hero[size_t(hero)].spells[size_t(list)][size_t(i)] - 1;
}

int spell_list_kind(const BattleHeroDefs* herodefs, int slot, int list) {
  if (!herodefs || !is_hero_slot(slot) || list < 0 || list > 3) return 3;
  return (*herodefs)[size_t(slot)].list_types[size_t(list)];
}

// Level MP is looked up only for a hero's kind 1 list with a level of 0-7; otherwise 0 is passed.
std::string battle_spell_cost_text(const BattleSlots& bslot, int attack, int hero, int kind, int level) {
  const BattleSlot& s = bslot[size_t(hero)];
  const int32_t lmp =
      kind == 1 && is_hero_slot(hero) && level >= 0 && level < 8 ? gam.hero[size_t(hero)].levelmp[size_t(level)] : 0;
  return attack_cost_info(attack, s.stat.cur[statFocus], s.stat.cur[statMP], s.stat.max[statMP], kind, level, lmp);
}

// Stops at the first attack usable in battle; with check set it must be affordable as well.
bool spell_list_has_usable(BattleSlots& bslot, int slot, int list, const BattleHeroDefs* herodefs, bool check) {
  const int kind = spell_list_kind(herodefs, slot, list);
  for (int i = 0; i < kSpellListSlots; ++i) {
    const int id = hero_spell(slot, list, i);
    if (id < 0) continue;
    AttackData attack;
    load_attack_data(attack, id);
    if (!atk::usable_in_battle(attack)) continue;
    if (!check || can_afford_attack(attack, slot, kind, i / 3, bslot)) return true;
  }
  return false;
}

void open_battle_spell_list(BattleState& bat, BattleSlots& bslot, const BattleHeroDefs* herodefs) {
  const int h = bat.hero_turn;
  const int list = bat.spell_list_num;
  const int kind = spell_list_kind(herodefs, h, list);
  if (kind == 0 || kind == 1) {
    bat.menu_mode = 1;
    bat.spell_cursor = 0;
    bat.spell_hover = -1;
    for (int i = 0; i < kSpellListSlots; ++i) {
      BattleSpellEntry& e = bat.spell_list[size_t(i)];
      // Reset first, so an empty slot keeps no text from the list shown before.
      e = BattleSpellEntry{};
      e.attack = hero_spell(h, list, i);
      if (e.attack >= 0) {
        AttackData attack;
        load_attack_data(attack, e.attack);
        e.name = attack.name;
        e.description = attack.description;
        e.cost = battle_spell_cost_text(bslot, e.attack, h, kind, i / 3);
        e.enabled = atk::usable_in_battle(attack) && can_afford_attack(attack, h, kind, i / 3, bslot);
      }
      e.name = rpad_string(e.name, " ", 10);
    }
  } else if (kind == 2) {
    // A negative id means no pick, and the hero's attack and the targeting mode stay as they were.
    const int id = random_spell_from_list(bslot, h, list, herodefs, preference_bit(54) != 0, false);
    if (id >= 0) {
      bslot[size_t(h)].attack = id + 1;
      bat.targ.mode = 1;
      clear_key_presses();
    }
  }
}

void battle_spell_menu_tick(BattleState& bat, const BattleHeroDefs* herodefs, BattleSlots& bslot) {
  int& q = bat.spell_cursor;
  const int before = q;
  usekey_cursor_sound();
  // From the top row this wraps to the cancel row.
  if (fires(-2)) q = q > 2 ? q - 3 : kSpellCancelRow;
  // The last row steps to cancel, as 22 + 3 is cut to 24; cancel wraps to 0.
  if (fires(-3)) q = q < kSpellCancelRow ? std::min(q + 3, kSpellCancelRow) : 0;
  if (fires(71)) q = 0;
  if (fires(79)) q = kSpellCancelRow;
  if (fires(73)) q = q % 3;
  // The cancel row has no columns, so sideways steps and the jump to the last row (7 goes to 22)
  // are skipped there.
  if (q != kSpellCancelRow) {
    if (fires(81)) q = q % 3 + 21;
    if (fires(-4) && q > 0) {
      q -= 1;
      menu_sound(gen_word(175));
    }
    if (fires(-5) && q < kSpellCancelRow) {
      q += 1;
      menu_sound(gen_word(175));
    }
  }
  (void)before;
  bool cancel = game_cancel_key();
  bool use = game_battle_use_key();
  bat.spell_hover = -1;
  if (battle_mouse_on()) {
    if (MouseInfo* mouse = readmousestate()) {
      const XYPair at = menu_mouse_pos();
      int cell = -1;
      if (rect_contains_point(kSpellBox, at)) {
        for (int i = 0; i < kSpellListSlots && cell < 0; ++i)
          if (rect_contains_point(spell_cell(i), at)) cell = i;
        if (cell < 0 && rect_contains_point(kCancelCell, at)) cell = kSpellCancelRow;
        bat.spell_hover = cell;
      }
      if (battle_mouse_clicked(*mouse, kLeft)) {
        if (cell >= 0) {
          // Compared before the cursor moves: a first click on a spell selects it, a second uses
          // it, while cancel acts at once. A left click in a gap inside the box does nothing.
          const bool again = cell == q || cell == kSpellCancelRow;
          q = cell;
          menu_sound(gen_word(175));
          if (again) use = true;
        } else if (!rect_contains_point(kSpellBox, at)) {
          cancel = true;
        }
        clear_flag_bits3(*mouse, kLeft);
      } else if (battle_mouse_clicked(*mouse, kRight)) {
        // The right button only selects a cell; off the cells it cancels, even inside the box.
        if (cell >= 0) {
          q = cell;
          menu_sound(gen_word(175));
        } else {
          cancel = true;
        }
        clear_flag_bits3(*mouse, kRight);
      }
    }
  }
  // Cancel wins over use, and the return here keeps row 24 from reaching choose_spell.
  if (cancel || (use && q == kSpellCancelRow)) {
    close_list(bat);
    return;
  }
  if (use) choose_spell(bat, bslot, herodefs);
}
