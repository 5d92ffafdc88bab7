// Screen fades. The palette fades of 8-bit pages never touch a pixel: 256
// palette entries are stepped and re-presented. 32-bit pages keep a copy of
// the page and redraw it every step under a translucent rectangle.
#include "gfx/fades.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "gfx/blit.h"
#include "gfx/colormatch.h"
#include "gfx/drawopts.h"
#include "gfx/frame.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/screen_recording.h"
#include "gfx/surface.h"
#include "gfx/vpages.h"

namespace {

constexpr double kStepMs = 16.67;

int fade_step_count(int ms) {
  return std::max(1, static_cast<int>(std::nearbyint(ms / kStepMs)));
}

double fade_fraction(int step, int steps) {
  const double t = static_cast<double>(step) / steps;
  // Eased: slow at both ends, exactly 1 at the last step.
  return 1.5 * t * t + 0.5 * t - t * t * t;
}

void offer_page_to_recorder(int32_t page) {
  Frame* f = vpage_frame(page);
  if (f && video_recorder && video_recorder->active()) video_recorder->frame(f, display_palette.col);
}

int32_t colour_word(const RGBcolor& c) {
  return static_cast<int32_t>(uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 |
                              uint32_t(c.b));
}

// A page shown by setvispage but postponed by frame skipping is shown now,
// so that the fade starts from what the player was meant to see. It was
// counted as skipped when it was postponed.
void show_pending_page() {
  if (pending_vispage < 0) return;
  setvispage(pending_vispage, false);
  uncount_skipped_frame();
}

// Steps of the fade: each begins by setting the next frame deadline and ends
// with dowait; every third one goes to the screen recorder.
template <typename Step>
void run_steps(int ms, int32_t recorded_page, Step step) {
  const int steps = fade_step_count(ms);
  for (int i = 1; i <= steps; ++i) {
    setvis_deadline();
    step(fade_fraction(i, steps));
    if (i % 3 == 0) offer_page_to_recorder(recorded_page);
    dowait();
  }
}

}  // namespace

void fadetopal(const RGBcolor pal[256], RGBcolor& solidcolour, int ms, bool fadein) {
  const int32_t page = vpage_exists(last_vispage) ? last_vispage : vpage;
  const bool normal = palette_normal != 0;
  const RGBcolor oldsolid = flash_colour;
  const bool pages8 = vpage_bitdepth != 32;

  show_pending_page();
  if (palette_changed) {
    if (pages8) present_palette();
    offer_page_to_recorder(page);
  }

  if (pages8) {
    RGBcolor start[256];
    std::copy(display_palette.col, display_palette.col + 256, start);
    run_steps(ms, page, [&](double e) {
      for (int k = 0; k < 256; ++k) {
        RGBcolor& out = display_palette.col[k];
        out.b = uint8_t(std::nearbyint(start[k].b * (1 - e) + pal[k].b * e));
        out.g = uint8_t(std::nearbyint(start[k].g * (1 - e) + pal[k].g * e));
        out.r = uint8_t(std::nearbyint(start[k].r * (1 - e) + pal[k].r * e));
      }
      present_palette();
    });
  } else {
    const int32_t saved = duplicate_page(page);
    run_steps(ms, page, [&](double e) {
      Frame* f = vpage_frame(page);
      double opacity = e;
      if (fadein) {
        copy_between_pages(saved, page);
        opacity = normal ? 0 : 1 - e;
      } else if (normal) {
        copy_between_pages(saved, page);
      } else if (f && f->surf) {
        gfx_surfaceFill(colour_word(oldsolid), nullptr, f->surf);
      }
      if (f) trans_rectangle(f, 0, 0, f->w, f->h, solidcolour, opacity);
      palette_normal = -1;
      setvispage(page, true);
    });
    if (saved >= 0) {
      copy_between_pages(saved, page);
      free_page(saved);
    }
  }
  setvis_deadline_ms(0);
}

void fadeout(RGBcolor& colour, int ms) {
  colour.a = 255;
  RGBcolor pal[256];
  std::fill(pal, pal + 256, colour);
  fadetopal(pal, colour, ms, false);
  palette_normal = 0;
  flash_colour = colour;
}

void fadein(int ms) {
  fadetopal(master_palette, flash_colour, ms, true);
  palette_normal = -1;
  std::copy(master_palette, master_palette + 256, display_palette.col);
  // The draw palette and its nearest-colour index follow the master palette.
  setdrawpalette(master_palette);
}

bool screen_faded_in() { return palette_normal != 0; }

void fadeout_to_master_colour(int index, int ms) {
  if (index < 0 || index > 255) {
    // An index from a script must not reach past the palette.
    debug_at_level(errBug, "fadeout_to_master_colour: bad colour " + std::to_string(index));
    return;
  }
  fadeout(master_palette[index], ms);
}

void fadeout_to_rgb(int r, int g, int b, int ms) {
  RGBcolor colour{uint8_t(std::clamp(b, 0, 255)), uint8_t(std::clamp(g, 0, 255)),
                  uint8_t(std::clamp(r, 0, 255)), 0};
  fadeout(colour, ms);
}

void fadetopage(int frompage, int topage, int ms) {
  const bool normal = palette_normal != 0;
  const RGBcolor solid = flash_colour;
  show_pending_page();
  if (palette_changed) {
    if (vpage_bitdepth != 32) present_palette();
    offer_page_to_recorder(last_vispage);
  }

  Frame* from = vpage_frame(frompage);
  const int32_t work = from ? allocatepage(from->w, from->h) : allocatepage();
  run_steps(ms, work, [&](double e) {
    Frame* wf = vpage_frame(work);
    if (!normal) {
      if (wf && wf->surf) {
        gfx_surfaceFill(colour_word(solid), nullptr, wf->surf);
      } else if (wf) {
        frame_fill(wf, nearest_palette_colour(draw_palette, solid.r, solid.g, solid.b, 0));
      }
    } else {
      copy_between_pages(frompage, work);
    }
    DrawOptions opts = def_drawoptions;
    opts.with_blending = 1;
    opts.opacity = static_cast<float>(e);
    frame_draw(vpage_frame(topage), nullptr, 0, 0, false, wf, &opts);
    palette_normal = -1;
    setvispage(work, true);
  });
  copy_between_pages(topage, vpage);
  if (work >= 0) free_page(work);
  setvis_deadline_ms(0);
}
