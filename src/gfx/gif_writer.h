// Writing GIF89a files, single-frame or animated. 32-bit frames get a palette
// of at most 255 colours built per frame by the colour split tree; 8-bit
// frames already hold indices into a given colour table. Consecutive frames
// are written as deltas: a pixel that did not change is written as the
// transparent index 0, and index 0 is always black in the file.
//
//   GifWriter w;
//   if (GifBegin(w, std::fopen(name, "wb"), 320, 200, true, false, nullptr)) {
//     GifWriteFrame(w, pixels, 320, 200, 5, 8, true);
//     GifEnd(w);   // closes the file
//   }
//
// Nothing is logged here; callers report failures.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/needs_gfx.h"   // RGBcolor, Palette16
#include "gfx/colortree.h"    // GifPalette

struct GifWriter {
  std::FILE* f = nullptr;              // null when no file is open
  std::vector<RGBcolor> old_image;     // last frame as written; .a = its index
  bool first_frame = true;             // nothing to compare the next frame with
  bool deltas = false;                 // unchanged pixels become transparent
  std::unique_ptr<GifPalette> global_palette;
  int32_t max_w = 0, max_h = 0;        // largest frame so far
  int32_t last_w = 0, last_h = 0;      // size of the last frame
  bool size_changed = false;           // a frame differed from GifBegin's size
  long last_frame_pos = -1;            // start of the last graphic control block
};

// Takes file (opened "wb"): false for a null file. Writes the header, the
// logical screen and the global table (a 2-entry black one without a global
// palette), and with loop the block that repeats the animation for ever.
// transparent = every frame stands alone (no deltas). A size outside 0..65535
// cannot be stored: the file is closed and false returned.
bool GifBegin(GifWriter& writer, std::FILE* file, int32_t width, int32_t height, bool loop,
              bool transparent, const GifPalette* global_palette);
// A frame of width x height pixels (blue, green, red, alpha; alpha ignored),
// no row padding; delay in hundredths of a second; bit_depth 1..8 bounds the
// built palette to 2^bit_depth - 1 colours; dither diffuses the error.
bool GifWriteFrame(GifWriter& writer, const RGBcolor* pixels, int32_t width, int32_t height,
                   int32_t delay, int bit_depth, bool dither);
// A frame of width x height palette indices into palette, or into the global
// palette when palette is null. An index outside the table is written as
// index 0 would be.
bool GifWriteFrame8(GifWriter& writer, const uint8_t* pixels, int32_t width, int32_t height,
                    int32_t delay, const GifPalette* palette);
// Writes the trailer, the largest frame size when sizes changed, and closes
// the file; false also when the file could not be written (the writer is
// closed either way).
bool GifEnd(GifWriter& writer);

// The colour table of an 8-bit Frame drawn through palette (256 colours) and
// the optional pal16: without pal16 the whole palette at 8 bits; with it,
// pal16's colours, and one more entry repeating colour 0 so that an opaque
// pixel of colour 0 has an exact match other than the reserved entry 0.
void gif_palette_from_pal16(GifPalette& out, const RGBcolor* palette, const Palette16* pal16);
