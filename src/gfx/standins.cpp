// Stand-ins for the parts of the graphics layer not built yet.
#include <atomic>
#include <string>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_gfx.h"
#include "gfx/raster.h"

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
