// Map slices: one layer of the current map, drawn from the loaded tile layer
// with its tileset. The map screen keeps one per layer so that scripts can
// reorder the layers and put other slices between them. The record only
// points at the loaded map's data; the layers are re-attached after every
// load, so nothing of a Map slice is ever stored.
#pragma once
#include <cstdint>

#include "gfx/drawopts.h"

struct Slice;
struct TileMap;
struct TilesetData;
namespace Reload {
struct Node;
}

struct MapSliceData {
  int32_t transparent = 0;     // -1: colour 0 of the tiles is transparent
  DrawOptions drawopts = def_drawoptions;
  int32_t overlay = 0;         // 0 all tiles, 1 all but the overhead ones, 2 only those
  TilesetData* tileset = nullptr;   // not owned
  TileMap* tiles = nullptr;         // the layer drawn; not owned
  TileMap* pass = nullptr;          // the pass map the overlay modes consult; not owned
};

// Tiles are 20 x 20 pixels.
constexpr int32_t kMapTileSize = 20;

// The tiles argument of ChangeMapSlice that keeps tiles and pass as they
// are.
inline TileMap* const kKeepMapTiles = reinterpret_cast<TileMap*>(1);

// A Map slice appended to parent (an orphan when null), its record a copy of
// dat, protected against deletion by scripts. The size is left 0 x 0 until
// ChangeMapSlice gives it a layer.
Slice* NewMapSlice(Slice* parent, const MapSliceData& dat);

// The record of a Map slice; null (with the type error reported) for any
// other slice or null.
MapSliceData* GetMapSliceData(Slice* slice);

// Points the slice at tiles and pass and sizes it from the layer (0 x 0 for
// none), unless tiles is kKeepMapTiles. transparent is kept when -2 (stored
// as -1 when non-zero); overlay is stored only when it is 0, 1 or 2.
void ChangeMapSlice(Slice* slice, TileMap* tiles = kKeepMapTiles, TileMap* pass = nullptr,
                    int32_t transparent = -2, int32_t overlay = -1);
void ChangeMapSliceTileset(Slice* slice, TilesetData* tileset);

// The per-slice operations. There is no Clone: a copy of a Map slice has no
// layer, and the tree copy refuses Map slices anyway.
void DrawMapSlice(Slice* slice, int page);
void DisposeMapSlice(Slice* slice);
void SaveMapSlice(Slice* slice, Reload::Node* node);
void LoadMapSlice(Slice* slice, Reload::Node* node);
