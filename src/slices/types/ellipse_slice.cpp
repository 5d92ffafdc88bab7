// Ellipse slices: record, setter, cached drawing and the stored keys.
#include "slices/types/ellipse_slice.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_gfx.h"
#include "gfx/blit.h"
#include "gfx/clip.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_draw.h"
#include "slices/types/slice_io.h"

namespace {

EllipseSliceData* op_data(Slice* slice) {
  return slice ? static_cast<EllipseSliceData*>(slice->SliceData) : nullptr;
}

// |v| without overflowing on the most negative value, which cannot be an
// image size anyway (0 makes no image).
int32_t extent(int32_t v) {
  if (v == INT32_MIN) return 0;
  return v < 0 ? -v : v;
}

// The corner nearer the origin of an extent that may run backwards.
int32_t near_corner(int32_t start, int32_t size) {
  return size < 0 ? static_cast<int32_t>(int64_t{start} + size) : start;
}

bool cache_matches(const EllipseSliceData& dat, int32_t w, int32_t h) {
  return dat.frame && dat.last_draw_width == w && dat.last_draw_height == h &&
         dat.last_draw_bordercol == dat.bordercol && dat.last_draw_fillcol == dat.fillcol;
}

// Rasterises the ellipse into a fresh cached image; false when no image
// could be made.
bool remake_cache(EllipseSliceData& dat, int32_t w, int32_t h) {
  frame_unload(&dat.frame);
  dat.frame = frame_new(w, h, 1, true);
  if (!dat.frame) return false;
  // The new image takes over the thread's clip record; the page being drawn
  // must get its own clip back afterwards.
  const ClipState saved = get_clip_state();
  const double rx = w * 0.5 - 0.5;
  const double ry = h * 0.5 - 0.5;
  // Fill colour code 0 means hollow, so palette colour 0 is never a fill.
  const int32_t fill = dat.fillcol != 0 ? colorcode_to_index(dat.fillcol) : -1;
  ellipse(dat.frame, rx, ry, rx, colorcode_to_index(dat.bordercol), fill, ry, 0);
  get_clip_state() = saved;
  dat.last_draw_width = w;
  dat.last_draw_height = h;
  dat.last_draw_bordercol = dat.bordercol;
  dat.last_draw_fillcol = dat.fillcol;
  return true;
}

}  // namespace

Slice* NewEllipseSlice(Slice* parent, const EllipseSliceData& dat) {
  Slice* slice = NewSlice(parent);
  slice->SliceType = slEllipse;
  auto* own = new EllipseSliceData;
  own->bordercol = dat.bordercol;
  own->fillcol = dat.fillcol;
  slice->SliceData = own;
  slice->Draw = DrawEllipseSlice;
  slice->Dispose = DisposeEllipseSlice;
  slice->Clone = CloneEllipseSlice;
  slice->Save = SaveEllipseSlice;
  slice->Load = LoadEllipseSlice;
  return slice;
}

EllipseSliceData* GetEllipseSliceData(Slice* slice) {
  if (!slice) {
    debug("GetEllipseSliceData null ptr");
    return nullptr;
  }
  if (slice->SliceType != slEllipse) {
    report_slice_type_err(slice, slEllipse);
    return nullptr;
  }
  return op_data(slice);
}

void ChangeEllipseSlice(Slice* slice, int32_t bordercol, int32_t fillcol) {
  if (!slice) {
    debug("ChangeEllipseSlice null ptr");
    return;
  }
  if (slice->SliceType != slEllipse) {
    report_slice_type_err(slice, slEllipse);
    return;
  }
  EllipseSliceData* dat = op_data(slice);
  if (!dat) {
    debug("ChangeEllipseSlice null ptr");
    return;
  }
  if (bordercol != -999) dat->bordercol = bordercol;
  if (fillcol != -999) dat->fillcol = fillcol;
}

void DrawEllipseSlice(Slice* slice, int page) {
  EllipseSliceData* dat = op_data(slice);
  if (!dat) {
    debug("DrawEllipseSlice null ptr");
    return;
  }
  const int32_t w = extent(slice->Width);
  const int32_t h = extent(slice->Height);
  if (!cache_matches(*dat, w, h)) {
    if (w == 0 || h == 0) return;   // the old image stays for a later size
    if (!remake_cache(*dat, w, h)) {
      debug_at_level(errShowBug, "DRAWELLIPSESLICE: null frame ptr");
      return;
    }
  }
  frame_draw_to_page(dat->frame, nullptr, near_corner(slice->ScreenX, slice->Width),
                     near_corner(slice->ScreenY, slice->Height), true, page);
}

void DisposeEllipseSlice(Slice* slice) {
  if (!slice) return;
  auto* dat = static_cast<EllipseSliceData*>(slice->SliceData);
  if (dat) frame_unload(&dat->frame);
  delete dat;
  slice->SliceData = nullptr;
}

void CloneEllipseSlice(Slice* source, Slice* copy) {
  EllipseSliceData* from = op_data(source);
  EllipseSliceData* to = op_data(copy);
  if (!from || !to) {
    debug("CloneEllipseSlice null ptr");
    return;
  }
  // The cache stays behind: the copy makes its own image on first draw.
  to->bordercol = from->bordercol;
  to->fillcol = from->fillcol;
}

void SaveEllipseSlice(Slice* slice, Reload::Node* node) {
  EllipseSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("SaveEllipseSlice null ptr");
    return;
  }
  SaveProp(node, "bordercol", dat->bordercol);
  SaveProp(node, "fillcol", dat->fillcol);
}

void LoadEllipseSlice(Slice* slice, Reload::Node* node) {
  EllipseSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("LoadEllipseSlice null ptr");
    return;
  }
  dat->bordercol = static_cast<int32_t>(LoadProp(node, "bordercol", 0));
  dat->fillcol = static_cast<int32_t>(LoadProp(node, "fillcol", 0));
}
