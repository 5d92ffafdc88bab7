// Battle menus: the per-tick update and the menu's keys and mouse.
#include "battle/battle_menus.h"

#include <string>

#include "backends/keyqueries.h"
#include "battle/battle_item_list.h"
#include "battle/battle_menudef.h"
#include "battle/battle_spell_list.h"
#include "battle/enemy_ai.h"
#include "battle/hero_targeting.h"
#include "battle/later_steps.h"
#include "battle/targets.h"
#include "battle/attack_effects.h"
#include "core/bitarray.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/shared_misc.h"
#include "core/tags.h"
#include "gamedata/attack_fields.h"
#include "menus/menu_stack.h"
#include "menus/menu_state.h"

namespace {

// Runs the open battle menu for one tick and turns the player's choice into battle state.
// run_battle_menus first ticks the item or spell list if one is open; otherwise update_battle_menu
// refreshes the entries and hero_battle_menu_tick reads the input and hands a choice to use_entry
// or cancel_menu. bat.menu_mode says which menu has the input: 0 the battle menu, 1 spells, 2
// items. The refresh has to come first, since the input is tested against the disabled flags it
// sets.
constexpr int kClickDrag = 9;
constexpr int kLeft = 1, kRight = 2;

bool is_auto_skip(const MenuDefItem& item) { return item.type == battleMenuSkip && item.subtype == 1; }

// Gives the turn up without acting and names h as next_hero. A player-controlled enemy uses this
// menu too, so its enemy_turn is released along with hero_turn.
void cancel_menu(BattleState& bat, int h) {
  bat.next_hero = h;
  bat.hero_turn = -1;
  if (is_enemy_slot(h)) bat.enemy_turn = -1;
  if (bat.turn.mode == 1 && !preference_bit(48)) bat.turn.reverse = true;
  if (keyval(-9) & 4) menu_sound(gen_word(174));
}

void use_entry(BattleState& bat, BattleSlots& bslot, const BattleHeroDefs* herodefs, int h) {
  BattleSlot& H = bslot[size_t(h)];
  MenuState& st = H.battle_menu_state;
  menu_sound(gen_word(173));
  if (st.pt < 0 || st.pt >= int(H.battle_menu.items.size())) return;
  const MenuDefItem& item = *H.battle_menu.items[size_t(st.pt)];
  if (item.disabled) return;
  switch (item.type) {
    case battleMenuAttack:
      // Stored as id + 1 so that 0 can mean no attack chosen: attack 0 becomes 1, which passes the
      // test in run_battle_menus.
      H.attack = item.subtype + 1;
      bat.targ.mode = 1;
      // Drops the press that chose the attack, so that it is not read again as a key for the
      // targeting that follows.
      clear_key_presses();
      break;
    case battleMenuSpells:
      bat.spell_list_num = item.subtype;
      open_battle_spell_list(bat, bslot, herodefs);
      break;
    case battleMenuItems:
      bat.menu_mode = 2;
      // The cursor, the scroll position and the description all start at slot 0 and have to agree.
      bat.item_cursor() = 0;
      bat.item_top() = 0;
      bat.item_hover() = -1;
      checkitemusability(bat.item_list, bslot, h);
      bat.item_text = inventory_slot_description(0);
      refresh_battle_item_planks(bat);
      break;
    case battleMenuSkip:
      finish_turn(bat, bslot, h);
      break;
    default: break;
  }
}

}  // namespace

bool battle_mouse_on() { return get_general_reld_bool("/mouse/mouse_battles"); }

bool battle_mouse_clicked(const MouseInfo& mouse, int32_t buttons) {
  return (mouse.release & buttons) && mouse.drag_dist <= kClickDrag;
}

void add_skip_turn_item(BattleSlot& slot) {
  // Searches item_list, not the rebuilt items array, so repeated calls add a single automatic
  // skip.
  for (const auto& item : slot.battle_menu.item_list)
    if (is_auto_skip(*item)) return;
  append_menudef_item(slot.battle_menu, readglobalstring(332, "Skip Turn", 20), battleMenuSkip, 1);
}

bool battle_menu_has_usable_item(int s, BattleSlots& bslot, BattleState& bat, const BattleHeroDefs* herodefs) {
  BattleSlot& slot = bslot[size_t(s)];
  for (MenuDefItem* item : slot.battle_menu.items) {
    if (item->disabled) continue;
    switch (item->type) {
      case battleMenuAttack:
        if (attack_has_targets(s, item->subtype, bslot, bat)) return true;
        attack_set_tags_by_id(item->subtype);
        break;
      case battleMenuSpells:
        if (is_hero_slot(s) && spell_list_has_usable(bslot, s, item->subtype, herodefs, true)) return true;
        break;
      case battleMenuItems:
        if (items_usable_in_battle(bslot, s)) return true;
        break;
      case battleMenuSkip:
        // The automatic skip does not count as usable. If it did, its own presence would get it
        // removed on one tick and added back on the next.
        if (!is_auto_skip(*item)) return true;
        break;
      default: return true;
    }
  }
  return false;
}

