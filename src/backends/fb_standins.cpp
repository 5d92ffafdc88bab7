// Stand-in for the framebuffer back end until it is built: its record stays
// in the try order, but loading it fails, so the next back end is tried.
#include "backends/backend_choice.h"
#include "core/debuglog.h"

int32_t gfx_fb_setup_api_table() {
  debugline("gfx_fb: not available in this build yet");
  return 0;
}
