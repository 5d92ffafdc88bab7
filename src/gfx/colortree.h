// The colour split tree: builds an optimised palette of at most
// 2^bits - 1 colours from a set of 32-bit pixels by repeatedly splitting the
// colour range with the most weight (pixel count x largest channel range),
// and then answers nearest-colour queries for that palette. The GIF writer
// builds one per frame; colour matching builds one over the draw palette.
//
// Colour distance in the tree: 3 dB^2 + 4 dG^2 + 2 dR^2.
#pragma once
#include <cstdint>

#include "core/needs_gfx.h"  // RGBcolor

// A colour table of up to 256 entries. Entry 0 is reserved (black; the GIF
// writer's transparent index); built colours occupy 1 .. 2^bit_depth - 1.
struct GifPalette {
  int32_t bit_depth = 8;   // 1..8
  RGBcolor colors[256] = {};
};

struct NearColorNode {
  uint8_t leaf = 1;       // non-zero for a leaf
  uint8_t axis = 0;       // 0 blue, 1 green, 2 red
  uint8_t index = 0;      // palette index of a leaf
  uint8_t split = 0;      // split value of an internal node
  uint16_t left = 0;      // child node numbers
  uint16_t right = 0;
  int32_t first = 0;      // range of pixels in the work buffer: [first, end)
  int32_t end = 0;
  int32_t priority = 0;   // count x largest channel range; 0 when empty
};

struct NearColorHeapEntry {
  int32_t priority = 0;
  int32_t node = 0;
};

struct NearColorTree {
  // Each split adds two nodes and at most 254 splits happen (255 colours).
  static constexpr int kMaxNodes = 512;
  int32_t node_count = 0;
  NearColorNode nodes[kMaxNodes];
  GifPalette palette;
  // Binary max-heap on priority, 1-based (entry 0 unused).
  int32_t heap_count = 0;
  NearColorHeapEntry heap[256];
};

// Builds the tree and its palette over pixels[0, count): pixels is the work
// buffer and is reordered in place. Leaf of heap entry k gets palette index
// k and the rounded average colour of its pixels; its alpha byte is that of
// the first pixel of its range. Entry 0 of the palette is 0, 0, 0, 0.
void gif_make_palette(NearColorTree& tree, RGBcolor* pixels, int32_t count, int bit_depth);

// The tree's colour distance, 3 dB^2 + 4 dG^2 + 2 dR^2 (alpha ignored).
int32_t nearcolor_distance(const RGBcolor& a, const RGBcolor& b);

// Descends the tree for colour q, lowering best_distance / best_index where a
// leaf is nearer. The pruning is the same for every axis, so the answer can
// differ from the exact nearest colour.
void nearcolor_tree_search(const NearColorTree& tree, RGBcolor q, int32_t& best_distance,
                           int32_t& best_index);

// The error-diffusion limit of gif_dither_image, in whole channel steps; 50
// unless colour matching changes it for one call.
extern int32_t gif_dither_limit;

// Maps w x h pixels (no row padding) to the tree's palette by error diffusion
// in raster order (shares 6, 3, 4 and 1 sixteenths to the right, lower-left,
// lower and lower-right neighbours, counted through the buffer). Each
// output pixel is the input pixel's colour with the found index in its alpha
// byte. With prev (the previous frame, alpha = its index), a pixel equal to
// prev's is written with index 0, and so is one whose found colour equals
// prev's pixel.
void gif_dither_image(const NearColorTree& tree, const RGBcolor* pixels, const RGBcolor* prev,
                      RGBcolor* out, int32_t w, int32_t h);
// The same without diffusion: each pixel gets the tree's answer (starting
// from index 1), output colour = the palette colour; with prev, an
// unchanged pixel is prev's pixel with index 0.
void gif_threshold_image(const NearColorTree& tree, const RGBcolor* pixels, const RGBcolor* prev,
                         RGBcolor* out, int32_t w, int32_t h);
