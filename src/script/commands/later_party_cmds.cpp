// The later party commands: hero pictures, element damage, hand positions,
// stat caps, auto battle, locking and moving heroes by slot; inventory
// slots and item definitions; one-time tags, shops, inns and the rewards of
// the last battle.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/bitarray.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/tags.h"
#include "game/auto_tags.h"
#include "game/elementals.h"
#include "game/game_state.h"
#include "game/hero_levels.h"
#include "game/hero_stats.h"
#include "game/inventory.h"
#include "game/main_loop_requests.h"
#include "game/party_changes.h"
#include "game/walkabouts.h"
#include "gamedata/hero_defs.h"
#include "gamedata/item_defs.h"
#include "gamedata/needs_game.h"
#include "script/command_checks.h"
#include "script/command_support.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/needs_battle.h"
#include "script/needs_menus.h"
#include "script/script_errors.h"
#include "script/world_checks.h"
#include "script/script_profiling.h"

namespace {

// A word past the end of gen reads as 0, which the range checks below then take as their limit or
// count.
int32_t gen_word(size_t word) { return word < gen.size() ? gen[word] : 0; }
// Does no check of its own, so the slot must have passed one first.
HeroState& hero(int slot) { return gam.hero[size_t(slot)]; }
// The twelve stats, 0 to 11. cmd_battle_stat_name has a wider range of its own.
bool valid_stat(int32_t stat) { return bounds_check_arg(stat, 0, 11, "stat ID", "", serrBadOp); }

// ---- Heroes ---------------------------------------------------------------------------

void cmd_learn_spells_for_level() {
  // The script's truth value is passed on as -1 or 0.
  if (valid_party_slot(command_arg(0))) learn_spells_for_level(command_arg(0), command_arg(1) ? -1 : 0);
}

void reset_picture(bool palette) {
  const int32_t slot = command_arg(0), kind = command_arg(1);
  // The slot must hold a hero, because the default picture is looked up by that hero's id.
  if (!valid_filled_hero_slot(slot, kLastPartySlot, serrBound)) return;
  if (!bounds_check_arg(kind, 0, 2, "hero picture type", "", serrBound)) return;
  HeroDef def;
  loadherodata(def, hero(slot).id);
  HeroState& h = hero(slot);
  // The conditional on the left picks which field is written, and the one on the right picks the
  // matching default. Both must test palette the same way, or a picture number would land in a
  // palette field.
  if (kind == 0) (palette ? h.battle_pal : h.battle_pic) = palette ? def.battle_pal : def.battle_pic;
  if (kind == 1) {
    (palette ? h.pal : h.pic) = palette ? def.walk_pal : def.walk_pic;
    // Slots 0 to 3 are the ones whose change calls for the walkabout sprites to be loaded again.
    // For later slots the new values are just stored.
    if (slot <= 3) walkabouts_reload_hero_sprites();
  }
  if (kind == 2) (palette ? h.portrait_pal : h.portrait_pic) = palette ? def.portrait_pal : def.portrait_pic;
}
void cmd_reset_hero_picture() { reset_picture(false); }
void cmd_reset_hero_palette() { reset_picture(true); }

bool element_args(int32_t& slot, int32_t& element) {
  slot = command_arg(0);
  element = command_arg(1);
  // The limit is the smaller of the game's own element count and the 64 that the arrays hold. With
  // 8 elements 0 to 7 pass, and with none the upper limit is -1.
  return valid_filled_hero_slot(slot, kLastPartySlot, serrBadOp) &&
         bounds_check_arg(element, 0, std::min(gen_word(89), 64) - 1, "element number", "", serrBound);
}
void cmd_set_element_damage() {
  // Scripts use percentages and the hero holds a factor: 150 is stored as 1.5.
  int32_t slot, element;
  if (element_args(slot, element)) hero(slot).elementals[size_t(element)] = float(command_arg(2) * 0.01);
}
void cmd_get_element_damage() {
  int32_t slot, element;
  // Rounded because the stored float may be slightly off: 110 percent is kept as about 1.1, and
  // must come back as 110 and not 109.
  if (element_args(slot, element)) command_result = round_saturate(double(hero(slot).elementals[size_t(element)]) * 100);
}
void cmd_effective_element_damage() {
  int32_t slot, element;
  if (!element_args(slot, element)) return;
  // The calculation fills in all the elements at once, and one of them is then reported. The
  // hero's stored values, which cmd_get_element_damage reads, are not written here.
  std::array<float, 64> values{};
  calc_hero_elementals(values, slot);
  command_result = round_saturate(double(values[size_t(element)]) * 100);
}

bool hand_args(int32_t& slot, int32_t& frame) {
  slot = command_arg(0);
  frame = command_arg(1);
  // The slot need not hold a hero, so the hand commands can read and write an empty slot. There
  // are two attack frames, 0 and 1.
  return valid_party_slot(slot) && bounds_check_arg(frame, 0, 1, "attack frame", "", serrBadOp);
}
void cmd_set_hand_x() {
  int32_t slot, frame;
  if (!hand_args(slot, frame)) return;
  hero(slot).hand_pos[size_t(frame)].x = command_arg(2);
  // One mark covers both frames and both axes, so setting a single coordinate marks the whole set
  // as overridden.
  hero(slot).hand_pos_overridden = -1;
}
void cmd_set_hand_y() {
  int32_t slot, frame;
  if (!hand_args(slot, frame)) return;
  hero(slot).hand_pos[size_t(frame)].y = command_arg(2);
  hero(slot).hand_pos_overridden = -1;
}
void cmd_get_hand_x() {
  int32_t slot, frame;
  if (hand_args(slot, frame)) command_result = hero(slot).hand_pos[size_t(frame)].x;
}
void cmd_get_hand_y() {
  int32_t slot, frame;
  if (hand_args(slot, frame)) command_result = hero(slot).hand_pos[size_t(frame)].y;
}
void default_hand(bool want_x) {
  int32_t slot, frame;
  // The default belongs to the hero's definition, so unlike the other hand commands this one needs
  // a hero in the slot. An empty one leaves command_result alone.
  if (!hand_args(slot, frame) || hero(slot).id < 0) return;
  const XYPair hand = get_hero_hand_pos(hero(slot).id, frame);
  command_result = want_x ? hand.x : hand.y;
}
void cmd_default_hand_x() { default_hand(true); }
void cmd_default_hand_y() { default_hand(false); }

void cmd_get_stat_cap() {
  // The caps lie side by side in gen, one word for each stat from word 65 on: stat 3 is in word 68
  // and stat 11 in word 76.
  if (valid_stat(command_arg(0))) command_result = gen_word(65 + size_t(command_arg(0)));
}
void cmd_set_stat_cap() {
  const int32_t stat = command_arg(0), cap = command_arg(1);
  if (!valid_stat(stat)) return;
  // Refused before anything is written, so the old cap stays in force.
  if (cap < 0) {
    scripterr_filtered("set hero stat cap: invalid negative cap value " + std::to_string(cap), serrBadOp);
    return;
  }
  if (size_t(65 + stat) < gen.size()) gen[size_t(65 + stat)] = cap;
  // Stats already worked out were held to the old cap, so each party slot is recomputed, the
  // reserve included.
  for (int slot = 0; slot < kPartySlots; ++slot) recompute_and_cap_hero_stats(slot);
}

void cmd_delete_hero_in_slot() {
  // The script gets -1 unless a hero was really deleted, and then 0.
  command_result = -1;
  const int32_t slot = command_arg(0);
  if (!valid_party_slot(slot) || hero(slot).id < 0) return;
  deletehero(slot, 0);
  command_result = 0;
}
void cmd_restore_party() { innrestore(command_arg(0)); }
void cmd_set_auto_battle() {
  if (valid_filled_hero_slot(command_arg(0), kLastPartySlot, serrBadOp))
    hero(command_arg(0)).auto_battle = command_arg(1) ? -1 : 0;
}
void cmd_get_auto_battle() {
  if (valid_filled_hero_slot(command_arg(0), kLastPartySlot, serrBadOp))
    command_result = hero(command_arg(0)).auto_battle ? 1 : 0;
}
void cmd_hero_uses_level_mp() {
  if (valid_party_slot(command_arg(0))) command_result = hero_uses_lmp(command_arg(0)) ? 1 : 0;
}
void cmd_hero_is_locked() {
  // The argument names a hero and the search gives the slot, or a negative number if the hero is
  // not found. The lock and unlock commands take a slot instead.
  const int slot = find_party_hero(command_arg(0), false, serrWarn);
  if (slot >= 0) command_result = hero(slot).locked ? 1 : 0;
}
void cmd_into_active_party() {
  // A refused slot answers -1. Otherwise the answer is whatever the swap returns.
  command_result = -1;
  if (valid_filled_hero_slot(command_arg(0), kLastPartySlot, serrBadOp)) command_result = swap_into_active_party(command_arg(0));
}
void cmd_out_of_active_party() {
  command_result = -1;
  if (valid_filled_hero_slot(command_arg(0), kLastPartySlot, serrBadOp)) command_result = swap_out_of_active_party(command_arg(0));
}
void cmd_lock_slot() {
  if (valid_filled_hero_slot(command_arg(0), kLastPartySlot, serrBadOp)) hero(command_arg(0)).locked = -1;
}
void cmd_unlock_slot() {
  if (valid_filled_hero_slot(command_arg(0), kLastPartySlot, serrBadOp)) hero(command_arg(0)).locked = 0;
}
// Works from the hero definition alone, so the hero need not be in the party and the stats of one
// who is play no part.
void cmd_hero_stat_at_level() {
  const int32_t id = command_arg(0), stat = command_arg(1), level = command_arg(2);
  if (!valid_hero_id(id) || !valid_stat(stat)) return;
  if (!bounds_check_arg(level, 0, current_max_level(), "hero level", "", serrBound)) return;
  HeroDef def;
  loadherodata(def, id);
  command_result = hero_stat_at_level(def, stat, level);
}

// ---- Inventory and items --------------------------------------------------------------

InventorySlot& inv(int slot) { return inventory[size_t(slot)]; }
// Call this after writing to a slot. The item tags are worked out from the changed inventory
// first, and tag_updates follows so that it acts on the new tags.
void after_slot_change(int slot) {
  update_inventory_caption(slot);
  eval_item_tags();
  tag_updates(-1);
}

void cmd_item_in_slot() {
  const int32_t slot = command_arg(0);
  // used decides whether the slot is empty, not the id: a cleared slot has id 0, which is also a
  // real item.
  if (valid_item_slot(slot)) command_result = inv(slot).used ? inv(slot).id : -1;
}
void cmd_set_item_in_slot() {
  const int32_t slot = command_arg(0), item = command_arg(1);
  if (!valid_item_slot(slot)) return;
  InventorySlot& s = inv(slot);
  // -1 is tested before the item check because it is the request to empty the slot.
  if (item == -1) {
    s.used = s.id = s.num = 0;
  } else if (valid_item_id(item)) {
    // Taken before the slot is overwritten. A slot that held something keeps its count for the new
    // item, and an empty one starts at 1.
    const bool was_empty = !s.used || s.num < 1;
    s.id = item;
    if (was_empty) s.num = 1;
    s.used = -1;
    const int32_t stack = get_item_stack_size(item);
    // The new item may stack lower than the old one. A slot holding 20 that gets an item with a
    // stack of 15 keeps 15, and the other 5 go through getitem.
    if (s.num > stack) {
      const int32_t surplus = s.num - stack;
      // The slot is cut to a full stack before getitem runs, so the inventory is consistent when
      // the surplus is added.
      s.num = stack;
      getitem(item, surplus);
    }
  }
  after_slot_change(slot);
}
void cmd_item_count_in_slot() {
  const int32_t slot = command_arg(0);
  if (valid_item_slot(slot)) command_result = inv(slot).used ? inv(slot).num : 0;
}
void cmd_set_item_count_in_slot() {
  const int32_t slot = command_arg(0), count = command_arg(1);
  if (!valid_item_slot(slot)) return;
  InventorySlot& s = inv(slot);
  // A count of 0 empties the slot, and is no error for one that is already empty.
  if (count == 0) {
    s.used = s.id = s.num = 0;
  } else if (s.used) {
    // A count above the stack size is refused and the old count stays. Unlike in
    // cmd_set_item_in_slot, no surplus is handed on.
    if (bounds_check_arg(count, 1, get_item_stack_size(s.id), "item count", "", serrBound)) s.num = count;
  } else {
    scripterr_filtered("set item count in slot: can't set count for empty slot " + std::to_string(slot), serrBound);
  }
  after_slot_change(slot);
}
void cmd_compact_inventory() { compact_inventory(); }
void cmd_item_stack_size() {
  if (valid_item_id(command_arg(0))) command_result = get_item_stack_size(command_arg(0));
}

void use_item(int32_t item) {
  // Filled in by menu_use_item when the item calls for a text box, and left at 0 otherwise.
  int32_t box = 0;
  // The target picker is a screen of its own: its time is not the script's.
  untimed([&] { command_result = menu_use_item(item, box, "") ? 1 : 0; });
  // Using an item can change what the party holds, so the tags are brought up to date before a
  // text box is requested.
  eval_item_tags();
  tag_updates(-1);
  if (box > 0) request_textbox(box);
}
void cmd_use_item() {
  if (valid_item_id(command_arg(0))) use_item(command_arg(0));
}
void cmd_use_item_in_slot() {
  const int32_t slot = command_arg(0);
  // Only the id is passed on, not the slot. An empty slot does nothing and leaves command_result
  // alone.
  if (valid_item_slot(slot) && inv(slot).used) use_item(inv(slot).id);
}

void cmd_item_description() {
  const int32_t string = command_arg(0), item = command_arg(1);
  // Both arguments are checked before the string is written. A result of 1 tells the script that
  // the description was stored.
  if (!valid_plotstring(string, serrBound) || !valid_item_id(item)) return;
  plotstrings[size_t(string)].text = readitemdescription(item);
  command_result = 1;
}

// An item field, after the item check; -1 for a failed check.
template <typename Field>
void item_field(Field field) {
  // The definition is loaded for each call, and the caller's function picks one field from it.
  const int32_t item = command_arg(0);
  if (!valid_item_id(item)) return;
  ItemDef def;
  loaditemdata(def, item);
  command_result = field(def);
}
void cmd_item_buy_price() { item_field([](const ItemDef& d) { return d.buy_price; }); }
// The one added turns a stored -1 into 0, and spell 0 into 1. The attack fields below are shifted
// in the same way, while the price, text box and weapon picture fields are passed on unshifted.
void cmd_item_teaches() { item_field([](const ItemDef& d) { return d.teach_spell + 1; }); }
void cmd_item_oob_attack() { item_field([](const ItemDef& d) { return d.oob_attack + 1; }); }
void cmd_item_text_box() { item_field([](const ItemDef& d) { return d.text_box; }); }
void cmd_item_menu_attack() { item_field([](const ItemDef& d) { return d.battle_items_menu_attack + 1; }); }
void cmd_item_weapon_attack() { item_field([](const ItemDef& d) { return d.battle_weapon_attack + 1; }); }
void cmd_item_weapon_picture() { item_field([](const ItemDef& d) { return d.wep_pic; }); }
void cmd_item_weapon_palette() { item_field([](const ItemDef& d) { return d.wep_pal; }); }
void cmd_item_stat_bonus() {
  const int32_t stat = command_arg(1);
  // The stat check also bounds the index into stat_bonuses below.
  if (!valid_item_id(command_arg(0)) || !valid_stat(stat)) return;
  ItemDef def;
  loaditemdata(def, command_arg(0));
  command_result = def.stat_bonuses.sta[size_t(stat)];
}
void cmd_item_equips_in_slot() {
  const int32_t where = command_arg(1);
  if (!valid_item_id(command_arg(0)) || !bounds_check_arg(where, 1, 5, "Equipment slot", "", serrBound)) return;
  ItemDef def;
  loaditemdata(def, command_arg(0));
  // Scripts count equipment slots from 1 and the array from 0, so slot 1 reads entry 0 and slot 5
  // entry 4.
  command_result = def.eqslots[size_t(where - 1)] ? 1 : 0;
}

// ---- Battle data, one-time tags, shops and inns ----------------------------------------------

void cmd_battle_stat_name() {
  const int32_t string = command_arg(0), stat = command_arg(1);
  if (!valid_plotstring(string, serrBound)) return;
  // A stat out of range clears the string without an error, and the missing 1 in command_result
  // tells the script.
  if (stat < 0 || stat > 15) {
    plotstrings[size_t(string)].text.clear();
    return;
  }
  plotstrings[size_t(string)].text = battle_statnames(stat);
  command_result = 1;
}

void cmd_use_attack_outside_battle() {
  const int32_t attack = command_arg(0), attacker = command_arg(1), target = command_arg(2);
  // Scripts number attacks from 1, so the limit is one above the highest attack and the call below
  // takes one off: attack ID 1 runs attack 0.
  if (!bounds_check_arg(attack, 1, gen_word(34) + 1, "attack ID", "", serrBound)) return;
  // The attacker must be a party slot, but the target may also be -1, which is passed on as it is.
  if (!valid_party_slot(attacker) || !bounds_check_arg(target, -1, kLastPartySlot, "hero party slot", "", serrBound))
    return;
  command_result = outside_battle_attack(attack - 1, attacker, target) ? 1 : 0;
}

bool valid_onetime(int32_t tag) { return bounds_check_arg(tag, 1, 15999, "onetime use tag", "", serrBound); }
void cmd_onetime_used() {
  const int32_t tag = command_arg(0);
  // Sixteen tags share a word, so tag 100 lies in word 6. The size is checked first because the
  // list may be shorter than the highest tag allowed, and then command_result is left alone.
  if (valid_onetime(tag) && tag / 16 < int32_t(onetime_bits.size())) command_result = readbit(onetime_bits, 0, tag);
}
void cmd_set_onetime() {
  const int32_t tag = command_arg(0);
  if (!valid_onetime(tag)) return;
  // A tag past the end of the list is not stored, as the list is not grown here.
  if (tag / 16 < int32_t(onetime_bits.size())) set_tag_in_bits(onetime_bits, tag, command_arg(1));
  tag_updates(-1);
}

void shop_empty(int32_t mode) {
  const int32_t shop = command_arg(0);
  // The highest shop number is in gen word 97. The mode is fixed by the command number, 0 for one
  // command and 1 for the other.
  if (bounds_check_arg(shop, 0, gen_word(97), "Shop ID", "", serrBound)) command_result = is_shop_empty(shop, mode) ? 1 : 0;
}
void cmd_inn() {
  // The time the player spends in the inn is not counted as the script's.
  untimed([] { command_result = inn_screen(command_arg(0), command_arg(1) ? -1 : 0); });
}

void cmd_last_gold() { command_result = last_battle_rewards.gold; }
void cmd_last_exp() { command_result = last_battle_rewards.exp; }
int32_t found_entries() {
  int32_t n = 0;
  // Gives one past the last entry in use, not the number in use: counts of 2, 0 and 1 give 3. A
  // script that loops up to it meets the gaps as well, and must expect empty entries.
  for (size_t i = 0; i < last_battle_rewards.found.size(); ++i)
    if (last_battle_rewards.found[i].count >= 1) n = int32_t(i) + 1;
  return n;
}
void cmd_found_item() {
  const int32_t entry = command_arg(0);
  command_result = -1;
  if (entry == -1) command_result = found_entries();
  // An entry with a count of 0 keeps the -1 set above, as its item number would look like a real
  // item. Entries run from 0 to 16.
  if (entry >= 0 && entry <= 16 && last_battle_rewards.found[size_t(entry)].count != 0)
    command_result = last_battle_rewards.found[size_t(entry)].item;
}
void cmd_found_item_count() {
  const int32_t entry = command_arg(0);
  if (entry == -1) command_result = found_entries();
  // An empty entry answers 0 here, where cmd_found_item answers -1. An entry outside the range
  // leaves command_result as it was.
  if (entry >= 0 && entry <= 16) command_result = last_battle_rewards.found[size_t(entry)].count;
}

}  // namespace

