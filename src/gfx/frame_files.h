// Frames as image files: export by the file name's extension (BMP, PNG, GIF,
// JPEG), an 8-bit Frame as an 8-bit or 4-bit BMP or as a GIF, and import of a
// BMP of 1, 4 or 8 bits per pixel as a Frame of its indices. The formats
// themselves are gfx/bmp.h, gfx/png.h, gfx/gif_writer.h and gfx/jpeg.h.
#pragma once
#include <string>

#include "core/needs_gfx.h"

// 256 palette entries from palette, then the indices, bottom row first.
// True when written.
bool frame_export_bmp8(const std::string& filename, Frame* f, const RGBcolor* palette);
// 16 palette entries, entry i the palette colour of pal16's colour i (of
// palette entry i when pal16 is null), two pixels per byte. Pixel values are
// written as they are and are expected to be below 16. True when written.
bool frame_export_bmp4(const std::string& filename, Frame* f, const RGBcolor* palette,
                       Palette16* pal16);
// A new Frame with the pixel indices of a 1-, 4- or 8-bit BMP, or null.
Frame* frame_import_bmp_raw(const std::string& filename);
// A single-frame GIF of an 8-bit Frame (pitch = width), its colour table
// from palette and the optional pal16 (gif_palette_from_pal16). transparent
// is passed to GifBegin. Failures are logged; true when written.
bool frame_export_gif(Frame* f, const std::string& filename, const RGBcolor* palette,
                      Palette16* pal16, bool transparent);
// Writes f to filename in the format its extension chooses: BMP (4-bit with a
// pal16, else 8-bit, or 24-bit from a 32-bit Surface), PNG, GIF or JPEG
// (quality 95). An unknown extension is logged and writes nothing. True when
// written.
bool frame_export_image(Frame* f, const std::string& filename, const RGBcolor* palette,
                        Palette16* pal16 = nullptr);

// ---- Frame arrays as "frameset" nodes of sprite-set documents (gfx/rgfx.h) ----
namespace Reload { struct Node; }
// A new frame array read from a "frameset" node, or null (reported).
Frame* frameset_from_node(Reload::Node* node);
// The new "frameset" child written under parent, or null. frames must be
// element 0 of its array.
Reload::Node* frameset_to_node(Frame* frames, Reload::Node* parent);
