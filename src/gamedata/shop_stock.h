// A shop's goods and hireable heroes from the ".sho" (one record per shop)
// and ".stf" (50 stuff records per shop) lumps, as the tree the shop screens
// and the save code work with, or as flat records; and a game folder's about
// line.
//
// Records come from games: entry counts, record sizes and array lengths are
// bounded before use. Main thread only.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace Reload {
struct Node;
}

constexpr int stuff_per_shop = 50;

// The shop's last stuff slot: word 16 of its ".sho" record, at most 49;
// -1 for a shop with none (or an impossible shop number).
int shop_last_stuff_slot(int shop);

// Appends one "stuff_slot" (value: entry number) per entry 0..word 16 of
// the shop's record to stuff_list, each holding an "item" or "hero" node.
// A stuff_list that has children already is warned about and appended to.
void load_shop_stuff(int shop, Reload::Node* stuff_list);

// The shop's 50 stuff records, record i at i x curbinsize(1) / 2 words,
// zero-padded to that length; a stock index word (37) of 0 becomes i + 1.
// Only what fits in array is written.
void load_shop_stuff_array(std::span<int32_t> array, int shop);

// Record 1 (the about line) of "browse.txt" in a game folder.
std::string load_game_about_line(const std::string& folder);
