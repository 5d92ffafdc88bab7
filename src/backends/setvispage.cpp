// Showing a video page: the presentation copy, what is drawn onto it, the
// screen recorder's frame, the frame-skip test and the frame-rate meters.
#include <cmath>
#include <string>

#include "backends/heldkeys.h"
#include "backends/input_update.h"
#include "backends/interrupt.h"
#include "backends/pacing.h"
#include "backends/presentation.h"
#include "backends/window_settings.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/screen_recording.h"
#include "gfx/surface.h"
#include "gfx/vpages.h"

int32_t showmouse = 0;
int32_t showkeys = 0;
int32_t recordoverlays = 0;
int32_t overlays_enabled = -1;
int32_t logslow = 0;

int32_t setvispage_count = 0;
int32_t last_vispage = -1;
int32_t pending_vispage = -1;
int32_t maxfps = 60;
double requested_fps = 0;
double last_shown_frame_time = 0;
FpsMeters fps_meters;

namespace {

void refresh_meters(double now) {
  const double elapsed = now - fps_meters.fps_since;
  fps_meters.fps_draw = fps_meters.frames_counted / elapsed;
  fps_meters.fps_display = fps_meters.frames_presented / elapsed;
  fps_meters.frames_counted = 0;
  fps_meters.frames_presented = 0;
  fps_meters.fps_since = now;
  overlay_state.draw_fps = fps_meters.fps_draw;
  overlay_state.display_fps = fps_meters.fps_display;
}

int rounded_ms(double seconds) { return static_cast<int>(std::lround(seconds * 1000)); }

// Under the guard the caller holds.
void present_now(int32_t page) {
  Frame* f = vpage_frame(page);
  if (f && f->surf)
    present_surface_page(page);
  else
    present_frame_page(page);
}

// The copy that overlays are drawn onto, so that the page the screen drew
// stays untouched for its next frame.
int32_t make_presentation_copy(int32_t page) {
  Frame* f = vpage_frame(page);
  if (f && vpage_bitdepth == 32 && palette_normal == 0) {
    // A solid flash on 32-bit pages is shown as a page of the flash colour:
    // there is no display palette to flash.
    int32_t copy = allocatepage(f->w, f->h, 32);
    if (Frame* c = vpage_frame(copy); c && c->surf) {
      const RGBcolor fc = flash_colour;
      const uint32_t word = uint32_t(fc.a) << 24 | uint32_t(fc.r) << 16 | uint32_t(fc.g) << 8 |
                            uint32_t(fc.b);
      gfx_surfaceFill(static_cast<int32_t>(word), nullptr, c->surf);
    }
    return copy;
  }
  return duplicate_page(page);
}

}  // namespace

bool should_skip_frame() {
  const double now = pacing_now();
  if (now > last_shown_frame_time + 1.0 / maxfps) {
    last_shown_frame_time = now;
    return false;
  }
  const double r = requested_fps / maxfps;
  if (r <= 1) return false;
  setvispage_count &= 0x7FFFFFFF;
  if (std::fmod(static_cast<double>(setvispage_count), r) <= 1) {
    last_shown_frame_time = now;
    return false;
  }
  return true;
}

void update_fps_counter(int kind) {
  fps_meters.frames_counted += 1;
  if (kind != -1) fps_meters.frames_presented += 1;
  const double now = pacing_now();
  if (now >= fps_meters.fps_since + 1.0) refresh_meters(now);
}

void setvispage(int page, bool skippable) {
  setvispage_count += 1;
  last_vispage = page;
  if (skippable && should_skip_frame()) {
    fps_meters.frames_counted += 1;
    pending_vispage = page;
    const double now = pacing_now();
    if (now >= fps_meters.fps_since + 1.0) refresh_meters(now);
    return;
  }
  update_fps_counter(0);
  const double start = pacing_now();

  if (!gfx_supports_variable_resolution()) {
    Frame* f = vpage_frame(page);
    if (f && (f->w != 320 || f->h != 200)) {
      frame_assign(&vpages[page], frame_resized(f, 320, 200, 0, 0, uilook[0]));
      showbug("setvispage: page was not 320x200 even though gfx backend forbade it");
    }
  }

  const int32_t copy = make_presentation_copy(page);
  if (copy >= 0) {
    if (showmouse) drawmousecrosshair(copy);
    if (showkeys && video_recorder && video_recorder->active()) show_held_keys(copy);
    if (recordoverlays == -1 && overlays_enabled) drawdebugoverlays(copy);
    // F12 saves the copy, crosshair, keys and recorded overlays included.
    screenshot_key_check(copy);
    if (video_recorder) video_recorder->frame(vpage_frame(copy), display_palette.col);
    if (recordoverlays == 0 && overlays_enabled) drawdebugoverlays(copy);
  }

  const double present_start = pacing_now();
  if (copy >= 0) {
    GfxEnter guard;
    if (guard) present_now(copy);
  }
  const double present_time = pacing_now() - present_start;
  if (logslow && present_time > 0.008)
    debugline("SETVISPAGE(gfx_present) took " + std::to_string(rounded_ms(present_time)) + "ms");

  if (copy >= 0) free_page(copy);
  pending_vispage = -1;
  // A window the user resized changes the resolution here, between two
  // presentations.
  resize_video_pages();

  if (logslow) {
    const double own = (pacing_now() - start) - present_time;
    if (own > 0.005) debugline("SETVISPAGE() took " + std::to_string(rounded_ms(own)) + "ms");
  }
}

void present_page_again(int page) {
  GfxEnter guard;
  if (guard) present_now(page);
}

void uncount_skipped_frame() {
  if (fps_meters.frames_counted > 0) fps_meters.frames_counted -= 1;
}

void backends_forget_on_close() {
  // The polling thread must be gone before the back end closes; the input
  // module also forgets the gamepad layout and the default bindings.
  input_forget_on_close();
  pending_vispage = -1;
}
