// PNG import through LodePNG: the header summary, truecolour import as a
// Surface, and paletted import as a Frame of indices.
#include <lodepng.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/crashreport.h"
#include "core/debuglog.h"
#include "gfx/frame.h"
#include "gfx/image_info.h"
#include "gfx/png.h"
#include "gfx/surface.h"

namespace {

// Reads PNG files in three ways: a summary from the header, a truecolour Surface, and a Frame of
// palette indices with its palette. Both imports check the size from the header before decoding,
// so an oversized image is refused before its pixels are allocated. LodePNG's errors are logged
// and end in a null result, and its buffers are freed here after their contents are copied or
// converted.
bool too_large(unsigned w, unsigned h, const std::string& filename) {
  // Widened to 64 bits because 65536 * 65536 would wrap to 0 in 32. Exactly 8192 * 8192 still
  // passes.
  if (uint64_t{w} * h <= static_cast<uint64_t>(PNG_MAX_IMPORT_PIXELS)) return false;
  debug("Can't import " + filename + ": " + std::to_string(w) + "*" + std::to_string(h) +
        " pixels is too large");
  return true;
}

}  // namespace

void pnginfo(const std::string& filename, ImageFileInfo& info) {
  info.imagetype = IMAGE_PNG;
  std::FILE* f = std::fopen(filename.c_str(), "rb");
  if (!f) {
    debug("Couldn't open " + filename);
    return;
  }
  // The 8-byte PNG signature and the 25-byte IHDR chunk are all that lodepng_inspect needs. A
  // shorter file is caught through got.
  unsigned char header[33] = {};
  const size_t got = std::fread(header, 1, sizeof header, f);
  std::fclose(f);

  LodePNGState state;
  lodepng_state_init(&state);
  unsigned w = 0, h = 0;
  const unsigned error = lodepng_inspect(&w, &h, &state, header, got);
  if (error) {
    report_lodepng_error(error, "PNGINFO");
    info.error = lodepng_error_text(error);
  } else {
    info.size = XYPair{static_cast<int32_t>(w), static_cast<int32_t>(h)};
    info.valid = info.supported = true;
    // Bits for a whole pixel, not per channel: 8-bit RGB gives 24.
    info.bitdepth = static_cast<int32_t>(lodepng_get_bpp(&state.info_png.color));
    info.paletted = lodepng_is_palette_type(&state.info_png.color);
    info.alpha = lodepng_can_have_alpha(&state.info_png.color);
  }
  lodepng_state_cleanup(&state);
}

Surface* surface_import_png(const std::string& filename) {
  ImageFileInfo info;
  pnginfo(filename, info);
  if (!info.supported) return nullptr;
  if (too_large(static_cast<unsigned>(info.size.w), static_cast<unsigned>(info.size.h), filename))
    return nullptr;
  record_opened_file(filename);
  unsigned char* pixels = nullptr;
  unsigned w = 0, h = 0;
  // LodePNG converts whatever colour type the file has to 3 bytes per pixel, so any alpha in the
  // file is dropped.
  const unsigned error = lodepng_decode_file(&pixels, &w, &h, filename.c_str(), LCT_RGB, 8);
  Surface* surf = nullptr;
  if (!report_lodepng_error(error, "SURFACE_IMPORT_PNG"))
    surf = surface32_from_bytes(pixels, static_cast<int>(w), static_cast<int>(h), 3);
  std::free(pixels);
  return surf;
}

Frame* frame_import_paletted_png(const std::string& filename, RGBcolor* palette) {
  unsigned char* buffer = nullptr;
  size_t buffersize = 0;
  unsigned error = lodepng_load_file(&buffer, &buffersize, filename.c_str());
  LodePNGState state;
  lodepng_state_init(&state);
  unsigned w = 0, h = 0;
  if (!error) error = lodepng_inspect(&w, &h, &state, buffer, buffersize);
  if (!error && too_large(w, h, filename)) {
    lodepng_state_cleanup(&state);
    std::free(buffer);
    return nullptr;
  }
  unsigned char* indices = nullptr;
  if (!error) {
    state.info_raw.colortype = LCT_PALETTE;
    // One byte per index in memory, even when the file packs its indices into 1, 2 or 4 bits.
    state.info_raw.bitdepth = 8;
    error = lodepng_decode(&indices, &w, &h, &state, buffer, buffersize);
  }
  std::free(buffer);
  Frame* f = nullptr;
  if (!report_lodepng_error(error, "FRAME_IMPORT_PALETTED_PNG")) {
    f = frame_new(static_cast<int32_t>(w), static_cast<int32_t>(h));
    if (f) {
      // Copied row by row because the Frame's pitch may differ from the image width, while
      // LodePNG's rows are w bytes apart.
      for (unsigned y = 0; y < h; ++y)
        std::memcpy(f->image + static_cast<size_t>(y) * f->pitch, indices + static_cast<size_t>(y) * w, w);
      const LodePNGColorMode& mode = state.info_png.color;
      // All 256 entries are written, also for a file with fewer colours. LodePNG stores four bytes
      // per entry, so entry 2 is bytes 8 to 11. When the import fails, the caller's palette is
      // left untouched.
      for (size_t i = 0; i < 256; ++i) {
        RGBcolor c;
        if (i < mode.palettesize) {
          c.r = mode.palette[i * 4];
          c.g = mode.palette[i * 4 + 1];
          c.b = mode.palette[i * 4 + 2];
          c.a = mode.palette[i * 4 + 3];
        }
        palette[i] = c;
      }
    }
  }
  std::free(indices);
  lodepng_state_cleanup(&state);
  return f;
}
