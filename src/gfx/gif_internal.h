// Inside the GIF writer: writing one image (control block, descriptor,
// optional local table and the LZW-coded indices).
#pragma once
#include <cstdint>
#include <cstdio>

#include "gfx/colortree.h"

// A 16-bit little-endian number.
void gif_put16(std::FILE* f, int32_t v);

// The table's entries 1 .. 2^bit_depth - 1 as red, green, blue after a
// black entry 0.
void gif_write_color_table(std::FILE* f, const GifPalette& palette);

// pixels: width x height, the index to write in each alpha byte. deltas
// chooses "do not dispose" over "restore to background"; with local_table
// the palette is written as the image's own colour table. The palette's
// bit depth is the code size in every case.
void gif_write_image(std::FILE* f, const RGBcolor* pixels, int32_t left, int32_t top,
                     int32_t width, int32_t height, int32_t delay, const GifPalette& palette,
                     bool deltas, bool local_table);
