// Drawing a Sprite slice: flips, rotation and zoom, plain and dissolving
// draws, and the automatic advance of a dissolve.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_debug.h"
#include "gfx/blit.h"
#include "gfx/dissolve.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/types/sprite_slice.h"

namespace {

// Categories of the drawing profiler.
constexpr int kTimerDissolve = 2;
constexpr int kTimerTransformed = 3;
constexpr int kTimerBlended = 4;

bool transformed(const SpriteSliceData& dat) {
  return dat.rotate != 0 || dat.zoom != 1.0f;
}

// The profiler category this draw is charged to, 0 for none.
int timer_category(const SpriteSliceData& dat) {
  if (dat.dissolving) return kTimerDissolve;
  if (dat.flipHoriz || dat.flipVert || transformed(dat)) return kTimerTransformed;
  if (dat.drawopts.with_blending) return kTimerBlended;
  return 0;
}

// Frames made for this draw only, released when it ends.
struct DrawTemporaries {
  Frame* flipped = nullptr;
  Frame* rotozoomed = nullptr;
  ~DrawTemporaries() {
    frame_unload(&flipped);
    frame_unload(&rotozoomed);
  }
};

// The default dissolve length: a tenth of the slice's width plus height,
// rounded to nearest, halves to even.
int32_t dissolve_length(const Slice* slice, const SpriteSliceData& dat) {
  if (dat.d_time != -1) return dat.d_time;
  return static_cast<int32_t>(std::nearbyint((double(slice->Width) + slice->Height) / 10.0));
}

void draw_image(Slice* slice, SpriteSliceData& dat, int page) {
  LoadSpriteSliceImage(slice);
  if (!dat.img.sprite) {
    showbug("null slice .sprite ptr");
    slice->Visible = 0;
    return;
  }
  const int32_t count = dat.source ? std::max(dat.source->arraylen, 1) : 1;
  if (dat.frame < 0 || dat.frame >= count) {
    debug_at_level(errBug, "out of range frame " + std::to_string(dat.frame) + " for slice " +
                               SlicePath(slice));
    dat.frame = 0;
  }

  // A resized image is one frame; a sprite that is scaled to its own size
  // keeps the whole array, and then shows its frame like any other.
  const bool resized_copy = dat.scaled && dat.img.sprite != dat.source;
  Frame* image = resized_copy ? dat.img.sprite : &dat.img.sprite[dat.frame];
  DrawTemporaries temps;

  if (image->image) {
    if (dat.flipHoriz || dat.flipVert) {
      temps.flipped = frame_duplicate(image);
      if (temps.flipped) {
        if (dat.flipHoriz) frame_flip_horiz(temps.flipped);
        if (dat.flipVert) frame_flip_vert(temps.flipped);
        image = temps.flipped;
      }
    }
  } else {
    // 32-bit pixels cannot be flipped or dissolved; the settings go for good.
    dat.flipHoriz = 0;
    dat.flipVert = 0;
    dat.dissolving = false;
  }

  if (transformed(dat)) {
    temps.rotozoomed =
        frame_rotozoom(image, dat.img.pal, -double(dat.rotate), dat.zoom, dat.zoom,
                       dat.rotozoom_smooth);
    if (!temps.rotozoomed) return;
    if (dat.dissolving) frame_drop_surface(temps.rotozoomed);
    image = temps.rotozoomed;
  }

  Frame* dest = vpage_frame(page);
  if (!dest) return;
  const bool trans = dat.trans != 0;
  const int32_t length = dat.dissolving ? dissolve_length(slice, dat) : 0;
  if (!dat.dissolving || length < 1) {
    frame_draw(image, dat.img.pal, slice->ScreenX, slice->ScreenY, trans, dest, &dat.drawopts);
    return;
  }
  const int32_t tick = dat.d_back ? length - dat.d_tick : dat.d_tick;
  frame_draw_dissolved(image, dat.img.pal, slice->ScreenX, slice->ScreenY, trans, dest,
                       &dat.drawopts, length, tick, dat.d_type);
  if (dat.d_auto) {
    const int64_t next = int64_t{dat.d_tick} + 1;
    dat.d_tick = static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
    if (next > length) {
      dat.dissolving = false;
      dat.d_auto = false;
    }
  }
}

}  // namespace

void DrawSpriteSlice(Slice* slice, int page) {
  auto* dat = slice ? static_cast<SpriteSliceData*>(slice->SliceData) : nullptr;
  if (!dat) {
    debug("DrawSpriteSlice null ptr");
    return;
  }
  const int category = timer_category(*dat);
  const int timed = category ? draw_type_timer.start_if_idle(category) : 0;
  draw_image(slice, *dat, page);
  draw_type_timer.stop_if_in(timed);
}
