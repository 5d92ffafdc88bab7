// The entries of a hero's battle menus, and the menus a hero has until its
// definition gives its own.
#include <string>

#include "gamedata/formations.h"
#include "gamedata/hero_defs.h"
#include "gamedata/needs_menus.h"
#include "storage/reload.h"

using namespace Reload;

Node* add_battle_menu_node(Node* parent, const std::string& kind, int value) {
  if (!parent) return nullptr;
  Node* menu = appendchildnode(parent, "menu");
  // The kind is stored as the name of a child of this node, not as text in it.
  Node* kindnode = appendchildnode(menu, "kind");
  if (kind == "weapon" || kind == "items") {
    appendchildnode(kindnode, kind);
  } else if (kind == "attack" || kind == "spells") {
    appendchildnode(kindnode, kind, value);
  }
  fill_battle_menu_defaults(menu);
  return menu;
}

void create_default_battle_menus(HeroDef& herodef, int id) {
  // herodef.reld holds the new tree, and hero is just a plain pointer into it.
  herodef.reld.reset(new_global_reload_node("hero"));
  Node* hero = herodef.reld;
  SetContentInteger(hero, id);
  Node* menus = appendchildnode(hero, "battle_menus");
  // The entries are appended in menu order: weapon, one spells entry for each list from 0, then
  // items. The 0 given for weapon and items is not stored.
  add_battle_menu_node(menus, "weapon", 0);
  for (int list = 0; list < hero_spell_lists; ++list) add_battle_menu_node(menus, "spells", list);
  add_battle_menu_node(menus, "items", 0);
  appendchildnode(hero, "stat_options");
}
