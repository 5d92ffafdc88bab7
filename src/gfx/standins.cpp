// Stand-ins for the parts of the graphics layer not built yet.
#include <atomic>
#include <string>

#include "core/debuglog.h"
#include "core/needs_gfx.h"
#include "gfx/raster.h"

namespace {

void not_available(const char* name, std::atomic<bool>& said) {
  if (!said.exchange(true)) debugline(std::string(name) + ": not available yet");
}
#define NOT_YET(name)                        \
  do {                                       \
    static std::atomic<bool> said_{false};   \
    not_available(name, said_);              \
  } while (0)

}  // namespace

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