void update_battle_menu(int s, BattleSlots& bslot, BattleState& bat, const BattleHeroDefs* herodefs) {
  BattleSlot& slot = bslot[size_t(s)];
  for (auto& item : slot.battle_menu.item_list) {
    // Flags are worked out afresh each tick, so an entry comes back as soon as its cost can be
    // paid or its tags change.
    item->disabled = 0;
    if (item->type == battleMenuAttack) {
      AttackData attack;
      load_attack_data(attack, item->subtype);
      if (atk::disable_if_unaffordable(attack) && !can_afford_attack(attack, s, 0, 0, bslot)) item->disabled = -1;
    }
    if (!tag_is_set(item->enable_tag1, -1) || !tag_is_set(item->enable_tag2, -1)) item->disabled = -1;
  }
  // The usability test below walks items, so the array must be rebuilt from the new flags first.
  rebuild_menu_item_array(slot.battle_menu);
  if (battle_menu_has_usable_item(s, bslot, bat, herodefs)) {
    // Runs backwards so that a deletion does not shift the indices still to be visited.
    for (int i = int(slot.battle_menu.items.size()) - 1; i >= 0; --i)
      if (is_auto_skip(*slot.battle_menu.items[size_t(i)])) delete_menu_item_at(slot.battle_menu, i);
  } else {
    add_skip_turn_item(slot);
  }
  setup_menustate_for_menudef(slot.battle_menu_state, slot.battle_menu);
}

void hero_battle_menu_tick(BattleState& bat, BattleSlots& bslot, const BattleHeroDefs* herodefs) {
  const int h = bat.hero_turn;
  if (h < 0 || h >= kCombatants) return;
  BattleSlot& H = bslot[size_t(h)];
  // A combatant stunned while its menu is open loses the turn before any input is read.
  if (register_active(H, statStun)) {
    bat.next_hero = h;
    bat.hero_turn = -1;
    return;
  }
  MenuState& st = H.battle_menu_state;
  bool cancel = game_cancel_key();
  usekey_cursor_sound();
  handle_menu_cursor(st, H.battle_menu);
  bool use = game_battle_use_key();
  if (battle_mouse_on()) {
    if (MouseInfo* mouse = readmousestate()) {
      find_menu_hover(st);
      const bool on_row = st.hover >= st.first && st.hover <= st.last;
      if (battle_mouse_clicked(*mouse, kLeft) && on_row && st.hover == st.pt) {
        use = true;
        // A handled click is cleared from the shared mouse state so that later readers in the same
        // tick do not act on it too.
        clear_flag_bits3(*mouse, kLeft);
      } else if ((mouse->clicks & kLeft) && !on_row && st.pt >= 0 && st.pt < int(H.battle_menu.items.size()) &&
                 H.battle_menu.items[size_t(st.pt)]->type == battleMenuAttack) {
        use = true;
        bat.targ.menu_drag = true;
        clear_flag_bits3(*mouse, kLeft);
      }
      if (battle_mouse_clicked(*mouse, kRight) || bat.mouse_hold > 9) {
        cancel = true;
        clear_flag_bits3(*mouse, kRight);
      }
    }
  }
  // Cancel is tested before use, so it wins when both arrive in one tick.
  if (cancel) {
    cancel_menu(bat, h);
    return;
  }
  if (use) use_entry(bat, bslot, herodefs, h);
}

// The three tests are separate, so a list that sets menu_mode back to 0 lets the battle menu run
// within the same call. True means an attack is chosen and targeting has begun.
bool run_battle_menus(BattleState& bat, BattleSlots& bslot, int slot) {
  const BattleHeroDefs* herodefs = bat.herodefs;
  if (bat.menu_mode == 2) battle_item_menu_tick(bat, bslot);
  if (bat.menu_mode == 1) battle_spell_menu_tick(bat, herodefs, bslot);
  if (bat.menu_mode == 0 && bat.hero_turn == slot) {
    update_battle_menu(slot, bslot, bat, herodefs);
    hero_battle_menu_tick(bat, bslot, herodefs);
  }
  return bslot[size_t(slot)].attack > 0 && bat.targ.mode > 0;
}
