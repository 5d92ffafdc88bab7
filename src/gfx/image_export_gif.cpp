// 32-bit Surfaces written as single-frame GIF files.
#include <cstdio>

#include "core/debuglog.h"
#include "core/errors.h"
#include "gfx/gif_writer.h"
#include "gfx/image_export.h"
#include "gfx/surface.h"

void surface_export_gif(Surface* surface, const std::string& filename, bool dither) {
  if (!surface) {
    debug_at_level(errError, "SURFACE_EXPORT_GIF: NULL Surface");
    return;
  }
  if (surface->format != SURFACE_32BIT) {
    debug_at_level(errError, "SURFACE_EXPORT_GIF: 8bit Surface");
    return;
  }
  if (surface->pitch != surface->width) {
    debug_at_level(errError, "SURFACE_EXPORT_GIF: pitch doesn't match width");
    return;
  }
  GifWriter writer;
  if (!GifBegin(writer, std::fopen(filename.c_str(), "wb"), surface->width, surface->height,
                false, false, nullptr)) {
    debug("GifWriter(" + filename + ") failed");
    return;
  }
  if (!GifWriteFrame(writer, surface->colors32(), surface->width, surface->height, 0, 8, dither)) {
    debug("GifWriteFrame failed");
    GifEnd(writer);   // still closes the file
    return;
  }
  if (!GifEnd(writer)) debug("GifEnd failed");
}
