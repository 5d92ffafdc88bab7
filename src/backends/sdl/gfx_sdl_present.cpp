// The SDL back end's presentation: pages are zoomed by the whole-number zoom
// blitters (never by SDL) into the screen or an intermediate buffer.
#include <string>

#include "backends/sdl/gfx_sdl_internal.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/xypair.h"
#include "gfx/smoothzoom.h"
#include "gfx/surface.h"

namespace {

// Turns a page into a zoomed picture on the screen, setting a new mode first when the page size or
// zoom no longer fits the surface. Eight-bit pages go through screenbuffer, which keeps their
// colour indices so that a palette change can redraw without the page. 32-bit pages are written
// straight to the screen when its pixel layout matches, otherwise through screenbuffer. A
// successful presentation ends by pumping events here, and handling them may switch the mode, so
// surface pointers taken earlier must not be used afterwards.
void pump_after_flip() {
  SDL_PumpEvents();
  io_sdl_update_mouse();
  gfx_sdl_process_events();
}

}  // namespace

// The result stays owned by the screenbuffer global, so callers must not free it. A call with
// another size or depth frees the old surface and makes earlier pointers invalid.
SDL_Surface* gfx_sdl_get_screenbuffer(XYPair size, int32_t bitdepth) {
  if (screenbuffer && screenbuffer->w == size.x && screenbuffer->h == size.y &&
      screenbuffer->format->BitsPerPixel == bitdepth)
    return screenbuffer;
  if (screenbuffer) SDL_FreeSurface(screenbuffer);
  screenbuffer = SDL_CreateRGBSurface(0, size.x, size.y, bitdepth, 0xFF0000, 0xFF00, 0xFF, 0);
  if (!screenbuffer)
    debug_at_level(errDie, std::string("gfx_sdl_present_internal: Failed to allocate screenbuffer, ") +
                               SDL_GetError());
  return screenbuffer;
}

void gfx_sdl_8bit_update_screen() {
  if (!screensurface || !screenbuffer) return;
  // Here 0 means failure, since SDL_SetColors returns 1 when all colours were set; the blit and
  // the flip below return 0 on success.
  if (SDL_SetColors(screenbuffer, sdlpalette, 0, 256) == 0)
    debug(std::string("gfx_sdl_8bit_update_screen: SDL_SetColors failed: ") + SDL_GetError());
  if (SDL_UpperBlit(screenbuffer, nullptr, screensurface, &dest_rect) != 0)
    debug(std::string("gfx_sdl_8bit_update_screen: SDL_BlitSurface failed: ") + SDL_GetError());
  if (SDL_Flip(screensurface) != 0)
    debug(std::string("gfx_sdl_8bit_update_screen: SDL_Flip failed: ") + SDL_GetError());
  pump_after_flip();
}

