// Whole 32-bit images to 8-bit: quantize_surface and dither_image.
#include <memory>
#include <vector>

#include "core/errors.h"
#include "gfx/colormatch.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/surface.h"

namespace {

// Sets the GIF writer's dither limit for one call and puts the usual 50 back.
struct DitherLimitScope {
  explicit DitherLimitScope(int limit) { gif_dither_limit = limit; }
  ~DitherLimitScope() { gif_dither_limit = 50; }
};

inline bool is_transparent(const RGBcolor& c, int32_t transparent) {
  // Zero alpha counts as transparent even when no key colour is set (transparent = -1).
  if (c.a == 0) return true;
  return transparent >= 0 && ((int32_t(c.r) << 16) | (int32_t(c.g) << 8) | c.b) == transparent;
}

}  // namespace

void dither_image(const RGBcolor* pixels, int32_t w, int32_t h, uint8_t* out, bool optimize,
                  RGBcolor* palette, int bits, int firstindex, int dither_limit) {
  if (w <= 0 || h <= 0) return;
  bits = bits < 1 ? 1 : bits > 8 ? 8 : bits;
  const int colours = 1 << bits;
  const size_t n = size_t(w) * size_t(h);
  // Lasts until the function returns, so both mapping paths below run under this limit and the
  // early return restores the usual one too.
  DitherLimitScope limit(dither_limit);
  auto tree = std::make_unique<NearColorTree>();
  std::vector<RGBcolor> mapped(n);
  if (optimize) {
    // gif_make_palette reorders the pixels it is given, so it works on a copy; the mapping
    // afterwards needs the image in its original order.
    std::vector<RGBcolor> work(pixels, pixels + n);
    gif_make_palette(*tree, work.data(), int32_t(n), bits);
    gif_dither_image(*tree, pixels, nullptr, mapped.data(), w, h);
    // The mapped alpha is the leaf number, which here is the palette index itself, since the
    // tree's colours are copied out slot by slot.
    for (size_t i = 0; i < n; ++i) out[i] = mapped[i].a;
    for (int i = 0; i < colours; ++i) {
      palette[i] = tree->palette.colors[i];
      palette[i].a = 255;
    }
    return;
  }
  // The same build as nearcolor_tree_new: every colour carries its palette
  // index in its alpha byte, and entries below firstindex are copies of
  // entry firstindex so that they cannot be chosen.
  if (firstindex < 0) firstindex = 0;
  if (firstindex > colours - 1) firstindex = colours - 1;
  RGBcolor work[256];
  for (int i = 0; i < colours; ++i) {
    work[i] = palette[i];
    work[i].a = uint8_t(i);
  }
  for (int i = 0; i < firstindex; ++i) work[i] = work[firstindex];
  gif_make_palette(*tree, work, colours, bits);
  gif_dither_image(*tree, pixels, nullptr, mapped.data(), w, h);
  // Two lookups: the mapped alpha gives the leaf number, and that leaf's colour carries in its own
  // alpha the palette index of the first entry in the leaf.
  for (size_t i = 0; i < n; ++i) out[i] = tree->palette.colors[mapped[i].a].a;
}

Frame* quantize_surface(Surface*& surface, RGBcolor* palette, const QuantizeOptions& options) {
  if (!surface || surface->format != SURFACE_32BIT) {
    showbug("quantize_surface only works on 32 bit Surfaces (bad image_import_as_frame_quantized "
            "call?)");
    // The caller's Surface is consumed on failure as well, so each return path destroys it.
    if (surface) gfx_surfaceDestroy(&surface);
    return nullptr;
  }
  const int32_t w = surface->width, h = surface->height;
  Frame* frame = frame_new(w, h, 1, true);
  if (!frame) {
    gfx_surfaceDestroy(&surface);
    return nullptr;
  }
  const RGBcolor* src = surface->colors32();
  if (options.dither || options.optimize_palette) {
    // dither_image walks both buffers as w * h consecutive pixels, so neither may have padding at
    // the end of a row.
    if (surface->pitch != w || frame->pitch != w) {
      showbug("Can't call dither_image due to pitch mismatch");
      gfx_surfaceDestroy(&surface);
      return frame;
    }
    // A limit of 0 clamps all carried error to nothing, so optimize_palette without dither gives
    // plain nearest-colour mapping through the same code.
    dither_image(src, w, h, frame->image, options.optimize_palette, palette, 8,
                 options.firstindex, options.dither ? options.dither_limit : 0);
    // Done after the mapping because dither_image knows nothing of the key colour; transparent
    // pixels still took part in the palette and the error spreading.
    for (int32_t i = 0; i < w * h; ++i) {
      if (is_transparent(src[i], options.transparent)) frame->image[i] = 0;
    }
  } else {
    for (int32_t y = 0; y < h; ++y) {
      const RGBcolor* row = src + int64_t(y) * surface->pitch;
      uint8_t* dest = frame->image + int64_t(y) * frame->pitch;
      for (int32_t x = 0; x < w; ++x) {
        const RGBcolor c = row[x];
        if (is_transparent(c, options.transparent)) {
          dest[x] = 0;
        } else if (options.fast) {
          // This path answers from the draw palette's index, so neither the palette argument nor
          // firstindex is consulted.
          dest[x] = uint8_t(nearcolor_query_draw_palette((c.r << 16) | (c.g << 8) | c.b));
        } else {
          dest[x] = uint8_t(nearest_palette_colour(palette, c.r, c.g, c.b, options.firstindex));
        }
      }
    }
  }
  gfx_surfaceDestroy(&surface);
  return frame;
}
