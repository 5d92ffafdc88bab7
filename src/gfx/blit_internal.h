// Pieces shared by the blitter files (not for use outside them).
#pragma once
#include <cstdint>

#include "core/needs_gfx.h"
#include "gfx/drawopts.h"

// The 8-bit pixel planes of a Frame: its own buffers, or those of its 8-bit
// Surface.
struct FramePlanes {
  uint8_t* image = nullptr;
  uint8_t* mask = nullptr;   // null when none
  int32_t pitch = 0;
};
// False for a Frame backed by a 32-bit Surface.
bool frame_planes8(const Frame* f, FramePlanes& out);

// The translucent path of blitqnd over w x rows destination pixels from
// (startx, starty); the source starts at startoffset.
void blend_rect(const FramePlanes& s, const uint8_t* opacity_map, int32_t startoffset,
                const FramePlanes& d, int32_t startx, int32_t starty, int32_t w, int32_t rows,
                bool trans, const Palette16* pal16, const DrawOptions& opts);