int32_t gfx_sdl_present_internal(const void* pixels, int32_t width, int32_t height,
                                 int32_t bitdepth) {
  const int32_t zoom = gfx_sdl.zoom;
  // The null test comes first because the comparisons below read screensurface. They catch a
  // surface that no longer matches the zoom or the recorded size: a 320x200 page at zoom 2 needs
  // exactly 640x400.
  bool new_mode = !screensurface || width != gfx_sdl.framesize.x || height != gfx_sdl.framesize.y;
  if (!new_mode)
    new_mode = screensurface->w != gfx_sdl.framesize.x * zoom ||
               screensurface->h != gfx_sdl.framesize.y * zoom ||
               screensurface->w != gfx_sdl.screensurface_size.x ||
               screensurface->h != gfx_sdl.screensurface_size.y;
  if (new_mode) {
    // Stored before the mode is set, because gfx_sdl_set_screen_mode is not passed the page size.
    gfx_sdl.framesize = XYPair{width, height};
    if (!gfx_sdl_set_screen_mode(bitdepth == 8 ? 0 : 32, true)) return 1;
    if (screenbuffer) SDL_FreeSurface(screenbuffer);
    // Cleared so that gfx_sdl_get_screenbuffer does not inspect or free the old surface again.
    screenbuffer = nullptr;
  }
  // gfx_sdl_set_screen_mode may have lowered the zoom.
  const int32_t z = gfx_sdl.zoom;

  if (bitdepth == 8) {
    SDL_Surface* buffer = gfx_sdl_get_screenbuffer(XYPair{width * z, height * z}, 8);
    smoothzoomblit_8_to_8(static_cast<const uint8_t*>(pixels), static_cast<uint8_t*>(buffer->pixels),
                          width, height, buffer->pitch, z, gfx_sdl.smooth);
    gfx_sdl_8bit_update_screen();
    return 0;
  }

  // A palette screen cannot take 32-bit pixels, so the depth is raised first. That switch can
  // leave no surface, hence the null test after it.
  if (screensurface->format->BitsPerPixel <= 8) gfx_sdl_set_screen_mode(32, false);
  if (!screensurface) {
    debug("gfx_sdl_present_internal: no screen!");
    return 1;
  }
  // The blitter gets no screen bounds, so a surface that is too small must be refused here or it
  // would write past the end.
  if (screensurface->w < width * z || screensurface->h < height * z) {
    debug("gfx_sdl_present_internal: bad zoom " + std::to_string(z) + " imagesz " +
          xypair_str(XYPair{width, height}) + " screen size " +
          xypair_str(XYPair{screensurface->w, screensurface->h}) + ", skipping draw");
    return 1;
  }
  const uint32_t* src = static_cast<const uint32_t*>(pixels);
  if (gfx_sdl.is_RGBcolor) {
    if (SDL_MUSTLOCK(screensurface)) SDL_LockSurface(screensurface);
    // SDL's pitch is in bytes but this blitter counts pixels: 2560 bytes per row become 640.
    smoothzoomblit_32_to_32(src, static_cast<uint32_t*>(screensurface->pixels), width, height,
                            screensurface->pitch / 4, z, gfx_sdl.smooth);
    if (SDL_MUSTLOCK(screensurface)) SDL_UnlockSurface(screensurface);
  } else {
    SDL_Surface* buffer = gfx_sdl_get_screenbuffer(XYPair{width * z, height * z}, 32);
    smoothzoomblit_32_to_32(src, static_cast<uint32_t*>(buffer->pixels), width, height,
                            buffer->pitch / 4, z, gfx_sdl.smooth);
    // The picture is already at full size, so SDL only converts the pixel layout here.
    if (SDL_UpperBlit(buffer, nullptr, screensurface, nullptr) != 0)
      debug(std::string("gfx_sdl_8bit_update_screen: SDL_BlitSurface failed: ") + SDL_GetError());
  }
  if (SDL_Flip(screensurface) != 0)
    debug(std::string("gfx_sdl_present_internal: SDL_Flip failed: ") + SDL_GetError());
  pump_after_flip();
  return 0;
}

int32_t gfx_sdl_present(Surface* page, BackendPalette* palette) {
  if (!page || !page->pixels) return 1;
  // Without a palette, an 8-bit page is shown in the colours set last.
  if (page->format == SURFACE_8BIT && palette) {
    for (int i = 0; i < 256; ++i)
      sdlpalette[i] = SDL_Color{palette->col[i].r, palette->col[i].g, palette->col[i].b, 0};
  }
  return gfx_sdl_present_internal(page->pixels, page->width, page->height,
                                  page->format == SURFACE_8BIT ? 8 : 32);
}

// Takes effect at once by redrawing the kept 8-bit picture; before the first presentation only the
// colours are stored.
void gfx_sdl_setpal(const RGBcolor palette[256]) {
  for (int i = 0; i < 256; ++i) sdlpalette[i] = SDL_Color{palette[i].r, palette[i].g, palette[i].b, 0};
  gfx_sdl_8bit_update_screen();
}
