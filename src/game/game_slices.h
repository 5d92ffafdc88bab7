// The game's slice tree: the root with the map root (tile layers, the
// overhead layer, the walkabout layers, the map overlay) and, above it, the
// backdrop, script, text-box and string layers, kept in SliceTable
// (gamedata/needs_game.h).
#pragma once
#include <cstdint>
#include <vector>

// Builds the tree when a game opens (and again after quitting one).
void setup_game_slices();
// Deletes the whole tree and clears SliceTable.
void delete_game_slices();
// Creates map layers 0..last_layer, the overhead layer, the map overlay and
// the walkabout, hero and NPC layers again under the existing map root.
void recreate_map_slices(int last_layer);
// Shows the text box's backdrop (gen 58), else the script's (gen 50), else
// nothing.
void update_backdrop_slice();
// The tile drawn beyond the map's edges, from the map's edge mode.
void update_map_edge_tile(const std::vector<int32_t>& gmap, bool wrap_crop_maps);
