// Battle menu definitions.
#include "battle/battle_menudef.h"

#include <string>

#include "battle/enemy_ai.h"
#include "battle/enemy_fields.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "game/game_state.h"
#include "gamedata/item_defs.h"
#include "storage/reload.h"

namespace {

// Builds the entries of one combatant's battle menu. Both builders start from the game's battle
// menu record and append to it: a hero's entries come from the nodes of its definition by way of
// append_entry, an enemy's from the attack list chosen for it. An entry holds its kind in type and
// an attack id or spell list in subtype, which use_entry reads when the player picks it. Whether
// an entry is enabled is settled later, by update_battle_menu.
constexpr int kGenBattleMenu = 236;
constexpr int kGenLastAttack = 34;

// The attack a hero's weapon gives; 0 (the first attack) without one.
int32_t weapon_attack(int hero_slot) {
  const int32_t weapon = gam.hero[size_t(hero_slot)].equip[0];
  if (weapon < 0) return 0;
  ItemDef item;
  loaditemdata(item, weapon);
  // A negative weapon attack is raised to 0, so the caller never looks up a name for an id below
  // zero.
  return std::max(item.battle_weapon_attack, 0);
}

// The attack's name as the menu shows it (its battle caption is another
// field).
std::string attack_name(int32_t attack) {
  AttackData data;
  load_attack_data(data, attack);
  return data.name;
}

// Appends the entry that one "kind" node names; false when it is left out.
bool append_entry(MenuDef& menu, int hero_slot, const HeroDef& def, Reload::Node* kind) {
  using namespace Reload;
  // The first match wins: a node with both "weapon" and "attack" gives the weapon's entry.
  if (GetChildByName(kind, "weapon")) {
    const int32_t attack = weapon_attack(hero_slot);
    append_menudef_item(menu, attack_name(attack), battleMenuAttack, attack);
  } else if (Node* n = GetChildByName(kind, "attack")) {
    const int64_t attack = GetInteger(n);
    // An id the game does not hold would be queued and then read past the
    // attack data.
    if (attack < 0 || attack > gen_word(kGenLastAttack)) {
      debug("populate_battle_menu_menudef: invalid attack " + std::to_string(attack) + " skipped");
      return false;
    }
    append_menudef_item(menu, attack_name(int32_t(attack)), battleMenuAttack, int32_t(attack));
  } else if (Node* n = GetChildByName(kind, "spells")) {
    const int64_t list = GetInteger(n);
    if (list < 0 || list >= hero_spell_lists) {
      debug("Invalid spell list " + std::to_string(list));
      return false;
    }
    const std::string& caption = def.list_names[size_t(list)];
    if (caption.empty()) return false;
    // An empty list is left out only for heroes with this bit; for others the entry stays with no
    // spell behind it.
    if (readbit(def.bits, 0, hero_bit_hide_empty_lists) && count_spells_in_list(hero_slot, int(list)) == 0)
      return false;
    append_menudef_item(menu, caption, battleMenuSpells, int32_t(list));
  } else if (GetChildByName(kind, "items")) {
    const std::string caption = readglobalstring(34, "Item", 10);
    if (caption.empty()) return false;
    append_menudef_item(menu, caption, battleMenuItems);
  } else if (GetChildByName(kind, "skip")) {
    const std::string caption = readglobalstring(332, "Skip Turn", 20);
    if (caption.empty()) return false;
    // Subtype 0 marks an authored skip. Subtype 1 belongs to the automatic one, which
    // update_battle_menu removes once something else is usable.
    append_menudef_item(menu, caption, battleMenuSkip, 0);
  } else {
    debug("Unknown battle menu item kind");
    return false;
  }
  return true;
}

}  // namespace

// Counts entries above zero: a list of 3, 0, 7 gives 2. A hero or list out of range gives 0, the
// same answer as an empty list.
int count_spells_in_list(int hero, int list) {
  if (hero < 0 || hero > 3 || list < 0 || list >= hero_spell_lists) return 0;
  int n = 0;
  for (int32_t entry : gam.hero[size_t(hero)].spells[size_t(list)])
    if (entry > 0) ++n;
  return n;
}

void populate_battle_menu_menudef(int hero_slot, MenuDef& menu, const HeroDef& def) {
  using namespace Reload;
  init_battle_menudef(menu, gen_word(kGenBattleMenu) - 1);
  Node* menus = GetChildByName(def.reld.get(), "battle_menus");
  if (!menus) return;
  for (Node* child = FirstChild(menus); child; child = NextSibling(child)) {
    if (NodeName(child) != "menu") {
      debug(std::string(__FILE__) + ":" + std::to_string(__LINE__) +
            ", in populate_battle_menu_menudef: unexpected node hero_node:/battle_menus/" + NodeName(child));
      continue;
    }
    // When nothing was appended, the last entry belongs to an earlier node or to the menu record,
    // and the overrides below must not touch it.
    if (!append_entry(menu, hero_slot, def, GetChildByName(child, "kind"))) continue;
    MenuDefItem& item = *menu.item_list.back();
    // This points into the node tree held by def.reld, so it is good only as long as that tree is.
    item.data = reinterpret_cast<intptr_t>(child);
    const std::string caption = GetChildString(child, "caption");
    if (!caption.empty()) item.caption = caption;
    item.col = int32_t(GetChildInteger(child, "color"));
    item.enable_tag1 = int32_t(GetChildInteger(child, "enable_tag1"));
    item.enable_tag2 = int32_t(GetChildInteger(child, "enable_tag2"));
    item.hide_disabled = GetChildInteger(child, "hide_disabled") != 0 ? -1 : 0;
  }
}

void populate_enemy_battle_menu(BattleState&, BattleSlots& bslot, int slot) {
  BattleSlot& s = bslot[size_t(slot)];
  init_battle_menudef(s.battle_menu, gen_word(kGenBattleMenu) - 1);
  const int list = choose_enemy_attack_list(slot, bslot);
  // Without a list the menu keeps just the record's entries; update_battle_menu adds a Skip Turn
  // if none of them is usable.
  if (list < 0) return;
  std::vector<int32_t> entries;
  for (int k = 0; k < 5; ++k) entries.push_back(foe::attack_list(s.enemy, list, k));
  append_attack_menu_items(s.battle_menu, entries);
}
