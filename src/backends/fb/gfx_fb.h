// The framebuffer back end: the second compiled-in display back end, over
// the window library of backends/fbwin. Pages are zoomed by the whole-number
// zoom blitters straight into the library's framebuffer; keys and mouse are
// read by the input polling thread. This header does not include SDL.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_gfx.h"
#include "core/xypair.h"
#include "gfx/gfxio.h"

// Fills the back-end function table's slots of the framebuffer back end;
// returns 1. (Declared for the back-end choice in backends/backend_choice.h.)
int32_t gfx_fb_setup_api_table();

// The display half's state (the tests read it).
struct GfxFbState {
  XYPair framesize{320, 200};   // size of the pages being shown
  int32_t zoom = 2;             // 1..16 in a window, 1..4 in full screen
  int32_t windowed_zoom = 2;    // the window's zoom, kept while the full screen has its own
  int32_t depth = 8;            // of the screen: 8 or 32
  int32_t smooth = 0;
  int32_t nogfx = 0;
  int32_t noinput = 0;
  int32_t fb_initialised = 0;
  int32_t fullscreen = 0;       // -1 full screen, 0 a window
  XYPair windowsize{0, 0};      // of the window or full-screen mode, in pixels
  XYPair image_offset{0, 0};    // where the zoomed page's top-left corner lies
  int32_t pitch = 0;            // bytes per framebuffer line
  std::string windowtitle;
  RGBcolor fb_palette[256] = {};
  WindowState fb_windowstate;
};
extern GfxFbState gfx_fb;

// The choice of a full-screen mode for pages of `framesize`.
struct FbModeChoice {
  bool found = false;
  XYPair size{0, 0};
  int32_t zoom = 0;
  XYPair offset{0, 0};
};
// `modes` as the window library lists them: width x 65536 + height in
// ascending order, ending at the first 0 (or the vector's end). Modes tried in
// order and zooms 1..4 within a mode; a candidate must hold the zoomed page,
// must fill at least 0.01 more of the screen than the best so far, and its
// aspect ratio must not lie further from the largest mode's than the best's
// by more than 0.025. Modes of width or height 0 are skipped.
FbModeChoice fb_choose_fullscreen_mode(XYPair framesize, const std::vector<int32_t>& modes);
