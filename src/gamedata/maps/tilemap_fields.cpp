// The tile-layer fields that the graphics layer reads through its needs
// header (core/needs_gamedata.h), so that it never includes ours.
#include "core/needs_gamedata.h"
#include "gamedata/maps/tilemap.h"

XYPair tilemap_size(const TileMap& tilemap) { return XYPair{tilemap.wide, tilemap.high}; }
int32_t tilemap_layernum(const TileMap& tilemap) { return tilemap.layernum; }
