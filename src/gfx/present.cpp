// Handing pages and palettes to the display back end, and clearing pages.
#include <string>

#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "gfx/vpages.h"

namespace {

// The frame-time profiler's "Update screen" category.
constexpr int kProfilerUpdateScreen = 6;

// The palette argument of gfx_present: the display palette for an 8-bit
// Surface, none for a 32-bit one. The display palette is a fixed record of
// 256 colours and the ownership word, so it can never be short of the 257
// entries the back end reads; only the word needs resetting, because the
// back end must not free a palette the system owns.
BackendPalette* palette_for(const Surface* surf) {
  if (surf->format != SURFACE_8BIT) return nullptr;
  display_palette.owned = 0;
  return &display_palette;
}

void present_surface(Surface* surf) {
  BackendPalette* pal = palette_for(surf);
  gfx_present(surf, pal);
  palette_changed = false;
  gfx_paletteDestroy(&pal);   // frees nothing: the ownership word is 0
}

}  // namespace

void present_frame_page(int32_t page) {
  Frame* f = vpage_frame(page);
  if (!f) return;
  Surface* view = nullptr;
  if (gfx_surfaceCreateFrameView(f, &view) != 0 || !view) return;   // nothing shown this frame
  present_surface(view);
  gfx_surfaceDestroy(&view);
}

void present_surface_page(int32_t page) {
  Frame* f = vpage_frame(page);
  if (!f) return;
  if (!f->surf) {
    // Not Surface-backed after all; present it the 8-bit way.
    present_frame_page(page);
    return;
  }
  present_surface(f->surf);
}

void present_palette() {
  if (should_skip_frame()) {
    update_fps_counter(-1);
    // The colours reach the screen with the next frame that is shown.
    palette_changed = true;
    return;
  }
  update_fps_counter(0);
  palette_changed = false;
  // The frame-time profiler counts the upload as updating the screen.
  const int previous = frame_timer.switch_to(kProfilerUpdateScreen);
  GFX_ENTER(gfx_setpal(display_palette.col));
  frame_timer.switch_to(previous);
}

void clear_page(int page, int colour) {
  Frame* f = vpage_frame(page);
  if (!f) {
    debug_at_level(errBug, "clear_page: no page " + std::to_string(page));
    return;
  }
  if (colour == -1) colour = uilook[0];
  if (f->surf) {
    // A 32-bit Surface takes the colour itself; an 8-bit one (rare for a
    // page) keeps indices, so it gets the index, not a colour word.
    int32_t value = colour;
    if (f->surf->format == SURFACE_32BIT) {
      const RGBcolor c = draw_palette[colour & 0xFF];
      value = static_cast<int32_t>(uint32_t(c.a) << 24 | uint32_t(c.r) << 16 |
                                   uint32_t(c.g) << 8 | uint32_t(c.b));
    }
    gfx_surfaceFill(value, nullptr, f->surf);
  } else {
    frame_fill(f, colour);
  }
}
