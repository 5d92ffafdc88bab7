// 32-bit Surfaces written as JPEG files.
#include <cstdlib>

#include "core/debuglog.h"
#include "core/errors.h"
#include "gfx/image_export.h"
#include "gfx/jpeg_encoder.h"
#include "gfx/surface.h"

// Checks the Surface, has its pixels repacked as three bytes each, and hands that buffer to the
// JPEG encoder with quality unchanged; a refused Surface or a failed write is logged and gives
// false.
bool surface_export_jpeg(Surface* surface, const std::string& filename, int quality) {
  if (!surface) {
    debug_at_level(errShowBug, "SURFACE_EXPORT_JPEG: NULL Surface");
    return false;
  }
  if (surface->format != SURFACE_32BIT) {
    debug_at_level(errShowBug, "SURFACE_EXPORT_JPEG: 8-bit surfaces not supported");
    return false;
  }
  if (surface->pitch != surface->width) {
    debug_at_level(errShowBug, "SURFACE_EXPORT_JPEG: Unsupported image pitch");
    return false;
  }
  uint8_t* packed = surface32_to_bytes(surface, 3);
  bool ok = packed && jpeg_write_file(filename, packed, surface->width, surface->height, 3, quality);
  if (!ok) debug("Couldn't write to " + filename);
  // Runs on success and failure alike; when the repacking gave null, the write was skipped and
  // free does nothing.
  std::free(packed);
  return ok;
}
