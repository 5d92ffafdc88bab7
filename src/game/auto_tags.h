// The tags that hero and item definitions ask the player to keep up to date,
// and the refresh of what depends on tags.
#pragma once

void eval_hero_tags();
void eval_item_tags();
// NPC visibility (when npcs_too is non-zero), the open menus, achievements.
void tag_updates(int npcs_too = -1);
