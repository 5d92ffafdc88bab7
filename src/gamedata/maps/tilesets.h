// Which tileset each of a map's 16 layers uses, and loading the layers'
// TilesetData (sprite and animation patterns) from the map's general data.
//
// The general map data ("gmap") names a layer's tileset in one word per
// layer: 0 means the map's default tileset (word 0), N > 0 tileset N - 1.
// The words are 22-24 for layers 0-2, 26-30 for layers 3-7 and 370-377 for
// layers 8-15.
//
// The layer tilesets are an array of 16 owned pointers (null: not loaded);
// unloadmaptilesets frees them.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

struct TilesetData;

constexpr int kMapLayers = 16;

// The gmap word that holds layer's tileset; a layer outside 0-15 is shown as
// a bug and gives 0.
int layer_tileset_index(int layer);

// The tileset number that layer uses. A negative layer word, or a default
// tileset below 0, is map corruption: it is shown as an error, repaired in
// gmap (the layer word becomes 0, word 0 at least 0) and tileset 0 is used.
// Words beyond the end of gmap read as 0.
int32_t get_layer_tileset(std::vector<int32_t>& gmap, int layer);

// Loads every layer's tileset as gmap names it; with resetanim each layer's
// animations start over (cycle, pt and skip 0).
void loadmaptilesets(std::span<TilesetData*> tilesets, std::vector<int32_t>& gmap,
                     bool resetanim);

// Loads tileset into the layer's slot unless it already holds it. A layer
// that gets a tileset another layer already holds takes that layer's
// animation state, so that both animate in step.
void loadtilesetdata(std::span<TilesetData*> tilesets, int layer, int32_t tileset);
