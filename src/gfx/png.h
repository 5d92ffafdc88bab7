// Writing PNG files through LodePNG: 8-bit Surfaces as palette PNGs (8-bit,
// or 4-bit with a 16-colour palette), 32-bit Surfaces as opaque RGBA PNGs.
// Reading: gfx/image_info.h describes a PNG (pnginfo); the imports are below.
// LodePNG is a C++ library here, so its header is included by the .cpp files only.
#pragma once
#include <cstdint>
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

// ---- Reading PNG files ----------------------------------------------------------------
// The most pixels (width x height) a PNG may have to be imported; checked
// from the header before LodePNG allocates anything for the image.
constexpr int64_t PNG_MAX_IMPORT_PIXELS = int64_t{8192} * 8192;

// A new 32-bit Surface (alpha 255), or null.
Surface* surface_import_png(const std::string& filename);
// A new Frame of the file's palette indices, the file's palette in
// palette[0..255] (entries past the file's own zeroed), or null.
Frame* frame_import_paletted_png(const std::string& filename, RGBcolor* palette);
