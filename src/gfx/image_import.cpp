// Importing image files by type.
#include "gfx/image_import.h"

#include <span>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "gfx/bmp.h"
#include "gfx/colormatch.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/image_info.h"
#include "gfx/jpeg.h"
#include "gfx/palette.h"
#include "gfx/png.h"
#include "gfx/surface.h"

namespace {

// Every pixel p of f becomes pal16's colour p.
void remap_to_palette(Frame* f, const Palette16* pal16) {
  if (!f->image) {
    debug_at_level(errError, "REMAP_TO_PALETTE:  NULL Frame.image");
    return;
  }
  for (int32_t y = 0; y < f->h; ++y) {
    // Rows start pitch bytes apart but only w pixels of each are changed, so bytes between rows
    // keep their values.
    uint8_t* row = f->image + static_cast<size_t>(y) * f->pitch;
    // With col[3] = 17, a pixel of 3 becomes 17. The change is made in place, so a second pass
    // would look up 17 as if it were still an index of the file.
    for (int32_t x = 0; x < f->w; ++x) row[x] = pal16->col[row[x]];
  }
}

}  // namespace

Surface* image_import_as_surface(const std::string& filename) {
  switch (image_file_type(filename)) {
    case IMAGE_BMP: return surface_import_bmp(filename);
    case IMAGE_PNG: return surface_import_png(filename);
    case IMAGE_JPEG: return surface_import_jpeg(filename);
    default:
      debug("image_import_as_surface: Unrecognised: " + filename);
      return nullptr;
  }
}

Frame* image_import_as_frame_32bit(const std::string& filename) {
  Surface* surf = image_import_as_surface(filename);
  if (!surf) return nullptr;
  Frame* f = frame_with_surface(surf);
  // Gives up the reference that came with the import, whether or not a Frame was made.
  gfx_surfaceDestroy(&surf);
  return f;
}

Frame* image_import_as_frame_paletted(const std::string& filename, RGBcolor* palette) {
  switch (image_file_type(filename)) {
    case IMAGE_BMP: {
      Frame* f = frame_import_bmp_raw(filename);
      // Read only once the pixels have loaded, so a BMP that gives no Frame leaves the caller's
      // palette untouched.
      if (f) loadbmppal(filename, palette);
      return f;
    }
    case IMAGE_PNG: return frame_import_paletted_png(filename, palette);
    default:
      showerror_at("image_import_as_frame_paletted: invalid image type " + filename, false, false);
      return nullptr;
  }
}

Frame* image_import_as_frame_8bit(const std::string& filename, const RGBcolor* master,
                                  bool keep_index0, int32_t transparent_colour) {
  const ImageFileInfo info = image_read_info(filename);
  // GIF files and unknown extensions stop here too, as no reader ever sets supported for them.
  if (!info.supported) return nullptr;

  if (!info.paletted) {
    Surface* surf = image_import_as_surface(filename);
    if (!surf) return nullptr;
    QuantizeOptions options;
    // Matches the 1 passed to find_palette_mapping below: both paths search master from entry 1
    // up.
    options.firstindex = 1;
    options.transparent = transparent_colour;
    options.dither = false;
    options.fast = false;
    // Without optimize_palette the palette is only read.
    return quantize_surface(surf, const_cast<RGBcolor*>(master), options);
  }

  // Starts zeroed because all 256 entries are matched below, including those the file's palette
  // may not set.
  RGBcolor palette[256] = {};
  Frame* f = image_import_as_frame_paletted(filename, palette);
  if (!f) return nullptr;
  int32_t map[256] = {};
  find_palette_mapping(std::span<const RGBcolor>(palette, 256), master, std::span<int32_t>(map),
                       1);
  // Overrides the match found for entry 0 alone: had it been 15, the file's 0 pixels would become
  // 15, but now they stay 0. Another entry of the same colour still maps to 15.
  if (keep_index0) map[0] = 0;
  Palette16* pal16 = palette16_new_from_indices(std::span<const int32_t>(map));
  if (pal16) {
    remap_to_palette(f, pal16);
    palette16_unload(&pal16);
  }
  return f;
}
