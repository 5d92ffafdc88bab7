// Helpers shared by the Frame modules (not for use outside them).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/needs_gfx.h"

// The 32-bit word of a colour, as gfx_surfaceFill takes it for 32-bit
// Surfaces.
int32_t frame_color_word(const RGBcolor& c);
// n bytes of pixels, zero-filled with clr; null when memory runs out.
uint8_t* frame_alloc_pixels(size_t n, bool clr);
// A block of n default records, counted as live; null when memory runs out.
// Freed by frame_unload / frame_freemem.
Frame* frame_new_records(int32_t n);
// Frees the pixels, masks and Surfaces of every element of an array whose
// first record is `first`, leaving the records (which holders point to).
void frame_free_pixels(Frame* first);
// A Frame about to be freed stops being the calling thread's clip target.
void frame_forget_clip(Frame* f);
