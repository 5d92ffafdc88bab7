// The default children of a hero's battle-menu entry node.
#include "gamedata/needs_menus.h"
#include "storage/reload.h"

void fill_battle_menu_defaults(Reload::Node* menu) {
  if (!menu) return;
  if (!Reload::GetChildByName(menu, "caption")) Reload::appendchildnode(menu, "caption", std::string_view(""));
  for (const char* name : {"color", "enable_tag1", "enable_tag2", "hide_disabled", "exclude_auto_battle"})
    if (!Reload::GetChildByName(menu, name)) Reload::appendchildnode_int(menu, name, 0);
}