// Scripts call by these numbers, so a number must stay with its handler. Both shop commands share
// shop_empty and differ only in the mode passed.
void register_later_party_commands() {
  register_command(445, cmd_learn_spells_for_level);
  register_command(449, cmd_reset_hero_picture);
  register_command(450, cmd_reset_hero_palette);
  register_command(497, cmd_set_element_damage);
  register_command(498, cmd_get_element_damage);
  register_command(499, cmd_effective_element_damage);
  register_command(534, cmd_set_hand_x);
  register_command(535, cmd_set_hand_y);
  register_command(536, cmd_get_hand_x);
  register_command(537, cmd_get_hand_y);
  register_command(538, cmd_default_hand_x);
  register_command(539, cmd_default_hand_y);
  register_command(545, cmd_get_stat_cap);
  register_command(546, cmd_set_stat_cap);
  register_command(715, cmd_delete_hero_in_slot);
  register_command(727, cmd_restore_party);
  register_command(728, cmd_set_auto_battle);
  register_command(729, cmd_get_auto_battle);
  register_command(741, cmd_hero_uses_level_mp);
  register_command(780, cmd_hero_is_locked);
  register_command(793, cmd_into_active_party);
  register_command(794, cmd_out_of_active_party);
  register_command(795, cmd_lock_slot);
  register_command(796, cmd_unlock_slot);
  register_command(813, cmd_hero_stat_at_level);
  register_command(440, cmd_item_in_slot);
  register_command(441, cmd_set_item_in_slot);
  register_command(442, cmd_item_count_in_slot);
  register_command(443, cmd_set_item_count_in_slot);
  register_command(781, cmd_compact_inventory);
  register_command(547, cmd_item_stack_size);
  register_command(490, cmd_use_item);
  register_command(491, cmd_use_item_in_slot);
  register_command(557, cmd_item_description);
  register_command(782, cmd_item_buy_price);
  register_command(783, cmd_item_teaches);
  register_command(784, cmd_item_oob_attack);
  register_command(785, cmd_item_text_box);
  register_command(786, cmd_item_stat_bonus);
  register_command(787, cmd_item_equips_in_slot);
  register_command(788, cmd_item_menu_attack);
  register_command(789, cmd_item_weapon_attack);
  register_command(797, cmd_item_weapon_picture);
  register_command(798, cmd_item_weapon_palette);
  register_command(749, cmd_battle_stat_name);
  register_command(467, cmd_use_attack_outside_battle);
  register_command(540, cmd_onetime_used);
  register_command(541, cmd_set_onetime);
  register_command(761, [] { shop_empty(0); });
  register_command(762, [] { shop_empty(1); });
  register_command(763, cmd_inn);
  register_command(799, cmd_last_gold);
  register_command(800, cmd_last_exp);
  register_command(801, cmd_found_item);
  register_command(802, cmd_found_item_count);
}
