// The framebuffer back end's presentation: the page is zoomed by the
// whole-number zoom blitters straight into the locked framebuffer at its
// centring offset. Only when the zoomed page does not fit the framebuffer
// that is really open is it zoomed aside and the part that fits copied.
#include <algorithm>
#include <cstring>
#include <vector>

#include "backends/fb/gfx_fb_internal.h"
#include "backends/fbwin/fbwin.h"
#include "core/debuglog.h"
#include "gfx/smoothzoom.h"
#include "gfx/surface.h"

namespace {

void load_library_palette(const RGBcolor* colours) {
  for (int i = 0; i < 256; ++i) fbwin_set_palette_entry(i, colours[i].r, colours[i].g, colours[i].b);
}

// Zooms the page into dest (pitch in pixels of the screen's size).
void zoom_page(const void* pixels, bool page32, int32_t w, int32_t h, uint8_t* dest, int32_t pitch_bytes) {
  const int32_t zoom = gfx_fb.zoom;
  if (page32) {
    smoothzoomblit_32_to_32(static_cast<const uint32_t*>(pixels), reinterpret_cast<uint32_t*>(dest), w, h,
                            pitch_bytes / 4, zoom, gfx_fb.smooth);
  } else if (gfx_fb.depth == 8) {
    smoothzoomblit_8_to_8(static_cast<const uint8_t*>(pixels), dest, w, h, pitch_bytes, zoom, gfx_fb.smooth);
  } else {
    smoothzoomblit_8_to_32(static_cast<const uint8_t*>(pixels), reinterpret_cast<uint32_t*>(dest), w, h,
                           pitch_bytes / 4, zoom, gfx_fb.smooth, gfx_fb.fb_palette);
  }
}

}  // namespace

int32_t gfx_fb_present(Surface* page, BackendPalette* palette) {
  if (gfx_fb.nogfx) return 0;
  if (!page || !page->pixels || page->width <= 0 || page->height <= 0) return 1;
  const bool page32 = page->format == SURFACE_32BIT;
  const int32_t d = page32 ? 32 : 8;
  if (gfx_fb.depth < d || page->width != gfx_fb.framesize.x || page->height != gfx_fb.framesize.y) {
    gfx_fb.depth = d;
    gfx_fb.framesize = XYPair{page->width, page->height};
    gfx_fb_set_screen_mode(gfx_fb.fullscreen);
    gfx_fb_restore_title_and_palette();
  }
  // A 32-bit page is never drawn on an 8-bit screen (the step above makes
  // the screen 32-bit first).
  if (page32 && gfx_fb.depth != 32) return 1;
  if (!page32 && palette) {
    std::memcpy(gfx_fb.fb_palette, palette->col, sizeof gfx_fb.fb_palette);
    if (gfx_fb.depth == 8) load_library_palette(palette->col);
  }

  FbwinScreenInfo info;
  if (!fbwin_screen_open() || !fbwin_screen_info(info) || info.depth != gfx_fb.depth) return 1;
  if (!fbwin_lock()) return 1;
  uint8_t* fb = fbwin_framebuffer();
  if (!fb) {
    fbwin_unlock();
    return 1;
  }
  const int32_t bpp = gfx_fb.depth / 8;
  const int32_t pitch = info.pitch;
  const XYPair off = gfx_fb.image_offset;
  const int32_t zw = page->width * gfx_fb.zoom, zh = page->height * gfx_fb.zoom;

  // The blitters read rows of exactly `width` pixels.
  std::vector<uint8_t> packed;
  const void* pixels = page->pixels;
  if (page->pitch != page->width) {
    const size_t row = static_cast<size_t>(page->width) * (page32 ? 4 : 1);
    const size_t stride = static_cast<size_t>(page->pitch) * (page32 ? 4 : 1);
    packed.resize(row * page->height);
    for (int32_t y = 0; y < page->height; ++y)
      std::memcpy(&packed[y * row], static_cast<const uint8_t*>(page->pixels) + y * stride, row);
    pixels = packed.data();
  }

  if (off.x >= 0 && off.y >= 0 && off.x + zw <= info.width && off.y + zh <= info.height &&
      (off.x + zw) * bpp <= pitch) {
    zoom_page(pixels, page32, page->width, page->height, fb + off.y * pitch + off.x * bpp, pitch);
  } else {
    // Clipped to the framebuffer that is open.
    const int32_t aside_pitch = zw * bpp;
    std::vector<uint8_t> aside(static_cast<size_t>(aside_pitch) * zh);
    zoom_page(pixels, page32, page->width, page->height, aside.data(), aside_pitch);
    const int32_t x0 = std::max(0, off.x), y0 = std::max(0, off.y);
    const int32_t x1 = std::min({info.width, off.x + zw, pitch / bpp}), y1 = std::min(info.height, off.y + zh);
    for (int32_t y = y0; y < y1 && x0 < x1; ++y)
      std::memcpy(fb + y * pitch + x0 * bpp, &aside[(y - off.y) * aside_pitch + (x0 - off.x) * bpp],
                  static_cast<size_t>(x1 - x0) * bpp);
  }
  fbwin_unlock();
  fbwin_copy_page(1, 0);
  return 0;
}

void gfx_fb_setpal(const RGBcolor palette[256]) {
  if (gfx_fb.depth == 8) load_library_palette(palette);
  std::memcpy(gfx_fb.fb_palette, palette, sizeof gfx_fb.fb_palette);
}
