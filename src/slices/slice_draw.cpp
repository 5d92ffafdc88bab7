// The drawing traversal: layout then a top-down walk, with optional clipping
// of children to a slice's padded area; drawing a detached slice at a place;
// the visibility tests that hit-testing uses.
#include "slices/slice_draw.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"   // get_tickcount
#include "core/needs_gamedata.h"   // gen, uilook
#include "gfx/clip.h"
#include "gfx/drawopts.h"
#include "gfx/frame.h"
#include "gfx/palette.h"   // lowest_color_code
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_layout.h"
#include "slices/slice_search.h"
#include "slices/types/ellipse_slice.h"
#include "slices/types/line_slice.h"
#include "slices/types/map_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"

uint8_t show_templates = 0;
Slice* timed_slice = nullptr;
Stopwatch timed_slice_stopwatch;
int32_t num_drawn_slices = 0;

namespace {

// The general-data word holding the game's dithering mode of blended drawing.
constexpr size_t gen_dither_mode = 233;

bool template_hidden(const Slice* sl) { return sl->Template && !show_templates; }

void draw_self(Slice* sl, int page) {
  if (!sl->Draw) return;
  ++num_drawn_slices;
  if (sl == timed_slice) {
    stopwatch_start(timed_slice_stopwatch);
    sl->Draw(sl, page);
    stopwatch_stop(timed_slice_stopwatch);
  } else {
    sl->Draw(sl, page);
  }
}

void draw_children_of(Slice* sl, int page) {
  if (sl->ChildDraw) sl->ChildDraw(sl, page);
}

}  // namespace

void DrawSlice(Slice* slice, int page) {
  if (!slice) return;
  if (gen.size() > gen_dither_mode) dither_mode = gen[gen_dither_mode];
  // The stopwatch's own mark, not a flag of this file: a timed Scroll slice
  // times its child drawing from its ChildDraw, and that sample counts too.
  timed_slice_stopwatch.touched = 0;

  RefreshSliceScreenPosChain(slice, true);
  RefreshDescendantsScreenPos(slice, true, true);

  // Only descendants are filtered for templates: the top slice was asked for.
  if (slice->Visible) DrawSliceRecurse(slice, page);

  if (timed_slice && !timed_slice_stopwatch.touched)
    stopwatch_add_sample(timed_slice_stopwatch, 0.0);
}

void DrawSliceRecurse(Slice* slice, int page) {
  if (!slice) {
    debug("DrawSliceRecurse null ptr");
    return;
  }
  draw_self(slice, page);
  draw_children_of(slice, page);
}

void DefaultChildDraw(Slice* slice, int page) {
  if (!slice) {
    debug("DefaultChildDraw null ptr");
    return;
  }
  ClipState saved;
  const bool clipping = slice->Clip != 0;
  if (clipping) {
    Frame* fr = vpage_frame(page);
    if (!fr) return;   // nothing can be drawn on a page that does not exist
    saved = get_clip_state();
    const RectType area = SlicePaddedRect(slice);
    const int64_t right = int64_t{area.x} + area.wide - 1;
    const int64_t bottom = int64_t{area.y} + area.high - 1;
    if (!shrinkclip(area.x, area.y, static_cast<int32_t>(std::min<int64_t>(right, INT32_MAX)),
                                static_cast<int32_t>(std::min<int64_t>(bottom, INT32_MAX)), fr)) {
      get_clip_state() = saved;
      return;
    }
  }

  for (Slice* ch = slice->FirstChild; ch; ch = ch->NextSibling) {
    if (template_hidden(ch) || !ch->Visible) continue;
    draw_self(ch, page);
    draw_children_of(ch, page);
  }

  if (clipping) get_clip_state() = saved;
}

void drawsliceat(Slice* slice, int32_t x, int32_t y, int32_t width, int32_t height, int page,
                 bool ignore_offset) {
  if (!slice) {
    debug_at_level(errShowBug, "DRAWSLICEAT: null ptr");
    return;
  }
  Slice* old_parent = slice->Parent;
  Slice* old_next = slice->NextSibling;

  Slice* holder = NewSlice(nullptr);
  holder->X = x;
  holder->Y = y;
  holder->Width = width;
  holder->Height = height;
  holder->Visible = 1;
  SetSliceParent(slice, holder);

  const int32_t old_x = slice->X, old_y = slice->Y;
  if (ignore_offset) slice->X = slice->Y = 0;

  DrawSlice(holder, page);

  if (old_next) InsertSliceBefore(old_next, slice);
  else SetSliceParent(slice, old_parent);
  if (ignore_offset) {
    slice->X = old_x;
    slice->Y = old_y;
  }
  DeleteSlice(&holder);
}

