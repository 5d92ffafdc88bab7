// What the game-data library asks of the menus (src/menus): the defaults of
// a hero's battle-menu entry.
#pragma once

namespace Reload {
struct Node;
}

// Gives a "menu" entry node each of "caption" (""), "color", "enable_tag1",
// "enable_tag2", "hide_disabled" and "exclude_auto_battle" (0) it lacks.
void fill_battle_menu_defaults(Reload::Node* menu);
