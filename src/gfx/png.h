// Writing PNG files through LodePNG: 8-bit Surfaces as palette PNGs (8-bit,
// or 4-bit with a 16-colour palette), 32-bit Surfaces as opaque RGBA PNGs.
// LodePNG is a C++ library here, so its header is included by png.cpp only.
#pragma once
#include <string>

#include "core/needs_gfx.h"

// Logs context + ": error " + code + " " + LodePNG's text for it (nothing
// for 0); returns code.
unsigned report_lodepng_error(unsigned code, const std::string& context);

// Writes surface to filename; true when written. An 8-bit Surface needs
// palette (256 entries); pal16, when given, picks the file's palette entries
// from it. level: 0 or less fastest, 1 normal, 2 or more smallest.
bool surface_export_png(Surface* surface, const std::string& filename, const RGBcolor* palette,
                        Palette16* pal16, int level);

// The PNG case of writing a Frame by extension: a Surface view of f written
// by surface_export_png at level 1.
bool frame_export_png(Frame* f, const std::string& filename, const RGBcolor* palette,
                      Palette16* pal16 = nullptr);
