// The small battle-data readers: random-battle formation sets (".efs"), the
// "attack.bin" half of an attack's record, the size of an enemy's battle
// sprite, the play-time working copies of the enemy and formation lumps, and
// the entries of a hero's battle menus (create_default_battle_menus is in
// gamedata/hero_defs.h).
//
// Records come from games: every number and index is bounded before use.
// Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/xypair.h"

namespace Reload {
struct Node;
}

constexpr int formation_set_count = 255;   // sets 1..255
constexpr int formations_per_set = 20;

struct FormationSet {
  int32_t frequency = 0;
  int32_t tag = 0;   // the set is active while this tag condition holds (default true)
  std::array<int32_t, formations_per_set> formations{};   // formation number, -1 none
};

// Fills set from record number - 1 of the ".efs" lump. A number outside
// 1..255 is reported at error level 8 and leaves set unchanged.
void loadformationset(FormationSet& set, int number);

// Record id of "attack.bin" (getbinsize(0) / 2 words) into the start of
// words, as much as fits; nothing when that size is below 2 bytes or id is
// negative.
void load_attack_bin_record(std::span<int32_t> words, int id);

// Width and height of enemy's battle sprite, from its picture (word 53) and
// size (word 55, 0..2) in the working copy "dt1.tmp"; (0, 0) for a negative
// enemy, a size outside 0..2 or a sprite that does not load.
XYPair get_enemy_sprite_size(int enemy);

// Copies the ".dt1" and ".for" lumps to "dt1.tmp" and "for.tmp" in tmpdir,
// which battles and scripts then read and change during play.
void copy_battle_data_to_tmp();

// Appends a "menu" entry to a "battle_menus" node: "kind" holding "weapon"
// or "items" (no value), "spells" (value: spell list) or "attack" (value:
// attack id), left empty for any other kind, then the entry's defaults.
// Returns the new entry; null for a null parent.
Reload::Node* add_battle_menu_node(Reload::Node* parent, const std::string& kind, int value);
