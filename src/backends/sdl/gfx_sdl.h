// The SDL back end (SDL 1.2): video, window and the minimal event pump. Only
// the files of src/backends include SDL itself; this header does not.
#pragma once
#include <cstdint>

#include "core/xypair.h"

// Fills the back-end function table's slots of the SDL back end; returns 1.
int32_t gfx_sdl_setup_api_table();

// The back end's state that the rest of the SDL back end and the tests read.
struct GfxSdlState {
  XYPair framesize{320, 200};  // the size of the pages being shown
  int32_t zoom = 2;            // 1..16
  int32_t windowed = -1;       // -1 window, 0 full screen
  int32_t resizable = 0;
  int32_t smooth = 0;          // 1: the zoom blitters' smoothing filter
  int32_t resetvideomode = 0;
  int32_t recenter_pending = 0;
  int32_t is_RGBcolor = 0;     // the screen is 32-bit in RGBcolor's layout
  XYPair screensurface_size{0, 0};
  XYPair desktop_size{0, 0};
  int32_t remembered_zoom = -1;
  XYPair resize_request{0, 0};
  int32_t resize_requested = 0;
  float safe_zone_margin = 0.0f;
  int32_t mouse_visibility = -2;  // shared with the input half
  // What the screen was asked with: depth (0: the desktop's) and flags.
  int32_t mode_bitdepth = 0;
  uint32_t mode_flags = 0;
};
extern GfxSdlState gfx_sdl;

