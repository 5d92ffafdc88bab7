// The defaults that set_gfxio_defaults puts into the back-end function table:
// honest "cannot" answers for the optional queries, do-nothing input stubs,
// the generic key and mouse reads over what the polling thread gathered, the
// Surface fills, and the polygon forwarders.
#include "backends/gfxio_defaults.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/gfxio_defaults_state.h"
#include "gfx/raster.h"
#include "gfx/surface.h"

namespace gfxio_default {

// ---- Window and settings queries ---------------------------------------------------

void get_screen_size(int32_t* width, int32_t* height) {
  if (width) *width = 0;
  if (height) *height = 0;
}
int32_t supports_variable_resolution() { return 0; }
int32_t get_resize(XYPair*) { return 0; }
int32_t set_resizable(int32_t, int32_t, int32_t) { return 0; }
void recenter_window_hint() {}
float get_safe_zone_margin() { return 0.0f; }
void set_safe_zone_margin(float) {}
int32_t supports_safe_zone_margin() { return 0; }
int32_t slot_directx_flag() { return 0; }
void get_settings(GfxSettings*) {}
void set_settings(GfxSettings*) {}

// ---- Input -------------------------------------------------------------------------

void no_events() {}

// Bit 1 of a pending word means "went down since the last read", so it is
// handed out once and then cleared; bit 0 keeps following the key.
void keybits(int32_t keys[128]) {
  std::memcpy(keys, pending_keys, sizeof(pending_keys));
  for (int32_t& word : pending_keys) word &= 1;
}

void updatekeys(int32_t[128]) {}
void enable_textinput(int32_t) {}
char* get_clipboard_text() { return nullptr; }
void set_clipboard_text(const char*) {}
void no_virtual_controls() {}
void remap_android_gamepad(int32_t, int32_t[12]) {}
void remap_touchscreen_button(int32_t, int32_t) {}
void getmouse(int32_t*, int32_t*, int32_t*, int32_t*) {}

namespace mousebits_state {
int32_t buttons_at_last_call = 0;
}
using namespace mousebits_state;

// A click shorter than a frame still reads as a button down: the presses the
// polling thread saw are folded into both clicks and buttons.
void mousebits(int32_t* x, int32_t* y, int32_t* wheel, int32_t* buttons, int32_t* clicks) {
  io_getmouse(x, y, wheel, buttons);
  int32_t now = *buttons;
  int32_t got = pending_clicks | (now & ~buttons_at_last_call);
  buttons_at_last_call = now;
  pending_clicks = 0;
  *clicks = got;
  *buttons = now | got;
}

// ---- Surfaces ----------------------------------------------------------------------

Surface* surface_reference(Surface* surf) {
  if (surf) surf->refcount++;
  return surf;
}

namespace {

// rect (or the whole Surface) clipped to it; false when nothing is left.
bool clipped_rect(const SurfaceRect* rect, const Surface* surf, SurfaceRect& out) {
  out = SurfaceRect{0, 0, surf->width - 1, surf->height - 1};
  if (rect) {
    out.left = std::max(rect->left, 0);
    out.top = std::max(rect->top, 0);
    out.right = std::min(rect->right, surf->width - 1);
    out.bottom = std::min(rect->bottom, surf->height - 1);
  }
  return out.left <= out.right && out.top <= out.bottom;
}

}  // namespace

int surface_fill(int32_t colour, const SurfaceRect* rect, Surface* surf) {
  if (!surf) return -1;
  SurfaceRect r;
  if (!clipped_rect(rect, surf, r)) return 0;
  int width = r.right - r.left + 1;
  for (int y = r.top; y <= r.bottom; y++) {
    if (surf->format == SURFACE_32BIT) {
      uint32_t* row = surf->pixels32() + static_cast<int64_t>(y) * surf->pitch + r.left;
      std::fill(row, row + width, static_cast<uint32_t>(colour));
    } else {
      uint8_t* row = surf->pixels8() + static_cast<int64_t>(y) * surf->pitch + r.left;
      std::memset(row, colour & 0xFF, width);
    }
  }
  return 0;
}

int surface_fill_alpha(RGBcolor colour, double opacity, const SurfaceRect* rect, Surface* surf) {
  if (!surf || surf->format != SURFACE_32BIT) return -1;
  SurfaceRect r;
  if (!clipped_rect(rect, surf, r)) return 0;
  // An opacity outside 0..1 would push the weights out of byte range.
  int a = static_cast<int>(std::floor(std::clamp(opacity, 0.0, 1.0) * 256));
  for (int y = r.top; y <= r.bottom; y++) {
    RGBcolor* px = surf->colors32() + static_cast<int64_t>(y) * surf->pitch + r.left;
    for (int x = r.left; x <= r.right; x++, px++) {
      px->b = static_cast<uint8_t>((colour.b * a + px->b * (256 - a)) >> 8);
      px->g = static_cast<uint8_t>((colour.g * a + px->g * (256 - a)) >> 8);
      px->r = static_cast<uint8_t>((colour.r * a + px->r * (256 - a)) >> 8);
      px->a = 255;
    }
  }
  return 0;
}

void palette_destroy(BackendPalette** holder) {
  if (!holder) return;
  if (*holder && (*holder)->owned != 0) delete *holder;
  *holder = nullptr;
}

// ---- Polygons --------------------------------------------------------------------------

void quad_color(const ColorVertex quad[4], const SurfaceRect* clip, Surface* target,
                const DrawOptions* opts) {
  rasterQuadColor(quad, clip, target, opts);
}
void quad_texture(const TexVertex quad[4], Surface* texture, const RGBcolor* palette,
                  const SurfaceRect* clip, Surface* target, const DrawOptions* opts) {
  rasterQuadTexture(quad, texture, palette, clip, target, opts);
}
void quad_texture_color(const TexColorVertex quad[4], Surface* texture, const RGBcolor* palette,
                        const SurfaceRect* clip, Surface* target, const DrawOptions* opts) {
  rasterQuadTextureColor(quad, texture, palette, clip, target, opts);
}
void triangle_color(const ColorVertex tri[3], const SurfaceRect* clip, Surface* target,
                    const DrawOptions* opts) {
  rasterTriangleColor(tri, clip, target, opts);
}
void triangle_texture(const TexVertex tri[3], Surface* texture, const RGBcolor* palette,
                      const SurfaceRect* clip, Surface* target, const DrawOptions* opts) {
  rasterTriangleTexture(tri, texture, palette, clip, target, opts);
}
void triangle_texture_color(const TexColorVertex tri[3], Surface* texture,
                            const RGBcolor* palette, const SurfaceRect* clip, Surface* target,
                            const DrawOptions* opts) {
  rasterTriangleTextureColor(tri, texture, palette, clip, target, opts);
}

}  // namespace gfxio_default