DrawOptions* slicedrawopts(Slice* slice, bool show_error) {
  if (!slice) {
    debug_at_level(errShowBug, "SLICEDRAWOPTS: null ptr");
    return nullptr;
  }
  // Sprite and Map slices carry their blending settings in their type
  // records; until those types exist no slice has any.
  if (slice->SliceType == slSprite) {
    if (SpriteSliceData* dat = sprite_slice_data_of(slice)) return &dat->drawopts;
  }
  if (slice->SliceType == slMap) {
    if (MapSliceData* dat = static_cast<MapSliceData*>(slice->SliceData)) return &dat->drawopts;
  }
  if (show_error)
    slice_error(slice, "doesn't have blending settings. Only Sprite or Map layer slices do.",
                errError);
  return nullptr;
}

int SliceIsInvisible(Slice* slice) {
  if (!slice) {
    debug("SliceIsInvisible: null slice");
    return -1;
  }
  for (Slice* sl = slice; sl; sl = sl->Parent)
    if (!sl->Visible || template_hidden(sl)) return -1;
  return 0;
}

int SliceIsInvisibleOrClipped(Slice* slice) {
  if (SliceIsInvisible(slice)) return -1;
  for (Slice* anc = slice->Parent; anc; anc = anc->Parent)
    if (anc->Clip && !SliceCollide(slice, anc)) return -1;
  return 0;
}

// ---- Colours -------------------------------------------------------------------

namespace {

// The "(Flash)" UI colours; each alternates with the UI colour before it.
bool is_flashing_code(int32_t code) {
  switch (code) {
    case -5: case -7: case -21: case -29: case -31: case -33: case -35: case -37: return true;
    default: return false;
  }
}

// True when the colour was replaced.
bool recolor(int32_t& colour, int32_t new_colour, int32_t old1, int32_t old2, int32_t old3) {
  if (colour != old1 && colour != old2 && colour != old3) return false;
  colour = new_colour;
  return true;
}

void recolor_slice(Slice* sl, int32_t new_colour, int32_t old1, int32_t old2, int32_t old3) {
  if (!sl->SliceData) return;
  switch (sl->SliceType) {
    case slRectangle: {
      auto* dat = static_cast<RectangleSliceData*>(sl->SliceData);
      const bool fg = recolor(dat->fgcol, new_colour, old1, old2, old3);
      const bool bg = recolor(dat->bgcol, new_colour, old1, old2, old3);
      // Like any direct colour change, this leaves the box style: a styled
      // rectangle saves only its style, which would lose the new colours.
      if (fg || bg) dat->style = -1;
      break;
    }
    case slLine:
      recolor(static_cast<LineSliceData*>(sl->SliceData)->col, new_colour, old1, old2, old3);
      break;
    case slEllipse: {
      auto* dat = static_cast<EllipseSliceData*>(sl->SliceData);
      recolor(dat->bordercol, new_colour, old1, old2, old3);
      recolor(dat->fillcol, new_colour, old1, old2, old3);
      break;
    }
    case slText: {
      auto* dat = static_cast<TextSliceData*>(sl->SliceData);
      recolor(dat->col, new_colour, old1, old2, old3);
      recolor(dat->bgcol, new_colour, old1, old2, old3);
      break;
    }
    default: break;
  }
}

}  // namespace

int32_t colorcode_to_index(int32_t code, bool flash) {
  if (code >= 0 && code <= 255) return code;
  if (code < 0 && code >= lowest_color_code()) {
    int32_t index = -code - 1;
    if (flash && is_flashing_code(code) && get_tickcount() % 2 == 0) --index;
    return uilook[index];
  }
  debugerror("Invalid slice color " + std::to_string(code));
  return 0;
}

void RecolorSliceTree(Slice* slice, int32_t new_colour, int32_t old1, int32_t old2, int32_t old3,
                      int32_t lookup) {
  if (!slice) {
    debug("RecolorSliceTree null ptr");
    return;
  }
  if (lookup == 0 || lookup == slice->Lookup) recolor_slice(slice, new_colour, old1, old2, old3);
  for (Slice* ch = slice->FirstChild; ch; ch = ch->NextSibling)
    if (ch->Visible && !template_hidden(ch))
      RecolorSliceTree(ch, new_colour, old1, old2, old3, lookup);
}

