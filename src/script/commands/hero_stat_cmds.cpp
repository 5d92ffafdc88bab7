// Hero stat, level, equipment and spell commands: the numbers of the heroes
// in the 41 party slots, changed through the hero routines that keep their
// consequences (maximum stats, level-ups, equipment, tags) in step.
#include <algorithm>
#include <string>

#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "game/auto_tags.h"
#include "game/equipment.h"
#include "game/game_state.h"
#include "game/hero_levels.h"
#include "game/hero_stats.h"
#include "gamedata/hero_defs.h"
#include "gamedata/item_defs.h"
#include "script/command_checks.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/script_errors.h"
#include "script/world_checks.h"

namespace {

// Does no range check of its own, so callers pass a slot that was validated or clamped first.
HeroState& hero(int slot) { return gam.hero[size_t(slot)]; }
// Pulls a bad slot into range instead of reporting it: -3 means slot 0, and a number past the end
// means the last slot.
int clamped_slot() { return std::clamp(command_arg(0), 0, kLastPartySlot); }
// Scripts count equipment slots from 1, the arrays from 0: 1 gives 0, 5 gives 4, and 0 or 9 are
// clamped to 0 and 4. The subtraction is done in 64 bits so that the lowest int32 cannot overflow.
int32_t where_slot(int32_t where) { return int32_t(std::clamp<int64_t>(int64_t(where) - 1, 0, 4)); }

void retag() {
  eval_hero_tags();
  tag_updates(-1);
}

// The mask holds 16 bits to a word, so bit 37 is bit 5 of word 2.
bool learnt_bit(const HeroState& h, int bit) { return (h.learnmask[size_t(bit / 16)] >> (bit % 16)) & 1; }
// The same bit number counts through the spell lists, 24 entries each: bit 37 is list 1, position
// 13.
int32_t& spell_at(HeroState& h, int bit) { return h.spells[size_t(bit / 24)][size_t(bit % 24)]; }

void cmd_unequip() {
  const int32_t slot = command_arg(0);
  if (valid_party_slot(slot)) unequip(slot, where_slot(command_arg(1)));
}

void cmd_forceequip() {
  const int32_t slot = command_arg(0), item = command_arg(2);
  if (!valid_party_slot(slot) || !valid_item_id(item)) return;
  command_result = doequip(item, slot, where_slot(command_arg(1))) ? 1 : 0;
}

// def_wep holds the item number plus one, so a stored 0 reads as -1.
void cmd_getdefaultweapon() {
  if (valid_party_slot(command_arg(0))) command_result = hero(command_arg(0)).def_wep - 1;
}

void cmd_setdefaultweapon() {
  const int32_t slot = command_arg(0), item = command_arg(1);
  if (!valid_party_slot(slot) || !valid_item_id(item)) return;
  HeroState& h = hero(slot);
  // Read before def_wep is overwritten, because the test below needs the former default.
  const int32_t old_default = h.def_wep - 1;
  h.def_wep = item + 1;
  // A hero wearing the old default changes to the new one; any other weapon is put on again
  // through doequip and stays in place.
  if (h.equip[0] == old_default)
    doequip(item, slot, 0);
  else
    doequip(h.equip[0], slot, 0);
}

void cmd_equipwhere() {
  const int32_t item = command_arg(0), slot = command_arg(1);
  if (!valid_item_id(item) || !valid_party_slot(slot)) return;
  const HeroState& h = hero(slot);
  // An empty party slot has a negative id, which must not reach the equip bit lookup.
  if (h.id < 0) return;
  ItemDef def;
  loaditemdata(def, item);
  if (!item_read_equipbit(def, h.id)) return;
  // Searches downwards, so an item fitting slots 0 and 3 answers 4, the higher slot counted from
  // 1. With no fitting slot command_result is left alone.
  for (int i = kItemEquipSlots - 1; i >= 0; --i)
    if (def.eqslots[size_t(i)]) {
      command_result = i + 1;
      return;
    }
}

// The stat array of a type, null for a type that is none of the three.
std::array<int32_t, kHeroStats>* stat_array(HeroState& h, int32_t type) {
  // Points into the hero itself, so writing through it would change the stat. The caller has to
  // test for null.
  return type == 0 ? &h.cur : type == 1 ? &h.max : type == 2 ? &h.base : nullptr;
}

// Number 12, the level, is outside this range, so the get and set commands deal with it before
// calling here.
bool valid_stat(int32_t stat) { return bounds_check_arg(stat, 0, 11, "stat ID", "", serrBadOp); }

void cmd_getherostat() {
  HeroState& h = hero(clamped_slot());
  const int32_t stat = command_arg(1), type = command_arg(2);
  if (stat == 12) {
    command_result = type == 0 ? h.lev : type == 1 ? h.lev_gain : 0;
    return;
  }
  if (!valid_stat(stat)) return;
  auto* values = stat_array(h, type);
  if (!values) {
    scripterr_filtered("get hero stat: stat type not 'current stat', 'maximum stat' or 'base stat'", serrBadOp);
    return;
  }
  command_result = (*values)[size_t(stat)];
}

void cmd_setherostat() {
  const int slot = clamped_slot();
  HeroState& h = hero(slot);
  const int32_t stat = command_arg(1), value = command_arg(2), type = command_arg(3);
  // Writes the level or the level gain alone; unlike cmd_setherolevel, experience and stats are
  // not brought into line.
  if (stat == 12) {
    if (type == 0) h.lev = value;
    if (type == 1) h.lev_gain = value;
    return;
  }
  if (!valid_stat(stat)) return;
  const size_t s = size_t(stat);
  switch (type) {
    case 0:
      h.cur[s] = value;
      // Of the current stats, only number 0 has the hero tags worked out again.
      if (stat == 0) retag();
      break;
    case 1:
      // Moves the base by as much as the maximum changes: with base 30 and maximum 50, a new
      // maximum of 60 makes the base 40. This has to come before h.max is overwritten, or the
      // difference would be zero.
      h.base[s] = wrap32(int64_t(h.base[s]) + value - h.max[s]);
      h.max[s] = value;
      break;
    case 2:
      h.base[s] = value;
      // The maximum follows from the base, so it is recomputed after the base is stored.
      recompute_hero_max_stats(slot);
      break;
    default:
      scripterr_filtered("set hero stat: stat type not 'current stat', 'maximum stat' or 'base stat'", serrBadOp);
  }
}

void cmd_checkequipment() {
  if (valid_party_slot(command_arg(0))) command_result = hero(command_arg(0)).equip[size_t(where_slot(command_arg(1)))];
}

// Success is reported to the script as -1, not 1.
void cmd_teachspell() { command_result = trylearn(clamped_slot(), command_arg(1)) ? -1 : 0; }

void cmd_forgetspell() {
  HeroState& h = hero(clamped_slot());
  const int32_t attack = command_arg(1);
  // Goes through all lists without stopping, so a spell held in several places is removed from
  // each.
  for (auto& list : h.spells)
    for (int32_t& entry : list)
      if (entry == attack) {
        entry = 0;
        command_result = 1;
      }
}

// Four lists of 24 positions; a position outside them is passed over without an error message.
bool spell_position(int32_t list, int32_t position) { return list >= 0 && list <= 3 && position >= 0 && position <= 23; }

void cmd_readspell() {
  const int32_t slot = command_arg(0), list = command_arg(1), position = command_arg(2);
  if (valid_party_slot(slot) && spell_position(list, position))
    command_result = hero(slot).spells[size_t(list)][size_t(position)];
}

void cmd_writespell() {
  const int32_t slot = command_arg(0), list = command_arg(1), position = command_arg(2), attack = command_arg(3);
  // Writing 0 empties the position, while negative values are refused.
  if (valid_party_slot(slot) && spell_position(list, position) && attack >= 0)
    hero(slot).spells[size_t(list)][size_t(position)] = attack;
}

void cmd_knowsspell() {
  const HeroState& h = hero(clamped_slot());
  const int32_t attack = command_arg(1);
  // Entries hold the attack id plus one and 0 marks an empty place, so searching for 0 would find
  // gaps instead of spells.
  if (attack < 1) return;
  for (const auto& list : h.spells)
    if (std::find(list.begin(), list.end(), attack) != list.end()) command_result = 1;
}

void cmd_canlearnspell() {
  const int slot = clamped_slot();
  const HeroState& h = hero(slot);
  const int32_t attack = command_arg(1), learn_type = command_arg(2);
  // Checked before loadherodata, which needs a real hero id.
  if (h.id < 0) {
    scripterr_filtered("can learn spell: fail on empty party slot " + std::to_string(slot), serrBound);
    return;
  }
  if (attack < 1) return;
  HeroDef def;
  loadherodata(def, h.id);
  for (int l = 0; l < 4; ++l)
    for (int p = 0; p < 24; ++p) {
      const SpellListEntry& e = def.spell_lists[size_t(l)][size_t(p)];
      // The hero's place must still be empty and the definition must offer this attack at the same
      // list and position with the same way of learning. The hero's level is not compared.
      if (h.spells[size_t(l)][size_t(p)] == 0 && e.attack == attack && e.learned == learn_type) {
        command_result = 1;
        return;
      }
    }
}

void cmd_setherolevel() {
  const int32_t slot = command_arg(0), level = command_arg(1);
  if (!valid_party_slot(slot) || level < 0) return;
  HeroState& h = hero(slot);
  // Taken while h.lev is still the old level: going from 5 to 8 gives 3, and going down gives a
  // negative gain.
  h.lev_gain = wrap32(int64_t(level) - h.lev);
  h.lev = level;
  // The experience needed is that of the level after the new one, and progress towards it restarts
  // at zero.
  h.exp_next = exp_for_level(add_wrap(level, 1), h.exp_mult);
  h.exp_cur = 0;
  // Runs once level and gain are both set; any nonzero third argument is passed on as -1.
  update_hero_after_levelup(slot, command_arg(2) ? -1 : 0);
  retag();
}

void cmd_giveexperience() {
  const int32_t slot = command_arg(0), amount = command_arg(1);
  // Slot -1 shares the amount out through the party routine; otherwise one hero gets it and is
  // updated for levels gained. Tags are refreshed either way.
  if (slot == -1) {
    distribute_party_experience(amount);
  } else {
    if (!valid_party_slot(slot)) return;
    give_hero_exp(slot, amount);
    update_hero_after_levelup(slot, 0);
  }
  retag();
}

void cmd_herolevelled() { command_result = hero(clamped_slot()).lev_gain; }

// 186 gives the spell's attack id, 469 the entry itself.
void spells_learnt(bool as_entry) {
  const int32_t slot = command_arg(0), n = command_arg(1);
  if (!valid_party_slot(slot)) return;
  HeroState& h = hero(slot);
  int32_t found = 0;
  // 96 bits cover the four lists of 24.
  for (int bit = 0; bit < 96; ++bit) {
    if (!learnt_bit(h, bit)) continue;
    // n counts learnt spells from 0: with bits 2, 7 and 30 set, n = 1 picks bit 7.
    if (found == n) {
      command_result = as_entry ? spell_at(h, bit) : spell_at(h, bit) - 1;
      return;
    }
    ++found;
  }
  // -1 asks for the number of learnt spells. Another n that matches nothing leaves command_result
  // unchanged.
  if (n == -1) command_result = found;
}
void cmd_spellslearnt() { spells_learnt(false); }
void cmd_spellslearnt_entry() { spells_learnt(true); }

void cmd_totalexperience() {
  if (valid_party_slot(command_arg(0))) command_result = hero_total_exp(command_arg(0));
}

void cmd_experiencetolevel() {
  const int32_t level = command_arg(0);
  const int32_t slot = command_argc >= 2 ? command_arg(1) : -1;
  // Used when no hero is named, either by leaving out the second argument or by passing -1.
  double curve = 0.2;
  if (slot != -1) {
    if (!valid_party_slot(slot)) return;
    if (hero(slot).id < 0) {
      scripterr_filtered(interpreter_context_name() + "empty hero slot " + std::to_string(slot), serrBadOp);
      return;
    }
    curve = hero(slot).exp_mult;
  }
  command_result = total_exp_to_level(level, curve);
}

void cmd_experiencetonextlevel() {
  if (valid_party_slot(command_arg(0)))
    command_result = wrap32(int64_t(hero(command_arg(0)).exp_next) - hero(command_arg(0)).exp_cur);
}

// Negative experience is ignored without a message.
void cmd_setexperience() {
  const int32_t slot = command_arg(0), experience = command_arg(1);
  if (!valid_party_slot(slot) || experience < 0) return;
  set_hero_total_exp(slot, experience, command_arg(2) ? -1 : 0);
}

// Magic point levels are numbered 0 to 7.
bool valid_mp_level(int32_t level) { return bounds_check_arg(level, 0, 7, "mp level", "", serrBound); }

void cmd_getlevelmp() {
  const int32_t slot = command_arg(0), level = command_arg(1), type = command_arg(2);
  if (!valid_party_slot(slot) || !valid_mp_level(level)) return;
  const HeroState& h = hero(slot);
  if (type == 0) {
    command_result = h.levelmp[size_t(level)];
  } else if (type == 1) {
    // The maximum is worked out from the hero on request, whereas the current value is read from
    // levelmp.
    command_result = default_level_mp(h, level);
  } else {
    scripterr_filtered("getlevelmp: stat type should be currentstat (0) or maximumstat (1), not " +
                           std::to_string(type),
                       serrBadOp);
  }
}

void cmd_setlevelmp() {
  const int32_t slot = command_arg(0), level = command_arg(1);
  // Stores the value as given, without holding it to the maximum that cmd_getlevelmp works out.
  if (valid_party_slot(slot) && valid_mp_level(level)) hero(slot).levelmp[size_t(level)] = command_arg(2);
}

}  // namespace

void register_hero_stat_commands() {
  register_command(23, cmd_unequip);
  register_command(24, cmd_forceequip);
  register_command(55, cmd_getdefaultweapon);
  register_command(56, cmd_setdefaultweapon);
  register_command(60, cmd_equipwhere);
  register_command(64, cmd_getherostat);
  register_command(83, cmd_setherostat);
  register_command(91, cmd_checkequipment);
  register_command(127, cmd_teachspell);
  register_command(128, cmd_forgetspell);
  register_command(129, cmd_readspell);
  register_command(130, cmd_writespell);
  register_command(131, cmd_knowsspell);
  register_command(132, cmd_canlearnspell);
  register_command(183, cmd_setherolevel);
  register_command(184, cmd_giveexperience);
  register_command(185, cmd_herolevelled);
  register_command(186, cmd_spellslearnt);
  register_command(469, cmd_spellslearnt_entry);
  register_command(269, cmd_totalexperience);
  register_command(270, cmd_experiencetolevel);
  register_command(271, cmd_experiencetonextlevel);
  register_command(272, cmd_setexperience);
  register_command(287, cmd_getlevelmp);
  register_command(288, cmd_setlevelmp);
}
