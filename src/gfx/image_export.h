// Writing 32-bit Surfaces as image files: JPEG and GIF. (PNG: gfx/png.h; BMP:
// gfx/bmp.h.)
#pragma once
#include <string>

#include "core/needs_gfx.h"

// An 8-bit Surface, or one whose pitch differs from its width, is refused
// (error level 8). True when written.
bool surface_export_jpeg(Surface* surface, const std::string& filename, int quality);
// A single-frame GIF with a palette built from the image; failures are
// logged. dither diffuses the colour error. True when written.
bool surface_export_gif(Surface* surface, const std::string& filename, bool dither);
