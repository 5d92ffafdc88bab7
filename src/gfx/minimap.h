// The minimap: an overview image of a whole tile map in which every 20 x 20
// map tile becomes a square of zoom x zoom pixels. A MinimapGenerator builds
// it from the map's tile layers and tilesets one row of tiles at a time,
// reducing each composed tile in one of four ways (chosen per game, general
// data word 221, which callers pass as the algorithm).
#pragma once
#include <cstdint>
#include <vector>

#include "core/needs_gfx.h"

struct TileMap;
struct TilesetData;

// How a tile is reduced to its square.
enum MinimapAlgorithm : int32_t {
  minimapSmooth = 0,          // box-filtered, 32-bit (8-bit pages use 3)
  minimapRandomSample = 1,    // a random pixel of each block
  minimapMostCommon = 2,      // the most common colour of each block
  minimapSmoothMatched = 3,   // box-filtered, then matched to the master palette
};

// The general data word that holds the game's minimap algorithm.
constexpr int kGenMinimapAlgorithm = 221;

struct MinimapGenerator {
  int32_t zoom = 0;                     // pixels per tile side
  Frame* minimap = nullptr;             // the image being built, one reference
  int32_t algorithm = minimapSmooth;
  TileMap* flagmap = nullptr;           // per-tile flags for the layer drawing, or null
  std::vector<TileMap*> tilemaps;       // the layers, not owned, in drawing order
  std::vector<TilesetData*> tilesets;   // one per layer, not owned
  uint32_t seed = 0;                    // state of the random sampler
  Frame* tile = nullptr;                // 20 x 20: one map tile composed
  int32_t next_row = 0;                 // first tile row not yet done

  // False (reported) when the generator cannot be built; it then holds
  // nothing. zoom -1 asks for the largest zoom that fits the current video
  // page (1 to 20).
  bool constructor(const std::vector<TileMap*>& layers,
                   const std::vector<TilesetData*>& layer_tilesets, TileMap* flags,
                   int32_t want_zoom, int32_t algo);
  // Adds tile rows until the map is complete or more than `seconds` have
  // passed; returns minimap (no new reference).
  Frame* run(double seconds);
  // Releases minimap and tile.
  void release();
  ~MinimapGenerator() { release(); }
};

// The minimap of a map (its layers in drawing order, all of the map's size)
// with one reference for the caller, or null when it
// cannot be built; zoom (-1: the largest that fits) is replaced by the zoom
// chosen. A map that takes longer than 5 seconds comes back with its
// remaining rows in UI colour 0.
Frame* create_minimap(const std::vector<TileMap*>& layers,
                      const std::vector<TilesetData*>& tilesets, TileMap* flagmap, int32_t& zoom,
                      int32_t algorithm);

// The tile box-filtered to zoom x zoom: a 32-bit Frame, or with quantise an
// 8-bit one matched to the master palette.
Frame* minimap_tile_scaled(Frame* tile, int32_t zoom, bool quantise);
// A random pixel of the block of the tile that output pixel (x, y) covers.
int32_t minimap_tile_sample(int32_t x, int32_t y, double step, uint32_t& seed, Frame* tile);
// The most common colour of that block (a majority vote among three
// candidates).
int32_t minimap_tile_majority(int32_t x, int32_t y, int32_t zoom, Frame* tile);
