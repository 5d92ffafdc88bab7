// Whole-number enlargement of a finished page for presentation: every source
// pixel becomes a zoom x zoom block, optionally followed by a smoothing pass
// that rounds off diagonal staircases. Large smoothed zooms are done in
// stages (multismoothblit) so each stage smooths at a small factor.
//
// The source is w x h pixels stored contiguously. The destination must hold
// w * zoom by h * zoom pixels at its pitch (in pixels of its own type: bytes
// for an 8-bit destination, 32-bit words for a 32-bit one). smooth is 1 to
// smooth, 0 not to; the palette (256 colours) is read only by 8_to_32.
#pragma once
#include <cstdint>

#include "core/needs_gfx.h"

void smoothzoomblit_8_to_8(const uint8_t* src, uint8_t* dest, int w, int h, int destpitch,
                           int zoom, int smooth, const RGBcolor* palette = nullptr);
void smoothzoomblit_8_to_32(const uint8_t* src, uint32_t* dest, int w, int h, int destpitch,
                            int zoom, int smooth, const RGBcolor* palette);
void smoothzoomblit_32_to_32(const uint32_t* src, uint32_t* dest, int w, int h, int destpitch,
                             int zoom, int smooth, const RGBcolor* palette = nullptr);

// Does the whole enlargement in stages for a smoothed zoom of 4, 6, 8, 9, 12
// or 16 and returns 1; otherwise returns 0 and the caller does it itself.
// Depth pairs other than (8, 8), (8, 32) and (32, 32) are a programming error
// and end the program.
int multismoothblit(int srcbitdepth, int destbitdepth, const void* src, void* dest, int w, int h,
                    int destpitch, int zoom, int smooth, const RGBcolor* palette);
