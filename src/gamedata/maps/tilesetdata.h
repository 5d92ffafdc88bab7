// The loaded tileset of one map layer: its sprite of 160 tiles of 20 x 20
// pixels and the two tile-animation patterns with their run-time state.
// Map drawing reads these; the loaders and the per-tick animation step
// belong with the layer tilesets.
#pragma once
#include <cstdint>

struct Frame;

// One command of a tile-animation pattern.
struct TileAnimCommand {
  int32_t op = 0;
  int32_t arg = 0;
  int32_t arg_b = 0;
};

// Pattern 0 animates tile values 160-207, pattern 1 values 208-255.
struct TileAnimPattern {
  int32_t range_start = 0;   // tileset tile shown by the first animated tile before any shift
  int32_t disable_tag = 0;   // the pattern pauses while this tag is set
  TileAnimCommand cmd[50];
  // Carried unchanged from the stored record: the tileset's own number, 48, 1.
  int32_t carried[3] = {0, 48, 1};
};

struct TileAnimState {
  int32_t cycle = 0;   // offset added to the tile index
  int32_t pt = 0;      // index of the next command, 0..49
  int32_t skip = 0;    // ticks still to wait
  int32_t xoff = 0;    // pixel shift of the animated tiles when drawn
  int32_t yoff = 0;
};

struct TilesetData {
  int32_t num = 0;          // tileset number
  Frame* spr = nullptr;     // one counted reference: a 20 x 3200 strip, tile n at row n * 20
  TileAnimPattern anim[2];
  TileAnimState state[2];
};
