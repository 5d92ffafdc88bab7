// The software polygon rasteriser: triangles and quads filled on a Surface
// with per-vertex colours, an affine-mapped texture, or both. Its only callers
// are the polygon slots of the back-end function table (gfx/gfxio.h), whose
// defaults forward here. A missing vertex array, target, options or texture,
// or an 8-bit texture without a palette, draws nothing.
#pragma once
#include "gfx/gfxio.h"

void rasterTriangleColor(const ColorVertex tri[3], const SurfaceRect* clip, Surface* target,
                         const DrawOptions* opts);
void rasterTriangleTexture(const TexVertex tri[3], Surface* texture, const RGBcolor* palette,
                           const SurfaceRect* clip, Surface* target, const DrawOptions* opts);
void rasterTriangleTextureColor(const TexColorVertex tri[3], Surface* texture,
                                const RGBcolor* palette, const SurfaceRect* clip,
                                Surface* target, const DrawOptions* opts);
void rasterQuadColor(const ColorVertex quad[4], const SurfaceRect* clip, Surface* target,
                     const DrawOptions* opts);
void rasterQuadTexture(const TexVertex quad[4], Surface* texture, const RGBcolor* palette,
                       const SurfaceRect* clip, Surface* target, const DrawOptions* opts);
void rasterQuadTextureColor(const TexColorVertex quad[4], Surface* texture,
                            const RGBcolor* palette, const SurfaceRect* clip, Surface* target,
                            const DrawOptions* opts);
