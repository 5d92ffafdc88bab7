// Tile maps: the grids of one byte per tile that hold a map's tile layers,
// its pass map (wall bits) and its foe map (random-battle formation sets),
// and the one file format all of them are stored in.
//
// File: 7 header bytes that readers ignore (lumps from the editor carry a
// record header there, files written by the player hold zeros), the width
// and the height in tiles as signed 16-bit little-endian words at offsets 7
// and 9, then n layers of width x height bytes from offset 11, layer 0
// first, each row by row. n is not stored: it is what the length leaves.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Sizes a map may have, in tiles. (32678, not 32767, is the format's own
// limit.)
constexpr int32_t kTilemapMinWidth = 16;
constexpr int32_t kTilemapMinHeight = 10;
constexpr int32_t kTilemapMaxSize = 32678;
constexpr int32_t kTilemapMaxLayers = 16;
// Where the layers start in a file.
constexpr int64_t kTilemapHeaderBytes = 11;

// One layer.
struct TileMap {
  int32_t wide = 0;            // width in tiles
  int32_t high = 0;            // height in tiles
  std::vector<uint8_t> data;   // wide * high bytes, row by row; empty = none
  int32_t layernum = 0;        // the layer's number in its map; 0 for a single grid
};

// What a header check found.
struct TilemapInfo {
  int32_t wide = 0;
  int32_t high = 0;
  int32_t layers = 0;
  std::string err;   // empty when the file is good
};

// Reads the first layer of a file into tilemap. The size is clamped into
// the valid range; bytes the file does not hold (or all of them, when it
// cannot be opened) are 0. Nothing is reported: callers pass files that
// exist.
void LoadTilemap(TileMap& tilemap, const std::string& filename);

// Reads every layer of a file into layers, resizing it. False when the file
// cannot be opened (shown as a non-fatal error unless strict) or, with
// strict, when its size or length is not exactly valid. Without strict a
// damaged length is repaired: the layer count is clamped to 1..16 and
// missing bytes are 0.
bool LoadTilemaps(std::vector<TileMap>& layers, const std::string& filename, bool strict = false);

// Fills info from the file's header and length; true when the file is a
// usable tile map. A problem goes into info.err and into the debug log as
// the file name, ": " and the message; it never shows a screen.
bool GetTilemapInfo(const std::string& filename, TilemapInfo& info);

// Writes one layer, or the layers of a map (the size taken from layer 0), in
// the file format above, replacing the file; the header bytes are left zero.
// A file that cannot be opened is simply not written.
void SaveTilemap(const TileMap& tilemap, const std::string& filename);
void SaveTilemaps(const std::vector<TileMap>& layers, const std::string& filename);
