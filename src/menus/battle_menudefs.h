// The menu definitions that battles build for a hero, and the ordering
// helper that battle set-up shares.
#pragma once
#include <cstdint>
#include <vector>

#include "menus/menu_def.h"

namespace Reload {
struct Node;
}

// Menu `record` with its items; above the last menu record (after a log
// line) or below 0, the built-in battle menu layout with no items.
void init_battle_menudef(MenuDef& menu, int32_t record);
// One item of type 5 per distinct attack: entries above 0 are attack id + 1.
void append_attack_menu_items(MenuDef& menu, const std::vector<int32_t>& attack_ids);
// The stable ascending order of `count` int32 keys read `stride_bytes`
// apart; count 0 takes indices.size() keys. indices is resized to count.
void sort_index_by_key(std::vector<int32_t>& indices, const int32_t* keys, int count,
                       int stride_bytes = sizeof(int32_t));
// Adds the children of a hero's battle-menu entry node that it lacks.
void default_battle_menu_node(Reload::Node* node);
