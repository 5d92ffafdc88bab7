// Loading sprites by (sprite type, record): through the sprite cache, from
// the type's sprite-set document, or from the game's old graphics lumps (the
// packed 4-bit ".ptN" records and the planar 320 x 200 pages of the ".mxs"
// and ".til" lumps). Missing or short lumps give blank sprites of the right
// size, never a failure of the game.
#pragma once
#include "core/xypair.h"
#include <cstdint>
#include <string>

struct Frame;
struct GraphicPair;

// Bytes of one 320 x 200 planar page.
constexpr int32_t MXS_PAGE_BYTES = 64000;

// The first Frame of the sprite's array with one reference for the caller
// (shared through the sprite cache), or null.
Frame* frame_load(int32_t sprite_type, int32_t record);
// A new array with one reference, not cached, or null.
Frame* frame_load_uncached(int32_t sprite_type, int32_t record);
// A new array of `frames` frames of w x h read from a 4-bit record lump;
// null when the file does not open. Bytes beyond the end of the file read
// as colour 0.
Frame* frame_load_4bit(const std::string& filename, int32_t record, int32_t frames, int32_t w,
                       int32_t h);
// Bytes of one frame of a 4-bit record lump: w * h / 2, halves to even.
int64_t frame_4bit_bytes(int32_t w, int32_t h);
// A new 320 x 200 Frame read from a planar page lump; a blank page (never
// null) when the record is negative, the file does not open or is short.
Frame* frame_load_mxs(const std::string& filename, int32_t record);

// Releases what pair holds, then loads sprite (spritetype, record) and, for
// types drawn through 16-colour palettes, palette pal (-1: the sprite's
// default palette).
void load_sprite_and_pal(GraphicPair& pair, int32_t sprite_type, int32_t record, int32_t pal = -1);
// The image file cut into count frames of size, taken as consecutive columns
// of the strip from its left edge, in the master palette with no transparent
// colour: the first Frame of the new array, or null when the file does not
// import (or the size or count is bad).
Frame* load_spritesheet_frames(const std::string& filename, XYPair size, int32_t count);
