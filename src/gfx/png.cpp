// PNG export through LodePNG.
#include "gfx/png.h"

#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "gfx/palette.h"
#include "gfx/surface.h"

// Turns a Surface or a Frame into a PNG file. A Frame is first wrapped in a temporary Surface
// view, and the Surface export then sets up LodePNG's two colour modes, one for the pixels in
// memory and one for the file, before encoding and saving. An error code carried through these
// steps makes later ones be skipped, and it is logged once at the end, where the buffers are
// released as well.
unsigned report_lodepng_error(unsigned code, const std::string& context) {
  if (code == 0) return 0;
  debugline(context + ": error " + std::to_string(code) + " " + lodepng_error_text(code));
  return code;
}

namespace {

// A larger window lets the compressor find repeats further back, for smaller files at the cost of
// time. Deflate allows at most 32768.
unsigned lz77_window_for(int level) {
  if (level <= 0) return 512;
  if (level == 1) return 4096;
  return 32768;
}

// A Surface's rows packed one after the other: the encoder knows no pitch.
// Empty when the Surface already is packed (pitch == width).
std::vector<uint8_t> packed_rows8(const Surface* surface) {
  std::vector<uint8_t> out;
  if (surface->pitch == surface->width) return out;
  out.resize(static_cast<size_t>(surface->width) * surface->height);
  for (int32_t y = 0; y < surface->height; ++y)
    std::memcpy(out.data() + static_cast<size_t>(y) * surface->width,
                surface->pixels8() + static_cast<size_t>(y) * surface->pitch,
                static_cast<size_t>(surface->width));
  return out;
}

}  // namespace

bool surface_export_png(Surface* surface, const std::string& filename, const RGBcolor* palette,
                        Palette16* pal16, int level) {
  if (!surface || !surface->pixels) {
    debug_at_level(errShowBug, "surface_export_png: NULL Surface");
    return false;
  }
  const bool eightbit = surface->format != SURFACE_32BIT;
  if (eightbit && !palette) {
    debug_at_level(errShowBug, "surface_export_png: 8-bit Surface without a palette");
    return false;
  }

  LodePNGState state;
  lodepng_state_init(&state);
  state.info_raw.bitdepth = 8;
  state.info_png.color.bitdepth = 8;
  // Keeps LodePNG from choosing a file colour type itself, so the settings made below are the ones
  // written.
  state.encoder.auto_convert = 0;
  state.encoder.zlibsettings.windowsize = lz77_window_for(level);

  unsigned error = 0;
  const unsigned char* raw = nullptr;
  uint8_t* packed32 = nullptr;
  std::vector<uint8_t> packed8;

  if (eightbit) {
    LodePNGColorMode& file = state.info_png.color;
    file.colortype = LCT_PALETTE;
    lodepng_palette_clear(&file);
    if (pal16) {
      for (int32_t i = 0; i < pal16->numcolors && !error; ++i) {
        // File entry i takes the colour that pal16 maps i to, so the pixels stay as they are: if
        // col[3] is 40, pixel value 3 shows palette[40].
        const RGBcolor& c = palette[pal16->col[i]];
        error = lodepng_palette_add(&file, c.r, c.g, c.b, 255);
      }
    } else {
      for (int i = 0; i < 256 && !error; ++i)
        error = lodepng_palette_add(&file, palette[i].r, palette[i].g, palette[i].b, 255);
    }
    // The copy must come before the file's depth drops to 4. The pixels in memory stay one byte
    // each, and LodePNG packs them two to a byte in the file.
    if (!error) error = lodepng_color_mode_copy(&state.info_raw, &file);
    if (pal16 && pal16->numcolors <= 16) file.bitdepth = 4;
    packed8 = packed_rows8(surface);
    raw = packed8.empty() ? surface->pixels8() : packed8.data();
  } else {
    state.info_raw.colortype = LCT_RGB;
    // Three bytes per pixel, without alpha; the file mode keeps LodePNG's RGBA default, so the
    // encoder writes full alpha.
    packed32 = surface32_to_bytes(surface, 3);
    if (!packed32) error = 83;   // LodePNG's own code for a failed allocation
    raw = packed32;
  }

  unsigned char* out = nullptr;
  size_t outsize = 0;
  if (!error) {
    error = lodepng_encode(&out, &outsize, raw, static_cast<unsigned>(surface->width),
                           static_cast<unsigned>(surface->height), &state);
    if (!error) error = state.error;
    if (!error) error = lodepng_save_file(out, outsize, filename.c_str());
  }
  // Failed and successful exports both come through here, so the buffers are released either way;
  // free accepts the ones still null.
  report_lodepng_error(error, "SURFACE_EXPORT_PNG");
  lodepng_state_cleanup(&state);
  std::free(out);
  std::free(packed32);
  return error == 0;
}

bool frame_export_png(Frame* f, const std::string& filename, const RGBcolor* palette,
                      Palette16* pal16) {
  Surface* view = nullptr;
  if (gfx_surfaceCreateFrameView(f, &view) != 0 || !view) return false;
  const bool ok = surface_export_png(view, filename, palette, pal16, 1);
  // The view exists only for this export and is destroyed whether or not writing worked.
  gfx_surfaceDestroy(&view);
  return ok;
}
