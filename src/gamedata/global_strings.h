// The game's global strings (game prefix + ".stt"), and the names and texts
// built from them: stat names, element names, elemental resistance lines,
// and the per-element and per-stat nodes of tree documents.
//
// The ".stt" lump is kept whole as one byte string; string n starts at byte
// 11n with its length byte, its characters follow and may run on into the
// next records. readglobalstring is declared in core/needs_gamedata.h.
// Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_gamedata.h"

namespace Reload {
struct Node;
}

// Number of elemental multipliers a hero, attack or enemy carries.
constexpr int max_elements = 64;

// Reads the whole ".stt" lump into the table. A lump that cannot be opened,
// or is empty, leaves the table as it was.
void loadglobalstrings();

// The 12 stat names, stat 0 to 11: HP, MP, Atk, Aim, Def, Dodge, Magic,
// Will, Speed, Ctr, MP~, Hits.
void getstatnames(std::vector<std::string>& names);
// gen[89] element names (none for a negative count, at most 64).
void get_element_names(std::vector<std::string>& names);

// 0 for every element, -1 for each one marked "non_elemental" in the general
// settings document (whose "elementals" and "non_elemental" nodes are made in
// memory when missing).
void load_non_elemental_elements(std::array<int32_t, max_elements>& flags);

// One resistance line for an element and its damage multiplier; "" for a
// multiplier of exactly 1.
std::string elemental_resist_text(const std::string& element_name, float multiplier);
// The heading and one line per element of a hero's combined multipliers;
// hero is a party slot.
std::string hero_elemental_effects_text(int hero);

// Children "element" (value 0..63) with a real "damage" (1 when missing)
// into elementals; description names the owner in the out-of-range message.
// A null node does nothing.
void ReadElementalFloatsNode(Reload::Node* node, std::array<float, max_elements>& elementals,
                             const std::string& description);
// Children "stat" (value 0..11) with an integer "value" into stats. A null
// node does nothing.
void ReadStatsNode(Reload::Node* node, std::array<int32_t, 12>& stats);
