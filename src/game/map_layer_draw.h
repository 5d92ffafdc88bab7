// Drawing the map's tile layers, and the release of map tile data.
// draw_map_layer and draw_layers_at_tile are declared in core/needs_game.h,
// where the slice tree finds them.
//
// Tile values: 0-159 plain tiles; 160-207 tiles of animation 0 and 208-255
// tiles of animation 1, shown shifted by the animation's state. Outside the
// map the layers either wrap or show the edge tile (layer 0 only).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "core/needs_game.h"

struct TileMap;
struct TilesetData;

// The tile drawn beyond the map's edges on layer 0; -1 makes every layer
// wrap over the edges instead. Set from the map's edge mode.
void set_default_edge_tile(int32_t tile);

// Frees the tile bytes of one layer, or of each layer; the sizes stay.
void unloadtilemap(TileMap& tilemap);
void unloadtilemaps(std::vector<TileMap>& layers);
// Drops each tileset's sprite, frees it and clears its slot. A record that
// two slots share is freed once.
void unloadmaptilesets(std::span<TilesetData*> tilesets);
