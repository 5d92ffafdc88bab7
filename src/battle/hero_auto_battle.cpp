// Hero auto-battle.
#include "battle/hero_auto_battle.h"

#include <string>
#include <vector>

#include "battle/attack_queue.h"
#include "battle/battle_menudef.h"
#include "battle/battle_menus.h"
#include "battle/battle_spell_list.h"
#include "battle/enemy_ai.h"
#include "battle/later_steps.h"
#include "battle/targets.h"
#include "core/debuglog.h"
#include "core/random.h"
#include "gamedata/attack_fields.h"
#include "storage/reload.h"

namespace {

// Takes a turn for a hero without player input. The hero's battle menu is turned into a list of
// candidates, one for each plain attack and one random spell for each usable spell list.
// Candidates are then drawn at random, and those that cannot be used are discarded until one is
// queued or none remain. A candidate carries its kind and level along because level MP is checked,
// and remembered on the hero, per spell level.
struct Candidate {
  int attack = -1;
  int kind = 0;
  int level = -1;
};

// An item without a data node counts as not excluded.
bool excluded(const MenuDefItem& item) {
  auto* node = reinterpret_cast<Reload::Node*>(item.data);
  return node && Reload::GetChildBool(node, "exclude_auto_battle", false);
}

// Slots are grouped in threes by level, so slot 7 belongs to level 7 / 3 = 2. The level matters
// only for kind 1.
bool qualifies(const AttackData& attack, int hero, int kind, int i, BattleSlots& bslot, bool check, bool honour) {
  if (!atk::usable_in_battle(attack)) return false;
  if (honour && atk::no_auto_battle(attack)) return false;
  return !check || can_afford_attack(attack, hero, kind, i / 3, bslot);
}

}  // namespace

// A spell held in two qualifying slots is entered twice and is therefore twice as likely to be
// drawn.
int random_spell_from_list(BattleSlots& bslot, int hero, int list, const BattleHeroDefs* herodefs, bool check,
                           bool honour) {
  if (!is_hero_slot(hero)) return -1;
  const int kind = spell_list_kind(herodefs, hero, list);
  std::vector<int> found;
  for (int i = 0; i < kSpellListSlots; ++i) {
    const int id = hero_spell(hero, list, i);
    if (id < 0) continue;
    AttackData attack;
    load_attack_data(attack, id);
    if (qualifies(attack, hero, kind, i, bslot, check, honour)) found.push_back(id);
  }
  if (found.empty()) return -1;
  return found[size_t(random_below(int(found.size())))];
}

// With check set, a match that cannot be paid does not end the search: the same spell may sit in a
// later slot whose level still has MP.
int find_spell_slot(BattleSlots& bslot, int attack_id, int hero, int list, const BattleHeroDefs* herodefs,
                    bool check) {
  if (!is_hero_slot(hero)) return -1;
  const int kind = spell_list_kind(herodefs, hero, list);
  for (int i = 0; i < kSpellListSlots; ++i) {
    if (hero_spell(hero, list, i) != attack_id) continue;
    if (!check) return i;
    AttackData attack;
    load_attack_data(attack, attack_id);
    if (qualifies(attack, hero, kind, i, bslot, true, false)) return i;
  }
  return -1;
}

bool hero_auto_battle_turn(BattleState& bat, BattleSlots& bslot, int h, const BattleHeroDefs* herodefs) {
  BattleSlot& H = bslot[size_t(h)];
  std::vector<Candidate> candidates;
  for (const MenuDefItem* item : H.battle_menu.items) {
    if (item->disabled || excluded(*item)) continue;
    if (item->type == battleMenuAttack) {
      // Not tested for cost yet; the drawing loop below does that.
      candidates.push_back({item->subtype, 0, -1});
    } else if (item->type == battleMenuSpells) {
      const int list = item->subtype;
      const int kind = spell_list_kind(herodefs, h, list);
      if (kind != 0 && kind != 1 && kind != 2) continue;
      const int spell = random_spell_from_list(bslot, h, list, herodefs, true, true);
      if (spell < 0) continue;
      // The level comes from the first affordable slot. If the spell is in slots 1 and 10 and
      // level 0 has no MP left, slot 10 gives level 3. Other kinds keep -1.
      const int level = kind == 1 ? find_spell_slot(bslot, spell, h, list, herodefs, true) / 3 : -1;
      candidates.push_back({spell, kind, level});
    }
  }
  while (!candidates.empty()) {
    const size_t k = size_t(random_below(int(candidates.size())));
    const Candidate c = candidates[k];
    AttackData attack;
    load_attack_data(attack, c.attack);
    if (!atk::no_auto_battle(attack) && can_afford_attack(attack, h, c.kind, c.level, bslot)) {
      if (bat.turn.mode == 0) lose_turn_delay(h);
      find_attack_targets_tmp(h, attack, bslot, bat, -1, -2, 0, false);
      H.lmp_level = c.level;
      H.ready_meter = 0;
      H.ready = false;
      return true;
    }
    // Removing the rejected candidate shrinks the list on every failed draw, so the loop must end.
    candidates.erase(candidates.begin() + std::ptrdiff_t(k));
  }
  debugline("Hero AI: hero " + std::to_string(h) + " gave up on finding an attack");
  return false;
}

// The menu is updated first because the turn picks from its items.
bool run_hero_auto_battle(BattleState& bat, BattleSlots& bslot, int slot) {
  update_battle_menu(slot, bslot, bat, bat.herodefs);
  return hero_auto_battle_turn(bat, bslot, slot, bat.herodefs);
}
