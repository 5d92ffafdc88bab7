// Stand-ins for the parts of the graphics layer not built yet.
#include <atomic>
#include <string>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_gfx.h"
#include "gfx/fades.h"
#include "gfx/image_import.h"
#include "gfx/palette.h"
#include "gfx/raster.h"

// No fades yet: the master palette is installed at once, so what was drawn
// under a fade-in is still seen.
void fadein(int) {
  NOT_YET("fadein");
  setpal(master_palette);
}

// No image importers yet: every file reads as unusable, so callers show
// their placeholder and their usual message.
Frame* image_import_as_frame_32bit(const std::string&) {
  NOT_YET("image_import_as_frame_32bit");
  return nullptr;
}
Frame* image_import_as_frame_8bit(const std::string&, const RGBcolor*, bool, int32_t) {
  NOT_YET("image_import_as_frame_8bit");
  return nullptr;
}

// The polygon rasteriser: nothing is drawn until it exists.
void rasterTriangleColor(const ColorVertex*, const SurfaceRect*, Surface*, const DrawOptions*) {
  NOT_YET("rasterTriangleColor");
}
void rasterTriangleTexture(const TexVertex*, Surface*, const RGBcolor*, const SurfaceRect*,
                           Surface*, const DrawOptions*) {
  NOT_YET("rasterTriangleTexture");
}
void rasterTriangleTextureColor(const TexColorVertex*, Surface*, const RGBcolor*,
                                const SurfaceRect*, Surface*, const DrawOptions*) {
  NOT_YET("rasterTriangleTextureColor");
}
void rasterQuadColor(const ColorVertex*, const SurfaceRect*, Surface*, const DrawOptions*) {
  NOT_YET("rasterQuadColor");
}
void rasterQuadTexture(const TexVertex*, Surface*, const RGBcolor*, const SurfaceRect*, Surface*,
                       const DrawOptions*) {
  NOT_YET("rasterQuadTexture");
}
void rasterQuadTextureColor(const TexColorVertex*, Surface*, const RGBcolor*, const SurfaceRect*,
                            Surface*, const DrawOptions*) {
  NOT_YET("rasterQuadTextureColor");
}
