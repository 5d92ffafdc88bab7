// Writing a Frame as an image file of the type its file name's extension
// names.
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "gfx/bmp.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/image_export.h"
#include "gfx/image_info.h"
#include "gfx/palette.h"
#include "gfx/png.h"
#include "gfx/surface.h"

namespace {

// Picks a writer from the extension of the file name and from how the Frame holds its pixels.
// frame_export_image turns away a null Frame, so the export helpers it switches to read f without
// testing it. Each helper hands back its writer's result as the success flag.
bool export_bmp(Frame* f, const std::string& filename, const RGBcolor* palette,
                Palette16* pal16) {
  // A pal16 decides before the Surface is looked at: even a Frame with a 32-bit Surface then goes
  // to the 4-bit writer, which reads f->image and fails when that is null.
  if (pal16) return frame_export_bmp4(filename, f, palette, pal16);
  if (!f->surf) return frame_export_bmp8(filename, f, palette);
  if (f->surf->format == SURFACE_32BIT) return surface_export_bmp24(filename, f->surf);
  // A Surface that isn't 32-bit is written through the Frame it is based on, whose indices go with
  // the given palette.
  if (f->surf->base_frame) return frame_export_bmp8(filename, f->surf->base_frame, palette);
  debug_at_level(errShowBug, "surface_export_bmp: SF_8bit not supported");
  return false;
}

bool export_gif(Frame* f, const std::string& filename, const RGBcolor* palette,
                Palette16* pal16) {
  if (f->surf) return surface_export_gif(f->surf, filename, false);
  return frame_export_gif(f, filename, palette, pal16, false);
}

bool export_jpeg(Frame* f, const std::string& filename, const RGBcolor* palette,
                 Palette16* pal16) {
  Surface* surf = frame_to_surface32(f, palette, pal16);
  if (!surf) return false;
  // The result is kept in ok because the temporary Surface belongs to this function and must be
  // destroyed whether or not the writing worked.
  const bool ok = surface_export_jpeg(surf, filename, 95);
  gfx_surfaceDestroy(&surf);
  return ok;
}

}  // namespace

bool frame_export_image(Frame* f, const std::string& filename, const RGBcolor* palette,
                        Palette16* pal16) {
  if (!f) {
    debug_at_level(errShowBug, "frame_export_image: NULL Frame");
    return false;
  }
  switch (image_file_type(filename)) {
    case IMAGE_BMP:
      return export_bmp(f, filename, palette, pal16);
    case IMAGE_PNG:
      return frame_export_png(f, filename, palette, pal16);
    case IMAGE_GIF:
      return export_gif(f, filename, palette, pal16);
    case IMAGE_JPEG:
      return export_jpeg(f, filename, palette, pal16);
    default:
      debug("Can't write image: unknown or unsupported file extension: " + filename);
      return false;
  }
}
