// 32-bit Surfaces and 8-bit Frames written as single-frame GIF files.
#include <cstdio>
#include <functional>

#include "core/debuglog.h"
#include "core/errors.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/gif_writer.h"
#include "gfx/image_export.h"
#include "gfx/surface.h"

namespace {

// Opens filename, writes one image with write_image and closes the file,
// logging the step that failed (frame_call names the image step).
bool write_single_gif(const std::string& filename, int32_t width, int32_t height,
                      bool transparent, const GifPalette* global, const char* frame_call,
                      const std::function<bool(GifWriter&)>& write_image) {
  GifWriter writer;
  if (!GifBegin(writer, std::fopen(filename.c_str(), "wb"), width, height, false, transparent,
                global)) {
    debug("GifWriter(" + filename + ") failed");
    return false;
  }
  if (!write_image(writer)) {
    debug(std::string(frame_call) + " failed");
    GifEnd(writer);   // still closes the file
    return false;
  }
  if (!GifEnd(writer)) {
    debug("GifEnd failed");
    return false;
  }
  return true;
}

}  // namespace

bool surface_export_gif(Surface* surface, const std::string& filename, bool dither) {
  if (!surface) {
    debug_at_level(errError, "SURFACE_EXPORT_GIF: NULL Surface");
    return false;
  }
  if (surface->format != SURFACE_32BIT) {
    debug_at_level(errError, "SURFACE_EXPORT_GIF: 8bit Surface");
    return false;
  }
  if (surface->pitch != surface->width) {
    debug_at_level(errError, "SURFACE_EXPORT_GIF: pitch doesn't match width");
    return false;
  }
  return write_single_gif(filename, surface->width, surface->height, false, nullptr,
                          "GifWriteFrame", [&](GifWriter& writer) {
                            return GifWriteFrame(writer, surface->colors32(), surface->width,
                                                 surface->height, 0, 8, dither);
                          });
}

bool frame_export_gif(Frame* f, const std::string& filename, const RGBcolor* palette,
                      Palette16* pal16, bool transparent) {
  if (!f || !f->image) {
    debug_at_level(errError, "FRAME_EXPORT_GIF:  NULL Frame.image");
    return false;
  }
  // The GIF writer takes rows without padding: a view would be written
  // skewed, with pixels from outside it.
  if (f->pitch != f->w) {
    debug_at_level(errShowBug, "FRAME_EXPORT_GIF: pitch doesn't match width");
    return false;
  }
  GifPalette table;
  gif_palette_from_pal16(table, palette, pal16);
  return write_single_gif(filename, f->w, f->h, transparent, &table, "GifWriteFrame8",
                          [&](GifWriter& writer) {
                            return GifWriteFrame8(writer, f->image, f->w, f->h, 0, &table);
                          });
}
